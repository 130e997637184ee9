/*
 * Finds faces in a picture with a neural network run through OpenCV, and reports whether the model
 * file can be used. The model's bytes are checked and kept once per process; each measuring thread
 * then builds its own network from them. A picture is fitted into the square network input, the
 * raw outputs are decoded against fixed anchor points, overlapping candidates are merged, and the
 * faces are mapped back to picture coordinates. Without the recognition build or a usable model
 * the result is an empty list, the same as for a picture without faces, so genau_meldung has to
 * tell the two apart.
 */
#include "culling/messen/gesichtsnetz.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <system_error>

#include <opencv2/imgproc.hpp>

#ifdef KADRONA_MIT_ERKENNUNG
#include <opencv2/dnn.hpp>
#endif

#include "culling/grund/sha256.h"
#include "culling/grund/sprache.h"
#include "datei/datei.h"
#include "texte/texte.h"

#ifndef KADRONA_MODELL_SHA256
#define KADRONA_MODELL_SHA256 ""
#endif
#ifndef KADRONA_MODELL_GROESSE
#define KADRONA_MODELL_GROESSE 0
#endif
#ifndef KADRONA_MODELL_INSTALLIERT
#define KADRONA_MODELL_INSTALLIERT ""
#endif
#ifndef KADRONA_MODELL_QUELLE
#define KADRONA_MODELL_QUELLE ""
#endif

