// Who this program is and where its data lives; shared by the window and the command-line tools.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace plattform {

namespace fs = std::filesystem;

inline constexpr const char* PRODUKT = "Ovrenta Kadrona";
inline constexpr const char* VERSION = "1.0";

// True for the installed program, false for one started from the build folder of its sources (a
// development build, the tests, the benchmarks). Decided once, when first asked, by where the
// running executable lies, so one build serves the tests and the package.
bool als_paket_installiert();

// The rule behind it: the executable lies in the build folder or below it (symbolic links and
// differently spelt paths of the same folder count). False when either is unknown or missing.
bool im_bauordner(const fs::path& programmdatei, const fs::path& bauordner);

// The source folder this program was built from; a development build keeps its data below it.
const fs::path& quellordner();

// Installed program: "Ovrenta Kadrona" inside appdata, or inside the home folder when appdata
// is missing or empty. Development build: quelle / "daten".
fs::path datenordner(bool installiert, const fs::path& quelle,
                     const std::optional<std::string>& appdata, const fs::path& heim);
// The data folder of this program, computed once on first use.
const fs::path& datenordner();

// The folder of the program's own files, where the self-test leaves its report: the
// executable's folder when installed, the source folder in a development build.
fs::path programmordner();

}  // namespace plattform
