// Building blocks of measuring, reached by tests and benchmarks: the detector steps with this
// thread's own classifiers and how the face-detection state is worked out. Not part of the
// library's interface.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "culling/messen/messen.h"

namespace culling {

// OpenCV's cascade folder as found at build time (may be empty).
fs::path _haar_ordner_gebaut();
// Works out a status from the given candidate folders (the first one whose face cascade loads
// wins).
ErkennungsStatus _status_ermitteln(const std::vector<fs::path>& ordner);
// Index of the largest rectangle by area (the first among equals); -1 for an empty list.
int _groesstes_gesicht(const std::vector<cv::Rect>& gesichter);

struct Gesichtsmessung {
    std::optional<double> schaerfe;
    int gesichter = 0;
    std::optional<bool> augen_zu;
    std::optional<double> schaerfe_augen;
    std::vector<Gesichtsbox> boxen;
};
// A box in the grey picture's pixels as shares of its size, clipped to it.
Box _relativ(const cv::Rect2f& box, cv::Size bild);
// Largest face first: the order the face panel and the boxes show.
void _boxen_ordnen(std::vector<Gesichtsbox>& boxen);
// The two detector steps with this thread's own classifiers (empty without detection).
std::vector<cv::Rect> _gesichter_finden(const cv::Mat& grau);
// Eyes in the upper part of the face; also empty when there is no eye classifier.
std::vector<cv::Rect> _augen_finden(const cv::Mat& grau, const cv::Rect& gesicht);
bool _augen_klassifikator_da();
// This thread's eye cascade on a whole (small) picture with the given search; empty without an
// eye classifier.
std::vector<cv::Rect> _augen_suchen(const cv::Mat& bereich, double skalierung, int nachbarn,
                                    cv::Size kleinste, cv::Size groesste);
// The highest Laplacian variance among the eye boxes (as _augen_finden returns them, relative to
// the face's top left corner); no value without a box inside the image. The sharpest eye
// counts: with a shallow depth of field only the near eye is meant to be in focus.
std::optional<double> _augen_schaerfe(const cv::Mat& grau, const cv::Rect& gesicht,
                                      const std::vector<cv::Rect>& augen);

// Uses this thread's own classifiers.
Gesichtsmessung _gesichter_messen(const cv::Mat& grau, bool augen_pruefen);

// The measurement failure for a file that could not be loaded: a RAW file's is its preview's.
Messfehler _messfehler(const fs::path& pfad, Messfehler art);

}  // namespace culling
