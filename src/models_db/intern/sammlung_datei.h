// Reading and writing the collection file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "models_db/eintrag.h"

namespace models_db::intern {

namespace fs = std::filesystem;

struct Gelesen {
    enum class Art {
        fehlt,         // no file: an empty collection
        unveraendert,  // the entries read back exactly as they would be written
        bereinigt,     // entries were read, but normalisation dropped or changed something
        unbrauchbar,   // unreadable, or no usable list: an empty collection
    };
    Art art = Art::fehlt;
    std::vector<Eintrag> eintraege;
    std::string grund;  // why the file is unusable
};

Gelesen lesen(const fs::path& pfad);

// The whole file text: version, save time, entries; indent 2, UTF-8 as is, a final line break.
std::string als_text(const std::vector<Eintrag>& eintraege, std::string_view gespeichert);

}  // namespace models_db::intern
