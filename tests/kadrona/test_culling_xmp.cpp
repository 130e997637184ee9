// Marking the marked shots in XMP sidecars from the culling tab, and undoing it there.
#include <QComboBox>
#include <QLabel>
#include <map>
#include <set>

#include "culling/ausschuss/xmp_markieren.h"
#include "culling_hilfen.h"

namespace kadrona::test {
namespace {

// A sidecar as a raw editor might leave it: one exposure setting, no rating. The marking test
// looks for that setting again afterwards, to show that the rating is added beside it and does not
// replace it.
const std::string FREMD =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
    "xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" crs:Exposure2012=\"+0.35\"/>"
    "</rdf:RDF></x:xmpmeta>\n";

// Every .xmp of the folder with its content.
std::map<std::string, std::string> begleiter(const fs::path& ordner) {
    // Directory iteration has no fixed order, so the map sorts by file name and two snapshots can
    // be compared with ==, names and full contents at once. Only the folder's direct entries are
    // read, not its subfolders.
    std::map<std::string, std::string> alle;
    for (const auto& e : fs::directory_iterator(ordner))
        if (e.path().extension() == ".xmp")
            alle[e.path().filename().string()] = testhilfe::lesen(e.path());
    return alle;
}

// Widgets are looked up by object name in the tab; a name that does not exist gives null, so a
// renamed widget shows up as a null pointer here.
struct XmpGui : CullingGui {
    QPushButton* knopf(const char* name) { return tab->findChild<QPushButton*>(name); }
    QComboBox* stil() { return tab->findChild<QComboBox*>("var_xmp_stil"); }

