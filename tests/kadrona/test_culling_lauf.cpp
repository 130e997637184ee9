// Check runs driven through the tab's buttons: start, progress, end, cancel, failure.
#include <QBrush>
#include <QColor>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>

#include "culling/grund/sprache.h"
#include "culling_hilfen.h"
#include "voraussetzung.h"

namespace kadrona::test {
namespace {

using culling::Bewertung;

// Fills in for a real measurement where the picture's content does not matter. Only the overall
// sharpness is set, the other values keep their defaults, and the result counts as measured
// without an error.
culling::Messwerte scharf() {
    culling::Messwerte w;
    w.schaerfe_gesamt = 100;
    return w;
}

TEST_F(CullingGui, GanzerLaufVomKnopfBisZurTabelle) {
    const fs::path o = shooting();
    pruefen(o);

    ASSERT_EQ(bewertungen().size(), 7u);
    ASSERT_EQ(modell()->rowCount(), 7);
    int raus = 0;
    // Table and results are compared by index, so row i must be entry i. A table that sorted or
    // dropped entries would fail here even with the right marks.
    for (size_t i = 0; i < bewertungen().size(); ++i) {
        const Bewertung& b = bewertungen()[i];
        EXPECT_EQ(modell()->markiert(i), b.aussortieren) << i;
        EXPECT_EQ(zelle(static_cast<int>(i), ErgebnisModell::MARKE), b.aussortieren ? "X" : "")
            << i;
        // The JPEG with a RAW beside it says so.
        EXPECT_EQ(zelle(static_cast<int>(i), ErgebnisModell::DATEI).toStdString(),
                  b.aufnahme.name() + (b.aufnahme.name() == "a_04.jpg" ? "  +RAW" : ""));
        // Adds 1 per reject. The summary below is checked against the run's own verdicts, so it
        // does not depend on how many of the other pictures are rejected.
        raus += b.aussortieren;
    }
    // The two blurred pictures are clear rejects; the broken file is listed, not assessable.
    EXPECT_TRUE(bewertungen()[2].aussortieren);
    EXPECT_TRUE(bewertungen()[5].aussortieren);
    EXPECT_FALSE(bewertungen()[0].aussortieren);
    EXPECT_TRUE(bewertungen()[6].werte.hat_fehler());
    // The RAW is no row of its own: it hangs as the single partner on the shot at index 4, which
    // keeps the total at seven.
    EXPECT_EQ(bewertungen()[4].aufnahme.partner.size(), 1u);

    EXPECT_EQ(text("lbl_ergebnis"), QString("7 Aufnahmen - %1 markiert").arg(raus));
    EXPECT_EQ(text("lbl_fortschritt"), "fertig");
    EXPECT_EQ(w<QProgressBar>("fortschritt")->value(), 7);
    EXPECT_EQ(w<QProgressBar>("fortschritt")->maximum(), 7);
    EXPECT_TRUE(w<QPushButton>("btn_pruefen")->isEnabled());
    EXPECT_FALSE(w<QPushButton>("btn_abbruch")->isEnabled());
    EXPECT_TRUE(dienste.meldungen.empty());
}

TEST_F(CullingGui, EchteFotosMitRaw) {
    TESTFOTOS_NOETIG();
    const fs::path daten = fx::testdaten();
    const fs::path o = ordner("echt");
    for (const char* name :
         {"facerec_obama.jpg", "immich_portrait_curie.jpg", "exifsamples_DudleyLeavittUtah.tiff"})
        fs::copy_file(daten / "portraits" / name, o / name);
    fs::copy_file(daten / "raw" / "exiftool_FujiFilm.raf", o / "exiftool_FujiFilm.raf");
    // The NEF takes the JPEG's base name, and that pairs the two into one shot. The RAF keeps a
    // name no other file shares and counts alone.
    fs::copy_file(daten / "raw" / "exiftool_Nikon.nef", o / "facerec_obama.nef");
    // Three portraits, the RAF and the renamed NEF: in a folder that starts empty that is 5 files,
    // hence 4 shots expected below.
    const size_t dateien =
        static_cast<size_t>(std::distance(fs::directory_iterator(o), fs::directory_iterator()));

    pruefen(o);
    ASSERT_EQ(bewertungen().size(), dateien - 1);  // the NEF travels with its JPEG
    for (size_t i = 0; i < bewertungen().size(); ++i)
        EXPECT_EQ(modell()->markiert(i), bewertungen()[i].aussortieren);
    EXPECT_EQ(text("lbl_fortschritt"), "fertig");
    EXPECT_TRUE(dienste.meldungen.empty());
}

// A run that waits at its start until the test lets it go.
struct Schranke {
    // Opens once and stays open, so a later run with the same barrier would not wait. A second
    // count_down would take the latch below zero, which std::latch forbids, so open it once per
    // test.
    std::latch offen{1};
    // Raised on the worker's thread and read by the test's thread, hence atomic.
    std::atomic<int> laeufe{0};
    void oeffnen() { offen.count_down(); }
};

// The returned runner shares ownership of the barrier, so it stays valid however long the worker
// lives. After the wait it does a real pass over the shots, on one thread and with a fixed
// measurement instead of reading images. A test using it has to call oeffnen(), or the run never
// ends.
Laufsteuerung::Laeufer gehaltener_laeufer(std::shared_ptr<Schranke> schranke) {
    return [schranke](const culling::Pruefauftrag& auftrag, culling::Fortschritt fortschritt,
                      culling::Abbruch abbruch) {
        // Counted before the wait, so a second worker would show in the count even while it is
        // still held at the barrier.
        ++schranke->laeufe;
        schranke->offen.wait();
        return culling::Pruefergebnis{culling::durchlauf(
            auftrag.aufnahmen, auftrag.einstellungen.schwellen, fortschritt, abbruch,
            {.threads = 1, .messen = [](const fs::path&, bool) { return scharf(); }})};
    };
}

TEST_F(CullingGui, ZweiterDruckWaehrendEinesLaufsAendertNichts) {
    const fs::path o = shooting();
    auto schranke = std::make_shared<Schranke>();
    lauf()->laeufer_setzen(gehaltener_laeufer(schranke));
    ordner_setzen(o);
    pruefen_klicken();
    // Holds without any waiting, and cannot turn false by itself, because the barrier keeps the
    // run from ending.
    ASSERT_TRUE(lauf()->laeuft());
    EXPECT_FALSE(w<QPushButton>("btn_pruefen")->isEnabled());
    EXPECT_TRUE(w<QPushButton>("btn_abbruch")->isEnabled());

    // The button is disabled; the move action calls the start directly and must be ignored too.
    // The other folder holds shots, so a start that slipped through would run a second worker.
    ordner_setzen(shooting("anderer"));
    pruefen_klicken();
    tab->pruefung_starten();
    EXPECT_TRUE(dienste.meldungen.empty());
    EXPECT_EQ(w<QProgressBar>("fortschritt")->maximum(), 7);

    // Results are listed only while the field names their folder.
    ordner_setzen(o);
    schranke->oeffnen();
    ASSERT_TRUE(lauf_abwarten());
    EXPECT_EQ(schranke->laeufe.load(), 1);
    EXPECT_EQ(bewertungen().size(), 7u);
    // The other folder comes from the same helper and could give seven shots too, so the count
    // alone would not tell whose results these are; the parent folder does.
    EXPECT_EQ(bewertungen()[0].aufnahme.bild.parent_path(), o);
}

TEST_F(CullingGui, EingabeImOrdnerfeldUndF5PruefenOhneMaus) {
    const fs::path o = shooting();
    ordner_setzen(o);
    QTest::keyClick(feld_ordner(), Qt::Key_Return);
    ASSERT_TRUE(lauf()->laeuft());
    // The first run has to be over before F5 is pressed, since a start during a run is ignored.
    ASSERT_TRUE(lauf_abwarten());
    EXPECT_EQ(bewertungen().size(), 7u);
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_F5);
    EXPECT_TRUE(lauf()->laeuft());
    ASSERT_TRUE(lauf_abwarten());
}

TEST_F(CullingGui, AbbruchGleichNachDemStartListetAlleAufnahmen) {
    const fs::path o = shooting();
    // Shared with the worker: the counter tells the test that measuring has begun, and the stored
    // cancel query lets the test ask what the worker would see. The query is stored before the
    // first increment, so a test that waits for a count above 0 can read it without a race.
    auto angefangen = std::make_shared<std::atomic<int>>(0);
    auto gestoppt = std::make_shared<culling::Abbruch>();
    // The first shot is measured only once cancel was pressed; the rest must then be skipped.
    lauf()->laeufer_setzen([angefangen, gestoppt](const culling::Pruefauftrag& auftrag,
                                                  culling::Fortschritt fortschritt,
                                                  culling::Abbruch abbruch) {
        *gestoppt = abbruch;
        return culling::Pruefergebnis{culling::durchlauf(
            auftrag.aufnahmen, auftrag.einstellungen.schwellen, fortschritt, abbruch,
            {.threads = 1, .messen = [angefangen, abbruch](const fs::path&, bool) {
                 ++*angefangen;
                 // Gives up after 10000 sleeps of 1 ms, at least 10 seconds. If cancel never
                 // arrives, the test fails on its checks instead of hanging.
                 for (int i = 0; i < 10000 && !abbruch(); ++i)
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 return scharf();
             }})};
    });
    ordner_setzen(o);
    pruefen_klicken();
    ASSERT_TRUE(warten([&] { return angefangen->load() > 0; }));
    EXPECT_FALSE((*gestoppt)());
    klicken("btn_abbruch");
    EXPECT_TRUE((*gestoppt)());
    ASSERT_TRUE(lauf_abwarten());

    ASSERT_EQ(modell()->rowCount(), 7);
    // With one thread only this shot was being measured when cancel came. It finishes and keeps
    // its values; the six after it are listed as cancelled.
    EXPECT_FALSE(bewertungen()[0].werte.hat_fehler());
    for (size_t i = 1; i < 7; ++i) {
        EXPECT_EQ(bewertungen()[i].werte.fehler, culling::Messfehler::Abgebrochen) << i;
        // Not assessable: grey.
        EXPECT_EQ(modell()
                      ->data(modell()->index(static_cast<int>(i), 0), Qt::ForegroundRole)
                      .value<QBrush>()
                      .color(),
                  QColor("#8a8a8a"));
    }
    EXPECT_EQ(text("lbl_fortschritt"), "abgebrochen - 1 von 7 Aufnahmen gemessen");
    EXPECT_FALSE(w<QPushButton>("btn_abbruch")->isEnabled());
    EXPECT_TRUE(dienste.meldungen.empty());
    // The skipped shots never reached the measuring function at all.
    EXPECT_EQ(angefangen->load(), 1);

    // The next run, not cancelled, ends as done again.
    lauf()->laeufer_setzen({});
    // The waiting runner had to be replaced first: without a cancel it would hold each of the
    // seven shots for its full 10 seconds.
    pruefen(o);
    EXPECT_EQ(text("lbl_fortschritt"), "fertig");
}

TEST_F(CullingGui, FehlgeschlagenerLaufLeertDieTabelleUndMeldetDenFehler) {
    const fs::path o = shooting();
    pruefen(o);
    ASSERT_GT(modell()->rowCount(), 0);

    // Takes whatever arguments a runner gets. The return type is spelled out because a body that
    // only throws would be deduced as void.
    lauf()->laeufer_setzen(
        [](auto&&...) -> culling::Pruefergebnis { throw std::runtime_error("Platte weg"); });
    pruefen(o);
    EXPECT_EQ(modell()->rowCount(), 0);
    EXPECT_TRUE(bewertungen().empty());
    EXPECT_TRUE(marken().empty());
    EXPECT_EQ(text("lbl_ergebnis"), "0 Aufnahmen - 0 markiert");
    // The progress line ends as after a good run; the failure shows in the message and the empty
    // table.
    EXPECT_EQ(text("lbl_fortschritt"), "fertig");
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].art, "fehler");
    EXPECT_EQ(dienste.meldungen[0].titel, "Fehler");
    EXPECT_EQ(dienste.meldungen[0].text, "std::runtime_error: Platte weg");
    EXPECT_TRUE(w<QPushButton>("btn_pruefen")->isEnabled());
}

