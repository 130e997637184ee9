// The result table (cells, colours, marks) and the preview of the selected shot.
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>

#include "culling_hilfen.h"
#include "kadrona/culling_tab/vorschau.h"

namespace kadrona::test {
namespace {

const culling::Befund unscharf{
    .art = culling::Befundart::Unscharf, .wert = 12.5, .grenze = 45, .wo = culling::Ort::Bild};

culling::Befund nicht_bewertbar(culling::Messfehler fehler) {
    return {.art = culling::Befundart::NichtBewertbar, .fehler = fehler};
}

struct Ergebnisliste : CullingGui {
    void setzen(std::vector<culling::Bewertung> liste) { ergebnisse_zeigen(std::move(liste)); }
    QColor farbe(int zeile) const {
        return modell()
            ->data(modell()->index(zeile, 1), Qt::ForegroundRole)
            .value<QBrush>()
            .color();
    }
    bool hat_farbe(int zeile) const {
        return modell()->data(modell()->index(zeile, 1), Qt::ForegroundRole).isValid();
    }
    QLabel* vorschau() const { return w<QLabel>("lbl_vorschau"); }
    // The image the preview area shows; null when it shows none.
    QImage vorschaubild() const { return vorschau()->pixmap().toImage(); }
};

TEST_F(Ergebnisliste, ZellenFarbenUndZusammenfassung) {
    setzen({
        bewertung("/f/a.jpg", 12.5, 0, true, {unscharf, {.art = culling::Befundart::AugenZu}},
                  {{.art = culling::Befundart::KeinGesicht}}),
        bewertung("/f/b.jpg", 13.5, 3),
        bewertung("/f/c.jpg", 0.4, 1, false, {},
                  {nicht_bewertbar(culling::Messfehler::Beschaedigt)},
                  culling::Messfehler::Beschaedigt),
    });
    struct Fall {
        int zeile;
        const char* marke;
        const char* schaerfe;
        const char* gesicht;
        const char* befund;
    };
    const Fall faelle[] = {
        {0, "X", "12", "-",
         "unscharf (Bild: 12 < 45), Augen vermutlich geschlossen, kein Gesicht gefunden - ganzes "
         "Bild gemessen"},
        {1, "", "14", "3", "in Ordnung"},
        {2, "", "0", "1", "nicht bewertbar: Datei beschädigt"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(zelle(f.zeile, ErgebnisModell::MARKE), f.marke);
        EXPECT_EQ(zelle(f.zeile, ErgebnisModell::DATEI), QString("abc"[f.zeile]) + ".jpg");
        EXPECT_EQ(zelle(f.zeile, ErgebnisModell::SCHAERFE), f.schaerfe);
        EXPECT_EQ(zelle(f.zeile, ErgebnisModell::GESICHT), f.gesicht);
        EXPECT_EQ(zelle(f.zeile, ErgebnisModell::GRUND), f.befund);
    }
    EXPECT_EQ(farbe(0), QColor("#b00020"));
    EXPECT_FALSE(hat_farbe(1));
    EXPECT_EQ(farbe(2), QColor("#8a8a8a"));
    EXPECT_EQ(text("lbl_ergebnis"), "3 Aufnahmen - 1 markiert");

    // The finding takes the free width; one wider than its column is read in full in its
    // tooltip and in the details.
    fenster->resize(1320, 860);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree()->header()->length(), tree()->viewport()->width());
    fenster->resize(1600, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree()->header()->length(), tree()->viewport()->width());
    EXPECT_EQ(modell()->data(modell()->index(0, ErgebnisModell::GRUND), Qt::ToolTipRole),
              zelle(0, ErgebnisModell::GRUND));
    zeilen_waehlen({0});
    EXPECT_TRUE(text("lbl_bilddetails").contains("\nBefund:   " + zelle(0, ErgebnisModell::GRUND)))
        << text("lbl_bilddetails").toStdString();

    auto ausrichtung = [&](int spalte) {
        return modell()
                   ->data(modell()->index(0, spalte), Qt::TextAlignmentRole)
                   .value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(ausrichtung(ErgebnisModell::MARKE), Qt::AlignHCenter);
    EXPECT_EQ(ausrichtung(ErgebnisModell::DATEI), Qt::AlignLeft);
    EXPECT_EQ(ausrichtung(ErgebnisModell::SCHAERFE), Qt::AlignRight);
    EXPECT_EQ(ausrichtung(ErgebnisModell::GESICHT), Qt::AlignHCenter);

    // A not assessable shot marked by hand: "X", still grey, counted.
    zeilen_waehlen({2});
    liste()->markierung_umschalten();
    EXPECT_EQ(zelle(2, ErgebnisModell::MARKE), "X");
    EXPECT_EQ(farbe(2), QColor("#8a8a8a"));
    EXPECT_EQ(text("lbl_ergebnis"), "3 Aufnahmen - 2 markiert");
}

TEST_F(Ergebnisliste, BefundeBleibenInDerSpracheIhresLaufs) {
    auto englisch = bewertung("/f/e.jpg", 12.5, 0, true, {unscharf});
    englisch.sprache = "en";
    auto fehlt =
        bewertung("/f/f.jpg", 0, 0, false, {nicht_bewertbar(culling::Messfehler::DateiFehlt)}, {},
                  culling::Messfehler::DateiFehlt);
    setzen({bewertung("/f/d.jpg", 12.5, 0, true, {unscharf}), englisch, fehlt});
    auto* sprach_knopf = finde<QPushButton>(fenster.get(), "sprach_knopf");
    sprach_knopf->click();
    ASSERT_EQ(sprache(), "en");
    EXPECT_EQ(zelle(0, ErgebnisModell::GRUND), "unscharf (Bild: 12 < 45)");
    EXPECT_EQ(zelle(1, ErgebnisModell::GRUND), "blurry (image: 12 < 45)");
    zeilen_waehlen({2});
    EXPECT_TRUE(text("lbl_bilddetails").endsWith("\ncannot be assessed: Datei fehlt"))
        << text("lbl_bilddetails").toStdString();
    sprach_knopf->click();
}

TEST_F(Ergebnisliste, UmschaltenPerLeertasteMarkenspalteUndKnopf) {
    // Every refill below, in place or by reset, must keep the model consistent for the view.
    QAbstractItemModelTester pruefer(modell(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<culling::Bewertung> liste;
    for (int i = 0; i < 60; ++i)
        liste.push_back(bewertung("/f/" + std::to_string(i) + ".jpg", 100, 0, i == 40));
    setzen(liste);
    QTreeView* t = tree();
    t->setFocus();
    t->scrollTo(modell()->index(45, 0));
    const int scroll = t->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    // A marked and an unmarked row: both get the opposite of the first one's mark, never
    // swapped; the space bar is consumed, selection and scroll stay.
    zeilen_waehlen({40, 41});
    t->setCurrentIndex(modell()->index(41, 0));
    zeilen_waehlen({40, 41});
    QTest::keyClick(t, Qt::Key_Space);
    EXPECT_FALSE(modell()->markiert(40));
    EXPECT_FALSE(modell()->markiert(41));
    EXPECT_EQ(zelle(40, ErgebnisModell::MARKE), "");
    EXPECT_EQ(zelle(41, ErgebnisModell::HAND), "von Hand");
    EXPECT_EQ(t->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(t->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(text("lbl_ergebnis"), "60 Aufnahmen - 0 markiert");
    zeilen_waehlen({41, 40});
    QTest::keyClick(t, Qt::Key_Space);
    EXPECT_TRUE(modell()->markiert(40));
    EXPECT_TRUE(modell()->markiert(41));
    EXPECT_EQ(zelle(41, ErgebnisModell::MARKE), "X");

    // Space, arrow down, space: toggling down the list.
    zeilen_waehlen({41});
    QTest::keyClick(t, Qt::Key_Down);
    QTest::keyClick(t, Qt::Key_Space);
    EXPECT_TRUE(modell()->markiert(42));

    klicken("btn_umschalten");
    EXPECT_FALSE(modell()->markiert(42));

    // A double click is the preview's zoom, no toggle; a click in the mark's column flips it.
    const QRect zeile = t->visualRect(modell()->index(43, ErgebnisModell::DATEI));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, zeile.center());
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, zeile.center());
    EXPECT_FALSE(modell()->markiert(43));
    const QRect marke = t->visualRect(modell()->index(43, ErgebnisModell::MARKE));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, marke.center());
    EXPECT_TRUE(modell()->markiert(43));
    EXPECT_EQ(text("lbl_ergebnis"), "60 Aufnahmen - 3 markiert");

    // Nothing selected: no mark changes, the summary is rebuilt all the same.
    t->selectionModel()->clearSelection();
    const auto vorher = marken();
    this->liste()->markierung_umschalten();
    EXPECT_EQ(marken(), vorher);
    setzen({});
    this->liste()->markierung_umschalten();
    EXPECT_EQ(text("lbl_ergebnis"), "0 Aufnahmen - 0 markiert");
}

TEST_F(Ergebnisliste, VorschauAufrechtUndEingepasst) {
    const fs::path o = ordner("vorschau");
    // Upright picture 600x400 (landscape), stored turned as a camera does for orientation 6.
    const cv::Mat aufrecht = fx::testbild(600, 400);
    fx::bild_schreiben(o / "quer6.jpg", fx::gespeichert_fuer(aufrecht, 6), 6);
    fx::bild_schreiben(o / "gross.jpg", fx::testbild(3000, 2000));
    std::vector<culling::Bewertung> liste{
        bewertung(o / "quer6.jpg", 50), bewertung(o / "gross.jpg", 50),
        bewertung(o / "weg.jpg", 0, 0, false, {}, {}, culling::Messfehler::DateiFehlt)};
    liste[1].aufnahme.partner = {o / "gross.nef", o / "gross.xmp"};
    liste[1].werte.schaerfe_gesicht = 87.6;
    liste[1].werte.ueberbelichtet = 0.0345;
    setzen(liste);
    fenster->resize(1320, 860);
    QCoreApplication::processEvents();
    const int box_b = std::max(240, vorschau()->width() - 12);
    const int box_h = std::max(240, vorschau()->height() - 12);

    zeilen_waehlen({0});
    ASSERT_TRUE(vorschau_abwarten());
    const QImage bild = vorschaubild();
    ASSERT_FALSE(bild.isNull());
    EXPECT_GT(bild.width(), bild.height());
    EXPECT_LE(bild.width(), std::min(600, box_b));
    EXPECT_LE(bild.height(), box_h);
    // Top left of the upright picture is dark red.
    const QColor links_oben = bild.pixelColor(5, 5);
    EXPECT_GT(links_oben.red(), links_oben.green() + 40);
    EXPECT_TRUE(vorschau()->text().isEmpty());

    // Several rows selected: the topmost is shown; a large picture fits the box, aspect kept.
    zeilen_waehlen({2, 1});
    ASSERT_TRUE(vorschau_abwarten());
    const QImage gross = vorschaubild();
    ASSERT_FALSE(gross.isNull());
    EXPECT_TRUE(gross.width() == box_b || gross.height() == box_h);
    EXPECT_NEAR(double(gross.width()) / gross.height(), 1.5, 0.02);
    EXPECT_EQ(text("lbl_bilddetails").toStdString(),
              "Datei:    " + texte::pfad_text(o / "gross.jpg") +
                  "\nSchärfe: 88 (am Gesicht)\nBefund:   in Ordnung\nLichter:  3,5 % ohne "
                  "Zeichnung   Tiefen: 0,0 %\ndazu: gross.nef, gross.xmp");
    // The RAW that travels with the JPEG shows in the list.
    EXPECT_EQ(zelle(1, ErgebnisModell::DATEI), "gross.jpg  +RAW");

    // A file that is gone: details stay, the preview says so.
    zeilen_waehlen({2});
    ASSERT_TRUE(vorschau_abwarten());
    EXPECT_EQ(vorschau()->text(), "(keine Vorschau möglich)");
    EXPECT_TRUE(vorschau()->pixmap().isNull());
    EXPECT_TRUE(text("lbl_bilddetails").endsWith("\nnicht bewertbar: Datei fehlt"));
    EXPECT_TRUE(text("lbl_bilddetails").contains("Schärfe: 0 (ganzes Bild)"));

    // The caption comes back at a language switch only where no image is shown.
    finde<QPushButton>(fenster.get(), "sprach_knopf")->click();
    EXPECT_EQ(vorschau()->text(), "Preview");
}

TEST_F(Ergebnisliste, VorschauEinesRawOhneJpeg) {
#ifndef KADRONA_MIT_RAW
    GTEST_SKIP() << "built without LibRaw";
#else
    const fs::path o = ordner("raw");
    fx::DngOptionen dng;
    // A camera held upright: the sensor lies landscape, the picture is portrait.
    dng.vorschau = fx::gespeichert_fuer(fx::testbild(320, 480), 6);
    dng.orientation = 6;
    fx::dng_schreiben(o / "nur_raw.dng", dng);
    setzen({bewertung(o / "nur_raw.dng", 20)});
    zeilen_waehlen({0});
    ASSERT_TRUE(vorschau_abwarten());
    const QImage bild = vorschaubild();
    ASSERT_FALSE(bild.isNull()) << vorschau()->text().toStdString();
    EXPECT_LT(bild.width(), bild.height());
    const QColor links_oben = bild.pixelColor(5, 5);
    EXPECT_GT(links_oben.red(), links_oben.green() + 40);
#endif
}

// The preview on its own, without a window: boxes sit where their fractions say on the picture
// as shown, and go with the next shot.
TEST(Vorschau, BoxenLiegenAufDemBildUndGehenMitDerNaechstenAufnahme) {
    set_sprache("de");
    testhilfe::TempOrdner tmp;
    fx::bild_schreiben(tmp / "grau.png", cv::Mat(300, 400, CV_8UC3, cv::Scalar(90, 90, 90)));
    Vorschau vorschau(nullptr);
    vorschau.resize(500, 500);
    vorschau.show();
    auto* flaeche = finde<QLabel>(&vorschau, "lbl_vorschau");
    auto farbe = [&](double x, double y) {
        const QImage bild = flaeche->pixmap().toImage();
        return bild.pixelColor(static_cast<int>(x * (bild.width() - 1)),
                               static_cast<int>(y * (bild.height() - 1)));
    };

    // Boxes without a picture draw nothing.
    vorschau.boxen_zeigen({QRectF(0.1, 0.1, 0.2, 0.2)});
    EXPECT_EQ(flaeche->text(), "(keine Vorschau möglich)");

    vorschau.aufnahme_zeigen(bewertung(tmp / "grau.png", 50));
    ASSERT_TRUE(warten([&] { return vorschau.bild().has_value(); }, 10000));
    vorschau.boxen_zeigen({QRectF(0.25, 0.5, 0.5, 0.25)});
    const QColor box(FARBE_BOX), grau(90, 90, 90);
    EXPECT_EQ(farbe(0.25, 0.6), box);   // left edge
    EXPECT_EQ(farbe(0.5, 0.5), box);    // top edge
    EXPECT_EQ(farbe(0.5, 0.62), grau);  // inside
    EXPECT_EQ(farbe(0.1, 0.1), grau);   // outside

    vorschau.aufnahme_zeigen(bewertung(tmp / "grau.png", 50));
    ASSERT_TRUE(warten([&] { return vorschau.bild().has_value(); }, 10000));
    EXPECT_EQ(farbe(0.25, 0.6), grau);
}

}  // namespace
}  // namespace kadrona::test
