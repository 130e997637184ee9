/*
 * Decides from a detected face and the grey picture whether the eyes are open. augen_beurteilen
 * first lets augen_beurteilbar turn down unsuitable faces, then has augenfenster cut out one eye
 * at a time and searches that window with the cascade. The face must already be in the coordinates
 * of the same picture, since its points are used as pixel positions without conversion.
 */
#include "culling/messen/augen_genau.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "culling/messen/intern/messen_intern.h"
#include "culling/messen/messen.h"

namespace culling {

namespace {

double abstand(cv::Point2f a, cv::Point2f b) {
    return std::hypot(double(b.x - a.x), double(b.y - a.y));
}

}  // namespace

bool augen_beurteilbar(const NetzGesicht& gesicht, cv::Size bild, double min_abstand) {
    const cv::Point2f r = gesicht.punkt(Gesichtspunkt::AugeRechts);
    const cv::Point2f l = gesicht.punkt(Gesichtspunkt::AugeLinks);
    const double d = abstand(r, l);
    // Written as a negation so that a distance that is not a number is turned down too.
    if (!(d >= min_abstand)) return false;
    const cv::Rect2f flaeche(0.0f, 0.0f, float(bild.width), float(bild.height));
    if (!flaeche.contains(r) || !flaeche.contains(l)) return false;
    // Where the nose lies along the eye line: half way for a frontal face.
    const cv::Point2f n = gesicht.punkt(Gesichtspunkt::Nase);
    // Projects the nose onto the eye line: with eyes at (100, 100) and (160, 100), a nose at x =
    // 130 gives 30 * 60 / 3600 = 0.5 and passes, one at x = 106 gives 0.1 and fails.
    const double t = ((n.x - r.x) * (l.x - r.x) + (n.y - r.y) * (l.y - r.y)) / (d * d);
    return t >= AUGEN_NASE_RAND && t <= 1.0 - AUGEN_NASE_RAND;
}

cv::Mat augenfenster(const cv::Mat& grau, const NetzGesicht& gesicht, Gesichtspunkt auge) {
    const cv::Point2f r = gesicht.punkt(Gesichtspunkt::AugeRechts);
    const cv::Point2f l = gesicht.punkt(Gesichtspunkt::AugeLinks);
    const double d = abstand(r, l);
    const double seite = AUGEN_FENSTER_ANTEIL * d;
    if (grau.empty() || !(seite > 0.0)) return {};
    // Continuous coordinates, pixel i covering [i, i + 1).
    cv::Point2d mitte(gesicht.punkt(auge));
    double s = seite / AUGEN_FENSTER_KANTE;  // picture pixels per window pixel
    cv::Mat quelle = grau;
    if (s > 1.5) {
        // Shrink the surroundings first: a turn alone would sample a large eye without averaging.
        const double halb = 0.75 * seite + 2.0;
        // Holds the window at any turn: its corners lie 0.71 sides from the centre, halb is 0.75
        // sides and 2 pixels.
        const cv::Rect feld =
            cv::Rect(int(std::floor(mitte.x - halb)), int(std::floor(mitte.y - halb)),
                     int(std::ceil(2 * halb)), int(std::ceil(2 * halb))) &
            cv::Rect(0, 0, grau.cols, grau.rows);
        if (feld.empty()) return {};
        const cv::Size klein(std::max(1, int(std::lround(feld.width / s))),
                             std::max(1, int(std::lround(feld.height / s))));
        cv::resize(grau(feld), quelle, klein, 0, 0, cv::INTER_AREA);
        const double fx = double(klein.width) / feld.width, fy = double(klein.height) / feld.height;
        mitte = {(mitte.x - feld.x) * fx, (mitte.y - feld.y) * fy};
        // Follows the factor really applied, as klein is rounded: eyes 100 apart give seite 90, s
        // 1.875, a feld 139 wide, klein 74 and a new s of about 1.0.
        s *= (fx + fy) / 2.0;
    }
    // Window pixel centre (u, v) -> source pixel centre, turned with the eye line.
    const double c = (l.x - r.x) / d * s, n = (l.y - r.y) / d * s;
    // The window's centre, 23.5 in pixel centres; the matrix shifts map it exactly onto the eye.
    const double q = AUGEN_FENSTER_KANTE / 2.0 - 0.5;
    const double mx = mitte.x - 0.5, my = mitte.y - 0.5;
    const cv::Mat abbildung =
        (cv::Mat_<double>(2, 3) << c, -n, mx - c * q + n * q, n, c, my - n * q - c * q);
    cv::Mat fenster;
    cv::warpAffine(quelle, fenster, abbildung, cv::Size(AUGEN_FENSTER_KANTE, AUGEN_FENSTER_KANTE),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    return fenster;
}

Augenurteil augen_beurteilen(const cv::Mat& grau, const NetzGesicht& gesicht) {
    if (!augen_beurteilbar(gesicht, grau.size()) || !_augen_klassifikator_da())
        return Augenurteil::NichtBeurteilbar;
    const int kleinste = int(std::lround(AUGEN_GENAU_MINDESTANTEIL * AUGEN_FENSTER_KANTE));
    // One open eye settles the verdict, so a wink counts as open.
    for (Gesichtspunkt auge : {Gesichtspunkt::AugeRechts, Gesichtspunkt::AugeLinks}) {
        const cv::Mat fenster = augenfenster(grau, gesicht, auge);
        if (!_augen_suchen(fenster, AUGEN_GENAU_SKALIERUNG, AUGEN_GENAU_NACHBARN,
                           cv::Size(kleinste, kleinste),
                           cv::Size(AUGEN_FENSTER_KANTE, AUGEN_FENSTER_KANTE))
                 .empty())
            return Augenurteil::Offen;
    }
    return Augenurteil::Zu;
}

}  // namespace culling
