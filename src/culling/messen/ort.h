// Where a sharpness was measured: the measurements name it, and the findings and series carry it.
#pragma once

namespace culling {

enum class Ort : int { Bild = 0, Gesicht = 1, Augen = 2 };

}  // namespace culling
