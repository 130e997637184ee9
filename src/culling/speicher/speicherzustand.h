// How the measurement store fared in a run, as data, and its hint for the user.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace culling {

namespace fs = std::filesystem;

// Why the store is not (fully) in use. The numbers never change meaning.
enum class Speicherproblem : int {
    Keins = 0,
    NichtOffen = 1,         // cannot be opened or created, or made by a newer program
    Gesperrt = 2,           // another program held it longer than SPEICHER_WARTEN_MS
    Beschaedigt = 3,        // damaged or not a store: set aside (beiseite), a new one started
    Voll = 4,               // no room on the disk: new measurements are not kept
    Schreibgeschuetzt = 5,  // read-only: stored measurements are used, new ones not kept
    Fehler = 6,             // any other failure (grund says which)
};

struct Speicherzustand {
    Speicherproblem problem = Speicherproblem::Keins;
    fs::path datei;     // the store
    fs::path beiseite;  // Beschaedigt: where the damaged file went (empty if it had to stay)
    std::string grund;  // Fehler: SQLite's or the system's own text
    bool ok() const { return problem == Speicherproblem::Keins; }
};
// The hint for the user, in the given language ("de" or "en"); empty when all is well.
std::string speicher_text(const Speicherzustand& zustand, std::string_view sprache);

}  // namespace culling
