// Faces from a neural detector for the accurate check: MediaPipe's BlazeFace full-range model
// (256x256, modelle/) run through OpenCV's dnn module. Each face comes with six keypoints, so the
// eyes are found without a second detector.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

namespace culling {

namespace fs = std::filesystem;

inline constexpr const char* MODELL_DATEI = "face_detection_back_256x256_barracuda.onnx";
inline constexpr int NETZ_KANTE = 256;  // the model's square input
inline constexpr int NETZ_ANKER = 896;  // 16x16 cells with 2 anchors, then 8x8 cells with 6
// A candidate counts from this confidence on (the sigmoid of the model's logit) ...
inline constexpr float NETZ_MINDESTWERT = 0.75f;
// ... and candidates overlapping by at least this much (intersection over union) are one face.
inline constexpr float NETZ_UEBERLAPPUNG = 0.3f;

// The model's keypoints. Right and left are the person's: the right eye is on the picture's left.
enum class Gesichtspunkt : int {
    AugeRechts = 0,
    AugeLinks = 1,
    Nase = 2,
    Mund = 3,
    OhrRechts = 4,
    OhrLinks = 5
};

struct NetzGesicht {
    cv::Rect2f box;
    std::array<cv::Point2f, 6> punkte{};
    float wert = 0.0f;  // confidence, 0..1

    const cv::Point2f& punkt(Gesichtspunkt p) const { return punkte[std::size_t(p)]; }
};

// Where the picture lies in the square input: shrunk to feld's size, centred. Coordinates are
// continuous with pixel i covering [i, i + 1), in the input as in the picture.
struct Letterbox {
    cv::Size bild;
    cv::Rect feld;
};
Letterbox letterbox_fuer(cv::Size bild);
// The input tensor [1, 256, 256, 3]: RGB scaled to [-1, 1], the border 0. A grey picture
// (CV_8UC1) fills all three channels; a colour one is taken in OpenCV's B,G,R order.
cv::Mat netz_eingabe(const cv::Mat& bild, const Letterbox& letterbox);

// The anchor centres in input pixels, in the order of the model's outputs.
const std::array<cv::Point2f, NETZ_ANKER>& netz_anker();

// The candidates above mindestwert, in input pixels. logits: NETZ_ANKER values; regression:
// 16 per anchor (centre offset x, y, width, height, then x, y of the six keypoints as offsets
// from the anchor centre, all in input pixels).
std::vector<NetzGesicht> netz_dekodieren(const float* logits, const float* regression,
                                         float mindestwert = NETZ_MINDESTWERT);
// Non-maximum suppression by score-weighted averaging: the strongest candidate and every one
// overlapping it by at least ueberlappung become one face whose box and keypoints are their
// average weighted by confidence, with the strongest one's confidence. Strongest first.
std::vector<NetzGesicht> netz_zusammenfassen(std::vector<NetzGesicht> kandidaten,
                                             float ueberlappung = NETZ_UEBERLAPPUNG);
// From input pixels to picture pixels.
NetzGesicht ins_bild(const NetzGesicht& gesicht, const Letterbox& letterbox);

// Index of the face with the largest box (the first among equals); -1 for none.
int _groesstes_netzgesicht(const std::vector<NetzGesicht>& gesichter);

// Whether the model can be used in this process. The numbers never change meaning.
enum class Modellzustand : int {
    Da = 0,
    Fehlt = 1,          // no model file in any of the folders searched
    Veraendert = 2,     // a file of that name whose size or SHA-256 is not the shipped one's
    LaedtNicht = 3,     // the right file, but OpenCV cannot load it
    OhneErkennung = 4,  // built without face detection
};

struct NetzStatus {
    Modellzustand zustand = Modellzustand::Fehlt;
    fs::path datei;      // the file found; empty when none
    std::string inhalt;  // its checked bytes: every thread loads its own net from these
    std::string sha256;  // of the file found
};

// The model's size and SHA-256 as shipped (from modelle/SHA256SUMS at build time).
std::uintmax_t modell_groesse_erwartet();
const char* modell_sha256_erwartet();

// The folders searched, in order: modelle/ beside the executable, the installed model folder,
// the source tree's (both known at build time).
std::vector<fs::path> modell_ordner();
// The first folder holding a file of the model's name decides: it is checked against size and
// SHA-256 before it is loaded once.
NetzStatus _netz_status_ermitteln(const std::vector<fs::path>& ordner);
// The process-wide status (computed once, under a lock, from modell_ordner()).
const NetzStatus& netz_status();

// Why the accurate check cannot work, in the current language; "" when it can.
std::string _genau_grund(const NetzStatus& status);
// (the accurate check works, the reason when not): for the self-test and the culling tab.
std::pair<bool, std::string> genau_meldung();

// All faces in the picture in picture pixels, strongest first, with this thread's own net
// (a net keeps state while it runs, so threads never share one). Empty without a usable model.
std::vector<NetzGesicht> gesichter_netz(const cv::Mat& bild);

}  // namespace culling