TEST_F(CullingGui, OrdnerfeldWirdGeprueft) {
    const fs::path o = shooting();
    const fs::path leer = ordner("nur_text");
    fx::text_schreiben(leer / "notiz.txt", "x");
    fs::create_directories(leer / "aussortiert");
    // Neither the text file nor a picture inside the "aussortiert" subfolder counts, so this
    // folder gives "Keine Bilder gefunden."
    fx::bild_schreiben(leer / "aussortiert" / "alt.jpg", detailbild(9));

    struct Fall {
        QString feld;
        std::string art;
        std::string text;
    };
    const Fall faelle[] = {
        {"", "warnung", "Bitte einen gültigen Ordner wählen."},
        {"   ", "warnung", "Bitte einen gültigen Ordner wählen."},
        {QString::fromStdString(texte::pfad_text(o / "a_00.jpg")), "warnung",
         "Bitte einen gültigen Ordner wählen."},
        {QString::fromStdString(texte::pfad_text(o / "fehlt")), "warnung",
         "Bitte einen gültigen Ordner wählen."},
        {QString::fromStdString(texte::pfad_text(leer)), "information", "Keine Bilder gefunden."},
    };
    for (const auto& f : faelle) {
        // Emptied for each case, so that the size of 1 below counts this case's message alone.
        dienste.meldungen.clear();
        feld_ordner()->setText(f.feld);
        pruefen_klicken();
        EXPECT_FALSE(lauf()->laeuft()) << f.feld.toStdString();
        ASSERT_EQ(dienste.meldungen.size(), 1u) << f.feld.toStdString();
        EXPECT_EQ(dienste.meldungen[0].art, f.art);
        EXPECT_EQ(dienste.meldungen[0].titel, "Ordner");
        EXPECT_EQ(dienste.meldungen[0].text, f.text);
    }

    // Blanks around a valid folder are ignored.
    dienste.meldungen.clear();
    feld_ordner()->setText("  " + QString::fromStdString(texte::pfad_text(o)) + "\t ");
    pruefen_klicken();
    ASSERT_TRUE(lauf_abwarten());
    EXPECT_TRUE(dienste.meldungen.empty());
    EXPECT_EQ(modell()->rowCount(), 7);
}

