#include "culling/messen/bandschaerfe.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace culling {

namespace {

// What white noise of unit variance puts into the bands, worked out once from the very kernels
// the blurs use (OpenCV's Gaussian kernels of 8 sigma + 1 taps for float pictures).
struct Rauschanteile {
    double mad = 0.0;   // median of |picture - blur 1| per unit of noise sigma
    double fein = 0.0;  // energy per pixel of the fine band
    double grob = 0.0;  // of the coarse band
};

cv::Mat kern2d(double sigma, int groesse) {
    const int eigene = int(std::lround(sigma * 8 + 1)) | 1;
    const cv::Mat g = cv::getGaussianKernel(eigene, sigma, CV_64F);
    cv::Mat k = cv::Mat::zeros(groesse, groesse, CV_64F);
    const int rand = (groesse - eigene) / 2;
    cv::Mat(g * g.t()).copyTo(k(cv::Rect(rand, rand, eigene, eigene)));
    return k;
}

const Rauschanteile& rauschanteile() {
    static const Rauschanteile r = [] {
        const int n = int(std::lround(BAND_SIGMA_GROB * 8 + 1)) | 1;
        const cv::Mat k1 = kern2d(BAND_SIGMA_FEIN, n), k2 = kern2d(BAND_SIGMA_MITTE, n),
                      k4 = kern2d(BAND_SIGMA_GROB, n);
        cv::Mat eins = cv::Mat::zeros(n, n, CV_64F);
        eins.at<double>(n / 2, n / 2) = 1.0;
        const cv::Mat fein = k1 - k2, grob = k2 - k4, rest = eins - k1;
        Rauschanteile a;
        // The median of |N(0, v)| is 0.6745 sqrt(v).
        a.mad = 0.674489750196 * std::sqrt(rest.dot(rest));
        a.fein = fein.dot(fein);
        a.grob = grob.dot(grob);
        return a;
    }();
    return r;
}

}  // namespace

std::optional<double> bandverhaeltnis(const cv::Mat& grau, const cv::Rect& fenster) {
    if (grau.empty() || grau.channels() != 1 || grau.dims != 2) return std::nullopt;
    const cv::Rect bild(0, 0, grau.cols, grau.rows);
    const cv::Rect innen = fenster & bild;
    if (innen.width < 2 || innen.height < 2) return std::nullopt;
    const cv::Rect mit_rand = cv::Rect(innen.x - BAND_RAND, innen.y - BAND_RAND,
                                       innen.width + 2 * BAND_RAND, innen.height + 2 * BAND_RAND) &
                              bild;
    cv::Mat f;
    grau(mit_rand).convertTo(f, CV_32F);
    cv::Mat g1, g2, g4;
    cv::GaussianBlur(f, g1, cv::Size(0, 0), BAND_SIGMA_FEIN, 0, cv::BORDER_REFLECT);
    cv::GaussianBlur(f, g2, cv::Size(0, 0), BAND_SIGMA_MITTE, 0, cv::BORDER_REFLECT);
    cv::GaussianBlur(f, g4, cv::Size(0, 0), BAND_SIGMA_GROB, 0, cv::BORDER_REFLECT);
    const cv::Rect teil = innen - mit_rand.tl();
    const cv::Mat fein = g1(teil) - g2(teil), grob = g2(teil) - g4(teil);
    double e_fein = fein.dot(fein), e_grob = grob.dot(grob);
    // Sensor noise adds to both bands, four times more to the fine one. Its strength is read
    // from what the finest blur removes, by the median, which skin and sky decide rather than
    // the few edges; its share is then taken out of both energies.
    const cv::Mat rest = cv::abs(f(teil) - g1(teil));
    std::vector<float> betraege;
    betraege.reserve(std::size_t(teil.area()));
    for (int y = 0; y < rest.rows; ++y) {
        const float* zeile = rest.ptr<float>(y);
        betraege.insert(betraege.end(), zeile, zeile + rest.cols);
    }
    std::nth_element(betraege.begin(), betraege.begin() + std::ptrdiff_t(betraege.size() / 2),
                     betraege.end());
    const Rauschanteile& r = rauschanteile();
    const double sigma = double(betraege[betraege.size() / 2]) / r.mad;
    const double n = double(teil.area());
    e_fein = std::max(0.0, e_fein - n * r.fein * sigma * sigma);
    e_grob = e_grob - n * r.grob * sigma * sigma;
    // Below a thousandth of a grey level the bands hold only the rounding of the blurs.
    if (!(e_grob > 1e-6 * double(teil.area())) || !std::isfinite(e_fein)) return std::nullopt;
    return e_fein / e_grob;
}

std::optional<double> bandverhaeltnis(const cv::Mat& grau) {
    return bandverhaeltnis(grau, cv::Rect(0, 0, grau.cols, grau.rows));
}

Ausschnitt ausschnitt_normiert(const cv::Mat& grau, const cv::Rect2d& region, int kante) {
    Ausschnitt a;
    const double seite = std::max(region.width, region.height);
    if (grau.empty() || !(seite > 0.0) || kante <= 0) return a;
    a.skala = double(kante) / seite;
    const double rand = double(BAND_RAND) / a.skala;
    const cv::Rect quelle =
        cv::Rect(int(std::floor(region.x - rand)), int(std::floor(region.y - rand)),
                 int(std::ceil(region.width + 2 * rand)) + 1,
                 int(std::ceil(region.height + 2 * rand)) + 1) &
        cv::Rect(0, 0, grau.cols, grau.rows);
    if (quelle.empty()) return a;
    a.ursprung = cv::Point2d(quelle.x, quelle.y);
    const cv::Size ziel(std::max(1, int(std::lround(quelle.width * a.skala))),
                        std::max(1, int(std::lround(quelle.height * a.skala))));
    cv::resize(grau(quelle), a.bild, ziel, 0, 0, a.skala < 1.0 ? cv::INTER_AREA : cv::INTER_CUBIC);
    const cv::Point2d oben = a.nach_innen(region.tl());
    a.innen = cv::Rect(int(std::lround(oben.x)), int(std::lround(oben.y)),
                       int(std::lround(region.width * a.skala)),
                       int(std::lround(region.height * a.skala))) &
              cv::Rect(0, 0, a.bild.cols, a.bild.rows);
    return a;
}

}  // namespace culling
