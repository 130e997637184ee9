// Building blocks of the loaders in bild.cpp, shared by the decoder files. Not part of the
// library's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include <opencv2/core.hpp>

#include "culling/bild.h"
#include "culling/ergebnis.h"

namespace culling::detail {

using Bytes = std::span<const unsigned char>;

// The whole file in memory: every decoder works from this one read.
Ergebnis<std::vector<unsigned char>> datei_lesen(const fs::path& pfad);

enum class Format { Jpeg, Png, Tiff, Webp, Unbekannt };
// By the leading bytes, not by the extension.
Format format_erkennen(Bytes daten);

// Width and height from a PNG, TIFF or WebP header without decoding; empty size if the
// header cannot be read.
cv::Size kopf_groesse(Format format, Bytes daten);

// JPEG through TurboJPEG. wunsch_breite/hoehe > 0 let the decoder pick the strongest of the
// reductions 1/2, 1/4, 1/8 that keeps the image at least that large.
Ergebnis<cv::Mat> jpeg_dekodieren(Bytes daten, Modus modus, int wunsch_breite, int wunsch_hoehe);

// PNG, TIFF, WebP through OpenCV's codecs, size guarded before decoding.
Ergebnis<cv::Mat> codec_dekodieren(Format format, Bytes daten, Modus modus);

// EXIF orientation 1..8 read through Exiv2; 1 when absent, out of range or unreadable.
int exif_orientation(Bytes daten);

// The standard EXIF transposition for orientations 2..8 (mirrored ones included).
cv::Mat orientierung_anwenden(const cv::Mat& bild, int orientation);

// Quarter turns and half turn.
cv::Mat drehen_rechts(const cv::Mat& bild);
cv::Mat drehen_links(const cv::Mat& bild);
cv::Mat drehen_halb(const cv::Mat& bild);

// RGB (R,G,B order) to grey with luma 0.299/0.587/0.114, rounded; grey passes through.
cv::Mat zu_grau(const cv::Mat& bild);

// Triangle-filter resize of a grey image with the support widened by the shrink factor.
cv::Mat dreieck_verkleinern(const cv::Mat& grau, int breite, int hoehe);

// The embedded RAW preview as decoded, plus what is needed to orient it.
struct RawRoh {
    cv::Mat bild;           // in the requested mode
    int thumb_orientation;  // EXIF orientation of a JPEG preview, 1 for a bitmap
    int flip;               // LibRaw's flip code
    int breite;             // recorded width (iwidth, else width)
    int hoehe;              // recorded height
};
Ergebnis<RawRoh> raw_lesen(Bytes daten, Modus modus, int kante);

}  // namespace culling::detail
