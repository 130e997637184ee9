// What the window remembers between starts, and a settings file that cannot be read.
#include <QCheckBox>
#include <QComboBox>
#include <QScreen>
#include <QSlider>
#include <QSplitter>

#include "culling_hilfen.h"
#include "kadrona/vorlieben.h"

namespace kadrona::test {
namespace {

struct Vorlieben : FensterTest {
    fs::path datei() const { return daten / VORLIEBEN_DATEI; }
    QSplitter* culling_teiler() { return w<QSplitter>("teiler"); }
    void schliessen() {
        fenster->close();
        fenster.reset();
    }
    // The files beside the settings file whose name begins with it and goes on with anhang.
    int beiseite(const std::string& anhang) const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(daten))
            if (e.path().filename().string().rfind(std::string(VORLIEBEN_DATEI) + anhang, 0) == 0)
                ++n;
        return n;
    }
};

TEST_F(Vorlieben, FensterUndAussortierenKommenWiederWieVerlassen) {
    starten();
    const fs::path shooting = tmp / "shooting";
    fs::create_directories(shooting);
    // Within the offscreen test screen (800 × 800, the minimum size wins): a larger size would
    // come back clamped to it.
    fenster->resize(1080, 760);
    w<QLineEdit>("var_ordner")->setText(QString::fromStdString(texte::pfad_text(shooting)));
    for (const char* box : {"var_rekursiv", "var_belichtung", "var_serien"})
        w<QCheckBox>(box)->setChecked(true);
    w<QCheckBox>("var_augen")->setChecked(false);
    w<Einstellungen>("einstellungen")->strenge_setzen(0.6125);
    w<QComboBox>("var_xmp_stil")->setCurrentIndex(1);
    culling_teiler()->setSizes({300, 700});
    const QList<int> teilung = culling_teiler()->sizes();
    w<QPushButton>("sprach_knopf")->click();
    schliessen();
    EXPECT_EQ(gespeicherte_sprache(datei()), "en");

    set_sprache("de");
    starten();
    EXPECT_EQ(fenster->size(), QSize(1080, 760));
    EXPECT_EQ(culling_teiler()->sizes(), teilung);
    EXPECT_EQ(w<QLineEdit>("var_ordner")->text().toStdString(), texte::pfad_text(shooting));
    for (const char* box : {"var_rekursiv", "var_belichtung", "var_serien"})
        EXPECT_TRUE(w<QCheckBox>(box)->isChecked()) << box;
    EXPECT_FALSE(w<QCheckBox>("var_augen")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("var_schaerfe")->isChecked());
    EXPECT_EQ(w<Einstellungen>("einstellungen")->strenge(), 0.6125);
    EXPECT_EQ(w<Einstellungen>("einstellungen")->xmp_stil(), culling::XmpStil::Voll);

    // A session without the language button leaves the chosen language as it was.
    schliessen();
    EXPECT_EQ(gespeicherte_sprache(datei()), "en");
}

TEST_F(Vorlieben, UnlesbareDateiWirdBeiseiteGelegtUndStandardGilt) {
    datei_schreiben(datei(), "{\"breite\": 1200, kaputt");
    starten();
    EXPECT_EQ(beiseite(".kaputt_"), 1);
    ASSERT_EQ(dienste.von("warnung").size(), 1u);
    EXPECT_NE(dienste.von("warnung")[0].find(VORLIEBEN_DATEI), std::string::npos);
    // The default size, as far as the screen has room.
    const QSize frei = fenster->screen()->availableGeometry().size();
    const QSize standard(std::max(fenster->minimumWidth(), std::min(1320, frei.width())),
                         std::max(fenster->minimumHeight(), std::min(860, frei.height())));
    EXPECT_EQ(fenster->size(), standard);
    EXPECT_EQ(w<Einstellungen>("einstellungen")->strenge(), 0.45);
    schliessen();
    EXPECT_EQ(Vorliebendatei(datei()).werte().breite, standard.width());
    EXPECT_FALSE(Vorliebendatei(datei()).beiseite());
}

TEST_F(Vorlieben, FensterBleibtAufDemBildschirm) {
    // Saved on a larger screen: the window opens no larger than this one, never below its minimum.
    datei_schreiben(datei(), R"({"breite": 3000, "hoehe": 2000})");
    starten();
    const QSize frei = fenster->screen()->availableGeometry().size();
    EXPECT_EQ(fenster->width(), std::max(fenster->minimumWidth(), std::min(3000, frei.width())));
    EXPECT_EQ(fenster->height(), std::max(fenster->minimumHeight(), std::min(2000, frei.height())));
    EXPECT_LT(fenster->width(), 3000);
}

TEST_F(Vorlieben, WerteFalscherArtGeltenAlsStandardDerRestBleibt) {
    datei_schreiben(datei(), R"({"breite": "breit", "hoehe": 900, "sprache": "fr",
        "teiler": [1], "culling": {"rekursiv": true, "strenge": 5, "augen": "ja",
        "xmp_stil": "irgendwas", "ordner": 7}})");
    const Vorliebendatei gelesen(datei());
    const auto& v = gelesen.werte();
    EXPECT_EQ(v.breite, 0);
    EXPECT_EQ(v.hoehe, 900);
    EXPECT_EQ(v.sprache, "");
    EXPECT_TRUE(v.teiler.empty());
    EXPECT_TRUE(v.culling.rekursiv);
    EXPECT_EQ(v.culling.strenge, 0.45);
    EXPECT_TRUE(v.culling.augen);
    EXPECT_EQ(v.culling.xmp_stil, "adobe");
    EXPECT_EQ(v.culling.ordner, "");
    ASSERT_TRUE(gelesen.beiseite());
    EXPECT_FALSE(gelesen.beiseite()->unbrauchbar());
    EXPECT_EQ(beiseite(".vor_bereinigung_"), 1);
    EXPECT_EQ(gespeicherte_sprache(datei()), "");
    EXPECT_EQ(gespeicherte_sprache(daten / "fehlt.json"), "");
}

}  // namespace
}  // namespace kadrona::test
