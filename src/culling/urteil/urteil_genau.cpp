/*
 * Judges sharpness by the place it was measured at, so that eye, face and whole-picture values are
 * not mixed. The medians per place are gathered first; then frames of a comparable series take the
 * series' best value as their reference, while other shots fall back on the median of their own
 * place. A share of that reference and a fixed floor, both depending on the strictness, give the
 * limit. Closed eyes and exposure still come from urteil_faellen.
 */
#include "culling/urteil/urteil_genau.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "culling/urteil/serien.h"
#include "culling/urteil/urteil.h"

namespace culling {

namespace {

Ort ort_von(Serienmass mass) {
    switch (mass) {
        case Serienmass::Augen:
            return Ort::Augen;
        case Serienmass::Gesicht:
            return Ort::Gesicht;
        case Serienmass::Bild:
            break;
    }
    return Ort::Bild;
}

}  // namespace

GenauGrenzen genau_grenzen(Ort wo, double strenge) {
    // The lower bound on strenge keeps f above zero for the division. At 0.45 f is 1 and eyes get
    // floor 30 and share 0.75; at 0.9 f is 2, giving about 42.4 and 0.875. At very low strictness
    // the share would turn negative and is held at 0, so the floor alone decides.
    const double f = std::max(strenge, 0.01) / GENAU_STRENGE;
    double boden = GENAU_BODEN_BILD;
    if (wo == Ort::Augen) boden = GENAU_BODEN_AUGEN;
    if (wo == Ort::Gesicht) boden = GENAU_BODEN_GESICHT;
    return {boden * std::sqrt(f), std::max(0.0, 1.0 - (1.0 - GENAU_ANTEIL) / f)};
}

double GenauMediane::meiste() const {
    // Only a strictly larger count takes over, so counts of 4, 4 and 3 for eyes, face and picture
    // keep the eyes median.
    std::size_t meiste = std::size_t(Ort::Augen);
    for (const Ort wo : {Ort::Gesicht, Ort::Bild})
        if (anzahl[std::size_t(wo)] > anzahl[meiste]) meiste = std::size_t(wo);
    return median[meiste];
}

GenauMediane genau_mediane(const std::vector<Bewertung>& bewertungen,
                           const std::vector<Messwerte>& referenz) {
    std::array<std::vector<double>, 3> je_ort;
    auto zaehlen = [&](const Messwerte& w) {
        if (!w.hat_fehler()) je_ort[std::size_t(w.schaerfe_ort())].push_back(w.schaerfe());
    };
    for (const Bewertung& b : bewertungen) zaehlen(b.werte);
    for (const Messwerte& w : referenz) zaehlen(w);
    GenauMediane m;
    for (std::size_t i = 0; i < 3; ++i) {
        m.median[i] = median_schaerfe(je_ort[i]);
        // Includes values median_schaerfe skips, such as 0, so a count above zero can go with a
        // median of 0.0.
        m.anzahl[i] = je_ort[i].size();
    }
    return m;
}

void genau_urteilen(std::vector<Bewertung>& bewertungen, const Schwellen& schwellen,
                    const std::vector<Messwerte>& referenz) {
    genau_urteilen(bewertungen, schwellen, genau_mediane(bewertungen, referenz));
}

void genau_urteilen(std::vector<Bewertung>& bewertungen, const Schwellen& schwellen,
                    const GenauMediane& mediane) {
    const std::array<double, 3>& median = mediane.median;

    // Series: the reference of a frame is its series' best, by the series' one measure.
    std::vector<Messwerte> werte;
    // Same order as bewertungen, so the indices in a series fit werte, bezug and bewertungen
    // alike.
    werte.reserve(bewertungen.size());
    for (const Bewertung& b : bewertungen) werte.push_back(b.werte);
    struct Bezug {
        bool in_serie = false;
        bool beste = false;
        Serienmass mass = Serienmass::Bild;
        double wert = 0.0;
    };
    std::vector<Bezug> bezug(bewertungen.size());
    for (const Serie& serie : serien_bilden(werte, schwellen.augen_pruefen)) {
        if (!serie.beste) continue;
        const std::optional<double> bester = serienwert(werte[*serie.beste], serie.mass);
        if (!bester) continue;
        // The whole picture is measured only where no face was found: a series judged by it
        // while some of its frames show a face has nothing to compare those by.
        const bool vergleichbar =
            std::all_of(serie.aufnahmen.begin(), serie.aufnahmen.end(), [&](std::size_t i) {
                // A frame that failed to measure gets no sharpness verdict below, so it does not
                // rule out the series.
                return werte[i].hat_fehler() || serie.mass != Serienmass::Bild ||
                       werte[i].schaerfe_ort() == Ort::Bild;
            });
        if (!vergleichbar) continue;
        for (std::size_t i : serie.aufnahmen)
            bezug[i] = {true, i == *serie.beste, serie.mass, *bester};
    }

    Schwellen ohne_schaerfe = schwellen;
    // Sharpness is judged below with the limits per place, so the 0.0 passed as median goes
    // unused.
    ohne_schaerfe.schaerfe_pruefen = false;
    for (std::size_t i = 0; i < bewertungen.size(); ++i) {
        Bewertung& b = bewertungen[i];
        Urteil urteil = urteil_faellen(b.werte, ohne_schaerfe, 0.0);
        if (!b.werte.hat_fehler()) {
            if (schwellen.schaerfe_pruefen) {
                Ort wo = b.werte.schaerfe_ort();
                double wert = b.werte.schaerfe();
                double vergleich = median[std::size_t(wo)];
                bool beste = false;
                if (bezug[i].in_serie) {
                    // A frame with no value for the series' measure keeps its own place and
                    // median.
                    if (const std::optional<double> s = serienwert(b.werte, bezug[i].mass)) {
                        wo = ort_von(bezug[i].mass);
                        wert = *s;
                        vergleich = bezug[i].wert;
                        beste = bezug[i].beste;
                    }
                }
                const GenauGrenzen g = genau_grenzen(wo, schwellen.schaerfe_anteil);
                // The best of a series is held to the floor alone.
                const double grenze = beste ? g.boden : std::max(g.boden, g.anteil * vergleich);
                if (wert < grenze)
                    urteil.gruende.insert(
                        urteil.gruende.begin(),
                        Befund{
                            .art = Befundart::Unscharf, .wert = wert, .grenze = grenze, .wo = wo});
            }
            if (schwellen.augen_pruefen && b.werte.augen_unklar)
                urteil.hinweise.push_back({.art = Befundart::AugenUnklar});
        }
        // Set from the reasons again, as the blur reason came after urteil_faellen had settled its
        // verdict.
        b.aussortieren = !urteil.gruende.empty();
        b.gruende = std::move(urteil.gruende);
        b.hinweise = std::move(urteil.hinweise);
    }
}

}  // namespace culling
