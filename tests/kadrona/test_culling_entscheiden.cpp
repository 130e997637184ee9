// The photographer's decisions in the culling tab: kept per file through re-checks, strictness
// changes, moves and restarts; the keys that make them; the slider judging again without
// measuring; rows while a check runs; the filters; sharpness as a share of the median.
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <atomic>
#include <map>
#include <random>
#include <thread>

#include "culling/lauf/pruefung.h"
#include "culling/speicher/speicher.h"
#include "culling_hilfen.h"

namespace kadrona::test {
namespace {

// Sharpness by file name: median 100 (limit 45 at the default strictness), so b is a reject;
// at the strictest setting (0.8, limit 80) e is one too.
const std::map<std::string, double> SCHAERFE{
    {"a.jpg", 100}, {"b.jpg", 10}, {"c.jpg", 120}, {"d.jpg", 110}, {"e.jpg", 70}};

struct Entscheiden : CullingGui {
    std::shared_ptr<std::atomic<int>> gemessen = std::make_shared<std::atomic<int>>(0);
    // While set, measuring c.jpg waits: the run stays open after a.jpg and b.jpg.
    std::shared_ptr<std::atomic<bool>> anhalten = std::make_shared<std::atomic<bool>>(false);

    void SetUp() override {
        CullingGui::SetUp();
        laeufer_einsetzen();
    }
    // The program's run with its store; only the measuring is the test's.
    void laeufer_einsetzen() {
        lauf()->laeufer_setzen([zaehler = gemessen, halt = anhalten](culling::Pruefauftrag auftrag,
                                                                     culling::Fortschritt f,
                                                                     culling::Abbruch ab) {
            auftrag.einstellungen.threads = 1;
            auftrag.messen = [zaehler, halt](const fs::path& bild, bool) {
                const std::string name = bild.filename().string();
                while (name == "c.jpg" && halt->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++*zaehler;
                culling::Messwerte w;
                w.schaerfe_gesamt = SCHAERFE.at(name);
                return w;
            };
            return culling::pruefen(auftrag, f, ab);
        });
    }
    fs::path fotos() { return zufallsdateien(SCHAERFE, 11, 4000); }
    int nochmal_pruefen() {
        *gemessen = 0;
        klicken("btn_pruefen");
        EXPECT_TRUE(lauf_abwarten());
        return gemessen->load();
    }
    int zeile(const std::string& name) const {
        for (int z = 0; z < modell()->rowCount(); ++z)
            if (zelle(z, ErgebnisModell::DATEI).toStdString() == name) return z;
        return -1;
    }
    void waehlen(const std::string& name) {
        ASSERT_GE(zeile(name), 0) << name;
        liste()->setFocus();
        liste()->zeile_waehlen(zeile(name));
    }
    // Presses a key on the shot, with the focus in the list.
    void taste(const std::string& name, Qt::Key key, Qt::KeyboardModifiers mod = {}) {
        waehlen(name);
        QTest::keyClick(liste(), key, mod);
    }
    std::vector<std::string> markierte() const {
        std::vector<std::string> namen;
        for (int z = 0; z < modell()->rowCount(); ++z)
            if (zelle(z, ErgebnisModell::MARKE) == "X")
                namen.push_back(zelle(z, ErgebnisModell::DATEI).toStdString());
        return namen;
    }
    // Mark, by-hand marker, stars and label of one shot as the list shows them.
    std::string so(const std::string& name) const {
        const int z = zeile(name);
        if (z < 0) return "fehlt";
        return (zelle(z, ErgebnisModell::MARKE) + "|" + zelle(z, ErgebnisModell::HAND) + "|" +
                zelle(z, ErgebnisModell::STERNE) + "|" + zelle(z, ErgebnisModell::FARBE))
            .toStdString();
    }
    std::string aktuell() const {
        const auto i = liste()->aktuelles_ergebnis();
        return i ? bewertungen()[*i].aufnahme.name() : "";
    }
};

TEST_F(Entscheiden, BleibtUeberNeupruefungStrengeVerschiebenUndNeustart) {
    const fs::path o = fotos();
    ordner_setzen(o);
    EXPECT_EQ(nochmal_pruefen(), 5);
    ASSERT_EQ(markierte(), std::vector<std::string>{"b.jpg"});

    taste("b.jpg", Qt::Key_P);  // the engine's reject kept
    taste("a.jpg", Qt::Key_X);  // a fine shot rejected
    taste("c.jpg", Qt::Key_4);
    taste("c.jpg", Qt::Key_8);
    const std::string b = "|von Hand||", a = "X|von Hand||", c = "||4 \u2605|Grün";
    auto alle_da = [&](const char* wann) {
        EXPECT_EQ(so("b.jpg"), b) << wann;
        EXPECT_EQ(so("a.jpg"), a) << wann;
        EXPECT_EQ(so("c.jpg"), c) << wann;
    };
    alle_da("decided");
    EXPECT_EQ(text("lbl_ergebnis"), "5 Aufnahmen - 1 markiert");

    // A re-check measures nothing and the automatic verdict never re-marks the kept shot.
    EXPECT_EQ(nochmal_pruefen(), 0);
    alle_da("re-check");
    // The strictest setting rejects e as well, the decisions stay.
    auto* strenge = w<QSlider>("var_strenge");
    strenge->setValue(strenge->maximum());
    EXPECT_EQ(markierte(), (std::vector<std::string>{"a.jpg", "e.jpg"}));
    alle_da("strictness");
    strenge->setValue(strenge->minimum());

    // The move takes exactly what is marked now; the re-check after it, and the undo, keep all.
    klicken("btn_aussortieren");
    ASSERT_TRUE(lauf_abwarten());
    EXPECT_TRUE(fs::exists(o / "aussortiert" / "a.jpg"));
    EXPECT_TRUE(fs::exists(o / "b.jpg"));
    EXPECT_EQ(so("a.jpg"), "fehlt");
    EXPECT_EQ(so("b.jpg"), b);
    klicken("btn_zuruecknehmen");
    ASSERT_TRUE(lauf_abwarten());
    alle_da("move and undo");

    // A restart: a new window on the same data folder reads them from the store.
    fenster.reset();
    fenster = std::make_unique<Kadrona>(dienste, tmp / "daten");
    tab = finde<CullingTab>(fenster.get(), "culling_tab");
    finde<QTabWidget>(fenster.get(), "tabs")->setCurrentWidget(tab);
    fenster->show();
    laeufer_einsetzen();
    ordner_setzen(o);
    EXPECT_EQ(nochmal_pruefen(), 0);
    alle_da("restart");
    // U gives the automatic verdict back: b is a reject again.
    taste("b.jpg", Qt::Key_U);
    EXPECT_EQ(so("b.jpg"), "X|||");
}

TEST_F(Entscheiden, TastenWirkenAufDieAktuelleAufnahme) {
    const fs::path o = fotos();
    ordner_setzen(o);
    nochmal_pruefen();

    // Stars and labels: 0 clears the stars, the same label again takes it off.
    struct Fall {
        Qt::Key taste;
        const char* danach;
    };
    const Fall faelle[] = {
        {Qt::Key_5, "||5 \u2605|"}, {Qt::Key_0, "|||"}, {Qt::Key_6, "|||Rot"},
        {Qt::Key_9, "|||Blau"},     {Qt::Key_9, "|||"}, {Qt::Key_X, "X|von Hand||"},
        {Qt::Key_P, "|von Hand||"},
    };
    for (const Fall& f : faelle) {
        taste("d.jpg", f.taste);
        EXPECT_EQ(so("d.jpg"), f.danach) << f.taste;
    }
    // Ctrl+Z steps back through them.
    QTest::keyClick(liste(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(so("d.jpg"), "X|von Hand||");
    QTest::keyClick(liste(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(so("d.jpg"), "|||");

    // From the preview too; a text field takes its letters.
    waehlen("e.jpg");
    auto* vorschau = w<QWidget>("lbl_vorschau");
    vorschau->setFocus();
    QTest::keyClick(vorschau, Qt::Key_X);
    EXPECT_EQ(so("e.jpg"), "X|von Hand||");
    const QString ordnertext = feld_ordner()->text();
    feld_ordner()->setFocus();
    QTest::keyClicks(feld_ordner(), "px3");
    EXPECT_EQ(feld_ordner()->text(), ordnertext + "px3");
    ordner_setzen(o);
    nochmal_pruefen();
    EXPECT_EQ(so("e.jpg"), "X|von Hand||");

    // Auto-advance: a decision steps on; N finds the next undecided shot, End and Home jump.
    w<QCheckBox>("var_weiter")->setChecked(true);
    taste("a.jpg", Qt::Key_P);
    EXPECT_EQ(aktuell(), "b.jpg");
    QTest::keyClick(liste(), Qt::Key_N);
    EXPECT_EQ(aktuell(), "c.jpg");
    QTest::keyClick(liste(), Qt::Key_End);
    EXPECT_EQ(aktuell(), "e.jpg");
    QTest::keyClick(liste(), Qt::Key_N);
    EXPECT_EQ(aktuell(), "b.jpg") << "wraps, past the decided a.jpg";
    QTest::keyClick(liste(), Qt::Key_Home);
    EXPECT_EQ(aktuell(), "a.jpg");

    // The overview, in both languages.
    dienste.meldungen.clear();
    QTest::keyClick(liste(), Qt::Key_Question);
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].titel, "Tasten");
    EXPECT_NE(dienste.meldungen[0].text.find("P\tbehalten"), std::string::npos);
    set_sprache("en");
    klicken("btn_tasten");
    ASSERT_EQ(dienste.meldungen.size(), 2u);
    EXPECT_NE(dienste.meldungen[1].text.find("P\tkeep"), std::string::npos);
    EXPECT_EQ(zelle(zeile("a.jpg"), ErgebnisModell::HAND), "by hand");
}

TEST_F(Entscheiden, OhneSpeicherNurFuerDieSitzungMitHinweis) {
    const fs::path o = fotos();
    // A folder where the store belongs: it cannot be opened, nor set aside as a file would be.
    fs::create_directories(tmp / "daten" / culling::SPEICHER_DATEI / "drin");
    ordner_setzen(o);
    EXPECT_EQ(nochmal_pruefen(), 5);
    taste("b.jpg", Qt::Key_P);
    EXPECT_EQ(so("b.jpg"), "|von Hand||");
    auto* hinweis = w<QLabel>("lbl_speicher");
    EXPECT_FALSE(hinweis->isHidden());
    EXPECT_TRUE(hinweis->text().contains("nur bis zum Schließen")) << hinweis->text().toStdString();
    // The session keeps it over a re-check.
    nochmal_pruefen();
    EXPECT_EQ(so("b.jpg"), "|von Hand||");
    EXPECT_TRUE(markierte().empty());
}

TEST_F(Entscheiden, StrengeUrteiltSofortOhneZuMessen) {
    const fs::path o = fotos();
    ordner_setzen(o);
    EXPECT_EQ(nochmal_pruefen(), 5);
    EXPECT_EQ(text("lbl_ergebnis"), "5 Aufnahmen - 1 markiert");
    *gemessen = 0;
    auto* strenge = w<QSlider>("var_strenge");
    strenge->setValue(strenge->maximum());
    EXPECT_EQ(markierte(), (std::vector<std::string>{"b.jpg", "e.jpg"}));
    EXPECT_EQ(text("lbl_ergebnis"), "5 Aufnahmen - 2 markiert");
    // Without the sharpness rule nothing is a reject.
    w<QCheckBox>("var_schaerfe")->setChecked(false);
    EXPECT_TRUE(markierte().empty());
    EXPECT_EQ(gemessen->load(), 0);
    EXPECT_FALSE(lauf()->laeuft());
}

TEST_F(Entscheiden, ZeilenErscheinenWaehrendDerPruefungUndEntscheidungenBleiben) {
    const fs::path o = fotos();
    ordner_setzen(o);
    *anhalten = true;
    klicken("btn_pruefen");
    ASSERT_TRUE(warten([&] { return modell()->rowCount() == 2; }, 10000));
    EXPECT_TRUE(lauf()->laeuft());
    // Measured, not judged: no mark on the blurry b, its number and "vorläufig" instead.
    EXPECT_EQ(zelle(zeile("b.jpg"), ErgebnisModell::SCHAERFE), "10");
    EXPECT_EQ(zelle(zeile("b.jpg"), ErgebnisModell::GRUND), "vorläufig");
    EXPECT_TRUE(markierte().empty());
    // Decided at once, and kept through the final refill.
    taste("a.jpg", Qt::Key_X);
    taste("b.jpg", Qt::Key_P);
    EXPECT_EQ(so("a.jpg"), "X|von Hand||");
    *anhalten = false;
    ASSERT_TRUE(lauf_abwarten());
    EXPECT_EQ(modell()->rowCount(), 5);
    EXPECT_EQ(so("a.jpg"), "X|von Hand||");
    EXPECT_EQ(so("b.jpg"), "|von Hand||");
    EXPECT_EQ(zelle(zeile("b.jpg"), ErgebnisModell::GRUND).left(8), "unscharf");
    // Stored: the next check has them too.
    nochmal_pruefen();
    EXPECT_EQ(markierte(), std::vector<std::string>{"a.jpg"});
}

TEST_F(Entscheiden, WaehrendDerPruefungGehtNichtsVerlorenUndNichtsWirdVerschoben) {
    const fs::path o = fotos();
    // Decided in an earlier session (or by the tool): stars and a label in the store.
    culling::Speicherzustand zustand;
    ASSERT_TRUE(culling::entscheidung_aendern(
        tmp / "daten" / culling::SPEICHER_DATEI, o / "a.jpg",
        [](culling::Entscheidung& e) {
            e.sterne = 4;
            e.farbe = culling::Farbe::Rot;
        },
        zustand));

    ordner_setzen(o);
    *anhalten = true;
    klicken("btn_pruefen");
    ASSERT_TRUE(warten([&] { return modell()->rowCount() == 2; }, 10000));
    // The rows are not judged yet: no move, marking or undo acts on them.
    dienste.meldungen.clear();
    for (const char* knopf : {"btn_aussortieren", "btn_xmp", "btn_zuruecknehmen"}) klicken(knopf);
    ASSERT_EQ(dienste.meldungen.size(), 3u);
    for (const auto& m : dienste.meldungen)
        EXPECT_EQ(m.text,
                  "Die Prüfung läuft noch. Warten Sie, bis sie fertig ist, oder brechen "
                  "Sie sie ab.");
    EXPECT_FALSE(fs::exists(o / "aussortiert"));
    // A row listed during the run does not know the stored stars and label yet: undoing a
    // decision on it brings them back, it does not forget them.
    taste("a.jpg", Qt::Key_X);
    QTest::keyClick(liste(), Qt::Key_Z, Qt::ControlModifier);
    *anhalten = false;
    ASSERT_TRUE(lauf_abwarten());
    const std::string gespeichert = so("a.jpg");
    EXPECT_NE(gespeichert.find("Rot"), std::string::npos) << gespeichert;
    EXPECT_NE(gespeichert.find("4"), std::string::npos) << gespeichert;
    nochmal_pruefen();
    EXPECT_EQ(so("a.jpg"), gespeichert);
}

TEST_F(Entscheiden, FilterMitAnzahlenUndSchaerfeAlsAnteil) {
    std::vector<culling::Bewertung> b;
    for (int i = 0; i < 6; ++i)
        b.push_back(bewertung("/f/" + std::to_string(i) + ".jpg", 62.0 + i, 0, i == 1));
    b[2].entscheidung.wahl = culling::Wahl::Behalten;
    b[3].entscheidung.sterne = 4;
    b[4].fremd.sterne = 2;  // set in another program
    b[4].fremd.farbe = culling::Farbe::Rot;
    b[5].serie = 1;
    b[5].serie_beste = true;
    culling::Pruefergebnis ergebnis{b};
    ergebnis.median = 100.0;
    lauf()->laeufer_setzen([ergebnis](auto&&...) { return ergebnis; });
    const fs::path eins = ordner("ein_bild");
    fx::bild_schreiben(eins / "eins.jpg", detailbild(0, false, 16, 16));
    pruefen(eins);

    EXPECT_EQ(zelle(0, ErgebnisModell::SCHAERFE), "62  62 %");
    // Another program's stars and label are shown, set apart.
    const int fremd = *modell()->zeile_von(4);
    EXPECT_EQ(zelle(fremd, ErgebnisModell::STERNE), "2 \u2605");
    EXPECT_EQ(zelle(fremd, ErgebnisModell::FARBE), "Rot");
    EXPECT_FALSE(modell()
                     ->data(modell()->index(fremd, ErgebnisModell::FARBE), Qt::ToolTipRole)
                     .toString()
                     .isEmpty());

    auto* filter = w<QComboBox>("var_filter");
    struct Fall {
        const char* text;
        std::vector<std::string> namen;
    };
    const Fall faelle[] = {
        {"alle (6)", {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}},
        {"markierte (1)", {"1.jpg"}},
        {"nicht markierte (5)", {"0.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}},
        {"unentschiedene (5)", {"0.jpg", "1.jpg", "3.jpg", "4.jpg", "5.jpg"}},
        {"Beste der Serie (1)", {"5.jpg"}},
        {"ab 2 ★ (2)", {"3.jpg", "4.jpg"}},
        {"ab 4 ★ (1)", {"3.jpg"}},
        {"Rot (1)", {"4.jpg"}},
    };
    for (const Fall& f : faelle) {
        const int i = filter->findText(QString::fromUtf8(f.text));
        ASSERT_GE(i, 0) << f.text;
        filter->setCurrentIndex(i);
        std::vector<std::string> namen;
        for (int z = 0; z < modell()->rowCount(); ++z)
            namen.push_back(zelle(z, ErgebnisModell::DATEI).toStdString());
        std::sort(namen.begin(), namen.end());
        EXPECT_EQ(namen, f.namen) << f.text;
    }

    // A shot decided under "undecided" leaves the list, the next one takes its place.
    filter->setCurrentIndex(filter->findText("unentschiedene (5)"));
    liste()->setFocus();
    liste()->zeile_waehlen(0);
    const std::size_t erster = *liste()->aktuelles_ergebnis();
    QTest::keyClick(liste(), Qt::Key_P);
    EXPECT_EQ(modell()->rowCount(), 4);
    EXPECT_FALSE(modell()->zeile_von(erster));
    EXPECT_EQ(liste()->aktuelle_zeile(), 0);
    EXPECT_GE(filter->findText("unentschiedene (4)"), 0);

    set_sprache("en");
    filter->setCurrentIndex(0);
    EXPECT_EQ(zelle(0, ErgebnisModell::SCHAERFE), "62  62%");
}

}  // namespace
}  // namespace kadrona::test
