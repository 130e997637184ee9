// Eyes open or closed, judged at the eye keypoints of the neural detector: each eye is cut out
// upright (the eye line turned level) at a size fixed by the distance between the eyes, and the
// eye cascade looks for an open eye in that small window only. The window follows the keypoints,
// so a shifted copy of a frame gives the same window and the same verdict.
#pragma once

#include <opencv2/core.hpp>

#include "culling/messen/gesichtsnetz.h"

namespace culling {

enum class Augenurteil : int { Offen = 0, Zu = 1, NichtBeurteilbar = 2 };

// Eyes closer together than this (in pixels of the measuring image) are too small to judge: the
// eye is then under about 25 pixels wide, and a lowered gaze looks like a closed lid. About the
// size of the standard check's smallest judged face.
inline constexpr double AUGEN_MIN_ABSTAND = 60.0;
// The nose must lie between the eyes: its position along the eye line, 0 at the right eye and
// 1 at the left, within this margin of the ends. Beyond, the face is turned too far away.
inline constexpr double AUGEN_NASE_RAND = 0.2;
// The window around each eye, as a share of the distance between the eyes, and its size in
// pixels after resampling.
inline constexpr double AUGEN_FENSTER_ANTEIL = 0.9;
inline constexpr int AUGEN_FENSTER_KANTE = 48;
// The cascade's search inside the window: scale step, neighbours, smallest eye (share of the
// window).
inline constexpr double AUGEN_GENAU_SKALIERUNG = 1.05;
inline constexpr int AUGEN_GENAU_NACHBARN = 4;
inline constexpr double AUGEN_GENAU_MINDESTANTEIL = 0.4;

// Eyes this far apart are large enough to measure their sharpness, though not their lids.
inline constexpr double AUGEN_MESS_ABSTAND = 24.0;

// Whether the face is large and frontal enough for an eye verdict: both eyes in the picture, at
// least min_abstand apart, the nose between them.
bool augen_beurteilbar(const NetzGesicht& gesicht, cv::Size bild,
                       double min_abstand = AUGEN_MIN_ABSTAND);

// The upright window around one eye (AugeRechts or AugeLinks), AUGEN_FENSTER_KANTE square.
cv::Mat augenfenster(const cv::Mat& grau, const NetzGesicht& gesicht, Gesichtspunkt auge);

// Closed when the cascade finds no open eye in either window; NichtBeurteilbar for small or
// turned faces and when this thread has no eye cascade.
Augenurteil augen_beurteilen(const cv::Mat& grau, const NetzGesicht& gesicht);

}  // namespace culling
