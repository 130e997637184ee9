/*
 * Pins down how a photo is measured, from the single numbers up to the complete result. The small
 * helpers come first, fed with tiny matrices whose sharpness, exposure shares and eye limits can
 * be worked out by hand. Next comes the search for the cascade files, tried on folders prepared in
 * a temporary directory, and then bild_messen on real portraits, unusable files and a generated
 * picture. A missing result is part of the contract throughout: an empty optional means not
 * measured or not judged, which differs from zero or false. The language is shared by the process,
 * so a test that switches it has to switch it back.
 */
#include "culling/messen/messen.h"

#include <ostream>
#include <random>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "boxen_pruefen.h"
#include "culling/grund/sprache.h"
#include "culling/messen/intern/messen_intern.h"
#include "culling/urteil/befund.h"
#include "fixtures.h"
#include "voraussetzung.h"

namespace {

using namespace culling;
namespace fx = culling::fixtures;

// Builds an 8-bit grey image from literal rows. The first row sets the width, so there must be at
// least one row and no later row may be longer; at() does not check the column in a release build.
// Values are cut to a byte, so they should lie in 0 to 255.
cv::Mat grau(std::initializer_list<std::initializer_list<int>> zeilen) {
    cv::Mat bild(int(zeilen.size()), int(zeilen.begin()->size()), CV_8UC1);
    int y = 0;
    for (const auto& zeile : zeilen) {
        int x = 0;
        for (int wert : zeile) bild.at<std::uint8_t>(y, x++) = std::uint8_t(wert);
        ++y;
    }
    return bild;
}

// Puts the language back to German when the scope ends, also on an early return, so that tests
// running later in the same process still get the texts they expect.
struct SpracheZurueck {
    ~SpracheZurueck() { set_sprache("de"); }
};

TEST(LaplaceVarianz, HandComputedValues) {
    // Interior (1,1): 4*10 = 40; (1,2): -10. Mean 15, population variance 625.
    EXPECT_DOUBLE_EQ(laplace_varianz(grau({{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 0, 0}})), 625.0);
    // Checkerboard of 0/100: interior values +400 and -400 twice each.
    EXPECT_DOUBLE_EQ(laplace_varianz(grau(
                         {{0, 100, 0, 100}, {100, 0, 100, 0}, {0, 100, 0, 100}, {100, 0, 100, 0}})),
                     160000.0);
    // A single filter value has no spread.
    EXPECT_DOUBLE_EQ(laplace_varianz(grau({{0, 9, 0}, {9, 255, 3}, {0, 7, 0}})), 0.0);
    // With two rows or two columns no pixel has all four neighbours, so there is no filter value
    // to take a variance of and the answer is 0.
    EXPECT_DOUBLE_EQ(laplace_varianz(cv::Mat(2, 100, CV_8UC1, cv::Scalar(7))), 0.0);
    EXPECT_DOUBLE_EQ(laplace_varianz(cv::Mat(100, 2, CV_8UC1, cv::Scalar(7))), 0.0);
    EXPECT_DOUBLE_EQ(laplace_varianz(cv::Mat(50, 80, CV_8UC1, cv::Scalar(128))), 0.0);
    // An empty matrix gives 0 as well, so callers get a number without checking first.
    EXPECT_DOUBLE_EQ(laplace_varianz(cv::Mat()), 0.0);
    EXPECT_DOUBLE_EQ(laplace_varianz(cv::Mat(5, 5, CV_8UC3, cv::Scalar(1, 2, 3))), 0.0)
        << "not a grey image";
}

TEST(LaplaceVarianz, AgreesWithOpenCvsKernelOnNoiseAndOnAView) {
    cv::Mat rauschen(301, 457, CV_8UC1);
    cv::randu(rauschen, 0, 256);
    cv::Mat filter;
    cv::Laplacian(rauschen, filter, CV_64F, 1);  // kernel [0 1 0; 1 -4 1; 0 1 0]
    cv::Scalar mittel, abweichung;
    // OpenCV makes up neighbours beyond the edge, while laplace_varianz uses inner pixels only.
    // Cutting one pixel off each side leaves 455 x 299 values that both can agree on.
    cv::meanStdDev(filter(cv::Rect(1, 1, rauschen.cols - 2, rauschen.rows - 2)), mittel,
                   abweichung);
    // meanStdDev gives the standard deviation, hence the square. The tolerance is relative,
    // because the variance of noise is large and the two sums may round differently.
    EXPECT_NEAR(laplace_varianz(rauschen), abweichung[0] * abweichung[0],
                1e-6 * abweichung[0] * abweichung[0]);

    // A crop shares memory with strides wider than its width.
    const cv::Rect ausschnitt(17, 9, 120, 80);
    // The clone holds the same pixels packed without gaps. Code that took the width for the step
    // between rows would read different pixels in the view and give another value.
    EXPECT_DOUBLE_EQ(laplace_varianz(rauschen(ausschnitt)),
                     laplace_varianz(rauschen(ausschnitt).clone()));
}

TEST(Belichtungsanteile, BoundariesCountOnTheirSide) {
    // Both limits are inclusive: 250 counts as over and 249 does not, 8 counts as under and 9 does
    // not. That is one pixel of four on each side, 0.25.
    const auto mix = belichtungsanteile(grau({{250, 249, 8, 9}}));
    EXPECT_DOUBLE_EQ(mix.ueber, 0.25);
    EXPECT_DOUBLE_EQ(mix.unter, 0.25);
    const auto weiss = belichtungsanteile(cv::Mat(10, 10, CV_8UC1, cv::Scalar(255)));
    EXPECT_DOUBLE_EQ(weiss.ueber, 1.0);
    EXPECT_DOUBLE_EQ(weiss.unter, 0.0);
    // No pixels means shares of 0, not a division by zero.
    const auto leer = belichtungsanteile(cv::Mat());
    EXPECT_DOUBLE_EQ(leer.ueber, 0.0);
    EXPECT_DOUBLE_EQ(leer.unter, 0.0);
    // Limits given by the caller are inclusive too: 200 and 20 count, 100 and 50 lie between them.
    const auto eigen = belichtungsanteile(grau({{200, 100, 50, 20}}), 200, 20);
    EXPECT_DOUBLE_EQ(eigen.ueber, 0.25);
    EXPECT_DOUBLE_EQ(eigen.unter, 0.25);
}

TEST(Augen, JudgedOnlyOnLargeEnoughFacesWithAMinimumEyeSize) {
    // 192 is exactly 12 % of 1600 and still passes; one pixel less does not.
    EXPECT_TRUE(augen_pruefbar(192, 1600));
    EXPECT_FALSE(augen_pruefbar(191, 1600));
    // An image width of zero or below gives no ratio to judge by, so the answer is no.
    EXPECT_FALSE(augen_pruefbar(100, 0));
    EXPECT_FALSE(augen_pruefbar(100, -5));
    // The expected sizes fit a twelfth of the face, rounded down, but at least 12: 300 / 12 = 25,
    // 100 / 12 = 8 is raised to 12, 155 / 12 = 12.9 becomes 12, and 156 / 12 = 13.
    EXPECT_EQ(augen_mindestgroesse(300), 25);
    EXPECT_EQ(augen_mindestgroesse(100), 12);
    EXPECT_EQ(augen_mindestgroesse(155), 12);
    EXPECT_EQ(augen_mindestgroesse(156), 13);
}

TEST(Augen, LargestFaceFirstAmongEquals) {
    // -1 is no valid index; a caller has to check for it before using the result on the list.
    EXPECT_EQ(_groesstes_gesicht({}), -1);
    EXPECT_EQ(_groesstes_gesicht({{0, 0, 10, 10}, {50, 50, 10, 10}}), 0);
    // Area decides, not width: 10 x 10 and 20 x 5 are both 100, and 11 x 10 = 110 wins although it
    // comes last.
    EXPECT_EQ(_groesstes_gesicht({{0, 0, 10, 10}, {5, 5, 20, 5}, {50, 50, 11, 10}}), 2);
}

// Gives each test its own temporary folder, so that cascade files laid out by one are not found by
// another.
class Status : public ::testing::Test {
  protected:
    fx::TempOrdner ordner;
};

TEST_F(Status, FoundInTheFirstFolderWhoseFaceCascadeLoads) {
    GESICHTSERKENNUNG_NOETIG();
    const fs::path haar = _haar_ordner_gebaut();
    // Two bad starting points: a face cascade that exists but does not parse, and a folder with a
    // working face cascade but no eye cascade.
    fs::create_directories(ordner / "kaputt");
    fx::text_schreiben(ordner / "kaputt" / KASKADE_GESICHT, "<kein xml");
    fs::create_directories(ordner / "nur_gesicht");
    fs::copy_file(haar / KASKADE_GESICHT, ordner / "nur_gesicht" / KASKADE_GESICHT);

    // The folder "leer" is not created, so the list holds one missing folder and one with an
    // unloadable file. The OpenCV version is filled in even when nothing was found.
    const auto nichts = _status_ermitteln({ordner / "leer", ordner / "kaputt"});
    EXPECT_FALSE(nichts.da);
    EXPECT_EQ(nichts.grund_code, "alt");
    EXPECT_FALSE(nichts.cv_version.empty());

    // The broken folder is passed over and the search stops at the next one. The eye cascade is
    // not fetched from haar further down the list, so the path stays empty.
    const auto ohne_augen = _status_ermitteln({ordner / "kaputt", ordner / "nur_gesicht", haar});
    EXPECT_TRUE(ohne_augen.da);
    EXPECT_EQ(ohne_augen.gesicht, ordner / "nur_gesicht" / KASKADE_GESICHT);
    EXPECT_TRUE(ohne_augen.auge.empty()) << "a missing eye cascade alone leaves faces working";

    const auto voll = _status_ermitteln({haar});
    EXPECT_TRUE(voll.da);
    EXPECT_EQ(voll.auge, haar / KASKADE_AUGE);
}

TEST_F(Status, ProcessStatusOnThisMachine) {
    const auto [da, grund] = erkennung_meldung();
    EXPECT_FALSE(erkennungs_status().cv_version.empty());
    // Which branch runs depends on how OpenCV was built. The German reason was read above, before
    // the language is switched here.
    if (erkennungs_status().grund_code == "fehlt") {
        // Built without OpenCV's detection: the reason follows the language of each call.
        SpracheZurueck zurueck;
        EXPECT_FALSE(da);
        EXPECT_EQ(grund, "OpenCV ist nicht installiert");
        set_sprache("en");
        EXPECT_EQ(erkennung_meldung().second, "OpenCV is not installed");
        return;
    }
    EXPECT_TRUE(da) << grund << " (OpenCV's Haar cascades: Debian package opencv-data)";
    EXPECT_EQ(grund, "");
}

TEST(GesichterMessen, NoFaceOnAFlatImage) {
    // Eyes are asked for, yet without a face there is no verdict. The sharpness is an empty
    // optional, not 0, which would read as a very soft face.
    const auto messung = _gesichter_messen(cv::Mat(400, 600, CV_8UC1, cv::Scalar(90)), true);
    EXPECT_FALSE(messung.schaerfe);
    EXPECT_EQ(messung.gesichter, 0);
    EXPECT_FALSE(messung.augen_zu);
}

// Real portraits: what the detector must find on them.
struct Portrait {
    const char* datei;
    // A lower bound, as detectors may find more. 0 also says that no face sharpness may be
    // reported.
    int min_gesichter;
    std::optional<bool> augen_zu;  // expected eye verdict; nullopt: no verdict expected
};

// GoogleTest finds this by argument lookup and uses it to print the parameter; otherwise it would
// show the raw bytes of the struct.
void PrintTo(const Portrait& p, std::ostream* aus) {
    *aus << p.datei << " (at least " << p.min_gesichter << " faces, eyes "
         << (p.augen_zu ? (*p.augen_zu ? "closed" : "open") : "not judged") << ")";
}

class RealePortraits : public ::testing::TestWithParam<Portrait> {};

TEST_P(RealePortraits, FacesAndEyes) {
    TESTFOTOS_NOETIG();
    GESICHTSERKENNUNG_NOETIG();
    const fs::path daten = fx::testdaten();
    const Portrait p = GetParam();
    const Messwerte werte = bild_messen(daten / "portraits" / p.datei);
    ASSERT_EQ(werte.fehler, Messfehler::Keiner);
    EXPECT_GE(werte.gesichter, p.min_gesichter);
    EXPECT_EQ(werte.schaerfe_gesicht.has_value(), p.min_gesichter > 0);
    // Compares two optionals: "not judged" equals only "not judged", so an open-eyes verdict on a
    // face that is too small fails here.
    EXPECT_EQ(werte.augen_zu, p.augen_zu);
    EXPECT_GT(werte.schaerfe_gesamt, 0.0);
    // The face sharpness takes precedence, and the whole image stands in when no face was
    // measured.
    EXPECT_DOUBLE_EQ(werte.schaerfe(), werte.schaerfe_gesicht.value_or(werte.schaerfe_gesamt));
    fixtures::boxen_pruefen(werte);
    // The standard check measures the largest face, which the boxes list first.
    if (!werte.boxen.empty()) {
        EXPECT_TRUE(werte.boxen[0].gemessen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Testdaten, RealePortraits,
    ::testing::Values(Portrait{"facerec_obama.jpg", 1, false},
                      Portrait{"max_emotion_neutral.jpg", 1, false},
                      Portrait{"max_emotion_angry_eyes-closed.jpg", 1, true},
                      Portrait{"kodak_kodim04.png", 1, false},
                      // Faces of ~70 px in a 1280 px group shot: too small for an eye verdict.
                      Portrait{"immich_solvay_1927.jpg", 5, std::nullopt},
                      Portrait{"sharp_webp-gallery-4_no-face.webp", 0, std::nullopt}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in test names, so
        // "facerec_obama.jpg" becomes "facerec_obama_jpg". The names must stay distinct after
        // that.
        std::string name = info.param.datei;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(BildMessen, FailuresBecomeKindsWithShortNamesInBothLanguages) {
    fx::TempOrdner ordner;
    fx::text_schreiben(ordner / "text.jpg", "kein Bild");
    // A third of a real JPEG keeps its opening bytes, so the format is recognised and the picture
    // is then found incomplete. That separates "damaged" from the text file's "unknown format".
    fx::bytes_schreiben(ordner / "halb.jpg", [] {
        auto bytes = fx::jpeg_bytes(fx::testbild(64, 48));
        bytes.resize(bytes.size() / 3);
        return bytes;
    }());
    fx::text_schreiben(ordner / "kaputt.nef", "kein RAW");

    const Messwerte fehlt = bild_messen(ordner / "gibtsnicht.jpg");
    EXPECT_EQ(fehlt.fehler, Messfehler::DateiFehlt);
    // A failed measurement still answers schaerfe(), with 0.
    EXPECT_DOUBLE_EQ(fehlt.schaerfe(), 0.0);
    EXPECT_EQ(bild_messen(ordner / "text.jpg").fehler, Messfehler::FormatUnbekannt);
    EXPECT_EQ(bild_messen(ordner / "halb.jpg").fehler, Messfehler::Beschaedigt);
#ifdef KADRONA_MIT_RAW
    // Whatever is wrong with a RAW file, it is its preview that cannot be read.
    EXPECT_EQ(bild_messen(ordner / "kaputt.nef").fehler, Messfehler::RawVorschau);
    // Even a RAW file that does not exist is reported as an unreadable preview, unlike the missing
    // JPEG above.
    EXPECT_EQ(bild_messen(ordner / "fehlt.nef").fehler, Messfehler::RawVorschau);
#else
    // Without RAW support the extension is enough for the verdict, and it has a kind of its own.
    EXPECT_EQ(bild_messen(ordner / "kaputt.nef").fehler, Messfehler::RawBibliothek);
#endif
    const std::pair<Messfehler, std::pair<const char*, const char*>> texte[] = {
        {Messfehler::Keiner, {"", ""}},
        {Messfehler::DateiFehlt, {"Datei fehlt", "file missing"}},
        {Messfehler::FormatUnbekannt, {"Format unbekannt", "unknown format"}},
        {Messfehler::Beschaedigt, {"Datei beschädigt", "file damaged"}},
        {Messfehler::ZuGross, {"Bild zu groß", "image too large"}},
        {Messfehler::RawVorschau, {"RAW-Vorschau nicht lesbar", "RAW preview not readable"}},
        {Messfehler::Abgebrochen, {"abgebrochen", "cancelled"}},
        {Messfehler::NichtGemessen, {"nicht gemessen", "not measured"}},
    };
    for (const auto& [fehler, text] : texte) {
        EXPECT_EQ(messfehler_text(fehler, "de"), text.first);
        EXPECT_EQ(messfehler_text(fehler, "en"), text.second);
    }
}

TEST(BildMessen, MeasuresAGeneratedImageWithoutFaces) {
    fx::TempOrdner ordner;
    // White with the upper 150 of 300 rows black: exactly half the pixels lie at 255 and half at
    // 0. PNG is lossless, so the shares are exactly 0.5.
    cv::Mat bild(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    bild(cv::Rect(0, 0, 400, 150)).setTo(cv::Scalar(0, 0, 0));
    fx::bild_schreiben(ordner / "halb.png", bild);
    const Messwerte werte = bild_messen(ordner / "halb.png");
    EXPECT_EQ(werte.fehler, Messfehler::Keiner);
    EXPECT_DOUBLE_EQ(werte.ueberbelichtet, 0.5);
    EXPECT_DOUBLE_EQ(werte.unterbelichtet, 0.5);
    EXPECT_GT(werte.schaerfe_gesamt, 0.0) << "one hard edge";
    EXPECT_EQ(werte.gesichter, 0);
    EXPECT_FALSE(werte.schaerfe_gesicht);
    EXPECT_FALSE(werte.augen_zu);
}

}  // namespace