    // A run that judges exactly the given rows rejects, without measuring.
    void raus_urteilen(std::set<size_t> zeilen) {
        // The set is captured by value because the lambda runs later, when pruefen starts the
        // check and this call has returned. Call it before pruefen, or the check runs with another
        // runner.
        lauf()->laeufer_setzen(
            [zeilen](const culling::Pruefauftrag& auftrag, culling::Fortschritt, culling::Abbruch) {
                const auto& aufnahmen = auftrag.aufnahmen;
                // One judgement per shot, in the order of the request, so an index in the set is a
                // row counted from 0: {4, 5} rejects the fifth and sixth shot, and an empty set
                // rejects none.
                std::vector<culling::Bewertung> alle(aufnahmen.size());
                for (size_t i = 0; i < aufnahmen.size(); ++i) {
                    alle[i].aufnahme = aufnahmen[i];
                    alle[i].aussortieren = zeilen.count(i) > 0;
                }
                return culling::Pruefergebnis{alle};
            });
    }
};

TEST_F(XmpGui, KnopfNebenAussortierenUndStilImRahmen) {
    QPushButton* xmp = knopf("btn_xmp");
    ASSERT_NE(xmp, nullptr);
    ASSERT_NE(stil(), nullptr);
    EXPECT_EQ(xmp->text(), "Markierte als XMP markieren");
    // x() counts from the parent widget, so these two comparisons give the left to right order
    // only while the three buttons share a parent.
    EXPECT_GT(xmp->x(), knopf("btn_aussortieren")->x());
    EXPECT_LT(xmp->x(), knopf("btn_zuruecknehmen")->x());
    EXPECT_EQ(stil()->currentIndex(), 0) << "Adobe naming unless chosen";
    EXPECT_EQ(stil()->itemText(1), "IMG_0001.CR3.xmp (darktable, digiKam)");
    EXPECT_TRUE(tab->findChild<QWidget*>("rahmen_ausschuss")->isAncestorOf(stil()));

    // The language button belongs to the window, not the tab. The pointers fetched before the
    // click stay in use, so this also shows that existing widgets and the combo's entries are
    // relabelled in place.
    finde<QPushButton>(fenster.get(), "sprach_knopf")->click();
    EXPECT_EQ(xmp->text(), "Mark marked in XMP");
    EXPECT_EQ(tab->findChild<QLabel*>("lbl_xmp_stil")->text(), "XMP sidecar:");
    EXPECT_EQ(stil()->itemText(0), "IMG_0001.xmp (Lightroom, Capture One)");
}

TEST_F(XmpGui, MarkiertFragtMeldetUndDerLaufLaesstSichZuruecknehmen) {
    const fs::path o = shooting();
    // a_05 gets a sidecar under the short name before the run. Although the other naming is chosen
    // below, this one must be reused, with no second one beside it.
    testhilfe::schreiben(o / "a_05.xmp", FREMD);
    const auto vorher = begleiter(o);
    raus_urteilen({4, 5});
    pruefen(o);
    stil()->setCurrentIndex(1);  // darktable's naming for new sidecars
    // Cleared so that index 0 is the question and index 1 the result of this click. No answer is
    // queued, so the question is answered yes.
    dienste.meldungen.clear();

    QTest::mouseClick(knopf("btn_xmp"), Qt::LeftButton);
    ASSERT_EQ(dienste.meldungen.size(), 2u);
    EXPECT_EQ(dienste.meldungen[0].art, "frage");
    EXPECT_EQ(dienste.meldungen[0].titel, "XMP markieren");
    EXPECT_EQ(dienste.meldungen[0].text,
              "2 Aufnahmen in ihren XMP-Begleitdateien als abgelehnt markieren (Bewertung "
              "-1)?\nFehlt eine, wird sie angelegt: IMG_0001.CR3.xmp (darktable, digiKam)\n\n"
              "Verschoben wird nichts, andere Einträge bleiben erhalten - der Lauf lässt sich "
              "zurücknehmen.");
    const auto protokolle = culling::xmp_protokolle_finden(o);
    ASSERT_EQ(protokolle.size(), 1u);
    EXPECT_EQ(dienste.meldungen[1].art, "information");
    // Two shots but three sidecars: a_04 consists of a jpg and a nef, which each get a new one
    // under the full file name, while a_05 has its existing one changed.
    EXPECT_EQ(dienste.meldungen[1].text,
              "2 Aufnahmen markiert: 1 Begleitdateien geändert, 2 angelegt.\nProtokoll: " +
                  protokolle[0].filename().string());
    const auto nachher = begleiter(o);
    std::vector<std::string> namen;
    for (const auto& [name, text] : nachher) namen.push_back(name);
    EXPECT_EQ(namen, (std::vector<std::string>{"a_04.jpg.xmp", "a_04.nef.xmp", "a_05.xmp"}));
    EXPECT_NE(nachher.at("a_05.xmp").find("crs:Exposure2012=\"+0.35\""), std::string::npos);
    EXPECT_NE(nachher.at("a_05.xmp").find("xmp:Rating=\"-1\""), std::string::npos);
    // Nothing moved, so no new check: the table stays as it was.
    EXPECT_FALSE(lauf()->laeuft());
    EXPECT_TRUE(fs::exists(o / "a_04.nef"));
    EXPECT_EQ(modell()->rowCount(), 7);

    dienste.meldungen.clear();
    // The undo question takes its time from the log's file name. Renaming the log to a fixed stamp
    // makes the text predictable: 20260305_091500 is shown as 05.03. 09:15.
    fs::rename(protokolle[0], o / "aussortiert" / "_xmp_protokoll_20260305_091500.json");
    QTest::mouseClick(knopf("btn_zuruecknehmen"), Qt::LeftButton);
    ASSERT_EQ(dienste.meldungen.size(), 2u);
    EXPECT_EQ(dienste.meldungen[0].text,
              "XMP-Markierung vom 05.03. 09:15 (3 Begleitdateien) zurücknehmen?");
    EXPECT_EQ(dienste.meldungen[1].text, "3 XMP-Begleitdateien zurückgesetzt.");
    // Equal maps mean that the two new sidecars are gone again and a_05.xmp has its old content
    // back, character for character.
    EXPECT_EQ(begleiter(o), vorher);
}

// A shot kept by hand hands on its pick and stars without being marked; the question counts the
// marked ones, which it calls rejects.
TEST_F(XmpGui, EntscheidungenUnmarkierterAufnahmenGehenMit) {
    const fs::path o = shooting();
    lauf()->laeufer_setzen(
        [](const culling::Pruefauftrag& auftrag, culling::Fortschritt, culling::Abbruch) {
            std::vector<culling::Bewertung> alle(auftrag.aufnahmen.size());
            for (size_t i = 0; i < alle.size(); ++i) alle[i].aufnahme = auftrag.aufnahmen[i];
            // Row 1 is kept with four stars and no colour but not marked, row 2 is marked without
            // a decision, and the other rows have neither.
            alle[1].entscheidung = {culling::Wahl::Behalten, 4, culling::Farbe::Keine};
            alle[2].aussortieren = true;
            return culling::Pruefergebnis{alle};
        });
    pruefen(o);
    std::string gewaehlt, raus;
    for (const culling::Bewertung& b : bewertungen()) {
        // The naming choice is left at its first entry, so the expected sidecar is the image's
        // stem plus .xmp, without the image's own extension.
        const std::string name = b.aufnahme.bild.stem().string() + ".xmp";
        if (b.entscheidung.wahl == culling::Wahl::Behalten) gewaehlt = name;
        if (b.aussortieren) raus = name;
    }
    ASSERT_FALSE(gewaehlt.empty());
    ASSERT_FALSE(raus.empty());
    dienste.meldungen.clear();

    QTest::mouseClick(knopf("btn_xmp"), Qt::LeftButton);
    ASSERT_EQ(dienste.meldungen.size(), 2u);
    // rfind with position 0 can only match at the start, so this compares the beginning of the
    // question and leaves the rest of it open.
    EXPECT_EQ(dienste.meldungen[0].text.rfind(
                  "In die XMP-Begleitdateien schreiben: 1 Aufnahmen als abgelehnt (Bewertung -1), "
                  "dazu Ihre Wahl, Sterne und Farben bei 1 weiteren?",
                  0),
              0u)
        << dienste.meldungen[0].text;
    const auto nachher = begleiter(o);
    ASSERT_EQ(nachher.size(), 2u) << "the undecided, unmarked shots get nothing";
    EXPECT_NE(nachher.at(gewaehlt).find("xmpDM:pick=\"1\""), std::string::npos);
    EXPECT_NE(nachher.at(gewaehlt).find("xmp:Rating=\"4\""), std::string::npos);
    EXPECT_NE(nachher.at(raus).find("xmp:Rating=\"-1\""), std::string::npos);
}

TEST_F(XmpGui, OhneLaufOhneMarkeOderMitNeinGeschiehtNichts) {
    const fs::path o = shooting();
    ordner_setzen(o);
    QTest::mouseClick(knopf("btn_xmp"), Qt::LeftButton);  // no run yet
    EXPECT_TRUE(dienste.meldungen.empty());

    // A finished run with no rejects takes another path than no run at all: it reports that
    // nothing is marked, and asks no question.
    raus_urteilen({});
    pruefen(o);
    QTest::mouseClick(knopf("btn_xmp"), Qt::LeftButton);
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].text, "Nichts markiert.");

