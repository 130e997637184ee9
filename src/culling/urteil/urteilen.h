// The one judging order, shared by a check run and by judging its shots again under other
// thresholds: folder rules, series, the accurate rules, automatic verdicts, decisions.
#pragma once

#include <vector>

#include "culling/messen/messen.h"
#include "culling/urteil/bewertung.h"
#include "culling/urteil/entscheidung.h"

namespace culling {

// Judges every shot from its measurements alone: first by the folder rules against
// median_ordner (the shoot's median, the shots moved out earlier included), then within its
// series; in the accurate mode the accurate rules then replace the verdicts and keep the series
// (referenz: the measurements of the shots moved out earlier, counted in its medians). What the
// engine found is kept as automatisch_aussortieren, and each shot's decision (entscheidung) is
// put on the verdict. Returns the median the shots were judged against: median_ordner, or in the
// accurate mode, which keeps one median per kind of place, the one of the kind most shots were
// measured at.
double urteilen(std::vector<Bewertung>& bewertungen, const Schwellen& schwellen, Messmodus modus,
                double median_ordner, const std::vector<Messwerte>& referenz);

// Puts the photographer's decision on the verdict: a kept shot is no reject, a rejected one is,
// whatever the engine found; an open one keeps the automatic verdict.
void entscheidung_anwenden(Bewertung& bewertung, const Entscheidung& entscheidung);

}  // namespace culling
