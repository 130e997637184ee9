// Program-wide constants: product, version and where the data lives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kadrona {

namespace fs = std::filesystem;

inline constexpr const char* PRODUKT = "Ovrenta Kadrona";
inline constexpr const char* VERSION = "1.0";

// True in the installed program (built with KADRONA_PAKET), false in a development build.
bool eingefroren();

// The folder that holds the program's own files: the source folder of a development build.
const fs::path& BASIS();
// The data folder, computed once on first use.
const fs::path& DATEN();
fs::path MODELS_JSON();
fs::path VORLAGEN_JSON();

// Installed program: "Ovrenta Kadrona" inside appdata, or inside the home folder when appdata
// is missing or empty. Development build: basis / "daten".
fs::path datenordner(bool eingefroren, const fs::path& basis,
                     const std::optional<std::string>& appdata, const fs::path& heim);

// Where the self-test report goes: the executable's folder when installed, else BASIS.
fs::path programmordner();

}  // namespace kadrona
