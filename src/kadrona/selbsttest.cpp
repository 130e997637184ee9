#include "kadrona/selbsttest.h"

#include <iostream>

#include "kadrona/konstanten.h"
#include "texte/texte.h"

namespace kadrona {

std::string selbsttest_bericht(const std::filesystem::path& programmordner,
                               const std::filesystem::path& datenordner, bool erkennung_da,
                               const std::string& grund) {
    std::string bericht = std::string(PRODUKT) + " " + VERSION + "\n";
    bericht += "  Programmordner   : " + texte::pfad_text(programmordner) + "\n";
    bericht += "  Datenordner      : " + texte::pfad_text(datenordner) + "\n";
    bericht += "  Gesichtserkennung: " + (erkennung_da ? std::string("aktiv") : "AUS - " + grund);
    return bericht;
}

int selbsttest(int, char**) {
    std::cout << "Selbsttest ist in dieser Fassung noch nicht verfuegbar." << std::endl;
    return 1;
}

}  // namespace kadrona
