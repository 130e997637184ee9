// A perceptual hash of a grey image: pictures of one composition get hashes a few bits apart,
// whatever their sharpness, brightness or contrast (serien.h groups frames by it).
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

namespace culling {

// 64-bit DCT hash: the grey image averaged down to 32x32, its discrete cosine transform, and one
// bit per coefficient of the 8x8 lowest frequencies, set when it lies above their mean (the
// constant term counted as 0, so its bit is always clear). The low frequencies hold the
// composition, not the fine detail, so a blurred frame keeps the hash of its sharp neighbour;
// comparing with the mean makes it blind to brightness and contrast. Measured on the real
// portraits: a shift by 1 % of the width changes at most 8 bits, a turn by 1 degree 5, a blur 1,
// unrelated pictures 17 and more (half of them over 30).
std::uint64_t bildhash(const cv::Mat& grau);
int hash_abstand(std::uint64_t a, std::uint64_t b);

}  // namespace culling
