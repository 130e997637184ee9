// The verdict on one measured shot, against the median of its shoot.
#pragma once

#include <vector>

#include "culling/messen/messen.h"
#include "culling/urteil/befund.h"
#include "culling/urteil/bewertung.h"

namespace culling {

struct Urteil {
    bool aussortieren = false;
    std::vector<Befund> gruende;
    std::vector<Befund> hinweise;
};

// Median of the values that are finite and above 0; 0.0 if none.
double median_schaerfe(const std::vector<double>& werte);
double median_schaerfe(const std::vector<Messwerte>& werte);

// Blurry below max(schaerfe_boden, median * schaerfe_anteil); closed eyes; exposure when judged.
// A shot that could not be measured gets one hint and no reason. Every limit passes when met
// exactly.
Urteil urteil_faellen(const Messwerte& werte, const Schwellen& schwellen, double median);

}  // namespace culling
