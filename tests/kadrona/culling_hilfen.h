// Shared set-up of the culling tab's GUI tests: a real window on a temporary data folder,
// generated photo folders, and waiting on the event loop without fixed sleeps.
#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "culling/bild.h"
#include "fixtures.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/texte_ui.h"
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
    QTemporaryDir tmp;
    TestDienste dienste;
    std::unique_ptr<Kadrona> fenster;
    CullingTab* tab = nullptr;

    void SetUp() override {
        set_sprache("de");
        fenster = std::make_unique<Kadrona>(dienste, fs::path(tmp.filePath("daten").toStdString()));
        tab = fenster->culling_tab;
        fenster->tabs->setCurrentWidget(tab);
        fenster->show();
    }
    void TearDown() override {
        fenster.reset();
        set_sprache("de");
    }

    fs::path ordner(const std::string& name) {
        fs::path pfad = fs::path(tmp.path().toStdString()) / name;
        fs::create_directories(pfad);
        return pfad;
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
        tab->var_ordner->setText(QString::fromStdString(texte::pfad_text(pfad)));
    }
    void pruefen_klicken() { QTest::mouseClick(tab->btn_pruefen, Qt::LeftButton); }
    bool lauf_abwarten() {
        return warten([&] { return !fenster->laeuft; });
    }
    void pruefen(const fs::path& pfad) {
        ordner_setzen(pfad);
        pruefen_klicken();
        ASSERT_TRUE(lauf_abwarten());
    }

    QString zelle(int zeile, int spalte) const {
        return tab->modell->data(tab->modell->index(zeile, spalte)).toString();
    }
    void zeilen_waehlen(std::initializer_list<int> zeilen) {
        auto* auswahl = tab->tree_bilder->selectionModel();
        auswahl->clearSelection();
        for (int z : zeilen)
            auswahl->select(tab->modell->index(z, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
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
