// The grey loaders that measuring builds on, and the building blocks of the loaders in bild.cpp,
// shared by the decoder files. Not part of the library's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "culling/bild/bild.h"
#include "culling/grund/ergebnis.h"

namespace culling {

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

}  // namespace culling

namespace culling::detail {

using Bytes = std::span<const unsigned char>;

// The whole file in memory: every image decoder works from this one read. Files over
// hoechstens bytes are ZuGross.
Ergebnis<std::string> datei_lesen(const fs::path& pfad,
                                  std::uintmax_t hoechstens = MAX_DATEIGROESSE);
inline Bytes als_bytes(const std::string& daten) {
    return {reinterpret_cast<const unsigned char*>(daten.data()), daten.size()};
}

enum class Format { Jpeg, Png, Tiff, Webp, Unbekannt };
// By the leading bytes, not by the extension.
Format format_erkennen(Bytes daten);

// Width and height from a PNG, TIFF or WebP header without decoding; empty size if the
// header cannot be read.
cv::Size kopf_groesse(Format format, Bytes daten);

// JPEG through libjpeg. wunsch_breite/hoehe > 0 let the decoder pick the strongest of the
// reductions 1/2, 1/4, 1/8 that keeps the image at least that large. The decoded image and the
// decoder's own memory together stay within verfuegbar bytes, else ZuGross before decoding.
Ergebnis<cv::Mat> jpeg_dekodieren(Bytes daten, Modus modus, int wunsch_breite, int wunsch_hoehe,
                                  std::size_t verfuegbar = DEKODER_BUDGET);

// PNG, TIFF, WebP, size and memory guarded before decoding: PNG and WebP through OpenCV's
// codecs (PNG only with chunk lengths that fit the file), TIFF through libtiff, as stored
// (the caller applies the orientation).
Ergebnis<cv::Mat> codec_dekodieren(Format format, Bytes daten, Modus modus,
                                   std::size_t verfuegbar = DEKODER_BUDGET);

// Every chunk of a PNG lies inside the data, the first is IHDR, and the chunks that only carry
// text or profiles (which decoders inflate or allocate as claimed) are left out; empty when the
// chunk structure is broken.
std::optional<std::vector<unsigned char>> png_bereinigt(Bytes daten);

// TIFF through libtiff's RGBA interface, pixels as stored (no orientation applied).
Ergebnis<cv::Mat> tiff_dekodieren(Bytes daten, Modus modus, std::size_t verfuegbar);

// What is read from a file's EXIF block, in one pass through Exiv2.
struct ExifDaten {
    int orientation = 1;          // 1..8; 1 when absent, out of range or unreadable
    std::string zeit_original;    // DateTimeOriginal as written, empty when absent
    std::string subsec_original;  // SubSecTimeOriginal as written, empty when absent
};
ExifDaten exif_lesen(Bytes daten);
// The orientation alone.
int exif_orientation(Bytes daten);

// The standard EXIF transposition for orientations 2..8 (mirrored ones included).
cv::Mat orientierung_anwenden(const cv::Mat& bild, int orientation);

// Quarter turns and half turn.
cv::Mat drehen_rechts(const cv::Mat& bild);
cv::Mat drehen_links(const cv::Mat& bild);
cv::Mat drehen_halb(const cv::Mat& bild);

// RGB (R,G,B order) to grey with luma 0.299/0.587/0.114, rounded; grey passes through.
cv::Mat zu_grau(const cv::Mat& bild);
unsigned char zu_grau_pixel(unsigned r, unsigned g, unsigned b);
// The same from OpenCV's B,G,R order.
cv::Mat bgr_zu_grau(const cv::Mat& bgr);

// Triangle-filter resize of a grey image with the support widened by the shrink factor.
cv::Mat dreieck_verkleinern(const cv::Mat& grau, int breite, int hoehe);

// The embedded RAW preview as decoded, plus what is needed to orient it.
struct RawRoh {
    cv::Mat bild;                  // in the requested mode
    int thumb_orientation;         // EXIF orientation of a JPEG preview, 1 for a bitmap
    ExifDaten thumb_exif;          // the JPEG preview's own EXIF block (mostly empty)
    std::int64_t zeitstempel = 0;  // LibRaw's time of the shot (seconds, time_t), 0 if none
    int flip;                      // LibRaw's flip code
    int breite;                    // recorded width (iwidth, else width)
    int hoehe;                     // recorded height
};
// Opens the RAW file itself: LibRaw reads only the header and the preview, not the raw data.
Ergebnis<RawRoh> raw_lesen(const fs::path& pfad, Modus modus, int kante);

// The JPEG decoder and its version, e.g. "libjpeg-turbo 2001005" (bild_jpeg.cpp, so that no
// other file includes libjpeg's headers beside the Windows headers LibRaw brings).
std::string jpeg_version();

}  // namespace culling::detail
