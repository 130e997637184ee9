/*
 * Reduces a grey picture to 64 bits that describe its coarse layout, and compares two such hashes
 * by counting the bits that differ. An empty or multi-channel picture hashes to 0.
 */
#include "culling/messen/bildhash.h"

#include <bit>

#include <opencv2/imgproc.hpp>

namespace culling {

namespace {

constexpr int HASH_SEITE = 32;
constexpr int HASH_BLOCK = 8;

}  // namespace

std::uint64_t bildhash(const cv::Mat& grau) {
    if (grau.empty() || grau.channels() != 1) return 0;
    cv::Mat klein, fliess, frequenzen;
    cv::resize(grau, klein, cv::Size(HASH_SEITE, HASH_SEITE), 0, 0, cv::INTER_AREA);
    klein.convertTo(fliess, CV_32F);
    cv::dct(fliess, frequenzen);
    cv::Mat block = frequenzen(cv::Rect(0, 0, HASH_BLOCK, HASH_BLOCK)).clone();
    // The mean brightness says nothing about the composition.
    block.at<float>(0, 0) = 0.0f;
    const double mittel = cv::mean(block)[0];
    std::uint64_t hash = 0;
    // Coefficient (y, x) owns bit y * 8 + x, so row 1, column 2 sets bit 10.
    for (int y = 0; y < HASH_BLOCK; ++y)
        for (int x = 0; x < HASH_BLOCK; ++x)
            if (block.at<float>(y, x) > mittel) hash |= std::uint64_t{1} << (y * HASH_BLOCK + x);
    return hash;
}

int hash_abstand(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

}  // namespace culling
