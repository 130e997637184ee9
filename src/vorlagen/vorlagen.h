// The message templates file vorlagen.json and the starter set.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "datei/ablage.h"
#include "datei/status.h"

namespace vorlagen {

namespace fs = std::filesystem;

// Template name -> text, in file order.
using Vorlagen = nlohmann::ordered_map<std::string, std::string>;

// The templates file's name in the data folder.
inline constexpr const char* VORLAGEN_DATEI = "vorlagen.json";

// The six starter templates.
const Vorlagen& standard();

// The templates of one file, bound to it (a guarded datei::Ablage: what loading could not take
// over as it was is copied aside first, another program's version is kept aside before a save
// replaces it).
class Vorlagendatei {
  public:
    using Uhr = datei::Uhr;

    // Bound to no file and empty, until laden.
    Vorlagendatei() = default;

    // A missing file is created with the starter set. An unusable file (unreadable or not an
    // object: "<file>.kaputt_<stamp>") or an empty object gives the starter set in memory and
    // stays as it is until the next save; a file with values that are no texts gives them as
    // texts ("<file>.vor_bereinigung_<stamp>").
    static Vorlagendatei laden(const fs::path& pfad, Uhr uhr = {});

    const fs::path& pfad() const { return ablage_.pfad(); }
    const Vorlagen& vorlagen() const { return vorlagen_; }
    const std::optional<datei::Beiseite>& beiseite() const { return ablage_.beiseite(); }
    const std::vector<fs::path>& fremd_beiseite() const { return ablage_.fremd_beiseite(); }
    void sperre_warten_setzen(std::chrono::milliseconds warten) {
        ablage_.sperre_warten_setzen(warten);
    }

    // Sets the text of one template and saves the whole map; when the save fails the map holds
    // what it held before. Saves take the data file's lock; when another program saved the file
    // since it was read here, the templates changed here are set in its version (where both
    // changed the same template, this side wins and their file is kept aside, fremd_beiseite).
    [[nodiscard]] datei::Status setzen(const std::string& name, std::string text);
    // As datei::Ablage::speichern.
    [[nodiscard]] datei::Status speichern();

  private:
    Vorlagendatei(datei::Ablage ablage, Vorlagen vorlagen);

    datei::Ablage ablage_;
    Vorlagen vorlagen_;
    // The templates as the file held them when last read or written here.
    Vorlagen basis_;
};

// Writes the map (indent 2, UTF-8 as is) through a temporary file and a rename.
[[nodiscard]] datei::Status speichern(const fs::path& pfad, const Vorlagen& vorlagen);

}  // namespace vorlagen
