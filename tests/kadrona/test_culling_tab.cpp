// The culling tab's layout, settings and language switch.
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QStandardPaths>

#include "culling/messen/gesichtsnetz.h"
#include "culling/messen/messen.h"
#include "culling_hilfen.h"

namespace kadrona::test {
namespace {

// Pins what a user finds before touching anything. These defaults also decide what a first run
// checks, so changing one in the tab has to be matched here.
TEST_F(CullingGui, StartzustandUndAufbau) {
    EXPECT_TRUE(feld_ordner()->text().isEmpty());
    EXPECT_FALSE(w<QCheckBox>("var_rekursiv")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("var_schaerfe")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("var_augen")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("var_belichtung")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("var_serien")->isChecked());
    EXPECT_EQ(einstellungen()->strenge(), 0.45);
    EXPECT_EQ(text("lbl_strenge"), "0,45  (ausgewogen - Empfehlung)");
    EXPECT_TRUE(w<QPushButton>("btn_pruefen")->isEnabled());
    EXPECT_FALSE(w<QPushButton>("btn_abbruch")->isEnabled());
    EXPECT_EQ(w<QProgressBar>("fortschritt")->value(), 0);
    EXPECT_EQ(text("lbl_vorschau"), "Vorschau");
    EXPECT_EQ(w<QGroupBox>("rahmen_ausschuss")->title(), "Was gilt als Ausschuss?");

    auto* kopf = tree()->header();
    // Titles and widths are listed in column order, so a new or moved column has to change both
    // arrays. The widths hold one entry fewer, because the last column has no fixed width.
    const char* titel[] = {"raus",  "Wahl",   "Datei", "Schärfe", "Gesicht",
                           "Serie", "Sterne", "Farbe", "Befund"};
    const int breiten[] = {30, 70, 150, 92, 52, 44, 44, 66};
    // Stops the build when a column is added without a title; otherwise the loop below would read
    // past the end of the array. The widths are not covered by this check, only by the bound on
    // GRUND.
    static_assert(std::size(titel) == ErgebnisModell::SPALTEN);
    for (int s = 0; s < ErgebnisModell::SPALTEN; ++s) {
        EXPECT_EQ(modell()->headerData(s, Qt::Horizontal).toString(), titel[s]);
        if (s < ErgebnisModell::GRUND) {
            EXPECT_EQ(kopf->sectionSize(s), breiten[s]);
        }
    }
    // The finding, last, takes the free width.
    EXPECT_TRUE(kopf->stretchLastSection());
    EXPECT_EQ(tree()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(tree()->rootIsDecorated());

    // The face-detection line is written a moment after the tab is built.
    auto* opencv = w<QLabel>("lbl_opencv");
    // Nothing has run the event loop since the tab was built, so the label is still empty here.
    // The wait below lets the pending update through.
    EXPECT_TRUE(opencv->text().isEmpty());
    ASSERT_TRUE(warten([&] { return !opencv->text().isEmpty(); }, 5000));
    // Whether faces can be detected depends on the build and the machine, so the test asks the
    // engine and expects the matching line instead of assuming one.
    auto [aktiv, grund] = culling::erkennung_meldung();
    if (aktiv) {
        EXPECT_EQ(opencv->text(), "Gesichtserkennung aktiv: Schärfe wird am Gesicht gemessen.");
        EXPECT_TRUE(opencv->styleSheet().contains("#1b6b1b"));
    } else {
        EXPECT_EQ(opencv->text().toStdString(),
                  grund + ". Es wird nur die Gesamtschärfe gemessen, keine Augenprüfung.");
        EXPECT_TRUE(opencv->styleSheet().contains("#8a5a00"));
    }
}

// The wording follows the exact value while the number beside it is rounded to two places, so one
// number can carry two wordings: 0.2999 and 0.3 both read 0,30, but the first is lenient and the
// second balanced. In the same way 0.5499 and 0.55 both read 0,55 on either side of the strict
// limit.
TEST_F(CullingGui, StrengeUrteiltAufDemGenauenWert) {
    struct Fall {
        double wert;
        const char* text;
    };
    const Fall faelle[] = {
        {0.2999, "0,30  (nachsichtig - nur klar Verwackeltes)"},
        {0.3, "0,30  (ausgewogen - Empfehlung)"},
        {0.5499, "0,55  (ausgewogen - Empfehlung)"},
        {0.55, "0,55  (streng - auch leicht Weiches fliegt raus)"},
        {0.15, "0,15  (nachsichtig - nur klar Verwackeltes)"},
        {0.8, "0,80  (streng - auch leicht Weiches fliegt raus)"},
    };
    for (const auto& f : faelle) {
        einstellungen()->strenge_setzen(f.wert);
        EXPECT_EQ(text("lbl_strenge"), f.text) << f.wert;
    }

    // Moving the slider: every step lands on its own value, 0.2999 included, and the run gets
    // the value unrounded.
    auto* regler = w<QSlider>("var_strenge");
    regler->setValue(regler->minimum());
    EXPECT_DOUBLE_EQ(einstellungen()->strenge(), 0.15);
    regler->setValue(regler->maximum());
    EXPECT_DOUBLE_EQ(einstellungen()->strenge(), 0.8);
    // The slider spans 0.65, from 0.15 to 0.8, so 1499/6500 of the way is 0.15 + 0.1499 = 0.2999.
    // This is integer division: the tolerance of 1e-12 holds only if the slider's maximum makes it
    // come out even.
    regler->setValue((regler->maximum() * 1499) / 6500);
    EXPECT_NEAR(einstellungen()->strenge(), 0.2999, 1e-12);
    EXPECT_EQ(text("lbl_strenge"), "0,30  (nachsichtig - nur klar Verwackeltes)");

    // Set directly rather than left from the slider, because the value that reaches the run is
    // compared exactly below, without a tolerance.
    einstellungen()->strenge_setzen(0.2999);
    w<QCheckBox>("var_schaerfe")->setChecked(false);
    w<QCheckBox>("var_belichtung")->setChecked(true);
    // Shared with the runner by value, so the target stays alive for as long as the run keeps the
    // lambda, whatever happens to this local.
    auto schwellen = std::make_shared<culling::Schwellen>();
    lauf()->laeufer_setzen([schwellen](const culling::Pruefauftrag& auftrag, culling::Fortschritt,
                                       culling::Abbruch) {
        *schwellen = auftrag.einstellungen.schwellen;
        // One default result per shot: the run ends normally with a result list as long as the
        // shot list, without measuring anything.
        return culling::Pruefergebnis{std::vector<culling::Bewertung>(auftrag.aufnahmen.size())};
    });
    pruefen(shooting());
    EXPECT_EQ(schwellen->schaerfe_anteil, 0.2999);
    EXPECT_FALSE(schwellen->schaerfe_pruefen);
    EXPECT_TRUE(schwellen->augen_pruefen);
    EXPECT_TRUE(schwellen->belichtung_pruefen);
    // The tab offers no control for this floor in the test, so the engine's default has to arrive
    // unchanged.
    EXPECT_EQ(schwellen->schaerfe_boden, culling::Schwellen{}.schaerfe_boden);
}

TEST_F(CullingGui, GenauePruefungIstAusBisGewaehltUndErreichtDenLauf) {
    auto* genau = w<QCheckBox>("var_genau");
    EXPECT_FALSE(genau->isChecked());
    // Like the face-detection line, this text arrives after construction, so reading it without
    // the wait could find it empty.
    ASSERT_TRUE(warten([&] { return !text("lbl_genau").isEmpty(); }, 5000));
    const auto [da, grund] = culling::genau_meldung();
    EXPECT_EQ(genau->isEnabled(), da);
    EXPECT_EQ(text("lbl_genau").toStdString(),
              da ? "Gesichter per neuronalem Netz, Schärfe an Augen und Gesicht - Low-Key und "
                   "Rauschen täuschen sie nicht"
                 : "nicht verfügbar: " + grund);
    EXPECT_FALSE(genau->toolTip().isEmpty());
    // Has to come before the assertion on availability, which a build without face detection would
    // fail. The checks above have already covered the disabled box and its reason.
    if (culling::netz_status().zustand == culling::Modellzustand::OhneErkennung)
        GTEST_SKIP() << "built without face detection (KADRONA_GESICHTSERKENNUNG=OFF)";
    ASSERT_TRUE(da) << grund << " (modelle/ belongs to the repository)";

    auto modus = std::make_shared<culling::Messmodus>();
    lauf()->laeufer_setzen([modus](const culling::Pruefauftrag& auftrag, culling::Fortschritt,
                                   culling::Abbruch) {
        *modus = auftrag.einstellungen.modus;
        return culling::Pruefergebnis{std::vector<culling::Bewertung>(auftrag.aufnahmen.size())};
    });
    const fs::path o = shooting();
    pruefen(o);
    EXPECT_EQ(*modus, culling::Messmodus::Standard);
    klick(genau);
    pruefen(o);
    EXPECT_EQ(*modus, culling::Messmodus::Genau);
    // The third run shows that the mode is read from the box at each start and does not stick once
    // chosen.
    klick(genau);
    pruefen(o);
    EXPECT_EQ(*modus, culling::Messmodus::Standard);
}

TEST_F(CullingGui, OrdnerWaehlenFuelltDasFeldUndStartetNichts) {
    const fs::path o = shooting();
    // The queued answer ends in a slash, while the field is expected to show the path without it.
    dienste.ordner.push_back(QString::fromStdString(texte::pfad_text(o) + "/"));
    klicken("btn_durchsuchen");
    EXPECT_EQ(feld_ordner()->text().toStdString(), texte::pfad_text(o));
    // The test's dialog service records the folder chooser as a message: its text is the start
    // folder and its title the window title.
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    // Opened in the user's pictures (or home) while the field named nothing.
    const QString bilder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(QString::fromStdString(dienste.meldungen[0].text),
              QDir(bilder).exists() ? bilder : QDir::homePath());
    EXPECT_EQ(dienste.meldungen[0].titel, "Shooting-Ordner wählen");
    EXPECT_FALSE(lauf()->laeuft());
    EXPECT_EQ(modell()->rowCount(), 0);

    klicken("btn_durchsuchen");  // cancelled
    EXPECT_EQ(feld_ordner()->text().toStdString(), texte::pfad_text(o));

    // The chooser opens at the folder in the field, or the nearest one above it that exists.
    const std::pair<fs::path, fs::path> faelle[] = {
        {o, o}, {o / "fehlt" / "auch", o}, {o / "a_00.jpg", o}};
    // Nothing is queued for these rounds, so each chooser is cancelled and only its start folder
    // counts. Two missing levels climb back to the folder, and a path to a file opens the folder
    // holding it. The record is cleared each round so that entry 0 belongs to this case.
    for (const auto& [feld, start] : faelle) {
        ordner_setzen(feld);
        dienste.meldungen.clear();
        klicken("btn_durchsuchen");
        ASSERT_EQ(dienste.meldungen.size(), 1u);
        EXPECT_EQ(dienste.meldungen[0].text, texte::pfad_text(start)) << feld;
    }
}

TEST_F(CullingGui, SprachwechselBeschriftetDenTabNeu) {
    const fs::path o = shooting();
    // One shot without findings; the others keep what the engine wrote, in the run's language.
    const int fein = 1;
    lauf()->laeufer_setzen([](const culling::Pruefauftrag& auftrag, culling::Fortschritt f,
                              culling::Abbruch ab) {
        // Runs the engine's real pass, then empties the findings of shot 1. With no text from the
        // engine the table supplies its own wording, which can follow the language; the other
        // shots keep fixed strings.
        auto alle = culling::durchlauf(auftrag.aufnahmen, auftrag.einstellungen.schwellen, f, ab);
        alle[fein].gruende.clear();
        alle[fein].hinweise.clear();
        return culling::Pruefergebnis{alle};
    });
    pruefen(o);
    auto* opencv = w<QLabel>("lbl_opencv");
    ASSERT_TRUE(warten([&] { return !opencv->text().isEmpty(); }, 5000));
    ASSERT_EQ(zelle(fein, ErgebnisModell::GRUND), "in Ordnung");
    const QString befund_engine = zelle(2, ErgebnisModell::GRUND);
    // Guards the later comparison: if row 2 had no engine finding, its cell would be translated
    // and prove nothing about stored text.
    ASSERT_NE(befund_engine, "in Ordnung");
    zeilen_waehlen({0});
    // The picture has to be there before the switch, otherwise the caption would be showing and
    // the check that the image survives would have nothing to test.
    ASSERT_TRUE(vorschau_abwarten());
    ASSERT_FALSE(w<QLabel>("lbl_vorschau")->pixmap().isNull());
    const QString details = text("lbl_bilddetails");

    auto* sprach_knopf = finde<QPushButton>(fenster.get(), "sprach_knopf");
    sprach_knopf->click();
    EXPECT_EQ(w<QPushButton>("btn_pruefen")->text(), "Check folder");
    EXPECT_EQ(w<QPushButton>("btn_aussortieren")->text(), "Sort out marked");
    EXPECT_EQ(modell()->headerData(ErgebnisModell::GRUND, Qt::Horizontal).toString(), "Finding");
    EXPECT_EQ(zelle(fein, ErgebnisModell::GRUND), "fine");
    EXPECT_EQ(zelle(2, ErgebnisModell::GRUND), befund_engine);
    EXPECT_TRUE(text("lbl_ergebnis").endsWith("marked"));
    EXPECT_EQ(text("lbl_strenge"), "0.45  (balanced - recommended)");
    // Either line is right, depending on whether detection is available; only the language is
    // being tested.
    EXPECT_TRUE(opencv->text().startsWith("Face detection active") ||
                opencv->text().endsWith("Only overall sharpness is measured, no eye check."));
    EXPECT_EQ(w<QCheckBox>("var_genau")->text(), "Accurate check");
    EXPECT_TRUE(text("lbl_genau").startsWith("faces by a neural network") ||
                text("lbl_genau").startsWith("not available: "))
        << text("lbl_genau").toStdString();
    // A shown image stays over the caption; the details keep their language until the next
    // selection.
    EXPECT_FALSE(w<QLabel>("lbl_vorschau")->pixmap().isNull());
    EXPECT_EQ(text("lbl_bilddetails"), details);
    // The selection survives the refill.
    EXPECT_EQ(tree()->selectionModel()->selectedRows().size(), 1);

    // Switching back shows that the cell is worded afresh from the result each time, not
    // translated once from the text on display.
    sprach_knopf->click();
    EXPECT_EQ(zelle(fein, ErgebnisModell::GRUND), "in Ordnung");
}

}  // namespace
}  // namespace kadrona::test
