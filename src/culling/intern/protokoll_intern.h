// Rules shared by the undo logs of moving and of XMP marking: where an item may lead, and how a
// finished log is set aside.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "culling/verschieben.h"

namespace culling::detail {

namespace fs = std::filesystem;

// Names taken by someone else between choosing and claiming are chosen again this often.
inline constexpr int VERSUCHE = 50;

std::string name_von(const fs::path& pfad);
// "file name: error text"
std::string problem(const fs::path& datei, const std::error_code& fehler);

// pfad is ordner itself or lies below it (both already resolved).
bool innerhalb(const fs::path& ordner, const fs::path& pfad);

// The folder with every link resolved; empty when a link on the way leads nowhere (resolving
// could not tell where creating or writing there would end up).
fs::path aufgeloester_ordner(const fs::path& ordner);

// Files in basisordner/aussortiert named praefix + anything + ".json", sorted by name in
// descending order: the time stamp makes that newest first.
std::vector<fs::path> protokolle_mit_praefix(const fs::path& basisordner, std::string_view praefix);

// Renames the log with ERLEDIGT_PRAEFIX so that it is no longer offered; it stays on disk.
void protokoll_ablegen(const fs::path& protokoll, RuecknahmeErgebnis& r);

}  // namespace culling::detail
