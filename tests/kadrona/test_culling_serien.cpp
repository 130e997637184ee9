// Series in the culling tab: the column with the best frame, the rows of a series together, the
// setting that judges frames against their series, and rows that still reach the right shot.
#include <QCheckBox>
#include <QLabel>
#include <opencv2/imgcodecs.hpp>

#include "culling_hilfen.h"
#include "voraussetzung.h"

namespace kadrona::test {
namespace {

struct Serien : CullingGui {
    QCheckBox* serien_knopf() const { return w<QCheckBox>("var_serien"); }

    // A real portrait as a burst of three frames taken out of name order (s_3 first, s_2 soft)
    // and another portrait half a minute later.
    fs::path serie() {
        const fs::path daten = fx::testdaten();
        const fs::path o = ordner("serie");
        const cv::Mat a = cv::imread((daten / "portraits" / "max_emotion_neutral.jpg").string());
        const cv::Mat b = cv::imread((daten / "portraits" / "facerec_obama.jpg").string());
        cv::Mat weich, verschoben;
        cv::GaussianBlur(a, weich, cv::Size(), 0.6);
        const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, 6, 0, 1, -4);
        cv::warpAffine(a, verschoben, m, a.size(), cv::INTER_NEAREST, cv::BORDER_REFLECT);
        const struct {
            const char* name;
            const cv::Mat& bild;
            const char* subsec;
        } bilder[] = {
            {"s_1.jpg", a, "45"}, {"s_2.jpg", weich, "80"}, {"s_3.jpg", verschoben, "10"}};
        for (const auto& bild : bilder) {
            cv::imwrite((o / bild.name).string(), bild.bild, {cv::IMWRITE_JPEG_QUALITY, 92});
            fx::aufnahmezeit_schreiben(o / bild.name, "2024:05:01 10:00:00", bild.subsec);
        }
        cv::imwrite((o / "e.jpg").string(), b, {cv::IMWRITE_JPEG_QUALITY, 92});
        fx::aufnahmezeit_schreiben(o / "e.jpg", "2024:05:01 10:00:30", "");
        return o;
    }
    std::vector<QString> spalte(int s) const {
        std::vector<QString> werte;
        for (int z = 0; z < modell()->rowCount(); ++z) werte.push_back(zelle(z, s));
        return werte;
    }
    int zeile_von(const QString& name) const {
        for (int z = 0; z < modell()->rowCount(); ++z)
            if (zelle(z, ErgebnisModell::DATEI) == name) return z;
        return -1;
    }
};

TEST_F(Serien, SpalteReihenfolgeUndEinstellung) {
    TESTFOTOS_NOETIG();
    GESICHTSERKENNUNG_NOETIG();
    const fs::path o = serie();
    ASSERT_TRUE(serien_knopf());
    EXPECT_FALSE(serien_knopf()->isChecked());
    EXPECT_EQ(serien_knopf()->text(), "Serien vergleichen");
    EXPECT_EQ(modell()->headerData(ErgebnisModell::SERIE, Qt::Horizontal).toString(), "Serie");
    // The folder rule lenient, so that only the series rule can take the soft frame.
    einstellungen()->strenge_setzen(0.15);

    pruefen(o);
    ASSERT_EQ(modell()->rowCount(), 4);
    // The series at the place of its first shot in the list, its frames in the order taken.
    EXPECT_EQ(spalte(ErgebnisModell::DATEI),
              (std::vector<QString>{"e.jpg", "s_3.jpg", "s_1.jpg", "s_2.jpg"}));
    const std::vector<QString> serie_aus = spalte(ErgebnisModell::SERIE);
    EXPECT_EQ(serie_aus[0], "");
    EXPECT_EQ(std::count(serie_aus.begin(), serie_aus.end(), QString("1 \u2605")), 1);
    EXPECT_EQ(std::count(serie_aus.begin(), serie_aus.end(), QString("1")), 2);
    EXPECT_EQ(serie_aus[3], "1") << "the soft frame is never the best";
    const std::vector<QString> marken_aus = spalte(ErgebnisModell::MARKE);
    const std::vector<QString> befund_aus = spalte(ErgebnisModell::GRUND);
    EXPECT_EQ(marken_aus[3], "");
    const long long raus = std::count(marken_aus.begin(), marken_aus.end(), QString("X"));
    EXPECT_EQ(text("lbl_ergebnis"), QString("4 Aufnahmen - %1 markiert - Serien: 1").arg(raus));

    // Asked for, the series rule takes the soft frame and changes nothing else.
    QTest::mouseClick(serien_knopf(), Qt::LeftButton, {}, QPoint(8, serien_knopf()->height() / 2));
    ASSERT_TRUE(serien_knopf()->isChecked());
    pruefen(o);
    EXPECT_EQ(spalte(ErgebnisModell::SERIE), serie_aus);
    const std::vector<QString> marken_an = spalte(ErgebnisModell::MARKE);
    const std::vector<QString> befund_an = spalte(ErgebnisModell::GRUND);
    for (int z = 0; z < 3; ++z) {
        EXPECT_EQ(marken_an[z], marken_aus[z]) << z;
        EXPECT_EQ(befund_an[z], befund_aus[z]) << z;
    }
    EXPECT_EQ(marken_an[3], "X");
    EXPECT_TRUE(befund_an[3].startsWith("unschärfer als das Beste der Serie ("))
        << befund_an[3].toStdString();

    // Rows are not results: toggling and the details reach the shot the row shows.
    ASSERT_EQ(bewertungen()[2].aufnahme.name(), "s_2.jpg");
    zeilen_waehlen({3});
    klicken("btn_umschalten");
    EXPECT_FALSE(modell()->markiert(2));
    EXPECT_EQ(zelle(3, ErgebnisModell::MARKE), "");
    EXPECT_EQ(zelle(zeile_von("s_2.jpg"), ErgebnisModell::MARKE), "");
    zeilen_waehlen({zeile_von("s_1.jpg")});
    const culling::Bewertung& s1 = bewertungen()[1];
    ASSERT_EQ(s1.aufnahme.name(), "s_1.jpg");
    const QStringList details = text("lbl_bilddetails").split('\n');
    ASSERT_GE(details.size(), 4);
    EXPECT_EQ(details[0].toStdString(), "Datei:    " + texte::pfad_text(s1.aufnahme.bild));
    ASSERT_TRUE(s1.werte.schaerfe_augen) << "the eyes of the sharp frame were not found";
    EXPECT_EQ(details[2].toStdString(),
              "Augen:    Schärfe " + texte::fest(*s1.werte.schaerfe_augen, 0));

    klick(finde<QPushButton>(fenster.get(), "sprach_knopf"));
    EXPECT_EQ(serien_knopf()->text(), "Compare series");
    EXPECT_EQ(modell()->headerData(ErgebnisModell::SERIE, Qt::Horizontal).toString(), "Series");
    EXPECT_TRUE(text("lbl_ergebnis").endsWith("marked - series: 1"))
        << text("lbl_ergebnis").toStdString();
}

TEST_F(Serien, OhneSerienBleibtDieZusammenfassungWieSieWar) {
    // Shots without a series: no series cell, no eye line, the summary as it always read.
    const fs::path o = shooting();
    pruefen(o);
    for (const QString& wert : spalte(ErgebnisModell::SERIE)) EXPECT_EQ(wert, "");
    EXPECT_TRUE(text("lbl_ergebnis").endsWith(" markiert")) << text("lbl_ergebnis").toStdString();
    EXPECT_EQ(spalte(ErgebnisModell::DATEI)[0], "a_00.jpg");
    zeilen_waehlen({0});
    EXPECT_FALSE(text("lbl_bilddetails").contains("Augen:"));
}

}  // namespace
}  // namespace kadrona::test
