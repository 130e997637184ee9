#include "culling/messen/messen_genau.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "culling/messen/augen_genau.h"
#include "culling/messen/bandschaerfe.h"
#include "culling/messen/bildhash.h"
#include "culling/messen/intern/messen_intern.h"

namespace culling {

namespace {

std::optional<double> mal_faktor(std::optional<double> wert) {
    if (!wert) return std::nullopt;
    return *wert * BAND_FAKTOR;
}

// Every face's box, with a square around each eye point as wide as the band measured there.
std::vector<Gesichtsbox> netzboxen(const std::vector<NetzGesicht>& gesichter, cv::Size bild) {
    std::vector<Gesichtsbox> boxen;
    for (const NetzGesicht& g : gesichter) {
        Gesichtsbox box;
        box.gesicht = _relativ(g.box, bild);
        const cv::Point2f r = g.punkt(Gesichtspunkt::AugeRechts),
                          l = g.punkt(Gesichtspunkt::AugeLinks);
        const float halb = float(AUGEN_BAND_ANTEIL * std::hypot(l.x - r.x, l.y - r.y) / 2.0);
        if (halb > 0)
            for (const cv::Point2f& auge : {r, l})
                box.augenboxen.push_back(
                    _relativ(cv::Rect2f(auge.x - halb, auge.y - halb, 2 * halb, 2 * halb), bild));
        boxen.push_back(box);
    }
    return boxen;
}

}  // namespace

void _genau_messen(const cv::Mat& grau, bool augen_pruefen, Messwerte& werte) {
    _genau_messen_ungeordnet(grau, augen_pruefen, werte);
    _boxen_ordnen(werte.boxen);
}

void _genau_messen_ungeordnet(const cv::Mat& grau, bool augen_pruefen, Messwerte& werte) {
    werte.genau = true;
    werte.netzgesichter = gesichter_netz(grau);
    werte.gesichter = int(werte.netzgesichter.size());
    werte.boxen = netzboxen(werte.netzgesichter, grau.size());
    const int groesstes = _groesstes_netzgesicht(werte.netzgesichter);
    // The whole picture only counts without a face; it is the costliest value, so it is
    // measured only then.
    if (groesstes < 0) {
        werte.schaerfe_gesamt = mal_faktor(bandverhaeltnis(grau)).value_or(0.0);
        return;
    }
    const double groesste = std::max(werte.netzgesichter[std::size_t(groesstes)].box.width,
                                     werte.netzgesichter[std::size_t(groesstes)].box.height);
    const NetzGesicht* gemessen = nullptr;
    Ausschnitt a;
    for (const NetzGesicht& kandidat : werte.netzgesichter) {
        const double seite = std::max(kandidat.box.width, kandidat.box.height);
        if (seite < GESICHT_GLEICH_GROSS * groesste) continue;
        Ausschnitt ausschnitt = ausschnitt_normiert(
            grau, kandidat.box, seite > GESICHT_KANTE ? GESICHT_KANTE : int(std::ceil(seite)));
        if (ausschnitt.bild.empty() || ausschnitt.innen.empty()) continue;
        // The box's corners hold hair and background, blurred on purpose with a shallow depth
        // of field: the face is judged on the box's middle.
        const cv::Rect& box = ausschnitt.innen;
        const int rx = int(std::lround(box.width * GESICHT_RAND)),
                  ry = int(std::lround(box.height * GESICHT_RAND));
        const cv::Rect mitte(box.x + rx, box.y + ry, box.width - 2 * rx, box.height - 2 * ry);
        const std::optional<double> wert = mal_faktor(bandverhaeltnis(ausschnitt.bild, mitte));
        if (wert && (!werte.schaerfe_gesicht || *wert > *werte.schaerfe_gesicht)) {
            werte.schaerfe_gesicht = wert;
            gemessen = &kandidat;
            a = std::move(ausschnitt);
        }
    }
    if (!gemessen) return;
    const NetzGesicht& gesicht = *gemessen;
    werte.boxen[std::size_t(gemessen - werte.netzgesichter.data())].gemessen = true;

    if (augen_beurteilbar(gesicht, grau.size(), AUGEN_MESS_ABSTAND)) {
        const cv::Point2d r = a.nach_innen(gesicht.punkt(Gesichtspunkt::AugeRechts));
        const cv::Point2d l = a.nach_innen(gesicht.punkt(Gesichtspunkt::AugeLinks));
        const double halb = AUGEN_BAND_ANTEIL * std::hypot(l.x - r.x, l.y - r.y) / 2.0;
        // The sharper eye counts: with a shallow depth of field only the near one is in focus.
        for (const cv::Point2d& auge : {r, l}) {
            const cv::Rect fenster(int(std::lround(auge.x - halb)), int(std::lround(auge.y - halb)),
                                   int(std::lround(2 * halb)), int(std::lround(2 * halb)));
            const std::optional<double> wert = mal_faktor(bandverhaeltnis(a.bild, fenster));
            if (wert && (!werte.schaerfe_augen || *wert > *werte.schaerfe_augen))
                werte.schaerfe_augen = wert;
        }
    }
    // Eyes are judged on the largest face, as the standard check does: a second face's lowered
    // gaze must not make the main one's shot a reject.
    if (augen_pruefen) {
        const Augenurteil urteil =
            augen_beurteilen(grau, werte.netzgesichter[std::size_t(groesstes)]);
        if (urteil == Augenurteil::NichtBeurteilbar)
            werte.augen_unklar = true;
        else
            werte.augen_zu = urteil == Augenurteil::Zu;
        werte.boxen[std::size_t(groesstes)].augen = werte.augen_unklar ? Augenzustand::Unklar
                                                    : *werte.augen_zu  ? Augenzustand::Zu
                                                                       : Augenzustand::Offen;
    }
}

Messwerte bild_messen_genau(const fs::path& pfad, bool augen_pruefen) noexcept {
    Messwerte werte;
    werte.genau = true;
    try {
        Ergebnis<Graubild> grau = _graustufen_mit_zeit(pfad);
        if (!grau) {
            werte.fehler = _messfehler(pfad, grau.fehler().art);
            return werte;
        }
        const cv::Mat& bild = grau.wert().grau;
        werte.aufnahmezeit = grau.wert().aufnahmezeit;
        werte.bildhash = bildhash(bild);
        const Belichtung anteile = belichtungsanteile(bild, HELL_AB, DUNKEL_BIS);
        werte.ueberbelichtet = anteile.ueber;
        werte.unterbelichtet = anteile.unter;
        try {
            _genau_messen(bild, augen_pruefen, werte);
        } catch (...) {
            // A detector failure costs only the face measurement; the image still counts.
            werte.netzgesichter.clear();
            werte.boxen.clear();
            werte.gesichter = 0;
            werte.schaerfe_gesicht.reset();
            werte.schaerfe_augen.reset();
            werte.augen_zu.reset();
            werte.augen_unklar = false;
        }
    } catch (...) {
        werte = Messwerte{};
        werte.genau = true;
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
