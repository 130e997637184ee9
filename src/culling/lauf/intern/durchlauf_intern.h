// The check run with what the window and the tool show besides the verdicts (pruefung.cpp).
#pragma once

#include <optional>
#include <vector>

#include "culling/grund/abdruck.h"
#include "culling/lauf/durchlauf.h"

namespace culling::detail {

struct Laufausgang {
    std::vector<Bewertung> bewertungen;
    double median = 0.0;  // what the shots were judged against: the shoot's, reference included
    double median_ordner = 0.0;       // the folder rules' median (the same in the standard mode)
    std::vector<Messwerte> referenz;  // the measurements of the shots moved out earlier
    // Only with a usable store: each listed shot's key, in list order.
    std::vector<std::optional<Schluessel>> schluessel;
};

Laufausgang durchlaufen(const std::vector<Aufnahme>& aufnahmen, const Schwellen& schwellen,
                        const Fortschritt& fortschritt, const Abbruch& abbruch,
                        const Laufoptionen& optionen);

}  // namespace culling::detail
