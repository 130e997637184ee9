// Saves a collection in an endless loop until it is killed. Each generation g writes
// anzahl(g) entries whose notes all name g, so a reader can tell a whole state from a torn one.
#include <cstdlib>
#include <iostream>
#include <string>

#include "models_db/sammlung.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: speicher_kind <models.json> <first generation>\n";
        return 2;
    }
    const std::string fuellung(400, 'x');
    for (long long g = std::atoll(argv[2]);; ++g) {
        models_db::Sammlung s(argv[1]);
        const long long anzahl = 300 + (g * 37) % 500;
        models_db::Eintrag e;
        e.notizen = "Stand " + std::to_string(g) + " " + fuellung;
        for (long long i = 0; i < anzahl; ++i) s.anlegen(e);
        if (!s.speichern().ok()) return 1;
        // One byte after the first save: the parent then kills at a random moment of the
        // following saves, however slow this build is (sanitizers).
        if (g == std::atoll(argv[2])) std::cout << '!' << std::flush;
    }
}
