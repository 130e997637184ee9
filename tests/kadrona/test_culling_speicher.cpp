// The culling tab with its measurement store, driven through the buttons: checking again
// measures nothing, moving the rejects marks nothing new, a store in trouble shows a hint.
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <atomic>
#include <map>
#include <random>

#include "culling/speicher/speicher.h"
#include "culling_hilfen.h"

namespace kadrona::test {
namespace {

// Sharpness by file name. Judged against the whole shoot (median 70, limit 31.5) only r1 and r2
// are rejects; against the four left after moving them (median 105, limit 47.25) a.jpg would be
// one too.
const std::map<std::string, double> SCHAERFE{{"a.jpg", 40},  {"b.jpg", 100}, {"c.jpg", 110},
                                             {"d.jpg", 120}, {"r1.jpg", 10}, {"r2.jpg", 12}};

struct SpeicherGui : CullingGui {
    std::shared_ptr<std::atomic<int>> gemessen = std::make_shared<std::atomic<int>>(0);

    void SetUp() override {
        CullingGui::SetUp();
        auto zaehler = gemessen;
        // The program's run with its store and reference; only the measuring is the test's.
        lauf()->laeufer_setzen(
            [zaehler](culling::Pruefauftrag auftrag, culling::Fortschritt f, culling::Abbruch ab) {
                auftrag.messen = [zaehler](const fs::path& bild, bool) {
                    ++*zaehler;
                    culling::Messwerte w;
                    w.schaerfe_gesamt = SCHAERFE.at(bild.filename().string());
                    return w;
                };
                return culling::pruefen(auftrag, f, ab);
            });
    }
    fs::path fotos() { return zufallsdateien(SCHAERFE, 7, 10000); }
    // The check as the user starts it; returns how many shots it measured.
    int nochmal_pruefen() {
        *gemessen = 0;
        klicken("btn_pruefen");
        EXPECT_TRUE(lauf_abwarten());
        return gemessen->load();
    }
    std::vector<std::string> markierte() const {
        std::vector<std::string> namen;
        for (int z = 0; z < zeilen(); ++z)
            if (zelle(z, ErgebnisModell::MARKE) == "X")
                namen.push_back(zelle(z, ErgebnisModell::DATEI).toStdString());
        return namen;
    }
    int zeilen() const { return tree()->model()->rowCount(); }
    QLabel* hinweis() const { return w<QLabel>("lbl_speicher"); }
    fs::path speicher() const { return tmp / "daten" / culling::SPEICHER_DATEI; }
};

TEST_F(SpeicherGui, VerschiebenZuruecknehmenUndStrengeOhneNeueMessung) {
    const fs::path o = fotos();
    ordner_setzen(o);
    EXPECT_EQ(nochmal_pruefen(), 6);
    EXPECT_EQ(markierte(), (std::vector<std::string>{"r1.jpg", "r2.jpg"}));

    // Moving checks the folder again: from the store, and against the whole shoot.
    *gemessen = 0;
    klicken("btn_aussortieren");
    ASSERT_TRUE(lauf_abwarten());
    EXPECT_EQ(gemessen->load(), 0);
    EXPECT_EQ(zeilen(), 4);
    EXPECT_TRUE(markierte().empty());

    // Another strictness: the table is back without measuring anything.
    auto* strenge = w<QSlider>("var_strenge");
    strenge->setValue(strenge->maximum());
    EXPECT_EQ(nochmal_pruefen(), 0);
    EXPECT_EQ(markierte(), std::vector<std::string>{"a.jpg"});
    strenge->setValue(strenge->maximum() * 30 / 65);

    klicken("btn_zuruecknehmen");
    EXPECT_EQ(nochmal_pruefen(), 0);
    EXPECT_EQ(zeilen(), 6);
    EXPECT_EQ(markierte(), (std::vector<std::string>{"r1.jpg", "r2.jpg"}));
    EXPECT_TRUE(hinweis()->isHidden());
    EXPECT_TRUE(fs::exists(speicher()));
}

TEST_F(SpeicherGui, BeschaedigterSpeicherEinHinweisKeinFensterUndDasGanzeErgebnis) {
    const fs::path o = fotos();
    fs::create_directories(speicher().parent_path());
    fx::text_schreiben(speicher(), std::string(5000, '#'));
    ordner_setzen(o);
    ASSERT_TRUE(hinweis()->isHidden());
    EXPECT_EQ(nochmal_pruefen(), 6);
    EXPECT_EQ(zeilen(), 6);
    EXPECT_EQ(markierte(), (std::vector<std::string>{"r1.jpg", "r2.jpg"}));
    EXPECT_TRUE(dienste.meldungen.empty()) << "a hint, not a box";
    ASSERT_FALSE(hinweis()->isHidden());
    EXPECT_TRUE(hinweis()->text().startsWith("Messwerte-Speicher war beschädigt"))
        << hinweis()->text().toStdString();
    EXPECT_TRUE(hinweis()->text().contains("messwerte.sqlite.kaputt_"));
    klick(finde<QPushButton>(fenster.get(), "sprach_knopf"));
    EXPECT_TRUE(hinweis()->text().startsWith("The measurement store was damaged"));

    // The new store kept what this run measured; the hint goes with the trouble.
    EXPECT_EQ(nochmal_pruefen(), 0);
    EXPECT_TRUE(hinweis()->isHidden());
}

}  // namespace
}  // namespace kadrona::test
