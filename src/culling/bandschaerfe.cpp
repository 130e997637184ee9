/*
 * Measures how fine the detail in a grey image is, as the energy between two narrow blurs divided
 * by the energy between two wider ones. ausschnitt_normiert first brings a region to a common size
 * with a margin around it; its bild and innen fit the image and window that bandverhaeltnis takes.
 * Since the ratio depends on scale, values are comparable only between images brought to the same
 * size.
 */
#include "culling/bandschaerfe.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace culling {

std::optional<double> bandverhaeltnis(const cv::Mat& grau, const cv::Rect& fenster) {
    if (grau.empty() || grau.channels() != 1 || grau.dims != 2) return std::nullopt;
    const cv::Rect bild(0, 0, grau.cols, grau.rows);
    const cv::Rect innen = fenster & bild;
    if (innen.width < 2 || innen.height < 2) return std::nullopt;
    // The blurs run on a margin around the window, so real neighbours instead of mirrored pixels
    // reach its edge. At the image border the margin is cut and mirroring takes over.
    const cv::Rect mit_rand =
        cv::Rect(innen.x - BAND_RAND, innen.y - BAND_RAND, innen.width + 2 * BAND_RAND,
                 innen.height + 2 * BAND_RAND) &
        bild;
    cv::Mat f;
    grau(mit_rand).convertTo(f, CV_32F);
    cv::Mat g1, g2, g4;
    cv::GaussianBlur(f, g1, cv::Size(0, 0), BAND_SIGMA_FEIN, 0, cv::BORDER_REFLECT);
    cv::GaussianBlur(f, g2, cv::Size(0, 0), BAND_SIGMA_MITTE, 0, cv::BORDER_REFLECT);
    cv::GaussianBlur(f, g4, cv::Size(0, 0), BAND_SIGMA_GROB, 0, cv::BORDER_REFLECT);
    // The window in the coordinates of the enlarged cut; only its pixels enter the energies.
    const cv::Rect teil = innen - mit_rand.tl();
    const cv::Mat fein = g1(teil) - g2(teil), grob = g2(teil) - g4(teil);
    const double e_fein = fein.dot(fein), e_grob = grob.dot(grob);
    // Below a thousandth of a grey level the bands hold only the rounding of the blurs.
    if (!(e_grob > 1e-6 * double(teil.area())) || !std::isfinite(e_fein)) return std::nullopt;
    // Contrast cancels out: doubling it multiplies both energies by four.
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
    // The margin in source pixels, so that BAND_RAND remains after scaling. A 200 pixel region
    // with kante 100 has skala 0.5 and needs twice BAND_RAND.
    const double rand = double(BAND_RAND) / a.skala;
    const cv::Rect quelle =
        cv::Rect(int(std::floor(region.x - rand)), int(std::floor(region.y - rand)),
                 int(std::ceil(region.width + 2 * rand)) + 1,
                 int(std::ceil(region.height + 2 * rand)) + 1) &
        cv::Rect(0, 0, grau.cols, grau.rows);
    // A region wholly outside the image returns with skala set but no picture, so callers must
    // check bild.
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
