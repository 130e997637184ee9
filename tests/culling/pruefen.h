// Assertions over testbild() pictures, shared by the loading tests, and findings and problem
// lines as the user reads them.
#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "culling/grund/problem.h"
#include "culling/urteil/befund.h"

namespace culling::fixtures {

// Mean of the middle of each quadrant, away from the edges that filters and JPEG blend.
inline cv::Scalar quadrant_mittel(const cv::Mat& bild, int qx, int qy) {
    const int mx = bild.cols / 2, my = bild.rows / 2;
    const int rx = std::max(1, mx / 4), ry = std::max(1, my / 4);
    const int x0 = qx ? mx : 0, y0 = qy ? my : 0;
    const int b = (qx ? bild.cols - mx : mx) - 2 * rx, h = (qy ? bild.rows - my : my) - 2 * ry;
    return cv::mean(bild(cv::Rect(x0 + rx, y0 + ry, std::max(1, b), std::max(1, h))));
}

// testbild() upright, in grey: top left 60, top right 117, bottom left 23, bottom right 230.
inline void erwarte_aufrecht_grau(const cv::Mat& grau, double toleranz = 8) {
    ASSERT_EQ(grau.type(), CV_8UC1);
    EXPECT_NEAR(quadrant_mittel(grau, 0, 0)[0], 60, toleranz) << "top left";
    EXPECT_NEAR(quadrant_mittel(grau, 1, 0)[0], 117, toleranz) << "top right";
    EXPECT_NEAR(quadrant_mittel(grau, 0, 1)[0], 23, toleranz) << "bottom left";
    EXPECT_NEAR(quadrant_mittel(grau, 1, 1)[0], 230, toleranz) << "bottom right";
}

// testbild() upright in RGB channel order: red top left, green top right, blue bottom left.
inline void erwarte_aufrecht_rgb(const cv::Mat& rgb, double toleranz = 12) {
    ASSERT_EQ(rgb.type(), CV_8UC3);
    const cv::Scalar ol = quadrant_mittel(rgb, 0, 0), or_ = quadrant_mittel(rgb, 1, 0),
                     ul = quadrant_mittel(rgb, 0, 1);
    EXPECT_NEAR(ol[0], 200, toleranz) << "top left red";
    EXPECT_NEAR(ol[2], 0, toleranz);
    EXPECT_NEAR(or_[1], 200, toleranz) << "top right green";
    EXPECT_NEAR(ul[2], 200, toleranz) << "bottom left blue";
    EXPECT_NEAR(ul[0], 0, toleranz);
}

}  // namespace culling::fixtures

namespace culling {

// Readable findings and problems in failure messages.
inline void PrintTo(const Befund& b, std::ostream* aus) {
    *aus << "{art " << static_cast<int>(b.art) << " \"" << befund_text(b, "de") << "\"}";
}
inline void PrintTo(const Problem& p, std::ostream* aus) {
    *aus << "{art " << static_cast<int>(p.art) << " \"" << problem_text(p, "de") << "\"}";
}

// Problem lines of a move, an undo or a marking as they are shown, in German unless told.
inline std::vector<std::string> zeilen(const std::vector<Problem>& probleme,
                                       std::string_view sprache = "de") {
    std::vector<std::string> aus;
    for (const Problem& p : probleme) aus.push_back(problem_text(p, sprache));
    return aus;
}

}  // namespace culling
