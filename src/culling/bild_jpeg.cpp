// JPEG decoding through TurboJPEG, at a reduced DCT scale where the caller allows it.
#include <cstring>
#include <memory>
#include <string>

#include <turbojpeg.h>

#include "culling/bild_intern.h"

namespace culling::detail {

namespace {

struct TjSchliessen {
    void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjSchliessen>;

// Strongest of 1/8, 1/4, 1/2 that keeps both sides at least as large as wanted.
int teiler_waehlen(int breite, int hoehe, int wunsch_b, int wunsch_h) {
    if (wunsch_b <= 0 || wunsch_h <= 0) return 1;
    for (int teiler : {8, 4, 2}) {
        if (static_cast<long long>(breite) >= static_cast<long long>(teiler) * wunsch_b &&
            static_cast<long long>(hoehe) >= static_cast<long long>(teiler) * wunsch_h)
            return teiler;
    }
    return 1;
}

// Photoshop writes CMYK JPEGs with inverted values: 255 means no ink.
cv::Mat cmyk_zu_rgb(const cv::Mat& cmyk) {
    cv::Mat rgb(cmyk.rows, cmyk.cols, CV_8UC3);
    for (int y = 0; y < cmyk.rows; ++y) {
        const unsigned char* s = cmyk.ptr<unsigned char>(y);
        unsigned char* d = rgb.ptr<unsigned char>(y);
        for (int x = 0; x < cmyk.cols; ++x, s += 4, d += 3) {
            const int k = s[3];
            d[0] = static_cast<unsigned char>((s[0] * k + 127) / 255);
            d[1] = static_cast<unsigned char>((s[1] * k + 127) / 255);
            d[2] = static_cast<unsigned char>((s[2] * k + 127) / 255);
        }
    }
    return rgb;
}

}  // namespace

Ergebnis<cv::Mat> jpeg_dekodieren(Bytes daten, Modus modus, int wunsch_breite, int wunsch_hoehe) {
    TjHandle tj(tjInitDecompress());
    if (!tj) return Fehler{Fehlerart::NichtLesbar, "TurboJPEG could not be initialised"};
    int breite = 0, hoehe = 0, unterabtastung = 0, farbraum = 0;
    // TurboJPEG takes a non-const pointer but does not write through it.
    auto* quelle = const_cast<unsigned char*>(daten.data());
    const unsigned long laenge = static_cast<unsigned long>(daten.size());
    // Warnings (stray bytes between markers) can already come from the header.
    if (tjDecompressHeader3(tj.get(), quelle, laenge, &breite, &hoehe, &unterabtastung,
                            &farbraum) != 0 &&
        tjGetErrorCode(tj.get()) != TJERR_WARNING)
        return Fehler{Fehlerart::Beschaedigt, tjGetErrorStr2(tj.get())};
    if (breite <= 0 || hoehe <= 0) return Fehler{Fehlerart::Beschaedigt, "JPEG without size"};
    if (static_cast<std::int64_t>(breite) * hoehe > MAX_PIXEL)
        return Fehler{Fehlerart::ZuGross, std::to_string(breite) + "x" + std::to_string(hoehe)};

    const int teiler = teiler_waehlen(breite, hoehe, wunsch_breite, wunsch_hoehe);
    const tjscalingfactor faktor{1, teiler};
    const int b = TJSCALED(breite, faktor);
    const int h = TJSCALED(hoehe, faktor);

    const bool cmyk = farbraum == TJCS_CMYK || farbraum == TJCS_YCCK;
    int pixelformat = TJPF_RGB;
    cv::Mat bild;
    if (cmyk) {
        // libjpeg cannot turn CMYK into RGB or grey; it hands out CMYK and we convert.
        pixelformat = TJPF_CMYK;
        bild.create(h, b, CV_8UC4);
    } else if (modus == Modus::L) {
        pixelformat = TJPF_GRAY;
        bild.create(h, b, CV_8UC1);
    } else {
        bild.create(h, b, CV_8UC3);
    }
    // LIMITSCANS stops crafted progressive files with endless scans.
    const int flags = TJFLAG_LIMITSCANS;
    if (tjDecompress2(tj.get(), quelle, laenge, bild.data, b, static_cast<int>(bild.step), h,
                      pixelformat, flags) != 0) {
        const std::string meldung = tjGetErrorStr2(tj.get());
        // Warnings (extraneous bytes, a damaged restart interval) still give a usable image; a
        // file that ends early does not: the missing part would be measured as flat grey.
        if (tjGetErrorCode(tj.get()) != TJERR_WARNING ||
            meldung.find("Premature end") != std::string::npos)
            return Fehler{Fehlerart::Beschaedigt, meldung};
    }
    if (cmyk) {
        bild = cmyk_zu_rgb(bild);
        if (modus == Modus::L) bild = zu_grau(bild);
    }
    return bild;
}

}  // namespace culling::detail
