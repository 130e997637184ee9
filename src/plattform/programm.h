// Who this program is and where its data lives; shared by the window and the command-line tools.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace plattform {

namespace fs = std::filesystem;

inline constexpr const char* PRODUKT = "Ovrenta Kadrona";
inline constexpr const char* VERSION = "1.0";

// True in the installed program (built with KADRONA_PAKET), false in a development build.
bool eingefroren();

// The folder that holds the program's own files: the source folder of a development build.
const fs::path& BASIS();

// Installed program: "Ovrenta Kadrona" inside appdata, or inside the home folder when appdata
// is missing or empty. Development build: basis / "daten".
fs::path datenordner(bool eingefroren, const fs::path& basis,
                     const std::optional<std::string>& appdata, const fs::path& heim);
// The data folder of this program, computed once on first use.
const fs::path& DATEN();

// The executable's folder when installed, else BASIS.
fs::path programmordner();

}  // namespace plattform
