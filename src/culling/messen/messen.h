// Measuring one photo: sharpness, exposure, faces and eyes. No verdict here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "culling/grund/ergebnis.h"
#include "culling/messen/gesichtsnetz.h"
#include "culling/messen/ort.h"

namespace culling {

namespace fs = std::filesystem;

// Faces narrower than this share of the image width get no eye verdict: the eye cascade
// almost never fires on them and would report closed eyes wrongly.
inline constexpr double MIN_GESICHT_ANTEIL = 0.12;

inline constexpr const char* KASKADE_GESICHT = "haarcascade_frontalface_default.xml";
inline constexpr const char* KASKADE_AUGE = "haarcascade_eye.xml";

// Everything that shapes a measured value is named here: the measurement version is built from
// these, so changing one makes every stored measurement count as not measured.
inline constexpr int HELL_AB = 250;   // grey value from which a pixel counts as blown out
inline constexpr int DUNKEL_BIS = 8;  // grey value up to which a pixel counts as blocked up
inline constexpr double GESICHT_SKALIERUNG = 1.15;
inline constexpr int GESICHT_NACHBARN = 5;
inline constexpr int GESICHT_MINDESTGROESSE = 60;
inline constexpr double AUGEN_SKALIERUNG = 1.1;
inline constexpr int AUGEN_NACHBARN = 6;
inline constexpr int AUGEN_MINDESTGROESSE = 12;
inline constexpr int AUGEN_GESICHT_TEILER = 12;  // smallest eye: the face width divided by this
inline constexpr double AUGEN_BEREICH = 0.6;     // upper share of the face searched for eyes

// How shots are measured and judged: the standard check (Haar cascades, Laplacian variance, the
// folder's median) or the accurate one (messen_genau.h, urteil_genau.h). Each has its own
// measurement version (messversion.h) and its own place in the store. The numbers are stored.
enum class Messmodus : int { Standard = 0, Genau = 1 };

// Raise by hand with every change to the measuring or loading code that can change a value
// (a decoder fix, another filter, a new measured value): stored measurements of the old code are
// then measured again.
inline constexpr int MESSCODE_VERSION = 3;

// A box on the picture as shares of its upright width and height (0 … 1): it fits the picture
// at whatever size it is shown, from the fit view to 100 %.
struct Box {
    float x = 0, y = 0, b = 0, h = 0;
    bool operator==(const Box&) const = default;
};
// What is known of a face's eyes. The numbers are stored.
enum class Augenzustand : int { NichtGesucht = 0, Offen = 1, Zu = 2, Unklar = 3 };
// A detected face as the verdict saw it, for drawing and cropping.
struct Gesichtsbox {
    Box gesicht;
    bool gemessen = false;  // the face whose sharpness the verdict used
    Augenzustand augen = Augenzustand::NichtGesucht;
    std::vector<Box> augenboxen{};  // the eyes found or located on it
    bool operator==(const Gesichtsbox&) const = default;
};

struct Messwerte {
    double schaerfe_gesamt = 0.0;
    std::optional<double> schaerfe_gesicht;
    int gesichter = 0;
    std::optional<bool> augen_zu;
    double ueberbelichtet = 0.0;
    double unterbelichtet = 0.0;
    Messfehler fehler = Messfehler::Keiner;  // why the image could not be measured
    // Laplacian variance in the sharpest eye box the eye detector found; no value without eyes
    // (or when eyes were not searched).
    std::optional<double> schaerfe_augen;
    std::optional<std::int64_t> aufnahmezeit;  // when the shot was taken (aufnahmezeit.h)
    std::optional<std::uint64_t> bildhash;     // perceptual hash of the grey image (serien.h)
    // Measured by the accurate check (messen_genau.h): the three sharpness values are band
    // ratios times 100, the faces come from the neural detector.
    bool genau = false;
    std::vector<NetzGesicht> netzgesichter;  // accurate check: every face with its keypoints
    bool augen_unklar = false;  // accurate check: the eyes were looked at and cannot be judged
    std::vector<Gesichtsbox> boxen{};  // every face found, largest first

    bool hat_fehler() const { return fehler != Messfehler::Keiner; }
    // Where the judged value was measured: the standard check judges the face where one was
    // measured, else the whole image; the accurate one the eyes before the face.
    Ort schaerfe_ort() const {
        if (genau && schaerfe_augen) return Ort::Augen;
        return schaerfe_gesicht ? Ort::Gesicht : Ort::Bild;
    }
    // The value that is judged and shown.
    double schaerfe() const {
        switch (schaerfe_ort()) {
            case Ort::Augen:
                return *schaerfe_augen;
            case Ort::Gesicht:
                return *schaerfe_gesicht;
            case Ort::Bild:
                break;
        }
        return schaerfe_gesamt;
    }
};

// Population variance of the 4-neighbour Laplacian over the interior of a one-channel image.
// Computed directly (exact integer sums for 8-bit input), so it is the same with or without OpenCV.
double laplace_varianz(const cv::Mat& grau);

struct Belichtung {
    double ueber = 0.0;  // share of pixels >= oben
    double unter = 0.0;  // share of pixels <= unten
};
Belichtung belichtungsanteile(const cv::Mat& grau, int oben = HELL_AB, int unten = DUNKEL_BIS);

// Face detection state of this process; found once, under a lock.
struct ErkennungsStatus {
    bool da = false;
    std::string grund_code;  // "", "fehlt", "alt"
    std::string cv_version;  // OpenCV's version text, "?" if it gives none
    fs::path gesicht;        // face cascade file
    fs::path auge;           // eye cascade file, empty if unusable
};

// The folders searched for cascades, in order: beside the executable (subfolder haarcascades/,
// then the folder itself), then OpenCV's data folder known at build time.
std::vector<fs::path> kaskaden_ordner();
// The process-wide status (computed on first use from kaskaden_ordner()).
const ErkennungsStatus& erkennungs_status();

// (face detection works, reason in the current language or ""): for a line in the tab or a
// self-test; erkennungs_status() holds the details.
std::pair<bool, std::string> erkennung_meldung();

bool augen_pruefbar(int gesicht_breite, int bild_breite);
// Smallest eye searched for in a face of this width.
int augen_mindestgroesse(int gesicht_breite);
// Loads the grey image and measures it. Never throws: failures end up in fehler.
Messwerte bild_messen(const fs::path& pfad, bool augen_pruefen = true) noexcept;

}  // namespace culling
