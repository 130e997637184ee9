/*
 * Runs the judging passes over one list of shots: folder verdict, series, accurate verdict where
 * asked for, then the photographer's decision. Each pass works on what the one before left in the
 * Bewertung, so their order matters.
 */
#include "culling/urteil/urteilen.h"

#include <utility>

#include "culling/urteil/serien.h"
#include "culling/urteil/urteil.h"
#include "culling/urteil/urteil_genau.h"

namespace culling {

double urteilen(std::vector<Bewertung>& bewertungen, const Schwellen& schwellen, Messmodus modus,
                double median_ordner, const std::vector<Messwerte>& referenz) {
    for (Bewertung& b : bewertungen) {
        Urteil urteil = urteil_faellen(b.werte, schwellen, median_ordner);
        b.aussortieren = urteil.aussortieren;
        b.gruende = std::move(urteil.gruende);
        b.hinweise = std::move(urteil.hinweise);
        // Cleared so that no series of an earlier judging lives on.
        b.serie = 0;
        b.serie_beste = false;
    }
    // The series only add to the folder's verdicts.
    serien_urteilen(bewertungen, schwellen);
    double median = median_ordner;
    if (modus == Messmodus::Genau) {
        // The series numbers and best frames stay; the verdicts are the accurate ones.
        const GenauMediane mediane = genau_mediane(bewertungen, referenz);
        genau_urteilen(bewertungen, schwellen, mediane);
        median = mediane.meiste();
    }
    for (Bewertung& b : bewertungen) {
        // Saved before the decision can overwrite aussortieren, or the engine's own finding would
        // be lost.
        b.automatisch_aussortieren = b.aussortieren;
        entscheidung_anwenden(b, b.entscheidung);
    }
    return median;
}

// Stores the decision in the shot too, so a later urteilen puts it on the new verdict again.
void entscheidung_anwenden(Bewertung& bewertung, const Entscheidung& entscheidung) {
    bewertung.entscheidung = entscheidung;
    if (entscheidung.wahl == Wahl::Behalten) bewertung.aussortieren = false;
    if (entscheidung.wahl == Wahl::Aussortieren) bewertung.aussortieren = true;
}

}  // namespace culling
