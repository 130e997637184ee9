// Preview images for the result list: upright RGB fitted into a box, never enlarged.
#include <gtest/gtest.h>

#include "culling/bild/bild.h"
#include "fixtures.h"
#include "pruefen.h"

namespace culling {
namespace {

using namespace fixtures;

TEST(Vorschau, PasstInDieBoxOhneVergroesserung) {
    TempOrdner tmp;
    bild_schreiben(tmp / "quer.jpg", testbild(1200, 800));
    bild_schreiben(tmp / "klein.png", testbild(200, 100));
    // The stored pixels lie turned, with orientation 6 saying how to set them upright. The case
    // below expects 200x300 scaled by 240/300 = 0.8, so 160x240; a picture left lying would come
    // out as 240x160.
    bild_schreiben(tmp / "hoch.jpg", gespeichert_fuer(testbild(200, 300), 6), 6);
    bytes_schreiben(tmp / "grau.jpg", jpeg_bytes(cv::Mat(90, 120, CV_8UC1, cv::Scalar(77))));
    struct Fall {
        const char* datei;
        int box_b, box_h;
        cv::Size erwartet;
    };
    // The smaller of the two box ratios sets the scale: 1200x800 in 400x400 takes 400/1200, and
    // the height 266.67 becomes 267.
    const Fall faelle[] = {
        {"quer.jpg", 400, 400, {400, 267}},    // width limits; height rounded
        {"quer.jpg", 1000, 300, {450, 300}},   // height limits
        {"quer.jpg", 1200, 800, {1200, 800}},  // fits exactly
        {"klein.png", 400, 400, {200, 100}},   // never enlarged
        {"hoch.jpg", 240, 240, {160, 240}},    // fitted after the turn
    };
    for (const auto& f : faelle) {
        auto bild = vorschau_laden(tmp / f.datei, f.box_b, f.box_h);
        ASSERT_TRUE(bild.ok()) << f.datei << ": " << bild.fehler().detail;
        EXPECT_EQ(bild.wert().size(), f.erwartet) << f.datei << " in " << f.box_b << "x" << f.box_h;
        erwarte_aufrecht_rgb(bild.wert());
    }
    auto grau = vorschau_laden(tmp / "grau.jpg", 400, 400);
    ASSERT_TRUE(grau.ok());
    EXPECT_EQ(grau.wert().type(), CV_8UC3);
    // Row 45, column 60 is the middle of the 120x90 picture, which the larger box leaves at its
    // size.
    EXPECT_EQ(grau.wert().at<cv::Vec3b>(45, 60), cv::Vec3b(77, 77, 77));
}

#ifdef KADRONA_MIT_RAW
TEST(Vorschau, RawZeigtDieEingebetteteVorschauAufrecht) {
    TempOrdner tmp;
    DngOptionen o;
    o.vorschau = gespeichert_fuer(testbild(600, 900), 6);
    o.orientation = 6;
    for (auto art : {VorschauArt::Jpeg, VorschauArt::Bitmap}) {
        o.art = art;
        // Both passes use one path, so each kind must be written before it is loaded.
        dng_schreiben(tmp / "DSC_7.NEF", o);
        auto bild = vorschau_laden(tmp / "DSC_7.NEF", 300, 300);
        ASSERT_TRUE(bild.ok()) << bild.fehler().detail;
        // 600x900 upright scales by 300/900 to 200x300; swapped sides would mean the orientation
        // was ignored.
        EXPECT_EQ(bild.wert().size(), cv::Size(200, 300));
        erwarte_aufrecht_rgb(bild.wert());
    }
}
#endif

}  // namespace
}  // namespace culling