namespace culling {

namespace {

// The model's layers: cells per side and anchors per cell.
constexpr int RASTER_FEIN = 16, ANKER_FEIN = 2;
// The coarse layer has 8 * 8 * 6 = 384 anchors; with the 512 fine ones that makes the 896 entries
// netz_anker writes.
constexpr int RASTER_GROB = 8, ANKER_GROB = 6;
constexpr int ANKER_FEIN_ANZAHL = RASTER_FEIN * RASTER_FEIN * ANKER_FEIN;  // 512
// Values per anchor: four for the box and an x, y pair for each of the six face points.
constexpr int REGRESSION = 16;

float sigmoid(float logit) {
    // The model's own decoder clips the logit the same way.
    return 1.0f / (1.0f + std::exp(-std::clamp(logit, -100.0f, 100.0f)));
}

// Intersection over union: two 10 x 10 boxes shifted by 5 along one side share 50 of 150, so 0.33.
// Two boxes without area give 0 instead of a division by zero.
float ueberlappung(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float schnitt = (a & b).area();
    const float vereinigt = a.area() + b.area() - schnitt;
    return vereinigt > 0.0f ? schnitt / vereinigt : 0.0f;
}

}  // namespace

// Places the scaled picture centred in the square input with its proportions kept. If NETZ_KANTE
// were 128, a 6000 x 4000 picture would get a field of 128 x 85 at (0, 21). The lower clamp keeps
// an extremely narrow picture at least one pixel wide; a picture without size leaves lb.feld as it
// was default-constructed.
Letterbox letterbox_fuer(cv::Size bild) {
    Letterbox lb;
    lb.bild = bild;
    if (bild.width <= 0 || bild.height <= 0) return lb;
    const double skala = double(NETZ_KANTE) / double(std::max(bild.width, bild.height));
    const int breite = std::clamp(int(std::lround(skala * bild.width)), 1, NETZ_KANTE);
    const int hoehe = std::clamp(int(std::lround(skala * bild.height)), 1, NETZ_KANTE);
    lb.feld = {(NETZ_KANTE - breite) / 2, (NETZ_KANTE - hoehe) / 2, breite, hoehe};
    return lb;
}

cv::Mat netz_eingabe(const cv::Mat& bild, const Letterbox& letterbox) {
    const int sizes[] = {1, NETZ_KANTE, NETZ_KANTE, 3};
    // Zero is the middle of the value range used below, so the bars beside the picture read as
    // medium grey.
    cv::Mat tensor(4, sizes, CV_32F, cv::Scalar(0.0f));
    if (bild.empty() || letterbox.feld.empty()) return tensor;
    cv::Mat klein;
    cv::resize(bild, klein, letterbox.feld.size(), 0, 0, cv::INTER_AREA);
    cv::Mat rgb;
    if (klein.channels() == 1)
        cv::cvtColor(klein, rgb, cv::COLOR_GRAY2RGB);
    else
        cv::cvtColor(klein, rgb, cv::COLOR_BGR2RGB);
    // An HWC float image is the NHWC tensor's memory: write straight into it.
    cv::Mat ziel(NETZ_KANTE, NETZ_KANTE, CV_32FC3, tensor.ptr<float>());
    // Maps 0 … 255 to -1 … 1. The field has the size and type of the result, so convertTo fills
    // the tensor's own memory and allocates nothing.
    rgb.convertTo(ziel(letterbox.feld), CV_32FC3, 1.0 / 127.5, -1.0);
    return tensor;
}

// The order is a contract with the network's output: fine layer before coarse, row by row, with a
// cell's anchors side by side at the same centre. Entry i here belongs to logits[i] and to the 16
// regression values from i * 16 on. Reordering the loops would move faces to wrong places without
// any error.
const std::array<cv::Point2f, NETZ_ANKER>& netz_anker() {
    static const std::array<cv::Point2f, NETZ_ANKER> anker = [] {
        std::array<cv::Point2f, NETZ_ANKER> a{};
        std::size_t i = 0;
        auto schicht = [&](int raster, int je_zelle) {
            const float schritt = float(NETZ_KANTE) / float(raster);
            for (int y = 0; y < raster; ++y)
                for (int x = 0; x < raster; ++x)
                    for (int k = 0; k < je_zelle; ++k)
                        a[i++] = {(float(x) + 0.5f) * schritt, (float(y) + 0.5f) * schritt};
        };
        schicht(RASTER_FEIN, ANKER_FEIN);
        schicht(RASTER_GROB, ANKER_GROB);
        return a;
    }();
    return anker;
}

// Expects NETZ_ANKER logits and 16 times as many regression values; neither length is checked
// here. Offsets are relative to the anchor, in input pixels: anchor (60, 60) with 2, -4, 20, 24
// gives a box of 20 x 24 at (52, 44). The box may reach beyond the input.
std::vector<NetzGesicht> netz_dekodieren(const float* logits, const float* regression,
                                         float mindestwert) {
    std::vector<NetzGesicht> kandidaten;
    const auto& anker = netz_anker();
    for (int i = 0; i < NETZ_ANKER; ++i) {
        const float wert = sigmoid(logits[i]);
        if (!(wert > mindestwert)) continue;
        const float* r = regression + std::size_t(i) * REGRESSION;
        const cv::Point2f a = anker[std::size_t(i)];
        NetzGesicht g;
        g.wert = wert;
        const float breite = r[2], hoehe = r[3];
        // Drops boxes without a positive, finite size, which would spoil the overlaps and averages
        // in netz_zusammenfassen.
        if (!(breite > 0.0f && hoehe > 0.0f) || !std::isfinite(breite) || !std::isfinite(hoehe))
            continue;
        g.box = {a.x + r[0] - breite / 2.0f, a.y + r[1] - hoehe / 2.0f, breite, hoehe};
        for (std::size_t k = 0; k < 6; ++k) g.punkte[k] = {a.x + r[4 + 2 * k], a.y + r[5 + 2 * k]};
        kandidaten.push_back(g);
    }
    return kandidaten;
}

// Merges overlapping candidates by a score-weighted average instead of keeping just the strongest.
// Scores 0.9 and 0.6 with left edges 10 and 20 give (9 + 12) / 1.5 = 14. The face keeps the
// highest score, 0.9, and the faces come out in falling order of score. The stable sort keeps
// anchor order among equal scores, so the result is repeatable.
std::vector<NetzGesicht> netz_zusammenfassen(std::vector<NetzGesicht> kandidaten, float grenze) {
    std::stable_sort(kandidaten.begin(), kandidaten.end(),
                     [](const NetzGesicht& a, const NetzGesicht& b) { return a.wert > b.wert; });
    std::vector<NetzGesicht> gesichter;
    std::vector<bool> vergeben(kandidaten.size(), false);
    for (std::size_t i = 0; i < kandidaten.size(); ++i) {
        if (vergeben[i]) continue;
        const NetzGesicht& staerkster = kandidaten[i];
        double summe = 0.0, x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        std::array<cv::Point2d, 6> punkte{};
        for (std::size_t j = i; j < kandidaten.size(); ++j) {
            // Overlap is measured against the strongest candidate, not the growing average, so a
            // chain of neighbours cannot drift from one face to the next. Starting at i puts the
            // strongest into its own sum.
            if (vergeben[j] || ueberlappung(staerkster.box, kandidaten[j].box) < grenze) continue;
            vergeben[j] = true;
            const NetzGesicht& k = kandidaten[j];
            const double w = k.wert;
            summe += w;
            x0 += w * k.box.x;
            y0 += w * k.box.y;
            x1 += w * (k.box.x + k.box.width);
            y1 += w * (k.box.y + k.box.height);
            for (std::size_t p = 0; p < 6; ++p)
                punkte[p] += cv::Point2d(w * k.punkte[p].x, w * k.punkte[p].y);
        }
        NetzGesicht g;
        g.wert = staerkster.wert;
        g.box = cv::Rect2f(float(x0 / summe), float(y0 / summe), float((x1 - x0) / summe),
                           float((y1 - y0) / summe));
        for (std::size_t p = 0; p < 6; ++p)
            g.punkte[p] = {float(punkte[p].x / summe), float(punkte[p].y / summe)};
        gesichter.push_back(g);
    }
    return gesichter;
}

NetzGesicht ins_bild(const NetzGesicht& gesicht, const Letterbox& lb) {
    NetzGesicht g = gesicht;
    if (lb.feld.empty()) return g;
    // Each axis has its own factor because the field's sides were rounded separately: 6000 / 128 =
    // 46.88 but 4000 / 85 = 47.06.
    const float sx = float(lb.bild.width) / float(lb.feld.width);
    const float sy = float(lb.bild.height) / float(lb.feld.height);
    auto zurueck = [&](cv::Point2f p) {
        return cv::Point2f((p.x - float(lb.feld.x)) * sx, (p.y - float(lb.feld.y)) * sy);
    };
    const cv::Point2f oben = zurueck(gesicht.box.tl());
    g.box = cv::Rect2f(oben.x, oben.y, gesicht.box.width * sx, gesicht.box.height * sy);
    for (auto& p : g.punkte) p = zurueck(p);
    return g;
}

// Returns an index into gesichter, or -1 for an empty list; of equally large faces the first wins.
int _groesstes_netzgesicht(const std::vector<NetzGesicht>& gesichter) {
    int bester = -1;
    float flaeche = -1.0f;
    for (std::size_t i = 0; i < gesichter.size(); ++i)
        if (gesichter[i].box.area() > flaeche) {
            flaeche = gesichter[i].box.area();
            bester = int(i);
        }
    return bester;
}

std::uintmax_t modell_groesse_erwartet() { return std::uintmax_t(KADRONA_MODELL_GROESSE); }
const char* modell_sha256_erwartet() { return KADRONA_MODELL_SHA256; }

// The order is the search order: beside the program first, then the folders set at build time.
std::vector<fs::path> modell_ordner() {
    std::vector<fs::path> ordner;
    const fs::path programm = datei::programmdatei().parent_path();
    if (!programm.empty()) ordner.push_back(programm / "modelle");
    for (const char* gebaut : {KADRONA_MODELL_INSTALLIERT, KADRONA_MODELL_QUELLE})
        if (*gebaut) ordner.emplace_back(gebaut);
    return ordner;
}

// The first folder that holds the model file decides. A file that fails a check ends the search
// with its state and path, and later folders are not tried.
NetzStatus _netz_status_ermitteln(const std::vector<fs::path>& ordner) {
    NetzStatus status;
#ifndef KADRONA_MIT_ERKENNUNG
    (void)ordner;
    status.zustand = Modellzustand::OhneErkennung;
    return status;
#else
    for (const fs::path& kandidat : ordner) {
        std::error_code fehler;
        const fs::path datei = kandidat / MODELL_DATEI;
        if (!fs::exists(datei, fehler)) continue;
        status.datei = datei;
        // Set ahead of the checks, so that each early return up to the hash comparison reports
        // this state.
        status.zustand = Modellzustand::Veraendert;
        // The size first: an unrelated large file is not read whole.
        const std::uintmax_t groesse = fs::file_size(datei, fehler);
        if (fehler || groesse != modell_groesse_erwartet()) return status;
        std::string inhalt;
        if (!datei::lesen(datei, inhalt, groesse).ok() || inhalt.size() != groesse) return status;
        status.sha256 = sha256_hex(inhalt);
        if (status.sha256 != modell_sha256_erwartet()) return status;
        // A trial load, reached only by bytes with the expected hash. The network is thrown away;
        // it shows now whether gesichter_netz can build one later.
        try {
            const std::vector<uchar> bytes(inhalt.begin(), inhalt.end());
            cv::dnn::Net netz = cv::dnn::readNetFromONNX(bytes);
            if (netz.empty()) {
                status.zustand = Modellzustand::LaedtNicht;
                return status;
            }
        } catch (...) {
            status.zustand = Modellzustand::LaedtNicht;
            return status;
        }
        // Kept in memory so that threads build from the very bytes that were checked, whatever
        // happens to the file afterwards.
        status.inhalt = std::move(inhalt);
        status.zustand = Modellzustand::Da;
        return status;
    }
    status.zustand = Modellzustand::Fehlt;
    return status;
#endif
}

// Determined once per process: a model file added or replaced later is not noticed until a
// restart. The lock makes simultaneous first callers wait for one result. The reference stays
// valid after unlocking because the stored status is never changed again.
const NetzStatus& netz_status() {
    static std::mutex sperre;
    static std::optional<NetzStatus> status;
    std::lock_guard<std::mutex> halten(sperre);
    if (!status) status = _netz_status_ermitteln(modell_ordner());
    return *status;
}

std::string _genau_grund(const NetzStatus& status) {
    const std::string pfad =
        status.datei.empty() ? std::string(MODELL_DATEI) : texte::pfad_text(status.datei);
    switch (status.zustand) {
        case Modellzustand::Da:
            return "";
        case Modellzustand::Fehlt:
            return T("c_modell_fehlt", {{"datei", std::string(MODELL_DATEI)}});
        case Modellzustand::Veraendert:
            return T("c_modell_veraendert", {{"pfad", pfad}});
        case Modellzustand::LaedtNicht:
            return T("c_modell_laedt_nicht", {{"pfad", pfad}});
        case Modellzustand::OhneErkennung:
            return T("c_modell_ohne_erkennung");
    }
    return "";
}

std::pair<bool, std::string> genau_meldung() {
    const NetzStatus& status = netz_status();
    // Only the state is cached; the reason follows a language switch.
    return {status.zustand == Modellzustand::Da, _genau_grund(status)};
}

std::vector<NetzGesicht> gesichter_netz([[maybe_unused]] const cv::Mat& bild) {
    std::vector<NetzGesicht> gesichter;
#ifdef KADRONA_MIT_ERKENNUNG
    struct Eigenes {
        bool versucht = false;
        std::optional<cv::dnn::Net> netz;
        std::vector<cv::String> ausgaben;
    };
    // One network per thread, since a forward pass changes the network's internal state.
    thread_local Eigenes eigenes;
    if (!eigenes.versucht) {
        // Set before loading, so a failed attempt is not repeated for every picture.
        eigenes.versucht = true;
        const NetzStatus& status = netz_status();
        if (status.zustand == Modellzustand::Da) {
            try {
                const std::vector<uchar> bytes(status.inhalt.begin(), status.inhalt.end());
                cv::dnn::Net netz = cv::dnn::readNetFromONNX(bytes);
                if (!netz.empty()) {
                    netz.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
                    netz.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
                    eigenes.netz = std::move(netz);
                    // Scores and boxes of the fine layer, then of the coarse one.
                    eigenes.ausgaben = {"Identity:0", "Identity_1:0", "Identity_2:0",
                                        "Identity_3:0"};
                }
            } catch (...) {
                eigenes.netz.reset();
            }
        }
    }
    if (!eigenes.netz || bild.empty()) return gesichter;
    const Letterbox lb = letterbox_fuer(bild.size());
    eigenes.netz->setInput(netz_eingabe(bild, lb));
    std::vector<cv::Mat> aus;
    eigenes.netz->forward(aus, eigenes.ausgaben);
    // The copies below read through raw pointers, so outputs of another size must stop here. The
    // order is fine scores, coarse scores, fine boxes, coarse boxes.
    if (aus.size() != 4 || aus[0].total() != std::size_t(ANKER_FEIN_ANZAHL) ||
        aus[1].total() != std::size_t(NETZ_ANKER - ANKER_FEIN_ANZAHL) ||
        aus[2].total() != std::size_t(ANKER_FEIN_ANZAHL * REGRESSION) ||
        aus[3].total() != std::size_t((NETZ_ANKER - ANKER_FEIN_ANZAHL) * REGRESSION))
        return gesichter;
    // Joins both layers, fine before coarse, to match the anchor order.
    std::vector<float> logits(NETZ_ANKER), regression(std::size_t(NETZ_ANKER) * REGRESSION);
    std::copy_n(aus[0].ptr<float>(), ANKER_FEIN_ANZAHL, logits.begin());
    std::copy_n(aus[1].ptr<float>(), NETZ_ANKER - ANKER_FEIN_ANZAHL,
                logits.begin() + ANKER_FEIN_ANZAHL);
    std::copy_n(aus[2].ptr<float>(), ANKER_FEIN_ANZAHL * REGRESSION, regression.begin());
    std::copy_n(aus[3].ptr<float>(), (NETZ_ANKER - ANKER_FEIN_ANZAHL) * REGRESSION,
                regression.begin() + ANKER_FEIN_ANZAHL * REGRESSION);
    for (const NetzGesicht& g :
         netz_zusammenfassen(netz_dekodieren(logits.data(), regression.data())))
        gesichter.push_back(ins_bild(g, lb));
#endif
    return gesichter;
}

}  // namespace culling