TEST_F(CullingGui, ErgebnisseGeltenNurFuerIhrenOrdner) {
    const fs::path a = shooting("a");
    const fs::path b = shooting("b");
    pruefen(a);
    markieren({0, 1});
    zeilen_waehlen({0});
    ASSERT_TRUE(vorschau_abwarten());
    // Makes sure a preview is there, otherwise the null check after the folder change would prove
    // nothing.
    ASSERT_FALSE(w<QLabel>("lbl_vorschau")->pixmap().isNull());

    // The same folder written differently keeps the results and the marks.
    const auto markiert = marken();
    // Appending an empty path adds a trailing separator, and the blanks around it change the text
    // further, yet it names the same folder.
    feld_ordner()->setText(" " + QString::fromStdString(texte::pfad_text(a / "")) + " ");
    EXPECT_EQ(modell()->rowCount(), 7);
    EXPECT_EQ(marken(), markiert);

    // Another folder, or none: nothing of a's results stays, and no action offers to act.
    for (const QString& feld : {QString::fromStdString(texte::pfad_text(b)), QString()}) {
        // The round before left the table empty and another text in the field, so results, marks
        // and preview are built up anew.
        ordner_setzen(a);
        pruefen(a);
        markieren({0, 1});
        zeilen_waehlen({0});
        feld_ordner()->setText(feld);
        EXPECT_EQ(modell()->rowCount(), 0);
        EXPECT_TRUE(bewertungen().empty());
        EXPECT_TRUE(text("lbl_ergebnis").isEmpty());
        EXPECT_TRUE(w<QLabel>("lbl_vorschau")->pixmap().isNull());
        EXPECT_EQ(text("lbl_vorschau"), "Vorschau");
        EXPECT_TRUE(text("lbl_bilddetails").isEmpty());
        dienste.meldungen.clear();
        klicken("btn_aussortieren");
        klicken("btn_xmp");
        EXPECT_TRUE(dienste.meldungen.empty());
    }
    EXPECT_FALSE(fs::exists(a / "aussortiert"));
    EXPECT_FALSE(fs::exists(b / "aussortiert"));

    // The field changed while a run was going: its results come for a folder no longer named.
    auto weiter = std::make_shared<std::atomic<bool>>(false);
    lauf()->laeufer_setzen([weiter](const culling::Pruefauftrag& auftrag, culling::Fortschritt,
                                    culling::Abbruch) {
        while (!*weiter) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // One default entry per shot: were these results accepted, the table would have rows and
        // the check for 0 below would fail.
        return culling::Pruefergebnis{std::vector<culling::Bewertung>(auftrag.aufnahmen.size())};
    });
    ordner_setzen(a);
    pruefen_klicken();
    ASSERT_TRUE(lauf()->laeuft());
    ordner_setzen(b);
    *weiter = true;
    ASSERT_TRUE(lauf_abwarten());
    EXPECT_EQ(modell()->rowCount(), 0);
    dienste.meldungen.clear();
    klicken("btn_aussortieren");
    EXPECT_TRUE(dienste.meldungen.empty());
}

