// The check run with what the window and the tool show besides the verdicts (pruefung.cpp).
#pragma once

#include <optional>
#include <vector>

#include "culling/abdruck.h"
#include "culling/durchlauf.h"

namespace culling::detail {

struct Laufausgang {
    std::vector<Bewertung> bewertungen;
    double median = 0.0;  // what the shots were judged against: the shoot's, reference included
    // Only with a usable store: each listed shot's key, in list order.
    std::vector<std::optional<Schluessel>> schluessel;
};

Laufausgang durchlaufen(const std::vector<Aufnahme>& aufnahmen, const Schwellen& schwellen,
                        const Fortschritt& fortschritt, const Abbruch& abbruch,
                        const Laufoptionen& optionen);

}  // namespace culling::detail
