// The grey image of any image file (JPEG, PNG, TIFF, WebP: the loader goes by the signature).
#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "kratz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto pfad = fuzz::kratz() / "bild.jpg";
    fuzz::schreiben(pfad, daten, groesse);
    auto grau = culling::_graustufen(pfad);
    if (grau) {
        const cv::Mat& bild = grau.wert();
        if (bild.type() != CV_8UC1 || bild.empty()) fuzz::verletzt("grey image of type CV_8UC1");
        if (std::max(bild.cols, bild.rows) > culling::MESSGROESSE)
            fuzz::verletzt("longer side at most 1600");
    }
    return 0;
}