TEST_F(CullingGui, EinePollRundeZeigtNurDenNeuestenFortschritt) {
    auto gemeldet = std::make_shared<std::latch>(1);
    auto schranke = std::make_shared<Schranke>();
    lauf()->laeufer_setzen([gemeldet, schranke](const culling::Pruefauftrag& auftrag,
                                                culling::Fortschritt fortschritt,
                                                culling::Abbruch) {
        for (int i = 1; i <= 10; ++i) fortschritt(i, 10, "bild" + std::to_string(i) + ".jpg");
        gemeldet->count_down();
        // Holds the run open, so that its final text cannot replace the tenth progress report
        // before the test has seen it.
        schranke->offen.wait();
        return culling::Pruefergebnis{std::vector<Bewertung>(auftrag.aufnahmen.size())};
    });
    const fs::path o = ordner("zehn");
    for (int i = 1; i <= 10; ++i)
        fx::bild_schreiben(o / ("bild" + std::to_string(i) + ".jpg"), detailbild(i, false, 16, 16));
    ordner_setzen(o);
    pruefen_klicken();
    auto* balken = w<QProgressBar>("fortschritt");
    // Attached after the start, so a change of the bar made while starting is not counted.
    QSignalSpy schritte(balken, &QProgressBar::valueChanged);
    // The GUI thread waits outside its event loop, so no poll runs before all ten are queued.
    gemeldet->wait();
    ASSERT_TRUE(warten([&] { return text("lbl_fortschritt") == "10 / 10  bild10.jpg"; }));
    EXPECT_EQ(balken->value(), 10);
    // One change means the bar went straight to 10; showing each report in turn would have given
    // several.
    EXPECT_EQ(schritte.count(), 1);
    schranke->oeffnen();
    ASSERT_TRUE(lauf_abwarten());
}

