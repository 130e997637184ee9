// The message templates file vorlagen.json and the starter set.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "datei/status.h"

namespace vorlagen {

namespace fs = std::filesystem;

// Template name -> text, in file order.
using Vorlagen = nlohmann::ordered_map<std::string, std::string>;

// The six starter templates.
const Vorlagen& STANDARD();

// A templates file that loading could not take over as it was, copied aside before any save
// may replace it: "<file>.kaputt_<stamp>" when it is unusable (unreadable or not an object; the
// starter set is used), "<file>.vor_bereinigung_<stamp>" when texts were made of values that are
// no texts.
struct Beiseite {
    bool unbrauchbar = true;
    fs::path datei;
    fs::path kopie;      // empty while it could not be made
    std::string fehler;  // why not (then saving is refused until it can)
};

// The templates of one file, bound to it.
class Vorlagendatei {
  public:
    using Uhr = std::function<std::chrono::system_clock::time_point()>;

    // Bound to no file and empty, until laden.
    Vorlagendatei() = default;

    // A missing file is created with the starter set. An unusable file or an empty object gives
    // the starter set in memory and stays as it is until the next save.
    static Vorlagendatei laden(const fs::path& pfad, Uhr uhr = {});

    const fs::path& pfad() const { return pfad_; }
    const Vorlagen& vorlagen() const { return vorlagen_; }
    const std::optional<Beiseite>& beiseite() const { return beiseite_; }

    // Sets the text of one template and saves the whole map; when the save fails the map holds
    // what it held before.
    [[nodiscard]] datei::Status setzen(const std::string& name, std::string text);
    // Refused while a file that loading could not take over has no copy yet (each save tries
    // that copy again first).
    [[nodiscard]] datei::Status speichern();

  private:
    Vorlagendatei(fs::path pfad, Vorlagen vorlagen, Uhr uhr);
    const char* _anhang() const;
    std::chrono::system_clock::time_point _jetzt() const;

    fs::path pfad_;
    Vorlagen vorlagen_;
    Uhr uhr_;
    std::optional<Beiseite> beiseite_;
};

// Writes the map (indent 2, UTF-8 as is) through a temporary file and a rename.
[[nodiscard]] datei::Status speichern(const fs::path& pfad, const Vorlagen& vorlagen);

}  // namespace vorlagen
