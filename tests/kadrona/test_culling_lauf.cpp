// Check runs driven through the tab's buttons: start, progress, end, cancel, failure.
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <atomic>
#include <stdexcept>

#include "culling/sprache.h"
#include "culling_hilfen.h"
#include "kadrona/culling_tab/lauf_queue.h"

namespace kadrona::test {
namespace {

using culling::Bewertung;

culling::Messwerte scharf() {
    culling::Messwerte w;
    w.schaerfe_gesamt = 100;
    return w;
}

TEST_F(CullingGui, GanzerLaufVomKnopfBisZurTabelle) {
    const fs::path o = shooting();
    pruefen(o);

    ASSERT_EQ(tab->bewertungen.size(), 7u);
    ASSERT_EQ(tab->modell->rowCount(), 7);
    int raus = 0;
    for (size_t i = 0; i < tab->bewertungen.size(); ++i) {
        const Bewertung& b = tab->bewertungen[i];
        EXPECT_EQ(tab->markiert.at(std::to_string(i)), b.aussortieren) << i;
        EXPECT_EQ(zelle(static_cast<int>(i), ErgebnisModell::MARKE), b.aussortieren ? "X" : "")
            << i;
        EXPECT_EQ(zelle(static_cast<int>(i), ErgebnisModell::DATEI).toStdString(),
                  b.aufnahme.name());
        raus += b.aussortieren;
    }
    // The two blurred pictures are clear rejects; the broken file is listed, not assessable.
    EXPECT_TRUE(tab->bewertungen[2].aussortieren);
    EXPECT_TRUE(tab->bewertungen[5].aussortieren);
    EXPECT_FALSE(tab->bewertungen[0].aussortieren);
    EXPECT_TRUE(tab->bewertungen[6].werte.hat_fehler());
    EXPECT_EQ(tab->bewertungen[4].aufnahme.partner.size(), 1u);

    EXPECT_EQ(tab->lbl_ergebnis->text(), QString("7 Aufnahmen - %1 markiert").arg(raus));
    EXPECT_EQ(tab->lbl_fortschritt->text(), "fertig");
    EXPECT_EQ(tab->fortschritt->value(), 7);
    EXPECT_EQ(tab->fortschritt->maximum(), 7);
    EXPECT_TRUE(tab->btn_pruefen->isEnabled());
    EXPECT_FALSE(tab->btn_abbruch->isEnabled());
    EXPECT_TRUE(fenster->lauf_queue->leer());
    EXPECT_TRUE(dienste.meldungen.empty());
}

TEST_F(CullingGui, EchteFotosMitRaw) {
    const fs::path daten = fx::testdaten();
    if (daten.empty() || !fs::is_directory(daten / "portraits"))
        GTEST_SKIP() << "real photos not found: " << daten;
    const fs::path o = ordner("echt");
    for (const char* name :
         {"facerec_obama.jpg", "immich_portrait_curie.jpg", "exifsamples_DudleyLeavittUtah.tiff"})
        fs::copy_file(daten / "portraits" / name, o / name);
    fs::copy_file(daten / "raw" / "exiftool_FujiFilm.raf", o / "exiftool_FujiFilm.raf");
    fs::copy_file(daten / "raw" / "exiftool_Nikon.nef", o / "facerec_obama.nef");
    const size_t dateien =
        static_cast<size_t>(std::distance(fs::directory_iterator(o), fs::directory_iterator()));

    pruefen(o);
    ASSERT_EQ(tab->bewertungen.size(), dateien - 1);  // the NEF travels with its JPEG
    for (size_t i = 0; i < tab->bewertungen.size(); ++i)
        EXPECT_EQ(tab->markiert.at(std::to_string(i)), tab->bewertungen[i].aussortieren);
    EXPECT_EQ(tab->lbl_fortschritt->text(), "fertig");
    EXPECT_TRUE(dienste.meldungen.empty());
}

// A run that waits at its start until the test lets it go.
struct Schranke {
    std::atomic<bool> offen{false};
    std::atomic<int> laeufe{0};
};

CullingTab::Laeufer gehaltener_laeufer(std::shared_ptr<Schranke> schranke) {
    return [schranke](const std::vector<culling::Aufnahme>& aufnahmen,
                      const culling::Schwellen& schwellen, culling::Fortschritt fortschritt,
                      culling::Abbruch abbruch) {
        ++schranke->laeufe;
        while (!schranke->offen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return culling::_durchlauf(aufnahmen, schwellen, fortschritt, abbruch, 1,
                                   [](const fs::path&, bool) { return scharf(); });
    };
}

TEST_F(CullingGui, ZweiterDruckWaehrendEinesLaufsAendertNichts) {
    const fs::path o = shooting();
    auto schranke = std::make_shared<Schranke>();
    tab->laeufer = gehaltener_laeufer(schranke);
    ordner_setzen(o);
    pruefen_klicken();
    ASSERT_TRUE(fenster->laeuft);
    EXPECT_FALSE(tab->btn_pruefen->isEnabled());
    EXPECT_TRUE(tab->btn_abbruch->isEnabled());

    // The button is disabled; the move action calls the start directly and must be ignored too.
    ordner_setzen(ordner("anderer"));
    pruefen_klicken();
    tab->pruefung_starten();
    QTest::qWait(300);
    EXPECT_TRUE(dienste.meldungen.empty());
    EXPECT_EQ(schranke->laeufe.load(), 1);

    schranke->offen = true;
    ASSERT_TRUE(lauf_abwarten());
    EXPECT_EQ(tab->bewertungen.size(), 7u);
    EXPECT_EQ(tab->bewertungen[0].aufnahme.bild.parent_path(), o);
}

TEST_F(CullingGui, AbbruchGleichNachDemStartListetAlleAufnahmen) {
    const fs::path o = shooting();
    auto flagge = fenster->abbruch_flagge;
    auto angefangen = std::make_shared<std::atomic<int>>(0);
    // The first shot is measured only once cancel was pressed; the rest must then be skipped.
    tab->laeufer = [flagge, angefangen](const std::vector<culling::Aufnahme>& aufnahmen,
                                        const culling::Schwellen& schwellen,
                                        culling::Fortschritt fortschritt,
                                        culling::Abbruch abbruch) {
        return culling::_durchlauf(
            aufnahmen, schwellen, fortschritt, abbruch, 1,
            [flagge, angefangen](const fs::path&, bool) {
                ++*angefangen;
                for (int i = 0; i < 10000 && !flagge->load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return scharf();
            });
    };
    ordner_setzen(o);
    pruefen_klicken();
    ASSERT_TRUE(warten([&] { return angefangen->load() > 0; }));
    QTest::mouseClick(tab->btn_abbruch, Qt::LeftButton);
    EXPECT_TRUE(fenster->abbruch_flagge->load());
    ASSERT_TRUE(lauf_abwarten());

    ASSERT_EQ(tab->modell->rowCount(), 7);
    EXPECT_FALSE(tab->bewertungen[0].werte.hat_fehler());
    for (size_t i = 1; i < 7; ++i) {
        EXPECT_EQ(tab->bewertungen[i].werte.fehler, culling::Messfehler::Abgebrochen) << i;
        EXPECT_EQ(tab->modell->zeile(static_cast<int>(i)).tag, ErgebnisModell::Tag::Fehler);
    }
    EXPECT_EQ(tab->lbl_fortschritt->text(), "fertig");
    EXPECT_FALSE(tab->btn_abbruch->isEnabled());
    EXPECT_TRUE(dienste.meldungen.empty());
    EXPECT_EQ(angefangen->load(), 1);
}

TEST_F(CullingGui, FehlgeschlagenerLaufLeertDieTabelleUndMeldetDenFehler) {
    const fs::path o = shooting();
    pruefen(o);
    ASSERT_GT(tab->modell->rowCount(), 0);

    tab->laeufer = [](auto&&...) -> std::vector<Bewertung> {
        throw std::runtime_error("Platte weg");
    };
    pruefen(o);
    EXPECT_EQ(tab->modell->rowCount(), 0);
    EXPECT_TRUE(tab->bewertungen.empty());
    EXPECT_TRUE(tab->markiert.empty());
    EXPECT_EQ(tab->lbl_ergebnis->text(), "0 Aufnahmen - 0 markiert");
    EXPECT_EQ(tab->lbl_fortschritt->text(), "fertig");
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].art, "fehler");
    EXPECT_EQ(dienste.meldungen[0].titel, "Fehler");
    EXPECT_EQ(dienste.meldungen[0].text, "std::runtime_error: Platte weg");
    EXPECT_TRUE(tab->btn_pruefen->isEnabled());
}

TEST_F(CullingGui, OrdnerfeldWirdGeprueftUndFruehereErgebnisseBleiben) {
    const fs::path o = shooting();
    pruefen(o);
    const auto markiert_vorher = tab->markiert;
    tab->markiert["0"] = !tab->markiert["0"];
    tab->ergebnis_fuellen();
    const auto markiert_geaendert = tab->markiert;

    const fs::path leer = ordner("nur_text");
    fx::text_schreiben(leer / "notiz.txt", "x");
    fs::create_directories(leer / "aussortiert");
    fx::bild_schreiben(leer / "aussortiert" / "alt.jpg", detailbild(9));

    struct Fall {
        QString feld;
        std::string art;
        std::string text;
    };
    const Fall faelle[] = {
        {"", "warnung", "Bitte einen gueltigen Ordner waehlen."},
        {"   ", "warnung", "Bitte einen gueltigen Ordner waehlen."},
        {QString::fromStdString(texte::pfad_text(o / "a_00.jpg")), "warnung",
         "Bitte einen gueltigen Ordner waehlen."},
        {QString::fromStdString(texte::pfad_text(o / "fehlt")), "warnung",
         "Bitte einen gueltigen Ordner waehlen."},
        {QString::fromStdString(texte::pfad_text(leer)), "information", "Keine Bilder gefunden."},
    };
    for (const auto& f : faelle) {
        dienste.meldungen.clear();
        tab->var_ordner->setText(f.feld);
        pruefen_klicken();
        EXPECT_FALSE(fenster->laeuft) << f.feld.toStdString();
        ASSERT_EQ(dienste.meldungen.size(), 1u) << f.feld.toStdString();
        EXPECT_EQ(dienste.meldungen[0].art, f.art);
        EXPECT_EQ(dienste.meldungen[0].titel, "Ordner");
        EXPECT_EQ(dienste.meldungen[0].text, f.text);
        EXPECT_EQ(tab->markiert, markiert_geaendert);
        EXPECT_EQ(tab->modell->rowCount(), 7);
    }

    // Blanks around a valid folder are ignored.
    dienste.meldungen.clear();
    tab->var_ordner->setText("  " + QString::fromStdString(texte::pfad_text(o)) + "\t ");
    pruefen_klicken();
    ASSERT_TRUE(lauf_abwarten());
    EXPECT_TRUE(dienste.meldungen.empty());
    EXPECT_EQ(tab->markiert, markiert_vorher);
}

TEST_F(CullingGui, EinePollRundeZeigtNurDenNeuestenFortschritt) {
    fenster->laeuft = true;
    tab->fortschritt->setRange(0, 10);
    for (int i = 1; i <= 10; ++i) {
        LaufNachricht n;
        n.fertig = i;
        n.gesamt = 10;
        n.name = "bild" + std::to_string(i) + ".jpg";
        fenster->lauf_queue->put(n);
    }
    tab->_queue_pruefen();
    EXPECT_EQ(tab->fortschritt->value(), 10);
    EXPECT_EQ(tab->lbl_fortschritt->text(), "10 / 10  bild10.jpg");
    EXPECT_TRUE(fenster->lauf_queue->leer());
    fenster->laeuft = false;
}

TEST_F(CullingGui, SchliessenWaehrendEinesLaufsKehrtSofortZurueck) {
    const fs::path o = shooting();
    auto schranke = std::make_shared<Schranke>();
    tab->laeufer = gehaltener_laeufer(schranke);
    ordner_setzen(o);
    pruefen_klicken();
    ASSERT_TRUE(fenster->laeuft);
    auto flagge = fenster->abbruch_flagge;
    auto queue = fenster->lauf_queue;
    QElapsedTimer uhr;
    uhr.start();
    fenster->close();
    fenster.reset();
    EXPECT_LT(uhr.elapsed(), 1000);
    EXPECT_TRUE(flagge->load());
    // The worker ends on its own and still finds its queue alive.
    schranke->offen = true;
    EXPECT_TRUE(warten([&] { return !queue->leer(); }));
}

}  // namespace
}  // namespace kadrona::test
