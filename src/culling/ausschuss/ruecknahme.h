// Undoing the newest run of a folder, whichever kind it was: a move or an XMP marking.
#pragma once

#include <filesystem>

#include "culling/ausschuss/protokoll.h"

namespace culling {

// Undoes a log of either kind, told apart by its name (verschieben.h, xmp_markieren.h).
RuecknahmeErgebnis protokoll_zuruecknehmen(const std::filesystem::path& protokoll);

}  // namespace culling
