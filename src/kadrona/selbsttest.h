// The self-test: program, folders and face detection, without the main window.
#pragma once

#include <filesystem>
#include <string>

namespace kadrona {

// The four-line German report.
std::string selbsttest_bericht(const std::filesystem::path& programmordner,
                               const std::filesystem::path& datenordner, bool erkennung_da,
                               const std::string& grund);

// The line on the accurate check's neural face detector, appended to the report.
std::string selbsttest_genau_zeile(bool da, const std::string& grund);

// Prints and stores the report; shows it in a message box in the installed program.
// Returns 0 when face detection works, else 1.
int selbsttest(int argc, char** argv);

}  // namespace kadrona
