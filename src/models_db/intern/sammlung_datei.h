// Reading and writing the collection file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "datei/ablage.h"
#include "models_db/eintrag.h"

namespace models_db::intern {

namespace fs = std::filesystem;

struct Gelesen {
    // unbrauchbar: unreadable, or no usable list; bereinigt: entries were read, but
    // normalisation dropped or changed something.
    datei::Lesart art = datei::Lesart::fehlt;
    std::vector<Eintrag> eintraege;
    std::string grund;  // why the file is unusable
};

Gelesen lesen(const fs::path& pfad);

// The whole file text: version, save time, entries; indent 2, UTF-8 as is, a final line break.
std::string als_text(const std::vector<Eintrag>& eintraege, std::string_view gespeichert);

}  // namespace models_db::intern
