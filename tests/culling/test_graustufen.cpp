// Loading grey images at measuring size: sizes, decoders, orientation.
#include <gtest/gtest.h>

#include "culling/bild.h"
#include "fixtures.h"

namespace culling {
namespace {

using namespace fixtures;

// Mean grey of each quadrant, to see how a testbild() came out.
struct Quadranten {
    double ol, or_, ul, ur;
};
Quadranten quadranten(const cv::Mat& grau) {
    const int mx = grau.cols / 2, my = grau.rows / 2;
    // Stay away from the borders where the filters blend neighbouring quadrants.
    const int rx = std::max(1, mx / 4), ry = std::max(1, my / 4);
    auto mittel = [&](int x0, int y0) { return cv::mean(grau(cv::Rect(x0 + rx, y0 + ry, mx - 2 * rx, my - 2 * ry)))[0]; };
    return {mittel(0, 0), mittel(mx, 0), mittel(0, my), mittel(mx, my)};
}

// testbild(): top left red 200 -> grey 60, top right green 200 -> 117, bottom left blue 200 -> 23,
// bottom right light grey 230.
void erwarte_aufrecht(const cv::Mat& grau) {
    const Quadranten q = quadranten(grau);
    EXPECT_NEAR(q.ol, 60, 6);
    EXPECT_NEAR(q.or_, 117, 6);
    EXPECT_NEAR(q.ul, 23, 6);
    EXPECT_NEAR(q.ur, 230, 6);
}

TEST(Graustufen, GrosseJpegWirdAufMessgroesseVerkleinert) {
    TempOrdner tmp;
    bild_schreiben(tmp / "gross.jpg", testbild(6000, 4000));
    auto grau = _graustufen(tmp / "gross.jpg");
    ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
    EXPECT_EQ(grau.wert().type(), CV_8UC1);
    EXPECT_EQ(grau.wert().rows, 1066);
    EXPECT_EQ(grau.wert().cols, 1600);
    erwarte_aufrecht(grau.wert());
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

}  // namespace
}  // namespace culling
