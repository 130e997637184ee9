/*
 * Groups shots into series, picks the best frame and can reject the weaker ones. serien_bilden
 * sorts the measurements by time, cuts the sequence where time or picture jumps, and lets
 * beste_waehlen settle measure and winner. serien_urteilen carries this over to the verdicts and
 * writes the series numbers that anzeige_reihenfolge and serien_anzahl read, so it has to run
 * before them.
 */
#include "culling/urteil/serien.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace culling {

namespace {

// Eyes without a result count as not closed, so a frame without a face can still be the best.
bool kandidat(const Messwerte& w, bool augen_pruefen) {
    return !w.hat_fehler() && !(augen_pruefen && w.augen_zu.value_or(false));
}

void beste_waehlen(Serie& serie, const std::vector<Messwerte>& werte, bool augen_pruefen) {
    std::vector<std::size_t> kandidaten;
    for (std::size_t i : serie.aufnahmen)
        if (kandidat(werte[i], augen_pruefen)) kandidaten.push_back(i);
    // beste stays empty here; serien_urteilen then numbers the frames but compares nothing.
    if (kandidaten.empty()) return;
    // Looks at the candidates alone: if one of three has no eye value, Augen is out, while a gap
    // on a frame already excluded does not matter.
    auto alle_mit = [&](Serienmass mass) {
        return std::all_of(kandidaten.begin(), kandidaten.end(),
                           [&](std::size_t i) { return serienwert(werte[i], mass).has_value(); });
    };
    // One measure for all: a false face on a single frame must not let it win by its face alone.
    serie.mass = alle_mit(Serienmass::Augen)     ? Serienmass::Augen
                 : alle_mit(Serienmass::Gesicht) ? Serienmass::Gesicht
                                                 : Serienmass::Bild;
    double bester_wert = -std::numeric_limits<double>::infinity();
    for (std::size_t i : kandidaten) {
        const double wert = *serienwert(werte[i], serie.mass);
        // Strictly greater keeps the earlier frame on a tie, as the candidates come in the order
        // taken.
        if (wert > bester_wert) {
            bester_wert = wert;
            serie.beste = i;
        }
    }
}

}  // namespace

std::optional<double> serienwert(const Messwerte& werte, Serienmass mass) {
    switch (mass) {
        case Serienmass::Augen:
            return werte.schaerfe_augen;
        case Serienmass::Gesicht:
            return werte.schaerfe_gesicht;
        case Serienmass::Bild:
            return werte.schaerfe_gesamt;
    }
    return std::nullopt;
}

std::vector<Serie> serien_bilden(const std::vector<Messwerte>& werte, bool augen_pruefen) {
    std::vector<std::size_t> zeitfolge;
    for (std::size_t i = 0; i < werte.size(); ++i)
        if (!werte[i].hat_fehler() && werte[i].aufnahmezeit && werte[i].bildhash)
            zeitfolge.push_back(i);
    std::stable_sort(zeitfolge.begin(), zeitfolge.end(), [&](std::size_t a, std::size_t b) {
        return *werte[a].aufnahmezeit < *werte[b].aufnahmezeit;
    });

    std::vector<Serie> serien;
    Serie laufend;
    auto abschliessen = [&] {
        // A single shot is dropped here. The reset is needed either way: it clears that shot, and
        // a moved-from object has unspecified contents.
        if (laufend.aufnahmen.size() >= 2) serien.push_back(std::move(laufend));
        laufend = Serie{};
    };
    for (std::size_t k = 0; k < zeitfolge.size(); ++k) {
        const std::size_t i = zeitfolge[k];
        if (k > 0) {
            const Messwerte& vorher = werte[zeitfolge[k - 1]];
            // The gap is measured to the shot before, not to the first of the series: shots at 0,
            // 1400 and 2800 ms stay together if neighbouring pictures are alike.
            const bool nah = *werte[i].aufnahmezeit - *vorher.aufnahmezeit <= SERIE_LUECKE_MS;
            const bool gleich =
                hash_abstand(*werte[i].bildhash, *vorher.bildhash) <= SERIE_HASH_ABSTAND;
            if (!nah || !gleich) abschliessen();
        }
        laufend.aufnahmen.push_back(i);
    }
    // The loop closes a series when the next one begins, so the last one needs this call.
    abschliessen();

    for (Serie& serie : serien) beste_waehlen(serie, werte, augen_pruefen);
    // aufnahmen is in time order, so the first shot in the list is its smallest index: {7, 2}
    // comes before {3, 5}, by 2 against 3.
    std::sort(serien.begin(), serien.end(), [](const Serie& a, const Serie& b) {
        return *std::min_element(a.aufnahmen.begin(), a.aufnahmen.end()) <
               *std::min_element(b.aufnahmen.begin(), b.aufnahmen.end());
    });
    return serien;
}

