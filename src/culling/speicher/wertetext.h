// A measurement as the store keeps it: one JSON text per file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "culling/messen/messen.h"

namespace culling {

// The stored value. Every measured value of the engine goes through these two functions: a new
// value is one line in each, together with a new MESSCODE_VERSION.
std::string werte_text(const Messwerte& werte, bool augen_geprueft);
struct GespeicherteWerte {
    Messwerte werte;
    bool augen_geprueft = false;  // measured with the eye check (augen_zu is meaningful)
};
std::optional<GespeicherteWerte> werte_lesen(std::string_view text);

// Measurement failures that belong to the file's content and may be kept; the others (cancelled,
// not read this time) are measured again.
bool aufbewahrbar(Messfehler fehler);

}  // namespace culling