TEST_F(CullingGui, SchliessenWaehrendEinesLaufsKehrtSofortZurueck) {
    const fs::path o = shooting();
    auto schranke = std::make_shared<Schranke>();
    auto abgebrochen = std::make_shared<std::atomic<bool>>(false);
    auto gemeldet = std::make_shared<std::atomic<bool>>(false);
    // Captures copies of the shared pointers, so barrier and flags do not depend on the window or
    // on this function's locals.
    lauf()->laeufer_setzen([=](const culling::Pruefauftrag& auftrag,
                               culling::Fortschritt fortschritt, culling::Abbruch abbruch) {
        schranke->offen.wait();
        *abgebrochen = abbruch();
        // The worker outlives the window and still finds its queue alive.
        fortschritt(1, 1, "x");
        *gemeldet = true;
        return culling::Pruefergebnis{std::vector<Bewertung>(auftrag.aufnahmen.size())};
    });
    ordner_setzen(o);
    pruefen_klicken();
    ASSERT_TRUE(lauf()->laeuft());
    QElapsedTimer uhr;
    uhr.start();
    fenster->close();
    // The worker is still held here and is let go only afterwards. A close or destructor that
    // waited for it would block forever.
    fenster.reset();
    EXPECT_LT(uhr.elapsed(), 1000);
    schranke->oeffnen();
    // The worker sets this flag after storing the cancel answer, so once it is seen, the value
    // checked next is final.
    EXPECT_TRUE(warten([&] { return gemeldet->load(); }));
    EXPECT_TRUE(abgebrochen->load());
}

}  // namespace
}  // namespace kadrona::test
