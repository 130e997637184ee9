/*
 * Measures one photo for the standard check: bild_messen loads the grey picture and fills a
 * Messwerte with capture time, hash, sharpness, exposure shares and face data. Sharpness is a
 * Laplacian variance, taken over the whole picture, over the largest face and over the eye boxes
 * found in it. Faces and eyes come from Haar cascades: a process-wide status, worked out once,
 * names the usable files, and each thread loads its own classifiers from them on first use. A
 * picture that cannot be loaded ends as an error kind, while missing detection only leaves the
 * face values empty.
 */
#include "culling/messen/messen.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <system_error>

#include <opencv2/core/utility.hpp>
#include <opencv2/core/version.hpp>

#ifdef KADRONA_MIT_ERKENNUNG
#include <opencv2/objdetect.hpp>
#endif

#include "culling/aufnahmen/aufnahme.h"
#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "culling/grund/sprache.h"
#include "culling/messen/bildhash.h"
#include "culling/messen/intern/messen_intern.h"
#include "datei/datei.h"

#ifndef KADRONA_HAAR_ORDNER
#define KADRONA_HAAR_ORDNER ""
#endif

namespace culling {

namespace {

// Needs at least 3x3 pixels, which laplace_varianz checks: with fewer, n below would be zero or
// wrong. Variance is computed in one pass as mean of squares minus square of the mean.
template <class Pixel>
double laplace_varianz_typ(const cv::Mat& grau) {
    const int zeilen = grau.rows, spalten = grau.cols;
    // For 8-bit input every sum stays exact in 64-bit integers (|value| <= 1020).
    using Summe = std::conditional_t<std::is_integral_v<Pixel>, std::int64_t, double>;
    Summe summe = 0, quadrate = 0;
    // The outermost rows and columns serve only as neighbours, since the filter needs a pixel on
    // all four sides. Rows are fetched by pointer, so a cut-out of a larger picture works without
    // a copy.
    for (int y = 1; y < zeilen - 1; ++y) {
        const Pixel* oben = grau.ptr<Pixel>(y - 1);
        const Pixel* mitte = grau.ptr<Pixel>(y);
        const Pixel* unten = grau.ptr<Pixel>(y + 1);
        // For floating-point pixels the row subtotals are part of the result: summing in another
        // order would round differently.
        Summe zeile = 0, zeile_q = 0;
        for (int x = 1; x < spalten - 1; ++x) {
            const Summe wert =
                Summe(4) * mitte[x] - oben[x] - unten[x] - mitte[x - 1] - mitte[x + 1];
            zeile += wert;
            zeile_q += wert * wert;
        }
        summe += zeile;
        quadrate += zeile_q;
    }
    // Interior pixels only: a 3x3 picture has n = 1, so its variance is 0 whatever its centre
    // holds. The lower bound of 0 below catches a tiny negative result from rounding.
    const double n = double(zeilen - 2) * double(spalten - 2);
    const double mittel = double(summe) / n;
    // The mean of a Laplacian is close to 0 (its sum telescopes to the border), so this
    // form loses nothing to cancellation.
    return std::max(0.0, double(quadrate) / n - mittel * mittel);
}

#ifdef KADRONA_MIT_ERKENNUNG
// A trial load: the classifier is thrown away and only the answer kept. Exceptions count as "does
// not load", so a broken file makes the search move on to the next folder.
bool laedt(const fs::path& datei) {
    try {
        cv::CascadeClassifier klassifikator;
        return klassifikator.load(datei.string()) && !klassifikator.empty();
    } catch (...) {
        return false;
    }
}

// geladen means that loading was tried, not that it worked. The optionals tell what is usable:
// gesicht may stand without auge, but auge is never set without gesicht.
struct Kaskaden {
    bool geladen = false;
    std::optional<cv::CascadeClassifier> gesicht, auge;
};

// Detection writes into a classifier's state, so each measuring thread owns its pair.
Kaskaden& kaskaden() {
    thread_local Kaskaden paar;
    if (paar.geladen) return paar;
    // Set before anything can fail, so a thread whose cascades do not load does not try again for
    // every picture.
    paar.geladen = true;
    const ErkennungsStatus& status = erkennungs_status();
    if (!status.da) return paar;
    try {
        cv::CascadeClassifier gesicht(status.gesicht.string());
        if (gesicht.empty()) return paar;
        paar.gesicht = std::move(gesicht);
        if (!status.auge.empty()) {
            cv::CascadeClassifier auge(status.auge.string());
            if (!auge.empty()) paar.auge = std::move(auge);
        }
    } catch (...) {
        // If loading the eye cascade throws, the face cascade is dropped too, and this thread then
        // finds no faces at all.
        paar.gesicht.reset();
        paar.auge.reset();
    }
    return paar;
}
#endif

}  // namespace

Messfehler _messfehler(const fs::path& pfad, Messfehler art) {
    // Whatever went wrong with a RAW file, what the user can act on is its preview.
    if (ist_raw(pfad) && art != Messfehler::RawBibliothek) return Messfehler::RawVorschau;
    return art;
}

// Returns 0.0 for anything without an interior or with several channels, the same value a
// uniformly grey picture gets. Depths without a case of their own are converted to double first.
double laplace_varianz(const cv::Mat& grau) {
    if (grau.dims != 2 || grau.rows < 3 || grau.cols < 3 || grau.channels() != 1) return 0.0;
    switch (grau.depth()) {
        case CV_8U:
            return laplace_varianz_typ<std::uint8_t>(grau);
        case CV_16U:
            return laplace_varianz_typ<std::uint16_t>(grau);
        case CV_32F:
            return laplace_varianz_typ<float>(grau);
        case CV_64F:
            return laplace_varianz_typ<double>(grau);
        default: {
            cv::Mat doppelt;
            grau.convertTo(doppelt, CV_64F);
            return laplace_varianz_typ<double>(doppelt);
        }
    }
}

// Both limits are inclusive: with the defaults 250 and 8, the pixels 3, 8, 100 and 250 give ueber
// = 0.25 and unter = 0.5. An unusable picture gives two zeros, which also keeps n above 0.
Belichtung belichtungsanteile(const cv::Mat& grau, int oben, int unten) {
    if (grau.empty() || grau.dims != 2 || grau.channels() != 1) return {};
    cv::Mat acht = grau;
    // Conversion rounds and saturates but does not rescale: a float 249.6 becomes 250 and counts
    // as blown out. acht gets its own buffer here, so the caller's pixels stay as they are.
    if (grau.depth() != CV_8U) grau.convertTo(acht, CV_8U);
    std::int64_t ueber = 0, unter = 0;
    for (int y = 0; y < acht.rows; ++y) {
        const std::uint8_t* zeile = acht.ptr<std::uint8_t>(y);
        for (int x = 0; x < acht.cols; ++x) {
            ueber += zeile[x] >= oben;
            unter += zeile[x] <= unten;
        }
    }
    const double n = double(acht.total());
    return {double(ueber) / n, double(unter) / n};
}

fs::path _haar_ordner_gebaut() { return fs::path(KADRONA_HAAR_ORDNER); }

std::vector<fs::path> kaskaden_ordner() {
    std::vector<fs::path> ordner;
    const fs::path programm = datei::programmdatei().parent_path();
    // An empty path must not enter the list: joined with a cascade's name it would be a relative
    // path, looked up in the working directory. The same holds for the built-in folder below.
    if (!programm.empty()) {
        ordner.push_back(programm / "haarcascades");
        ordner.push_back(programm);
    }
    const fs::path gebaut = _haar_ordner_gebaut();
    if (!gebaut.empty()) ordner.push_back(gebaut);
    return ordner;
}

// The eye cascade is taken only from the folder that supplied the face cascade. If it is unusable
// there, auge stays empty and later folders are not tried.
ErkennungsStatus _status_ermitteln([[maybe_unused]] const std::vector<fs::path>& ordner) {
    ErkennungsStatus status;
    // Kept in every case: the self-test reports it.
    const std::string version = cv::getVersionString();
    status.cv_version = version.empty() ? "?" : version;
#ifndef KADRONA_MIT_ERKENNUNG
    status.grund_code = "fehlt";
    return status;
#else
    // OpenCV dropped the Haar cascades in version 5: such an installation runs without faces.
    if (cv::getVersionMajor() < 5) {
        for (const fs::path& kandidat : ordner) {
            // With an error code the file test reports an unreadable folder as "no file" instead
            // of throwing.
            std::error_code fehler;
            if (!fs::is_regular_file(kandidat / KASKADE_GESICHT, fehler)) continue;
            if (!laedt(kandidat / KASKADE_GESICHT)) continue;
            status.da = true;
            status.gesicht = kandidat / KASKADE_GESICHT;
            if (fs::is_regular_file(kandidat / KASKADE_AUGE, fehler) &&
                laedt(kandidat / KASKADE_AUGE))
                status.auge = kandidat / KASKADE_AUGE;
            return status;
        }
    }
    // Reached in two cases: OpenCV 5 or later, or an earlier one for which no folder held a face
    // cascade that loads.
    status.grund_code = "alt";
    return status;
#endif
}

const ErkennungsStatus& erkennungs_status() {
    static std::mutex sperre;
    static std::optional<ErkennungsStatus> status;
    // The lock is held during the whole search, so threads arriving early wait for the one result.
    // Once set, the status is never replaced, which keeps the returned reference valid after
    // unlocking. If the search throws, the next call tries again.
    std::lock_guard<std::mutex> halten(sperre);
    if (!status) status = _status_ermitteln(kaskaden_ordner());
    return *status;
}

std::pair<bool, std::string> erkennung_meldung() {
    const ErkennungsStatus& status = erkennungs_status();
    // Only the state is cached; the reason follows a language switch.
    if (status.grund_code == "fehlt") return {status.da, T("c_opencv_fehlt")};
    if (status.grund_code == "alt")
        return {status.da, T("c_opencv_alt", {{"version", status.cv_version}})};
    return {status.da, ""};
}

// In a picture 4000 pixels wide the limit lies at 480: a face 500 wide is checked for eyes, one
// 400 wide is not.
bool augen_pruefbar(int gesicht_breite, int bild_breite) {
    if (bild_breite <= 0) return false;
    return double(gesicht_breite) >= MIN_GESICHT_ANTEIL * double(bild_breite);
}

// A face 300 wide gives 300 / 12 = 25; one 100 wide would give 8 and is raised to 12. The division
// takes over from a width of 156.
int augen_mindestgroesse(int gesicht_breite) {
    return std::max(AUGEN_MINDESTGROESSE, gesicht_breite / AUGEN_GESICHT_TEILER);
}

int _groesstes_gesicht(const std::vector<cv::Rect>& gesichter) {
    int bester = -1;
    // Starting below zero lets even a rectangle without area win, so a non-empty list never yields
    // -1. The product is formed in 64 bits to avoid int overflow.
    long long beste_flaeche = -1;
    for (std::size_t i = 0; i < gesichter.size(); ++i) {
        const long long flaeche = (long long)gesichter[i].width * gesichter[i].height;
        if (flaeche > beste_flaeche) {
            beste_flaeche = flaeche;
            bester = int(i);
        }
    }
    return bester;
}

std::vector<cv::Rect> _gesichter_finden([[maybe_unused]] const cv::Mat& grau) {
    std::vector<cv::Rect> gesichter;
#ifdef KADRONA_MIT_ERKENNUNG
    Kaskaden& paar = kaskaden();
    if (paar.gesicht && !grau.empty())
        paar.gesicht->detectMultiScale(grau, gesichter, GESICHT_SKALIERUNG, GESICHT_NACHBARN, 0,
                                       cv::Size(GESICHT_MINDESTGROESSE, GESICHT_MINDESTGROESSE));
#endif
    return gesichter;
}

// May load this thread's cascades as a side effect. _gesichter_messen asks this first because an
// empty list from _augen_finden cannot tell "no classifier" from "no eyes".
bool _augen_klassifikator_da() {
#ifdef KADRONA_MIT_ERKENNUNG
    return kaskaden().auge.has_value();
#else
    return false;
#endif
}

// Same detector as _augen_finden, but the caller sets the search and no face is cut out: the boxes
// are relative to bereich's own corner.
std::vector<cv::Rect> _augen_suchen([[maybe_unused]] const cv::Mat& bereich,
                                    [[maybe_unused]] double skalierung,
                                    [[maybe_unused]] int nachbarn,
                                    [[maybe_unused]] cv::Size kleinste,
                                    [[maybe_unused]] cv::Size groesste) {
    std::vector<cv::Rect> augen;
#ifdef KADRONA_MIT_ERKENNUNG
    Kaskaden& paar = kaskaden();
    if (paar.auge && !bereich.empty())
        paar.auge->detectMultiScale(bereich, augen, skalierung, nachbarn, 0, kleinste, groesste);
#endif
    return augen;
}

std::vector<cv::Rect> _augen_finden([[maybe_unused]] const cv::Mat& grau,
                                    [[maybe_unused]] const cv::Rect& gesicht) {
    std::vector<cv::Rect> augen;
#ifdef KADRONA_MIT_ERKENNUNG
    Kaskaden& paar = kaskaden();
    // Results are relative to this cut-out's corner, which equals the face's corner only if the
    // face does not stick out at the left or top. _gesichter_messen therefore passes a clipped
    // face. For a face at (100, 50) with height 200, rows 50 to 169 are searched, and an eye at
    // (20, 30) lies at (120, 80) in the picture.
    const cv::Rect oben =
        cv::Rect(gesicht.x, gesicht.y, gesicht.width, int(AUGEN_BEREICH * gesicht.height)) &
        cv::Rect(0, 0, grau.cols, grau.rows);
    if (!paar.auge || oben.empty()) return augen;
    const int m = augen_mindestgroesse(gesicht.width);
    paar.auge->detectMultiScale(grau(oben), augen, AUGEN_SKALIERUNG, AUGEN_NACHBARN, 0,
                                cv::Size(m, m));
#endif
    return augen;
}

// Clips before dividing: in a picture 1000 wide, a box from x = -50 with width 150 becomes x = 0,
// b = 0.1. A box wholly outside gives an all-zero Box.
Box _relativ(const cv::Rect2f& box, cv::Size bild) {
    if (bild.width <= 0 || bild.height <= 0) return {};
    const cv::Rect2f innen = box & cv::Rect2f(0, 0, float(bild.width), float(bild.height));
    if (innen.empty()) return {};
    return {innen.x / float(bild.width), innen.y / float(bild.height),
            innen.width / float(bild.width), innen.height / float(bild.height)};
}

// Areas are compared as shares of one picture, after clipping, so a face cut off by the edge
// counts with its visible part. Equal areas keep the detector's order.
void _boxen_ordnen(std::vector<Gesichtsbox>& boxen) {
    std::stable_sort(boxen.begin(), boxen.end(), [](const Gesichtsbox& a, const Gesichtsbox& b) {
        return a.gesicht.b * a.gesicht.h > b.gesicht.b * b.gesicht.h;
    });
}

// Every face gets a box, but only the largest is measured. Values not determined stay without a
// value, which differs from zero sharpness or open eyes.
Gesichtsmessung _gesichter_messen(const cv::Mat& grau, bool augen_pruefen) {
    Gesichtsmessung messung;
    const std::vector<cv::Rect> gesichter = _gesichter_finden(grau);
    if (gesichter.empty()) return messung;
    messung.gesichter = int(gesichter.size());
    const std::size_t groesstes = std::size_t(_groesstes_gesicht(gesichter));
    for (std::size_t i = 0; i < gesichter.size(); ++i) {
        Gesichtsbox box;
        box.gesicht = _relativ(cv::Rect2f(gesichter[i]), grau.size());
        box.gemessen = i == groesstes;
        messung.boxen.push_back(box);
    }
    // This reference and the index groesstes hold only until the boxes are sorted, so everything
    // written to the measured face must come before _boxen_ordnen.
    Gesichtsbox& box = messung.boxen[groesstes];
    // Clipped because cutting a region that reaches beyond the picture out of grau throws. If
    // nothing remains, the face is still counted and listed but not marked as measured.
    const cv::Rect gesicht = gesichter[groesstes] & cv::Rect(0, 0, grau.cols, grau.rows);
    if (gesicht.empty()) {
        box.gemessen = false;
        _boxen_ordnen(messung.boxen);
        return messung;
    }
    messung.schaerfe = laplace_varianz(grau(gesicht));
    // If one of these conditions fails, augen_zu has no value and the box stays at NichtGesucht:
    // not looked at, rather than closed.
    if (augen_pruefen && _augen_klassifikator_da() && augen_pruefbar(gesicht.width, grau.cols)) {
        const cv::Rect oben =
            cv::Rect(gesicht.x, gesicht.y, gesicht.width, int(AUGEN_BEREICH * gesicht.height));
        // The height is truncated, so a face one pixel high leaves no rows to search. Without this
        // test the empty result would be read as closed eyes.
        if (!oben.empty()) {
            const std::vector<cv::Rect> augen = _augen_finden(grau, gesicht);
            // Closed eyes are inferred from finding none; the cascade itself does not report them.
            messung.augen_zu = augen.empty();
            messung.schaerfe_augen = _augen_schaerfe(grau, gesicht, augen);
            box.augen = augen.empty() ? Augenzustand::Zu : Augenzustand::Offen;
            for (const cv::Rect& auge : augen)
                box.augenboxen.push_back(_relativ(cv::Rect2f(auge + gesicht.tl()), grau.size()));
        }
    }
    _boxen_ordnen(messung.boxen);
    return messung;
}

std::optional<double> _augen_schaerfe(const cv::Mat& grau, const cv::Rect& gesicht,
                                      const std::vector<cv::Rect>& augen) {
    std::optional<double> beste;
    for (const cv::Rect& auge : augen) {
        // Eye boxes are relative to the face, so they are shifted to picture coordinates before
        // clipping.
        const cv::Rect feld = (auge + gesicht.tl()) & cv::Rect(0, 0, grau.cols, grau.rows);
        if (feld.empty()) continue;
        const double wert = laplace_varianz(grau(feld));
        // The first box always sets a value, even 0.0 from one under 3x3 pixels; no value means no
        // box touched the picture.
        if (!beste || wert > *beste) beste = wert;
    }
    return beste;
}

// Two nested handlers separate the failures: the inner one keeps the whole-picture values, the
// outer one discards everything measured so far.
Messwerte bild_messen(const fs::path& pfad, bool augen_pruefen) noexcept {
    Messwerte werte;
    try {
        Ergebnis<Graubild> grau = _graustufen_mit_zeit(pfad);
        if (!grau) {
            werte.fehler = _messfehler(pfad, grau.fehler().art);
            return werte;
        }
        const cv::Mat& bild = grau.wert().grau;
        werte.aufnahmezeit = grau.wert().aufnahmezeit;
        werte.bildhash = bildhash(bild);
        werte.schaerfe_gesamt = laplace_varianz(bild);
        const Belichtung anteile = belichtungsanteile(bild, HELL_AB, DUNKEL_BIS);
        werte.ueberbelichtet = anteile.ueber;
        werte.unterbelichtet = anteile.unter;
        try {
            // The fields are filled only after the measurement has returned. If the detector
            // throws, they keep their defaults and schaerfe() falls back to the whole picture.
            const Gesichtsmessung messung = _gesichter_messen(bild, augen_pruefen);
            werte.schaerfe_gesicht = messung.schaerfe;
            werte.gesichter = messung.gesichter;
            werte.augen_zu = messung.augen_zu;
            werte.schaerfe_augen = messung.schaerfe_augen;
            werte.boxen = messung.boxen;
        } catch (...) {
            // A detector failure costs only the face measurement; the image still counts.
        }
    } catch (...) {
        // Clears partial results, so a failed picture never carries some valid-looking values. The
        // plain error kind is set before _messfehler is called, so it stands if that call throws
        // as well.
        werte = Messwerte{};
        werte.fehler = Messfehler::Beschaedigt;
        try {
            werte.fehler = _messfehler(pfad, Messfehler::Beschaedigt);
        } catch (...) {
            // Out of memory even for the path: the plain kind must do.
        }
    }
    return werte;
}

}  // namespace culling
