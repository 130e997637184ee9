// Verdicts of the accurate check. Sharpness values of different kinds (eyes, face, whole image)
// never meet: a shot is compared with the median of the shots measured at the same kind of
// place, or, in a series, with the best frame of its series. The band ratio has no unit, so a
// fixed limit per kind says "blurry" on its own, whatever the rest of the folder looks like.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "culling/urteil/bewertung.h"

namespace culling {

// Chosen on the labelled set of bench/bench_genauigkeit at the default strictness: below the
// floor a shot is blurry in any case ...
inline constexpr double GENAU_BODEN_AUGEN = 30.0;
inline constexpr double GENAU_BODEN_GESICHT = 25.0;
inline constexpr double GENAU_BODEN_BILD = 25.0;
// ... and below this share of its reference too.
inline constexpr double GENAU_ANTEIL = 0.75;
// The strictness at which the constants hold. Another strictness s scales the floors by
// sqrt(s / GENAU_STRENGE) and the allowed shortfall (1 - share) by GENAU_STRENGE / s.
inline constexpr double GENAU_STRENGE = 0.45;

struct GenauGrenzen {
    double boden = 0.0;
    double anteil = 0.0;
};
// The floor and share for values measured at wo, at the given strictness (schaerfe_anteil).
GenauGrenzen genau_grenzen(Ort wo, double strenge);

// The sharpness medians per kind of place (indexed by Ort) over the judged shots and the
// reference shots alike (the measurements of further shots of the shoot, moved out earlier, that
// count but are not judged); shots that could not be measured count in none.
struct GenauMediane {
    std::array<double, 3> median{};
    std::array<std::size_t, 3> anzahl{};  // the shots of each kind
    // The median of the kind most shots were measured at (eyes before face before whole picture
    // among equals): the one a run shows.
    double meiste() const;
};
GenauMediane genau_mediane(const std::vector<Bewertung>& bewertungen,
                           const std::vector<Messwerte>& referenz = {});

// Judges every measured shot of a run anew by the accurate rules against these medians; the
// series (numbers and best frames) are formed as serien_urteilen does.
void genau_urteilen(std::vector<Bewertung>& bewertungen, const Schwellen& schwellen,
                    const GenauMediane& mediane);
// The same against the medians of bewertungen and referenz.
void genau_urteilen(std::vector<Bewertung>& bewertungen, const Schwellen& schwellen,
                    const std::vector<Messwerte>& referenz = {});

}  // namespace culling
