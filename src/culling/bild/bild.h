// Loading photos: upright grey images at measuring size, RAW embedded previews, preview images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include <opencv2/core.hpp>

#include "culling/grund/ergebnis.h"

namespace culling {

namespace fs = std::filesystem;

inline constexpr int MESSGROESSE = 1600;
// Images claiming more pixels are refused before anything is allocated (Messfehler::ZuGross);
// the largest camera sensors stay well below.
inline constexpr std::int64_t MAX_PIXEL = 200'000'000;
// One load (the file's bytes, the decoder's working memory and the decoded images) stays within
// this; a measuring thread loads one image at a time, so this is its budget too. A file whose
// header promises more is refused (ZuGross) before anything large is allocated.
inline constexpr std::size_t DEKODER_BUDGET = std::size_t{300} << 20;
// Image files larger than this are not read into memory (RAW files are not read whole at all).
inline constexpr std::uintmax_t MAX_DATEIGROESSE = std::uintmax_t{160} << 20;

// LibRaw flip code -> EXIF orientation (0->1, 3->3, 5->8, 6->6, anything else ->1).
int flip_zu_orientation(int flip);
// Height exceeds width; a square counts as landscape.
bool ist_hochformat(cv::Size groesse);

enum class Modus { RGB, L };

// Images in RGB mode are CV_8UC3 in R,G,B channel order (not OpenCV's usual BGR); L is CV_8UC1.
//
// The loaders never throw. Their errors: DateiFehlt (nothing at the path), NichtLesbar (a folder,
// no permission, a read error), FormatUnbekannt (no JPEG/PNG/TIFF/WebP signature), Beschaedigt
// (recognised but truncated or corrupt; libjpeg's warnings on files that still decode are not
// errors, a JPEG that ends early is), ZuGross (over MAX_PIXEL or MAX_DATEIGROESSE), and for RAW
// files RawVorschau (LibRaw refuses the file or finds no usable preview) or RawBibliothek
// (built without LibRaw). All are safe to call from several threads at once. The grey loaders
// the measuring uses are in intern/bild_intern.h.

// Preview for the result list: upright RGB image fitted into box_breite x box_hoehe with a
// Lanczos filter, never enlarged. JPEGs are decoded at a reduced scale for the box, RAW files
// through their embedded preview.
Ergebnis<cv::Mat> vorschau_laden(const fs::path& pfad, int box_breite, int box_hoehe);

}  // namespace culling
