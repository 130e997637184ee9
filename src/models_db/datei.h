// File primitives shared by the collection and the templates file.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace models_db {

namespace fs = std::filesystem;

// A save that did not happen; what() names the step, the file and the system's reason.
class Speicherfehler : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Deeper nesting than this is refused when reading: normalising or writing such a value
// would recurse that deep.
inline constexpr int JSON_TIEFE_MAX = 1000;

// The whole file, or no value (fehler gets the reason).
std::optional<std::string> datei_lesen(const fs::path& pfad, std::string* fehler = nullptr);

// JSON text of a data file, or no value when it is not readable as such: a UTF-8 byte-order
// mark, invalid UTF-8, invalid JSON or nesting deeper than JSON_TIEFE_MAX.
std::optional<nlohmann::ordered_json> json_lesen(std::string_view inhalt);

// Writes "<ziel>.tmp", flushes it to the disk, then renames it over ziel, so ziel holds either
// the old or the new content. Throws Speicherfehler; ziel is untouched then.
void atomar_schreiben(const fs::path& ziel, std::string_view inhalt);

// Copies a file with its access and modification times; false on any failure.
bool kopieren_mit_zeiten(const fs::path& von, const fs::path& nach) noexcept;

// ziel with the text appended to its file name ("models.json" + ".tmp").
fs::path name_plus(const fs::path& ziel, std::string_view anhang);

}  // namespace models_db