    // One row marked through the toggle button, then the question answered no.
    zeilen_waehlen({0});
    QTest::mouseClick(knopf("btn_umschalten"), Qt::LeftButton);
    dienste.meldungen.clear();
    // This single no is used up by the next question. The row stays marked after it, so the last
    // click below can ask again and gets the default yes.
    dienste.antworten.push_back(false);
    QTest::mouseClick(knopf("btn_xmp"), Qt::LeftButton);
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].art, "frage");
    EXPECT_TRUE(begleiter(o).empty());
    EXPECT_FALSE(fs::exists(o / culling::ORDNER_AUSSORTIERT));

    // The log cannot be written: an error box, no sidecar touched.
    testhilfe::schreiben(o / culling::ORDNER_AUSSORTIERT, "eine Datei");
    dienste.meldungen.clear();
    QTest::mouseClick(knopf("btn_xmp"), Qt::LeftButton);
    ASSERT_EQ(dienste.meldungen.size(), 2u);
    EXPECT_EQ(dienste.meldungen[1].art, "fehler");
    EXPECT_EQ(dienste.meldungen[1].text.rfind("XMP-Markieren nicht begonnen:\n", 0), 0u);
    // The log has to come before the first sidecar: had the order been the other way round,
    // changed files would be left here with nothing to undo them by.
    EXPECT_TRUE(begleiter(o).empty());
}

}  // namespace
}  // namespace kadrona::test
