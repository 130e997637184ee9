// Loading photos: upright grey images at measuring size, RAW embedded previews, preview images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include <opencv2/core.hpp>

#include "culling/ergebnis.h"

namespace culling {

namespace fs = std::filesystem;

inline constexpr int MESSGROESSE = 1600;
// Images claiming more pixels are refused before anything is allocated (Fehlerart::ZuGross);
// the largest camera sensors stay well below.
inline constexpr std::int64_t MAX_PIXEL = 200'000'000;
// One load (the file's bytes, the decoder's working memory and the decoded images) stays within
// this; a measuring thread loads one image at a time, so this is its budget too. A file whose
// header promises more is refused (ZuGross) before anything large is allocated.
inline constexpr std::size_t SPEICHER_BUDGET = std::size_t{300} << 20;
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
// files RawOhneVorschau (LibRaw refuses the file or finds no usable preview) or
// RawNichtVerfuegbar (built without LibRaw). All are safe to call from several threads at once.

// Upright image from a RAW file's embedded preview; kante > 0 lets the JPEG decoder reduce.
Ergebnis<cv::Mat> _raw_vorschau(const fs::path& pfad, Modus modus = Modus::RGB, int kante = 0);
// Upright grey image (CV_8UC1), longer side at most kante.
Ergebnis<cv::Mat> _graustufen(const fs::path& pfad, int kante = MESSGROESSE);

struct Graubild {
    cv::Mat grau;
    // When the shot was taken (aufnahmezeit.h): EXIF DateTimeOriginal with SubSecTimeOriginal
    // from the bytes read for the picture; for a RAW file from its preview's EXIF, else from
    // LibRaw's record of the shot (whole seconds); else the file's modification time. No value
    // only when none of these can be read.
    std::optional<std::int64_t> aufnahmezeit;
};
// The same load, and the time of the shot from the same read of the file.
Ergebnis<Graubild> _graustufen_mit_zeit(const fs::path& pfad, int kante = MESSGROESSE);
// Grey conversion (luma 0.299/0.587/0.114, rounded) and, when the longer side exceeds kante,
// a shrink with a triangle filter whose support is widened by the shrink factor (every source
// pixel under it counts), to whole part of side * kante / longer side, at least 1.
cv::Mat _auf_messgroesse(const cv::Mat& bild, int kante);

// Preview for the result list: upright RGB image fitted into box_breite x box_hoehe with a
// Lanczos filter, never enlarged. JPEGs are decoded at a reduced scale for the box, RAW files
// through their embedded preview.
Ergebnis<cv::Mat> vorschau_laden(const fs::path& pfad, int box_breite, int box_hoehe);

}  // namespace culling
