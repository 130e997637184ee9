// The measurement version: everything a stored measurement depends on, in one text and one number.
// A stored measurement serves only a run of the same version.
#pragma once

#include <cstdint>
#include <string>

#include "culling/messen/messen.h"

namespace culling {

// MESSCODE_VERSION, the measuring edge, the limits of loading, the detector parameters, whether
// face detection works, a fingerprint of each cascade file's content and the versions of the
// decoding and detecting libraries; for the accurate mode also the model's SHA-256 and every
// constant of its measuring. Stored measurements of the two modes never serve each other.
std::string messversion_text(Messmodus modus = Messmodus::Standard);
// A number for messversion_text(modus), computed once per process and mode.
std::uint64_t messversion(Messmodus modus = Messmodus::Standard);

}  // namespace culling
