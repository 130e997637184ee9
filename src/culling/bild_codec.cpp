// PNG, TIFF and WebP through OpenCV's codecs.
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "culling/bild_intern.h"

namespace culling::detail {

Ergebnis<cv::Mat> codec_dekodieren(Format format, Bytes daten, Modus modus) {
    // OpenCV would allocate whatever the header claims; check it first.
    const cv::Size groesse = kopf_groesse(format, daten);
    if (groesse.empty()) return Fehler{Fehlerart::Beschaedigt, "image header unreadable"};
    if (static_cast<std::int64_t>(groesse.width) * groesse.height > MAX_PIXEL)
        return Fehler{Fehlerart::ZuGross,
                      std::to_string(groesse.width) + "x" + std::to_string(groesse.height)};
    cv::Mat bgr;
    try {
        // Wrapping the buffer does not copy it.
        const cv::Mat roh(1, static_cast<int>(daten.size()), CV_8UC1,
                          const_cast<unsigned char*>(daten.data()));
        // The orientation is applied by us, from the EXIF data read through Exiv2.
        bgr = cv::imdecode(roh, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    } catch (const cv::Exception& e) {
        return Fehler{Fehlerart::Beschaedigt, e.what()};
    }
    if (bgr.empty()) return Fehler{Fehlerart::Beschaedigt, "decoder refused the data"};
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    if (modus == Modus::L) return zu_grau(rgb);
    return rgb;
}

}  // namespace culling::detail
