// Shared set-up of the culling tab's GUI tests: a real window on a temporary data folder,
// generated photo folders, widgets by object name, and waiting on the event loop without fixed
// sleeps.
#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "culling/bild/bild.h"
#include "fixtures.h"
#include "gui_hilfen.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/einstellungen.h"
#include "kadrona/culling_tab/ergebnis_liste.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/culling_tab/laufsteuerung.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/models_tab/models_tab.h"
#include "kadrona/texte_ui.h"
#include "temp_ordner.h"
#include "test_dienste.h"
#include "texte/texte.h"

namespace kadrona::test {

namespace fs = std::filesystem;
namespace fx = culling::fixtures;

// Runs the event loop until the condition holds; false after the timeout.
template <class Bedingung>
bool warten(Bedingung bedingung, int ms = 60000) {
    return QTest::qWaitFor(bedingung, ms);
}

// A picture full of fine detail (sharp) or the same blurred (a clear reject).
inline cv::Mat detailbild(int seed, bool unscharf = false, int breite = 480, int hoehe = 360) {
    cv::Mat bild(hoehe, breite, CV_8UC3);
    cv::RNG zufall(static_cast<uint64_t>(seed) + 1);
    zufall.fill(bild, cv::RNG::UNIFORM, 0, 256);
    if (unscharf) cv::GaussianBlur(bild, bild, {0, 0}, 8);
    return bild;
}

struct CullingGui : ::testing::Test {
    testhilfe::TempOrdner tmp;
    TestDienste dienste;
    std::unique_ptr<Kadrona> fenster;
    CullingTab* tab = nullptr;

    void SetUp() override {
        set_sprache("de");
        fenster = std::make_unique<Kadrona>(dienste, tmp / "daten");
        tab = finde<CullingTab>(fenster.get(), "culling_tab");
        finde<QTabWidget>(fenster.get(), "tabs")->setCurrentWidget(tab);
        fenster->show();
    }
    void TearDown() override {
        fenster.reset();
        set_sprache("de");
    }

    // A widget of the tab by its object name.
    template <class W>
    W* w(const char* name) const {
        return finde<W>(tab, name);
    }
    QLineEdit* feld_ordner() const { return w<QLineEdit>("var_ordner"); }
    ModelsTab* models() const { return finde<ModelsTab>(fenster.get(), "models_tab"); }
    // The parts of the tab.
    Laufsteuerung* lauf() const { return finde<Laufsteuerung>(tab, "laufsteuerung"); }
    Einstellungen* einstellungen() const { return finde<Einstellungen>(tab, "einstellungen"); }
    ErgebnisListe* liste() const { return finde<ErgebnisListe>(tab, "tree_bilder"); }
    QTreeView* tree() const { return w<QTreeView>("tree_bilder"); }
    ErgebnisModell* modell() const { return w<ErgebnisModell>("ergebnis_modell"); }
    QString text(const char* label) const { return w<QLabel>(label)->text(); }
    void klicken(const char* knopf) { klick(w<QPushButton>(knopf)); }

    fs::path ordner(const std::string& name) {
        fs::path pfad = tmp / name;
        fs::create_directories(pfad);
        return pfad;
    }
    // Files of random bytes under these names in the folder "shooting", for runs whose measuring
    // is the test's (the store tells them apart by their content).
    template <typename Namen>
    fs::path zufallsdateien(const Namen& namen, unsigned saat, std::size_t groesse) {
        const fs::path o = ordner("shooting");
        std::mt19937 zufall(saat);
        for (const auto& [name, wert] : namen) {
            std::string inhalt(groesse, '\0');
            for (char& c : inhalt) c = static_cast<char>(zufall());
            fx::text_schreiben(o / name, inhalt);
        }
        return o;
    }
    // Four sharp shots, two blurry ones, one broken file; a_04 has a RAW partner.
    fs::path shooting(const std::string& name = "shooting") {
        fs::path o = ordner(name);
        for (int i = 0; i < 6; ++i) {
            const bool unscharf = i == 2 || i == 5;
            fx::bild_schreiben(o / ("a_0" + std::to_string(i) + ".jpg"), detailbild(i, unscharf));
        }
        fx::text_schreiben(o / "a_04.nef", "kein echtes RAW");
        fx::text_schreiben(o / "a_06.jpg", "kaputt");
        return o;
    }

    void ordner_setzen(const fs::path& pfad) {
        feld_ordner()->setText(QString::fromStdString(texte::pfad_text(pfad)));
    }
    void pruefen_klicken() { klicken("btn_pruefen"); }
    bool lauf_abwarten() {
        return warten([&] { return !lauf()->laeuft(); });
    }
    void pruefen(const fs::path& pfad) {
        ordner_setzen(pfad);
        pruefen_klicken();
        ASSERT_TRUE(lauf_abwarten());
    }
    // Lists these results as a check run would end with them (over a folder of one picture).
    void ergebnisse_zeigen(std::vector<culling::Bewertung> liste) {
        const fs::path eins = ordner("ein_bild");
        if (!fs::exists(eins / "eins.jpg"))
            fx::bild_schreiben(eins / "eins.jpg", detailbild(0, false, 16, 16));
        lauf()->laeufer_setzen(
            [liste = std::move(liste)](auto&&...) { return culling::Pruefergebnis{liste}; });
        pruefen(eins);
        lauf()->laeufer_setzen({});
    }

    // The preview decodes off the GUI thread: waits until the picture or its failure is shown.
    bool vorschau_abwarten() const {
        auto* flaeche = w<QLabel>("lbl_vorschau");
        return warten(
            [&] {
                return !flaeche->pixmap().isNull() || flaeche->text() == QT("a_keine_vorschau");
            },
            10000);
    }

    const std::vector<culling::Bewertung>& bewertungen() const { return modell()->bewertungen(); }
    std::vector<bool> marken() const {
        std::vector<bool> alle;
        for (std::size_t i = 0; i < bewertungen().size(); ++i)
            alle.push_back(modell()->markiert(i));
        return alle;
    }
    QString zelle(int zeile, int spalte) const {
        return modell()->data(modell()->index(zeile, spalte)).toString();
    }
    void zeilen_waehlen(std::initializer_list<int> zeilen) {
        zeilen_waehlen(std::vector<int>(zeilen));
    }
    void zeilen_waehlen(const std::vector<int>& zeilen) {
        auto* auswahl = tree()->selectionModel();
        auswahl->clearSelection();
        for (int z : zeilen)
            auswahl->select(modell()->index(z, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Marks exactly the given rows, as the user does: select each row to flip and toggle it.
    void markieren(std::initializer_list<int> zeilen) {
        const std::set<int> soll(zeilen);
        for (int z = 0; z < modell()->rowCount(); ++z)
            if (modell()->markiert(modell()->ergebnis_index(z)) != (soll.count(z) > 0)) {
                zeilen_waehlen({z});
                liste()->markierung_umschalten();
            }
    }
};

// A result made by hand, for the table and preview tests.
inline culling::Bewertung bewertung(const fs::path& bild, double schaerfe, int gesichter = 0,
                                    bool raus = false, std::vector<culling::Befund> gruende = {},
                                    std::vector<culling::Befund> hinweise = {},
                                    culling::Messfehler fehler = culling::Messfehler::Keiner) {
    culling::Bewertung b;
    b.aufnahme.bild = bild;
    b.werte.schaerfe_gesamt = schaerfe;
    b.werte.gesichter = gesichter;
    b.werte.fehler = fehler;
    b.aussortieren = raus;
    b.gruende = std::move(gruende);
    b.hinweise = std::move(hinweise);
    return b;
}

}  // namespace kadrona::test
