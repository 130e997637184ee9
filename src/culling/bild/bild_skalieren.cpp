// Orientation, grey conversion and the measuring-size resize.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "culling/bild/intern/bild_intern.h"

namespace culling::detail {

cv::Mat drehen_rechts(const cv::Mat& bild) {
    cv::Mat aus;
    cv::rotate(bild, aus, cv::ROTATE_90_CLOCKWISE);
    return aus;
}

cv::Mat drehen_links(const cv::Mat& bild) {
    cv::Mat aus;
    cv::rotate(bild, aus, cv::ROTATE_90_COUNTERCLOCKWISE);
    return aus;
}

cv::Mat drehen_halb(const cv::Mat& bild) {
    cv::Mat aus;
    cv::rotate(bild, aus, cv::ROTATE_180);
    return aus;
}

cv::Mat orientierung_anwenden(const cv::Mat& bild, int orientation) {
    cv::Mat aus;
    switch (orientation) {
        case 2:
            cv::flip(bild, aus, 1);
            return aus;
        case 3:
            return drehen_halb(bild);
        case 4:
            cv::flip(bild, aus, 0);
            return aus;
        case 5:
            cv::transpose(bild, aus);
            return aus;
        case 6:
            return drehen_rechts(bild);
        case 7:
            cv::transpose(bild, aus);
            cv::flip(aus, aus, -1);
            return aus;
        case 8:
            return drehen_links(bild);
        default:
            return bild;
    }
}

unsigned char zu_grau_pixel(unsigned r, unsigned g, unsigned b) {
    // 0.299/0.587/0.114 in 16-bit fixed point (the three weights add up to 65536), rounded.
    return static_cast<unsigned char>((r * 19595u + g * 38470u + b * 7471u + 32768u) >> 16);
}

namespace {

// rot and blau: where red and blue sit in each 3-byte pixel.
cv::Mat grau_aus_drei_kanaelen(const cv::Mat& bild, int rot, int blau) {
    cv::Mat grau(bild.rows, bild.cols, CV_8UC1);
    for (int y = 0; y < bild.rows; ++y) {
        const unsigned char* s = bild.ptr<unsigned char>(y);
        unsigned char* d = grau.ptr<unsigned char>(y);
        for (int x = 0; x < bild.cols; ++x, s += 3) d[x] = zu_grau_pixel(s[rot], s[1], s[blau]);
    }
    return grau;
}

}  // namespace

cv::Mat bgr_zu_grau(const cv::Mat& bgr) { return grau_aus_drei_kanaelen(bgr, 2, 0); }

cv::Mat zu_grau(const cv::Mat& bild) {
    if (bild.type() == CV_8UC1) return bild;
    cv::Mat rgb = bild;
    if (bild.depth() != CV_8U) bild.convertTo(rgb, CV_8U);
    if (rgb.channels() == 4) cv::cvtColor(rgb, rgb, cv::COLOR_RGBA2RGB);
    if (rgb.channels() != 3) {
        cv::Mat grau;
        cv::extractChannel(rgb, grau, 0);
        return grau;
    }
    return grau_aus_drei_kanaelen(rgb, 0, 2);
}

namespace {

// Triangle (bilinear) filter whose support grows with the shrink factor, so that every source
// pixel under it contributes, as in Pillow's resampling; OpenCV's INTER_LINEAR samples only
// four neighbours and INTER_AREA uses box weights. Weights are precomputed once per axis in
// 22-bit fixed point; each pass rounds to 8 bits. The vertical pass runs first: it works on
// whole rows (vectorised) and leaves fewer rows for the horizontal one.
constexpr int GENAUIGKEIT = 22;

struct Gewichte {
    int breite = 0;                  // taps per output pixel, the same for all of them
    std::vector<int> anfang;         // first source index per output pixel
    std::vector<std::int32_t> wert;  // breite weights per output pixel, zero where unused
};

Gewichte gewichte_berechnen(int ein, int aus) {
    const double massstab = static_cast<double>(ein) / aus;
    const double filterbreite = std::max(massstab, 1.0);
    const double traeger = filterbreite;  // the triangle's support is 1
    Gewichte g;
    g.breite = std::min(static_cast<int>(std::ceil(traeger)) * 2 + 1, ein);
    g.anfang.resize(aus);
    g.wert.assign(static_cast<std::size_t>(aus) * g.breite, 0);
    std::vector<double> k(g.breite);
    for (int i = 0; i < aus; ++i) {
        const double mitte = (i + 0.5) * massstab;
        const int von = std::max(static_cast<int>(mitte - traeger + 0.5), 0);
        const int bis = std::min(static_cast<int>(mitte + traeger + 0.5), ein);
        const int n = std::min(bis - von, g.breite);
        double summe = 0.0;
        for (int x = 0; x < n; ++x) {
            const double t = std::abs((x + von - mitte + 0.5) / filterbreite);
            k[x] = t < 1.0 ? 1.0 - t : 0.0;
            summe += k[x];
        }
        // Every window has the same width (zero weights pad it) and stays inside the source,
        // so the inner loops have a fixed length.
        const int anfang = std::min(von, ein - g.breite);
        g.anfang[i] = anfang;
        std::int32_t* w = &g.wert[static_cast<std::size_t>(i) * g.breite + (von - anfang)];
        for (int x = 0; x < n; ++x)
            w[x] = static_cast<std::int32_t>(
                std::lround((summe != 0.0 ? k[x] / summe : 0.0) * (1 << GENAUIGKEIT)));
    }
    return g;
}

inline unsigned char runden8(std::int32_t summe) {
    return static_cast<unsigned char>(std::clamp(summe >> GENAUIGKEIT, 0, 255));
}

template <int K>
void waagrecht_fest(const cv::Mat& ein, cv::Mat& aus, const Gewichte& g) {
    const int breite = K > 0 ? K : g.breite;
    for (int y = 0; y < ein.rows; ++y) {
        const unsigned char* s = ein.ptr<unsigned char>(y);
        unsigned char* d = aus.ptr<unsigned char>(y);
        const std::int32_t* w = g.wert.data();
        for (int x = 0; x < aus.cols; ++x, w += breite) {
            const unsigned char* p = s + g.anfang[x];
            std::int32_t summe = 1 << (GENAUIGKEIT - 1);
            for (int k = 0; k < breite; ++k) summe += p[k] * w[k];
            d[x] = runden8(summe);
        }
    }
}

cv::Mat waagrecht(const cv::Mat& ein, int breite) {
    const Gewichte g = gewichte_berechnen(ein.cols, breite);
    cv::Mat aus(ein.rows, breite, CV_8UC1);
    switch (g.breite) {
        case 3:
            waagrecht_fest<3>(ein, aus, g);
            break;
        case 5:
            waagrecht_fest<5>(ein, aus, g);
            break;
        case 7:
            waagrecht_fest<7>(ein, aus, g);
            break;
        case 9:
            waagrecht_fest<9>(ein, aus, g);
            break;
        default:
            waagrecht_fest<0>(ein, aus, g);
            break;
    }
    return aus;
}

// Column by column with all taps at once: one store per output pixel, vectorised over x.
template <int K>
void senkrecht_zeile(const unsigned char* const* zeilen, const std::int32_t* w,
                     unsigned char* __restrict d, int n) {
    const unsigned char* __restrict z[K];
    std::int32_t g[K];
    for (int k = 0; k < K; ++k) {
        z[k] = zeilen[k];
        g[k] = w[k];
    }
    for (int x = 0; x < n; ++x) {
        std::int32_t summe = 1 << (GENAUIGKEIT - 1);
        for (int k = 0; k < K; ++k) summe += z[k][x] * g[k];
        d[x] = runden8(summe);
    }
}

void senkrecht_zeile_n(const unsigned char* const* zeilen, const std::int32_t* w, int taps,
                       unsigned char* d, int n) {
    for (int x = 0; x < n; ++x) {
        std::int32_t summe = 1 << (GENAUIGKEIT - 1);
        for (int k = 0; k < taps; ++k) summe += zeilen[k][x] * w[k];
        d[x] = runden8(summe);
    }
}

cv::Mat senkrecht(const cv::Mat& ein, int hoehe) {
    const Gewichte g = gewichte_berechnen(ein.rows, hoehe);
    cv::Mat aus(hoehe, ein.cols, CV_8UC1);
    std::vector<const unsigned char*> zeilen(g.breite);
    for (int y = 0; y < hoehe; ++y) {
        const std::int32_t* w = &g.wert[static_cast<std::size_t>(y) * g.breite];
        for (int k = 0; k < g.breite; ++k) zeilen[k] = ein.ptr<unsigned char>(g.anfang[y] + k);
        unsigned char* d = aus.ptr<unsigned char>(y);
        switch (g.breite) {
            case 3:
                senkrecht_zeile<3>(zeilen.data(), w, d, ein.cols);
                break;
            case 5:
                senkrecht_zeile<5>(zeilen.data(), w, d, ein.cols);
                break;
            case 7:
                senkrecht_zeile<7>(zeilen.data(), w, d, ein.cols);
                break;
            case 9:
                senkrecht_zeile<9>(zeilen.data(), w, d, ein.cols);
                break;
            default:
                senkrecht_zeile_n(zeilen.data(), w, g.breite, d, ein.cols);
                break;
        }
    }
    return aus;
}

}  // namespace

cv::Mat dreieck_verkleinern(const cv::Mat& grau, int breite, int hoehe) {
    CV_Assert(grau.type() == CV_8UC1 && breite > 0 && hoehe > 0);
    cv::Mat bild = grau;
    if (hoehe != bild.rows) bild = senkrecht(bild, hoehe);
    if (breite != bild.cols) bild = waagrecht(bild, breite);
    return bild;
}

}  // namespace culling::detail
