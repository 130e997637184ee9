// PNG, TIFF and WebP, with their size and memory checked before anything is decoded.
#include <string>
#include <utility>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "culling/bild/intern/bild_intern.h"

namespace culling::detail {

namespace {

// Peak bytes per pixel: OpenCV decodes into BGR (WebP with alpha into BGRA first, then BGR), we
// make the grey or RGB image from it, and turning it by its orientation makes one more.
std::size_t bytes_je_pixel(Format format, Modus modus) {
    if (format == Format::Webp) return 8;
    return modus == Modus::L ? 5 : 6;
}

// OpenCV's own conversion copies an image converted in place; this does not.
void bgr_zu_rgb(cv::Mat& bild) {
    for (int y = 0; y < bild.rows; ++y) {
        unsigned char* p = bild.ptr<unsigned char>(y);
        for (int x = 0; x < bild.cols; ++x, p += 3) std::swap(p[0], p[2]);
    }
}

Ergebnis<cv::Mat> opencv_dekodieren(Bytes daten, Modus modus) {
    cv::Mat bild;
    try {
        // Wrapping the buffer does not copy it.
        const cv::Mat roh(1, static_cast<int>(daten.size()), CV_8UC1,
                          const_cast<unsigned char*>(daten.data()));
        // The orientation is applied by us, from the EXIF data read through Exiv2.
        bild = cv::imdecode(roh, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
        if (bild.empty() || bild.type() != CV_8UC3)
            return Fehler{Messfehler::Beschaedigt, "decoder refused the data"};
        if (modus == Modus::L) return bgr_zu_grau(bild);
        bgr_zu_rgb(bild);
    } catch (const cv::Exception& e) {
        return Fehler{Messfehler::Beschaedigt, e.what()};
    } catch (const std::bad_alloc&) {
        return Fehler{Messfehler::ZuGross, "out of memory"};
    }
    return bild;
}

}  // namespace

Ergebnis<cv::Mat> codec_dekodieren(Format format, Bytes daten, Modus modus,
                                   std::size_t verfuegbar) {
    // The decoders would allocate whatever the header claims; check it first.
    const cv::Size groesse = kopf_groesse(format, daten);
    if (groesse.empty()) return Fehler{Messfehler::Beschaedigt, "image header unreadable"};
    const std::int64_t pixel = static_cast<std::int64_t>(groesse.width) * groesse.height;
    const std::string masse = std::to_string(groesse.width) + "x" + std::to_string(groesse.height);
    if (pixel > MAX_PIXEL) return Fehler{Messfehler::ZuGross, masse};
    if (format == Format::Tiff) return tiff_dekodieren(daten, modus, verfuegbar);

    std::optional<std::vector<unsigned char>> bereinigt;
    if (format == Format::Png) {
        bereinigt = png_bereinigt(daten);
        if (!bereinigt) return Fehler{Messfehler::Beschaedigt, "PNG chunk structure broken"};
        if (!bereinigt->empty()) daten = Bytes(*bereinigt);
    }
    const std::size_t kopie = bereinigt ? bereinigt->size() : 0;
    if (static_cast<std::size_t>(pixel) * bytes_je_pixel(format, modus) + kopie > verfuegbar)
        return Fehler{Messfehler::ZuGross, masse};
    return opencv_dekodieren(daten, modus);
}

}  // namespace culling::detail
