// The records of a verdict: what counts as a reject, and the verdict on one shot.
#pragma once

#include <string>
#include <vector>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/messen/messen.h"
#include "culling/urteil/befund.h"
#include "culling/urteil/entscheidung.h"

namespace culling {

struct Schwellen {
    bool schaerfe_pruefen = true;
    double schaerfe_anteil = 0.45;  // share of the folder median below which a shot is blurry
    double schaerfe_boden = 12.0;   // the limit never drops below this
    bool augen_pruefen = true;
    bool belichtung_pruefen = false;  // low-key pictures are dark on purpose
    double max_ueberbelichtet = 0.12;
    double max_unterbelichtet = 0.85;
    // Judge each frame of a series against the best of it too (serien.h); off, the verdicts are
    // the folder's alone.
    bool serien_vergleichen = false;
};

struct Bewertung {
    Aufnahme aufnahme;
    Messwerte werte;
    // The verdict: the photographer's decision where there is one, else the engine's
    // (automatisch_aussortieren).
    bool aussortieren = false;
    bool automatisch_aussortieren = false;
    Entscheidung entscheidung{};
    // What the shot's existing XMP sidecars say (set in another program): shown where the
    // photographer decided nothing, never a verdict of its own.
    Entscheidung fremd{};
    std::vector<Befund> gruende;   // what makes it a reject
    std::vector<Befund> hinweise;  // what does not
    // The language current when the run started: its findings are shown in it, whatever the
    // interface switches to later.
    std::string sprache = "de";
    bool aus_speicher = false;  // the measurement was taken from the store, not made now
    int serie = 0;              // number of its series (from 1, in list order); 0: in none
    bool serie_beste = false;   // the best frame of its series
};

}  // namespace culling
