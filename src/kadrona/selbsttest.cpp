#include "kadrona/selbsttest.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <fstream>
#include <iostream>

#include "culling/messen/gesichtsnetz.h"
#include "culling/messen/messen.h"
#include "kadrona/anzeige.h"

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

std::string selbsttest_genau_zeile(bool da, const std::string& grund) {
    return "  Gesichtserkennung (genau): " + (da ? std::string("aktiv") : "AUS - " + grund);
}

int selbsttest(int argc, char** argv) {
    auto [da, grund] = culling::erkennung_meldung();
    const auto [genau_da, genau_grund] = culling::genau_meldung();
    // Without the model only the accurate check is missing: the exit code stays the standard's.
    const std::string bericht = selbsttest_bericht(programmordner(), datenordner(), da, grund) +
                                "\n" + selbsttest_genau_zeile(genau_da, genau_grund);
    std::cout << bericht << std::endl;
    {
        // A read-only program folder only costs the file; the report is printed all the same.
        std::ofstream datei(programmordner() / "selbsttest.txt",
                            std::ios::binary | std::ios::trunc);
        if (datei) datei << bericht << "\n";
    }
    if (als_paket_installiert()) {
        // The installed program has no visible console: show the report, if a GUI can start.
        if (gui_startbar()) {
            QApplication app(argc, argv);
            QWidget versteckt;
            QMessageBox::information(&versteckt, "Selbsttest", QString::fromStdString(bericht));
        }
    }
    return da ? 0 : 1;
}

}  // namespace kadrona
