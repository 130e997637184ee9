/*
 * Turns one shot's measurements into a verdict, and supplies the median sharpness such verdicts
 * are held against. The median comes in as an argument, so shots can be judged one by one in any
 * order once it is known. Reasons make a shot a reject; hints go along without doing so.
 */
#include "culling/urteil/urteil.h"

#include <algorithm>
#include <cmath>

namespace culling {

double median_schaerfe(const std::vector<double>& werte) {
    std::vector<double> gueltig;
    gueltig.reserve(werte.size());
    // A NaN would break the ordering std::sort relies on.
    for (double w : werte)
        if (std::isfinite(w) && w > 0.0) gueltig.push_back(w);
    if (gueltig.empty()) return 0.0;
    std::sort(gueltig.begin(), gueltig.end());
    const std::size_t n = gueltig.size();
    // {40, 10, 20} gives 20; {40, 10, 20, 60} gives the mean of the middle two, 30.
    return n % 2 == 1 ? gueltig[n / 2] : (gueltig[n / 2 - 1] + gueltig[n / 2]) / 2.0;
}

double median_schaerfe(const std::vector<Messwerte>& werte) {
    std::vector<double> schaerfen;
    schaerfen.reserve(werte.size());
    for (const Messwerte& w : werte) schaerfen.push_back(w.schaerfe());
    return median_schaerfe(schaerfen);
}

Urteil urteil_faellen(const Messwerte& werte, const Schwellen& schwellen, double median) {
    Urteil urteil;
    if (werte.hat_fehler()) {
        Befund nicht_bewertbar{.art = Befundart::NichtBewertbar};
        nicht_bewertbar.fehler = werte.fehler;
        urteil.hinweise.push_back(nicht_bewertbar);
        return urteil;
    }
    if (schwellen.schaerfe_pruefen) {
        // With a floor of 20, a share of 0.5 and a median of 60 the limit is 30; a median of 0.0
        // leaves a positive floor to decide.
        const double grenze =
            std::max(schwellen.schaerfe_boden, median * schwellen.schaerfe_anteil);
        const double wert = werte.schaerfe();
        if (wert < grenze)
            urteil.gruende.push_back({.art = Befundart::Unscharf,
                                      .wert = wert,
                                      .grenze = grenze,
                                      .wo = werte.schaerfe_gesicht ? Ort::Gesicht : Ort::Bild});
    }
    // An unknown eye state counts as not closed.
    if (schwellen.augen_pruefen && werte.augen_zu.value_or(false))
        urteil.gruende.push_back({.art = Befundart::AugenZu});
    auto anteil = [](Befundart art, double wert) { return Befund{.art = art, .anteil = wert}; };
    if (schwellen.belichtung_pruefen) {
        if (werte.ueberbelichtet > schwellen.max_ueberbelichtet)
            urteil.gruende.push_back(anteil(Befundart::Lichter, werte.ueberbelichtet));
        if (werte.unterbelichtet > schwellen.max_unterbelichtet)
            urteil.gruende.push_back(anteil(Befundart::Tiefen, werte.unterbelichtet));
    } else if (werte.ueberbelichtet > 0.25) {
        // With exposure checks off, a value above 0.25 is only mentioned and cannot reject the
        // shot.
        urteil.hinweise.push_back(anteil(Befundart::VielWeiss, werte.ueberbelichtet));
    }
    if (werte.gesichter == 0 && !werte.schaerfe_gesicht)
        urteil.hinweise.push_back({.art = Befundart::KeinGesicht});
    urteil.aussortieren = !urteil.gruende.empty();
    return urteil;
}

}  // namespace culling