void serien_urteilen(std::vector<Bewertung>& bewertungen, const Schwellen& schwellen) {
    // The copy keeps the positions, so an index from a Serie fits both vectors.
    std::vector<Messwerte> werte;
    werte.reserve(bewertungen.size());
    for (const Bewertung& b : bewertungen) werte.push_back(b.werte);
    const std::vector<Serie> serien = serien_bilden(werte, schwellen.augen_pruefen);
    for (std::size_t nummer = 0; nummer < serien.size(); ++nummer) {
        const Serie& serie = serien[nummer];
        for (std::size_t i : serie.aufnahmen) bewertungen[i].serie = int(nummer) + 1;
        if (!serie.beste) continue;
        bewertungen[*serie.beste].serie_beste = true;
        if (!schwellen.serien_vergleichen || !schwellen.schaerfe_pruefen) continue;
        // With a best value of 40 the limit is 20: a frame at 19 is rejected, one at exactly 20
        // passes.
        const double grenze =
            SERIE_SCHAERFE_ANTEIL * *serienwert(bewertungen[*serie.beste].werte, serie.mass);
        const Ort wo = serie.mass == Serienmass::Augen     ? Ort::Augen
                       : serie.mass == Serienmass::Gesicht ? Ort::Gesicht
                                                           : Ort::Bild;
        for (std::size_t i : serie.aufnahmen) {
            Bewertung& b = bewertungen[i];
            // A frame without a value of this measure (closed eyes) is judged by the other rules.
            const std::optional<double> wert = serienwert(b.werte, serie.mass);
            if (i == *serie.beste || !wert || !(*wert < grenze)) continue;
            b.gruende.push_back(
                {.art = Befundart::SerieUnschaerfer, .wert = *wert, .grenze = grenze, .wo = wo});
            b.aussortieren = true;
        }
    }
}

std::vector<std::size_t> anzeige_reihenfolge(const std::vector<Bewertung>& bewertungen) {
    std::map<int, std::vector<std::size_t>> glieder;
    for (std::size_t i = 0; i < bewertungen.size(); ++i)
        if (bewertungen[i].serie > 0) glieder[bewertungen[i].serie].push_back(i);
    // Frames without a time sort behind the rest of their series.
    constexpr auto OHNE = std::numeric_limits<std::int64_t>::max();
    for (auto& [nummer, liste] : glieder)
        std::stable_sort(liste.begin(), liste.end(), [&](std::size_t a, std::size_t b) {
            return bewertungen[a].werte.aufnahmezeit.value_or(OHNE) <
                   bewertungen[b].werte.aufnahmezeit.value_or(OHNE);
        });
    std::vector<std::size_t> reihenfolge;
    reihenfolge.reserve(bewertungen.size());
    // The first frame met pulls in its whole series: with series numbers 0, 1, 0, 1 and shot 3
    // taken before shot 1, the result is 0, 3, 1, 2. Erasing the entry keeps the series from being
    // listed again at shot 3.
    for (std::size_t i = 0; i < bewertungen.size(); ++i) {
        const int nummer = bewertungen[i].serie;
        if (nummer <= 0) {
            reihenfolge.push_back(i);
            continue;
        }
        auto it = glieder.find(nummer);
        if (it == glieder.end()) continue;  // already listed at its first shot
        reihenfolge.insert(reihenfolge.end(), it->second.begin(), it->second.end());
        glieder.erase(it);
    }
    return reihenfolge;
}

// Counts distinct numbers instead of taking the highest, so gaps do not matter: 0, 2, 2, 5 gives
// 2.
int serien_anzahl(const std::vector<Bewertung>& bewertungen) {
    std::set<int> nummern;
    for (const Bewertung& b : bewertungen)
        if (b.serie > 0) nummern.insert(b.serie);
    return int(nummern.size());
}

}  // namespace culling
