// The accurate check's measurement of one photo: faces and eye keypoints from the neural
// detector, sharpness as band ratios (bandschaerfe.h) on the eyes, the face and the whole image,
// eyes judged at their keypoints (augen_genau.h). Exposure, hash and time as in the standard
// check. The values go into the same Messwerte, marked genau.
#pragma once

#include <filesystem>

#include <opencv2/core.hpp>

#include "culling/messen/messen.h"

namespace culling {

namespace fs = std::filesystem;

// Faces are measured at the measuring size: shrinking a face to a fixed size hides exactly the
// blur a photographer sees (on the labelled set, faces brought to 192 pixels separated sharp from
// blurred far worse than faces as they are). Only faces larger than this are shrunk to it, which
// bounds the cost.
inline constexpr int GESICHT_KANTE = 768;
// Faces at least this share of the largest one's size are all measured and the sharpest counts:
// which of two nearly equal faces side by side is "the largest" is chance, and the focus may
// rightly lie on either. Clearly smaller faces are background people and do not count.
inline constexpr double GESICHT_GLEICH_GROSS = 0.9;
// Share of the face box's width and height left out at each side.
inline constexpr double GESICHT_RAND = 0.15;
// The window around each eye keypoint, as a share of the distance between the eyes.
inline constexpr double AUGEN_BAND_ANTEIL = 0.6;
// Band ratios are shown times this, so that the values read like the standard check's numbers.
inline constexpr double BAND_FAKTOR = 100.0;

// The three values of a grey picture at measuring size, with this thread's net and eye cascade.
void _genau_messen(const cv::Mat& grau, bool augen_pruefen, Messwerte& werte);
// The same with the boxes in the detector's order.
void _genau_messen_ungeordnet(const cv::Mat& grau, bool augen_pruefen, Messwerte& werte);

// Loads and measures like bild_messen, by the accurate check. Never throws.
Messwerte bild_messen_genau(const fs::path& pfad, bool augen_pruefen = true) noexcept;

}  // namespace culling
