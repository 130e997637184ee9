// A focus measure that noise and darkness cannot fool: the band ratio. Gaussian blurs of sigma
// 1, 2 and 4 split the picture into two bands of fine detail; the energy of the finer band
// (between sigma 1 and 2) is divided by that of the coarser one (between 2 and 4). Defocus and
// shake take the finer band first, so the ratio falls; it has no unit, so it does not change
// with contrast or exposure. Sensor noise is estimated in the window and its share taken out of
// both bands, so grain neither passes for detail nor hides a blur.
#pragma once

#include <optional>

#include <opencv2/core.hpp>

namespace culling {

inline constexpr double BAND_SIGMA_FEIN = 1.0, BAND_SIGMA_MITTE = 2.0, BAND_SIGMA_GROB = 4.0;
// The blurs need this much picture around a window (three times the coarsest sigma).
inline constexpr int BAND_RAND = 12;

// The band ratio of the window in a one-channel picture; the blurs see the picture around the
// window up to BAND_RAND pixels. No value for an empty window or one without any detail.
std::optional<double> bandverhaeltnis(const cv::Mat& grau, const cv::Rect& fenster);
std::optional<double> bandverhaeltnis(const cv::Mat& grau);

// A region of a picture brought to a size for measuring: bild holds the region resampled so
// that its longer side is kante pixels, with BAND_RAND pixels of the picture around it where
// the picture has them; innen is where the region lies in bild, skala the factor applied.
struct Ausschnitt {
    cv::Mat bild;
    cv::Rect innen;
    double skala = 1.0;
    cv::Point2d ursprung;  // the picture point at bild's (0, 0)

    // A picture point in bild's coordinates.
    cv::Point2d nach_innen(cv::Point2d punkt) const { return (punkt - ursprung) * skala; }
};
Ausschnitt ausschnitt_normiert(const cv::Mat& grau, const cv::Rect2d& region, int kante);

}  // namespace culling
