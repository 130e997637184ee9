// Loading grey images at measuring size: sizes, decoders, orientation.
#include <gtest/gtest.h>

#include <ostream>
#include <thread>
#include "culling/bild/bild.h"

#include "culling/bild/intern/bild_intern.h"
#include "fixtures.h"
#include "pruefen.h"
#include "voraussetzung.h"

namespace culling {
namespace {

using namespace fixtures;

TEST(Graustufen, GrosseJpegWirdAufMessgroesseVerkleinert) {
    TempOrdner tmp;
    bild_schreiben(tmp / "gross.jpg", testbild(6000, 4000));
    auto grau = _graustufen(tmp / "gross.jpg");
    ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
    EXPECT_EQ(grau.wert().type(), CV_8UC1);
    EXPECT_EQ(grau.wert().rows, 1066);
    EXPECT_EQ(grau.wert().cols, 1600);
    erwarte_aufrecht_grau(grau.wert());
}

TEST(Graustufen, KleineBilderBleibenUnvergroessert) {
    TempOrdner tmp;
    bild_schreiben(tmp / "klein.png", testbild(1200, 800));
    auto grau = _graustufen(tmp / "klein.png");
    ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
    EXPECT_EQ(grau.wert().rows, 800);
    EXPECT_EQ(grau.wert().cols, 1200);
    // Lossless and unscaled: exactly the luma of the pixels.
    EXPECT_EQ(grau.wert().at<unsigned char>(10, 10), 60);
    EXPECT_EQ(grau.wert().at<unsigned char>(10, 1190), 117);
    EXPECT_EQ(grau.wert().at<unsigned char>(790, 10), 23);
    EXPECT_EQ(grau.wert().at<unsigned char>(790, 1190), 230);
}

TEST(Graustufen, SchmaleSeiteSchrumpftNieAufNull) {
    TempOrdner tmp;
    bild_schreiben(tmp / "strich.png", cv::Mat(5000, 1, CV_8UC3, cv::Scalar(90, 90, 90)));
    auto grau = _graustufen(tmp / "strich.png");
    ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
    EXPECT_EQ(grau.wert().rows, 1600);
    EXPECT_EQ(grau.wert().cols, 1);
    EXPECT_EQ(grau.wert().at<unsigned char>(800, 0), 90);
}

struct OrientierungsFall {
    const char* datei;
    int orientation;
};

void PrintTo(const OrientierungsFall& f, std::ostream* aus) {
    *aus << f.datei << " tagged " << f.orientation;
}

class Orientierung : public ::testing::TestWithParam<OrientierungsFall> {};

// The file stores the picture as a camera would under the tag; loading must undo it.
TEST_P(Orientierung, WirdAufrechtGeladen) {
    const auto& f = GetParam();
    TempOrdner tmp;
    const cv::Mat aufrecht = testbild(240, 160);
    bild_schreiben(tmp / f.datei, gespeichert_fuer(aufrecht, f.orientation), f.orientation);
    auto grau = _graustufen(tmp / f.datei);
    ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
    EXPECT_EQ(grau.wert().size(), aufrecht.size());
    erwarte_aufrecht_grau(grau.wert());
    auto rgb = vorschau_laden(tmp / f.datei, 1000, 1000);
    ASSERT_TRUE(rgb.ok()) << rgb.fehler().detail;
    EXPECT_EQ(rgb.wert().size(), aufrecht.size());
    erwarte_aufrecht_rgb(rgb.wert());
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, Orientierung,
    ::testing::Values(OrientierungsFall{"o1.jpg", 1}, OrientierungsFall{"o2.jpg", 2},
                      OrientierungsFall{"o3.jpg", 3}, OrientierungsFall{"o4.jpg", 4},
                      OrientierungsFall{"o5.jpg", 5}, OrientierungsFall{"o6.jpg", 6},
                      OrientierungsFall{"o7.jpg", 7}, OrientierungsFall{"o8.jpg", 8},
                      OrientierungsFall{"o6.png", 6}, OrientierungsFall{"o8.tif", 8},
                      OrientierungsFall{"o2.tiff", 2}, OrientierungsFall{"o6.webp", 6},
                      OrientierungsFall{"o5.png", 5}, OrientierungsFall{"ohne_tag.jpg", 0}),
    [](const auto& info) {
        std::string n = info.param.datei;
        for (auto& c : n)
            if (c == '.') c = '_';
        return n;
    });

// Tiled TIFFs used to come out scrambled for some orientations; every orientation must give the
// same upright picture as the stripped file of the same pixels, and as the picture itself.
TEST(Graustufen, GekachelteTiffsJederOrientierungWieGestreifte) {
    TempOrdner tmp;
    // Not a multiple of the tile size, and not square, so that edge tiles and turns show.
    const cv::Mat aufrecht = testbild(90, 60);
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        const cv::Mat gespeichert = gespeichert_fuer(aufrecht, o);
        tiff_schreiben(tmp / "kacheln.tif", gespeichert, o, true);
        tiff_schreiben(tmp / "streifen.tif", gespeichert, o, false);
        auto kacheln = vorschau_laden(tmp / "kacheln.tif", 1000, 1000);
        auto streifen = vorschau_laden(tmp / "streifen.tif", 1000, 1000);
        ASSERT_TRUE(kacheln.ok()) << kacheln.fehler().detail;
        ASSERT_TRUE(streifen.ok()) << streifen.fehler().detail;
        ASSERT_EQ(kacheln.wert().size(), aufrecht.size());
        EXPECT_EQ(cv::norm(kacheln.wert(), streifen.wert(), cv::NORM_INF), 0.0);
        EXPECT_EQ(cv::norm(kacheln.wert(), aufrecht, cv::NORM_INF), 0.0) << "lossless, upright";
        auto grau = _graustufen(tmp / "kacheln.tif");
        ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
        erwarte_aufrecht_grau(grau.wert());
    }
}

TEST(Graustufen, EchteKameraDateienJederOrientierungSehenGleichAus) {
    TESTFOTOS_NOETIG();
    const fs::path ordner = testdaten() / "orientation";
    for (const char* art : {"Landscape", "Portrait"}) {
        auto referenz = _graustufen(ordner / (std::string("recurser_") + art + "_1.jpg"), 300);
        ASSERT_TRUE(referenz.ok());
        for (int o = 0; o <= 8; ++o) {
            const std::string name =
                std::string("recurser_") + art + "_" + std::to_string(o) + ".jpg";
            auto grau = _graustufen(ordner / name, 300);
            ASSERT_TRUE(grau.ok()) << name;
            ASSERT_EQ(grau.wert().size(), referenz.wert().size()) << name;
            cv::Mat diff;
            cv::absdiff(grau.wert(), referenz.wert(), diff);
            EXPECT_LT(cv::mean(diff)[0], 6.0) << name;
        }
    }
    // Real camera JPEGs tagged 6 and 8 (sizes after the turn).
    const std::pair<const char*, cv::Size> kamera[] = {
        {"digicam_Canon_350D_MG_9381_orient8.jpg", {1066, 1600}},
        {"digicam_Canon_SX150IS_IMG_1038_orient6.jpg", {480, 640}},
        {"digicam_Canon_EOS5DMkIII_K6A7946_orient6.jpg", {480, 720}},
        {"immich_portrait-orientation-6.jpg", {840, 700}},
    };
    for (const auto& [name, groesse] : kamera) {
        auto grau = _graustufen(ordner / name);
        ASSERT_TRUE(grau.ok()) << name;
        EXPECT_EQ(grau.wert().size(), groesse) << name;
    }
}

TEST(Graustufen, CmykJpegWieDasRgbOriginal) {
    TESTFOTOS_NOETIG();
    // The same photo as an RGB JPEG and as a CMYK JPEG (upright pixels tagged 6).
    auto rgb = _graustufen(testdaten() / "portraits" / "thumbor_Giunchedi_Filippo_2015.jpg");
    auto cmyk = _graustufen(testdaten() / "orientation" /
                            "thumbor_Giunchedi_cmyk_orientation6-on-upright-pixels.jpg");
    ASSERT_TRUE(rgb.ok() && cmyk.ok());
    cv::Mat zurueck;
    cv::rotate(cmyk.wert(), zurueck, cv::ROTATE_90_COUNTERCLOCKWISE);
    ASSERT_EQ(zurueck.size(), rgb.wert().size());
    cv::Mat diff;
    cv::absdiff(zurueck, rgb.wert(), diff);
    EXPECT_LT(cv::mean(diff)[0], 12.0);
}

TEST(Graustufen, EchteBilderAllerFormate) {
    TESTFOTOS_NOETIG();
    const fs::path p = testdaten() / "portraits";
    const std::pair<const char*, cv::Size> faelle[] = {
        {"exifsamples_DudleyLeavittUtah.tiff", {196, 257}},
        {"sharp_webp-gallery-4_no-face.webp", {1024, 772}},
        {"skimage_astronaut.png", {512, 512}},
        {"mei_Panasonic_DMC-FZ18_eyes-downcast_orient6.jpg", {1200, 1600}},
        {"facerec_obama3.jpg", {983, 1600}},
    };
    for (const auto& [name, groesse] : faelle) {
        auto grau = _graustufen(p / name);
        ASSERT_TRUE(grau.ok()) << name << ": " << grau.fehler().detail;
        EXPECT_EQ(grau.wert().size(), groesse) << name;
    }
}

// The JPEG decoder's reduction: the strongest of 1/2, 1/4, 1/8 that keeps both sides at least
// as large as wanted.
TEST(JpegSkalierung, StaerksteReduktionDieNochReicht) {
    const auto jpeg = jpeg_bytes(testbild(1200, 800));
    struct Fall {
        int wunsch_b, wunsch_h;
        cv::Size erwartet;
    };
    const Fall faelle[] = {
        {0, 0, {1200, 800}},    {1600, 1600, {1200, 800}}, {401, 401, {1200, 800}},
        {400, 400, {600, 400}}, {150, 150, {300, 200}},    {100, 100, {150, 100}},
        {10, 10, {150, 100}},   {600, 100, {600, 400}},    {100, 300, {600, 400}},
    };
    for (const auto& f : faelle) {
        auto bild = detail::jpeg_dekodieren(jpeg, Modus::L, f.wunsch_b, f.wunsch_h);
        ASSERT_TRUE(bild.ok());
        EXPECT_EQ(bild.wert().size(), f.erwartet) << f.wunsch_b << "x" << f.wunsch_h;
    }
}

// Values worked out by hand from the triangle filter with support = shrink factor, centre of
// output pixel i at (i + 0.5) * factor, weights normalised per output pixel.
TEST(AufMessgroesse, DreiecksfilterMitVerbreitertemTraeger) {
    struct Fall {
        std::vector<unsigned char> ein;
        int kante;
        std::vector<unsigned char> aus;
    };
    const Fall faelle[] = {
        // 4 -> 2: weights 3/7, 3/7, 1/7 and 1/7, 3/7, 3/7 (INTER_AREA would give 35, 175).
        {{0, 70, 140, 210}, 2, {50, 160}},
        // 5 -> 2: factor 2.5, weights 7, 9, 5, 1 (/22) and 1, 5, 9, 7 (/22).
        {{0, 22, 44, 66, 88}, 2, {22, 66}},
        // 3 -> 1: support 3 reaches every pixel; centre 1.5, taps at distance 1, 0, 1 scaled by
        // 1/3 give weights 2/3, 1, 2/3: (60 * 2/3 + 120 + 180 * 2/3) / (7/3) = 120.
        {{60, 120, 180}, 1, {120}},
        // 8 -> 4: windows of 3, 4, 4, 3 pixels at the edges and inside: (3,3,1)/7, (1,3,3,1)/8,
        // (1,3,3,1)/8, (1,3,3)/7.
        {{0, 70, 140, 210, 210, 140, 70, 0}, 4, {50, 166, 166, 50}},
        // Not shrunk: unchanged.
        {{1, 2, 3}, 3, {1, 2, 3}},
    };
    for (const auto& f : faelle) {
        const int n = static_cast<int>(f.ein.size());
        const cv::Mat zeile(1, n, CV_8UC1, const_cast<unsigned char*>(f.ein.data()));
        const cv::Mat waagrecht = _auf_messgroesse(zeile, f.kante);
        ASSERT_EQ(waagrecht.size(), cv::Size(static_cast<int>(f.aus.size()), 1));
        // The same along the other axis.
        const cv::Mat senkrecht = _auf_messgroesse(zeile.t(), f.kante);
        ASSERT_EQ(senkrecht.size(), cv::Size(1, static_cast<int>(f.aus.size())));
        for (std::size_t i = 0; i < f.aus.size(); ++i) {
            EXPECT_EQ(waagrecht.at<unsigned char>(0, static_cast<int>(i)), f.aus[i])
                << "row, output " << i;
            EXPECT_EQ(senkrecht.at<unsigned char>(static_cast<int>(i), 0), f.aus[i])
                << "column, output " << i;
        }
    }
}

TEST(AufMessgroesse, ZweiAchsenUndGrauAusRgb) {
    // 4x4 with value 10x + 70y: both passes average with weights (3,3,1)/7 and (1,3,3)/7, so
    // mean y = 5/7, 16/7 -> +50, +160 and mean x = 5/7, 16/7 -> 7.14, 22.86: 57, 73, 167, 183.
    cv::Mat bild(4, 4, CV_8UC1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            bild.at<unsigned char>(y, x) = static_cast<unsigned char>(10 * x + 70 * y);
    const cv::Mat klein = _auf_messgroesse(bild, 2);
    ASSERT_EQ(klein.size(), cv::Size(2, 2));
    EXPECT_EQ(klein.at<unsigned char>(0, 0), 57);
    EXPECT_EQ(klein.at<unsigned char>(0, 1), 73);
    EXPECT_EQ(klein.at<unsigned char>(1, 0), 167);
    EXPECT_EQ(klein.at<unsigned char>(1, 1), 183);

    // Luma 0.299 R + 0.587 G + 0.114 B, rounded; R,G,B channel order.
    cv::Mat rgb(1, 4, CV_8UC3);
    rgb.at<cv::Vec3b>(0, 0) = {255, 0, 0};    // 76.245
    rgb.at<cv::Vec3b>(0, 1) = {0, 255, 0};    // 149.685
    rgb.at<cv::Vec3b>(0, 2) = {0, 0, 255};    // 29.07
    rgb.at<cv::Vec3b>(0, 3) = {10, 200, 30};  // 123.81
    const cv::Mat grau = _auf_messgroesse(rgb, 1600);
    ASSERT_EQ(grau.type(), CV_8UC1);
    EXPECT_EQ(grau.at<unsigned char>(0, 0), 76);
    EXPECT_EQ(grau.at<unsigned char>(0, 1), 150);
    EXPECT_EQ(grau.at<unsigned char>(0, 2), 29);
    EXPECT_EQ(grau.at<unsigned char>(0, 3), 124);
}

TEST(Graustufen, AchtThreadsGleichzeitig) {
    // Each call must use its own decoder handles: the same files loaded from 8 threads at once
    // give the same images as loaded one by one.
    TempOrdner tmp;
    // Portrait, as a camera with flip 8 takes it.
    const cv::Mat aufrecht = testbild(480, 640);
    bild_schreiben(tmp / "a.jpg", gespeichert_fuer(aufrecht, 6), 6);
    xmp_hinzufuegen(tmp / "a.jpg");
    bild_schreiben(tmp / "b.png", gespeichert_fuer(aufrecht, 3), 3);
    bild_schreiben(tmp / "c.webp", aufrecht);
    DngOptionen o;
    o.vorschau = gespeichert_fuer(aufrecht, 8);
    o.orientation = 8;
    dng_schreiben(tmp / "d.dng", o);
    const std::vector<fs::path> dateien{tmp / "a.jpg", tmp / "b.png", tmp / "c.webp",
                                        tmp / "d.dng"};
    std::vector<cv::Mat> einzeln;
    for (const auto& d : dateien) einzeln.push_back(_graustufen(d, 320).wert());

    std::vector<int> abweichungen(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int runde = 0; runde < 10; ++runde)
                for (std::size_t i = 0; i < dateien.size(); ++i) {
                    auto grau = _graustufen(dateien[(i + t) % dateien.size()], 320);
                    if (!grau.ok() ||
                        cv::norm(grau.wert(), einzeln[(i + t) % dateien.size()], cv::NORM_INF) != 0)
                        ++abweichungen[t];
                }
        });
    for (auto& t : threads) t.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(abweichungen[t], 0) << "thread " << t;
#ifdef KADRONA_MIT_RAW
    for (const auto& bild : einzeln) erwarte_aufrecht_grau(bild);
#endif
}

}  // namespace
}  // namespace culling
