// The accurate check's measurement of one photo: faces and eye keypoints from the neural
// detector, sharpness as band ratios (bandschaerfe.h) on the eyes, the face and the whole image,
// eyes judged at their keypoints (augen_genau.h). Exposure, hash and time as in the standard
// check. The values go into the same Messwerte, marked genau.
#pragma once

#include <filesystem>

#include <opencv2/core.hpp>

#include "culling/messen.h"

namespace culling {

namespace fs = std::filesystem;

// The face box is resampled so that its longer side is this many pixels: a face measures the
// same at any size in the frame.
inline constexpr int GESICHT_KANTE = 192;
// The window around each eye keypoint, as a share of the distance between the eyes.
inline constexpr double AUGEN_BAND_ANTEIL = 0.6;
// Pictures without a face are measured on a copy whose longer side is at most this.
inline constexpr int BILD_KANTE_GENAU = 800;
// Band ratios are shown times this, so that the values read like the standard check's numbers.
inline constexpr double BAND_FAKTOR = 100.0;

// The three values of a grey picture at measuring size, with this thread's net and eye cascade.
void _genau_messen(const cv::Mat& grau, bool augen_pruefen, Messwerte& werte);

// Loads and measures like bild_messen, by the accurate check. Never throws.
Messwerte bild_messen_genau(const fs::path& pfad, bool augen_pruefen = true) noexcept;

}  // namespace culling
