// The loupe, its boxes and the face strip: zoom kept in shares of the picture across shots of
// other sizes, F on the measured face, boxes where the engine put them, one crop per face.
#include <QPixmap>
#include <QWheelEvent>

#include <QStackedWidget>
#include "culling_hilfen.h"
#include "kadrona/culling_tab/bildlader.h"
#include "kadrona/culling_tab/filmstreifen.h"
#include "kadrona/culling_tab/gesichtsleiste.h"
#include "kadrona/culling_tab/lupe.h"
#include "kadrona/culling_tab/vergleich.h"
#include "kadrona/culling_tab/vorschau.h"

namespace kadrona::test {
namespace {

culling::Gesichtsbox gesicht(culling::Box box, bool gemessen,
                             culling::Augenzustand augen = culling::Augenzustand::NichtGesucht,
                             std::vector<culling::Box> augenboxen = {}) {
    return {box, gemessen, augen, std::move(augenboxen)};
}

struct LupeTest : ::testing::Test {
    testhilfe::TempOrdner tmp;
    std::unique_ptr<Vorschau> vorschau;

    void SetUp() override {
        set_sprache("de");
        vorschau = std::make_unique<Vorschau>(nullptr);
        vorschau->resize(700, 600);
        vorschau->show();
        QCoreApplication::processEvents();
    }
    Lupe* lupe() const { return vorschau->lupe(); }
    fs::path grau(const std::string& name, int breite, int hoehe) {
        fx::bild_schreiben(tmp / name, cv::Mat(hoehe, breite, CV_8UC3, cv::Scalar(90, 90, 90)));
        return tmp / name;
    }
    // Shows the shot and waits for its full picture.
    void zeigen(const culling::Bewertung& b) {
        vorschau->aufnahme_zeigen(b);
        ASSERT_TRUE(warten([&] { return lupe()->hat_volles_bild(); }, 10000));
    }
    // The picture point at this place of the loupe.
    QPointF bildpunkt(QPointF flaeche) const {
        const QRectF r = lupe()->bildrechteck();
        return {(flaeche.x() - r.x()) / r.width(), (flaeche.y() - r.y()) / r.height()};
    }
    QPointF mitte() const { return bildpunkt(QPointF(lupe()->width(), lupe()->height()) / 2.0); }
};

void nahe(QPointF ist, QPointF soll, double toleranz = 0.01) {
    EXPECT_NEAR(ist.x(), soll.x(), toleranz);
    EXPECT_NEAR(ist.y(), soll.y(), toleranz);
}

TEST_F(LupeTest, ZoomBleibtInAnteilenDesBildesUeberAufnahmenAndererGroesse) {
    const auto quer = bewertung(grau("quer.png", 1600, 1000), 50);
    const auto hoch = bewertung(grau("hoch.png", 700, 1100), 50);
    zeigen(quer);
    ASSERT_FALSE(lupe()->gezoomt());
    // Fitted: the whole picture in the area.
    EXPECT_LE(lupe()->bildrechteck().width(), lupe()->width() + 0.5);

    lupe()->hinsehen(QPointF(0.4, 0.45));
    EXPECT_DOUBLE_EQ(lupe()->bildrechteck().width(), 1600.0);  // 100 %: picture pixels
    nahe(mitte(), {0.4, 0.45});

    // The wheel keeps the picture point under the pointer where it is.
    const QPointF zeiger(200, 220);
    const QPointF unter = bildpunkt(zeiger);
    QWheelEvent rad(zeiger, lupe()->mapToGlobal(zeiger), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(lupe(), &rad);
    EXPECT_NEAR(lupe()->ansicht().stufe, 1.25, 1e-9);
    nahe(bildpunkt(zeiger), unter);
    const Ansicht vorher = lupe()->ansicht();

    // Another size: the same zoom and the same share of the picture in the centre.
    zeigen(hoch);
    EXPECT_EQ(lupe()->ansicht(), vorher);
    EXPECT_DOUBLE_EQ(lupe()->bildrechteck().width(), 700.0 * 1.25);
    nahe(mitte(), vorher.mitte);

    // Z goes back to the fit, and again to 100 %.
    lupe()->zoom_umschalten();
    EXPECT_FALSE(lupe()->gezoomt());
    lupe()->zoom_umschalten();
    EXPECT_DOUBLE_EQ(lupe()->bildrechteck().width(), 700.0);
}

TEST_F(LupeTest, FZeigtDasGemesseneGesichtUndFolgtDenFolgendenAufnahmen) {
    auto a = bewertung(grau("a.png", 1800, 1200), 50);
    // The larger face comes first, but the smaller one was measured: F goes between its eyes.
    a.werte.boxen = {gesicht({0.05f, 0.4f, 0.3f, 0.45f}, false),
                     gesicht({0.55f, 0.15f, 0.2f, 0.3f}, true, culling::Augenzustand::Offen,
                             {{0.58f, 0.22f, 0.04f, 0.03f}, {0.66f, 0.22f, 0.04f, 0.03f}})};
    auto b = bewertung(grau("b.png", 1200, 1800), 50);
    b.werte.boxen = {gesicht({0.2f, 0.6f, 0.2f, 0.2f}, true)};  // no eyes: the face's centre
    auto c = bewertung(grau("c.png", 1200, 1800), 50);

    // F pressed before the picture has come takes effect when it does.
    vorschau->aufnahme_zeigen(a);
    vorschau->gesicht_zeigen();
    ASSERT_TRUE(warten([&] { return lupe()->hat_volles_bild(); }, 10000));
    EXPECT_DOUBLE_EQ(lupe()->bildrechteck().width(), 1800.0);
    nahe(mitte(), {0.64, 0.235});
    zeigen(b);
    EXPECT_TRUE(vorschau->folgt_gesicht());
    EXPECT_DOUBLE_EQ(lupe()->bildrechteck().width(), 1200.0);
    nahe(mitte(), {0.3, 0.7});
    // No face: the centre.
    zeigen(c);
    nahe(mitte(), {0.5, 0.5});

    // Zoomed by hand, the next shot keeps that place instead.
    zeigen(a);
    lupe()->zoomen(2.0, QPointF(lupe()->width() / 2.0, lupe()->height() / 2.0));
    EXPECT_FALSE(vorschau->folgt_gesicht());
    const QPointF hier = lupe()->ansicht().mitte;
    zeigen(b);
    EXPECT_EQ(lupe()->ansicht().mitte, hier);
}

TEST_F(LupeTest, BoxenLiegenWoDieEngineSieFand) {
    auto b = bewertung(grau("boxen.png", 1000, 800), 50);
    b.werte.boxen = {gesicht({0.1f, 0.1f, 0.4f, 0.5f}, true, culling::Augenzustand::Zu,
                             {{0.2f, 0.25f, 0.08f, 0.05f}, {0.35f, 0.25f, 0.08f, 0.05f}}),
                     gesicht({0.6f, 0.2f, 0.25f, 0.3f}, false, culling::Augenzustand::Offen,
                             {{0.65f, 0.3f, 0.05f, 0.04f}}),
                     gesicht({0.6f, 0.6f, 0.2f, 0.2f}, false, culling::Augenzustand::Unklar,
                             {{0.65f, 0.65f, 0.05f, 0.04f}})};
    zeigen(b);
    // Somewhere on the left edge of the box, within a pixel of where it maps.
    auto links_auf = [&](const QImage& bild, const culling::Box& box, const char* farbe) {
        const QRectF r = lupe()->auf_flaeche(box);
        const int y = static_cast<int>(r.center().y());
        for (int x = static_cast<int>(r.left()) - 1; x <= static_cast<int>(r.left()) + 1; ++x)
            if (bild.pixelColor(x, y) == QColor(farbe)) return true;
        return false;
    };
    struct Fall {
        culling::Box box;
        const char* farbe;
    };
    const auto& g = b.werte.boxen;
    const std::vector<Fall> faelle{
        {g[0].gesicht, FARBE_GEMESSEN},         {g[0].augenboxen[0], FARBE_AUGE_ZU},
        {g[0].augenboxen[1], FARBE_AUGE_ZU},    {g[1].gesicht, FARBE_ANDERES},
        {g[1].augenboxen[0], FARBE_AUGE_OFFEN}, {g[2].gesicht, FARBE_ANDERES},
        {g[2].augenboxen[0], FARBE_AUGE_UNKLAR}};

    const QImage ohne = lupe()->grab().toImage();
    for (const Fall& f : faelle) EXPECT_FALSE(links_auf(ohne, f.box, f.farbe)) << f.farbe;
    vorschau->boxen_umschalten();
    // Fitted, and zoomed past the first face's left edge.
    for (const Ansicht& ansicht : {Ansicht{}, Ansicht{0.8, QPointF(0.5, 0.5)}}) {
        lupe()->ansicht_setzen(ansicht);
        const QImage mit = lupe()->grab().toImage();
        int gesehen = 0;
        for (const Fall& f : faelle) {
            const QRectF r = lupe()->auf_flaeche(f.box);
            if (!QRectF(lupe()->rect()).contains(r.left(), r.center().y())) continue;
            ++gesehen;
            EXPECT_TRUE(links_auf(mit, f.box, f.farbe)) << f.farbe << " at " << ansicht.stufe;
        }
        EXPECT_GE(gesehen, 6);
    }
    // The measured face is drawn thicker than the others.
    lupe()->ansicht_setzen({});
    const QImage mit = lupe()->grab().toImage();
    const QRectF r = lupe()->auf_flaeche(g[0].gesicht);
    int dicke = 0;
    for (int x = static_cast<int>(r.left()) - 3; x <= static_cast<int>(r.left()) + 3; ++x)
        dicke += mit.pixelColor(x, static_cast<int>(r.center().y())) == QColor(FARBE_GEMESSEN);
    EXPECT_GE(dicke, 2);
}

TEST_F(LupeTest, GesichtsleisteEinAusschnittJeGesichtSonstDieBildmitte) {
    cv::Mat bild(900, 1200, CV_8UC3, cv::Scalar(90, 90, 90));
    bild(cv::Rect(500, 350, 200, 200)).setTo(cv::Scalar(200, 0, 0));  // red centre (RGB)
    fx::bild_schreiben(tmp / "mitte.png", bild);
    auto mit = bewertung(tmp / "mitte.png", 50);
    mit.werte.schaerfe_gesicht = 31.0;
    mit.werte.boxen = {gesicht({0.1f, 0.1f, 0.5f, 0.6f}, false, culling::Augenzustand::Offen),
                       gesicht({0.7f, 0.2f, 0.08f, 0.1f}, true, culling::Augenzustand::Zu)};
    auto* leiste = vorschau->gesichtsleiste();
    vorschau->referenz_setzen(50.0);
    vorschau->aufnahme_zeigen(mit);
    ASSERT_TRUE(warten([&] { return leiste->anzahl() == 2; }, 10000));
    // Largest first, scaled to the strip; the small one at 100 %.
    EXPECT_LT(leiste->ausschnitte()[0].bild.width(), GESICHTSLEISTE_BREITE);
    EXPECT_NEAR(leiste->ausschnitte()[1].bild.width(), 0.08 * 1200 * 1.3, 1.5);
    auto* text = finde<QLabel>(leiste, "lbl_gesicht_1")->property("unterschrift").value<QLabel*>();
    EXPECT_EQ(text->text(), "62 % des Ordnermedians\nAugen geschlossen");

    // A click on a crop puts the loupe on that face at 100 %.
    QTest::mouseClick(finde<QLabel>(leiste, "lbl_gesicht_1"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(lupe()->ansicht().stufe, 1.0);
    nahe(lupe()->ansicht().mitte, {0.74, 0.25});

    auto ohne = bewertung(tmp / "mitte.png", 50);
    vorschau->aufnahme_zeigen(ohne);
    ASSERT_TRUE(warten([&] { return leiste->anzahl() == 1; }, 10000));
    // Only the new crop is on show, though the old ones are deleted later.
    auto sichtbar = [&] {
        int n = 0;
        for (auto* bild : leiste->findChildren<QLabel*>())
            n += bild->objectName().startsWith("lbl_gesicht_") && bild->isVisibleTo(leiste);
        return n;
    };
    EXPECT_TRUE(warten([&] { return sichtbar() == 1; }, 2000)) << sichtbar();
    const QImage& crop = leiste->ausschnitte()[0].bild;
    EXPECT_EQ(crop.width(), crop.height());
    for (const QPoint p : {QPoint(0, 0), QPoint(crop.width() - 1, crop.height() - 1)})
        EXPECT_EQ(crop.pixelColor(p), QColor(200, 0, 0));
}

// A burst of five frames (the fourth the best) and two shots of their own, as the list shows
// them.
struct VergleichTest : CullingGui {
    void SetUp() override {
        CullingGui::SetUp();
        fenster->resize(1320, 860);
        const fs::path o = ordner("serie");
        std::vector<culling::Bewertung> liste;
        for (int i = 0; i < 7; ++i) {
            const std::string name = "s_" + std::to_string(i) + ".png";
            // Other sizes per frame: the shared view is in shares of the picture.
            fx::bild_schreiben(o / name, detailbild(i, false, 400 + 40 * i, 300 + 20 * i));
            liste.push_back(bewertung(o / name, 100.0 + 10 * i));
            liste.back().serie = i < 5 ? 1 : 0;
        }
        liste[3].serie_beste = true;
        ergebnisse_zeigen(liste);
    }
    Vergleich* vergleich() const { return w<Vergleich>("vergleich"); }
    bool offen() const { return w<QStackedWidget>("stapel")->currentWidget() == vergleich(); }
    std::size_t aktuell() const { return modell()->ergebnis_index(tree()->currentIndex().row()); }
};

TEST_F(VergleichTest, SerieMitDerBestenVorneSynchronBlaetternUndZurueck) {
    tree()->setCurrentIndex(modell()->index(0, 0));
    tab->vergleich_umschalten();
    ASSERT_TRUE(offen());
    // Four panes at this width, the best first, then the others in list order from the one
    // selected.
    ASSERT_EQ(vergleich()->panes(), 4);
    EXPECT_EQ(vergleich()->gezeigt(), (std::vector<std::size_t>{3, 0, 1, 2}));
    EXPECT_TRUE(finde<QLabel>(vergleich(), "lbl_pane_0")->text().contains("★ s_3.png"));
    EXPECT_TRUE(finde<QLabel>(vergleich(), "lbl_pane_1")->text().contains("77 % des Serienbesten"));

    // A zoom in one pane is the zoom of all.
    auto* zweite = vergleich()->lupe(2);
    ASSERT_TRUE(warten([&] { return !zweite->pixmap().isNull(); }, 10000));
    zweite->zoomen(3.0, QPointF(zweite->width() * 0.3, zweite->height() * 0.6));
    ASSERT_TRUE(zweite->gezoomt());
    for (int i = 0; i < vergleich()->panes(); ++i)
        EXPECT_EQ(vergleich()->lupe(i)->ansicht(), zweite->ansicht()) << i;

    // The arrows page the others past the pinned best; the new frame is the list's row.
    QTest::keyClick(vergleich(), Qt::Key_Right);
    EXPECT_EQ(vergleich()->gezeigt(), (std::vector<std::size_t>{3, 1, 2, 4}));
    EXPECT_EQ(aktuell(), 4u);
    // The frame paged in gets its picture, though the list's row moved with it.
    EXPECT_TRUE(warten([&] { return !vergleich()->lupe(3)->pixmap().isNull(); }, 10000));
    QTest::keyClick(vergleich(), Qt::Key_Right);  // at the end: stays
    EXPECT_EQ(vergleich()->gezeigt(), (std::vector<std::size_t>{3, 1, 2, 4}));
    QTest::keyClick(vergleich(), Qt::Key_Left);
    EXPECT_EQ(vergleich()->gezeigt(), (std::vector<std::size_t>{3, 0, 1, 2}));
    EXPECT_EQ(aktuell(), 0u);
    // The view stays with the frames that came in.
    for (int i = 0; i < vergleich()->panes(); ++i)
        EXPECT_EQ(vergleich()->lupe(i)->ansicht(), zweite->ansicht()) << i;

    // A mark set on the list's row shows in its pane.
    liste()->markierung_umschalten();
    EXPECT_TRUE(finde<QLabel>(vergleich(), "lbl_pane_1")->text().endsWith("markiert"));

    QTest::keyClick(vergleich(), Qt::Key_Escape);
    EXPECT_FALSE(offen());
}

TEST_F(VergleichTest, OhneSerieDieGewaehltenZeilenNebeneinander) {
    auto zeile = [&](std::size_t index) {
        for (int z = 0; z < modell()->rowCount(); ++z)
            if (modell()->ergebnis_index(z) == index) return z;
        return -1;
    };
    zeilen_waehlen({zeile(6), zeile(5)});
    tab->vergleich_umschalten();
    ASSERT_TRUE(offen());
    EXPECT_EQ(vergleich()->panes(), 2);
    EXPECT_EQ(vergleich()->gezeigt(), (std::vector<std::size_t>{5, 6}));
    tab->vergleich_umschalten();
    EXPECT_FALSE(offen());
    // One row alone has nothing to compare with.
    zeilen_waehlen({zeile(5)});
    tab->vergleich_umschalten();
    EXPECT_FALSE(offen());
}

TEST_F(VergleichTest, FilmstreifenFolgtDerListeUndWaehltInIhr) {
    auto* streifen = w<Filmstreifen>("filmstreifen");
    auto* film = streifen->film();
    ASSERT_EQ(film->rowCount(), modell()->rowCount());
    // Every row's thumbnail, made off the GUI thread into the data folder's cache.
    EXPECT_TRUE(warten(
        [&] {
            for (int z = 0; z < film->rowCount(); ++z)
                if (film->index(z).data(Qt::DecorationRole).value<QPixmap>().isNull()) return false;
            return true;
        },
        20000));
    EXPECT_FALSE(fs::is_empty(tmp / "daten" / "miniaturen"));
    for (int z = 0; z < film->rowCount(); ++z) {
        const std::size_t i = modell()->ergebnis_index(z);
        EXPECT_EQ(film->index(z).data(FilmModell::Index).toULongLong(), i);
        EXPECT_EQ(film->index(z).data(FilmModell::Beste).toBool(), i == 3);
    }

    // A click selects the row in the list; a mark set there shows on the strip.
    const QModelIndex dritte = film->index(2);
    QTest::mouseClick(streifen->viewport(), Qt::LeftButton, {},
                      streifen->visualRect(dritte).center());
    EXPECT_EQ(tree()->currentIndex().row(), 2);
    liste()->markierung_umschalten();
    EXPECT_TRUE(film->index(2).data(FilmModell::Markiert).toBool());
    EXPECT_FALSE(film->index(1).data(FilmModell::Markiert).toBool());
    // The list moving on moves the strip.
    tree()->setCurrentIndex(modell()->index(5, 0));
    EXPECT_EQ(streifen->currentIndex().row(), 5);

    // A new run's results: nothing selected in the list, nothing highlighted on the strip.
    ergebnisse_zeigen(modell()->bewertungen());
    ASSERT_EQ(film->rowCount(), 7);
    ASSERT_TRUE(tree()->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(streifen->selectionModel()->selectedIndexes().isEmpty());
}

}  // namespace
}  // namespace kadrona::test
