// Rules shared by the undo logs of moving and of XMP marking: where an item may lead, and how a
// finished log is set aside.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "culling/verschieben.h"
#include "datei/status.h"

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

// The folder a run works on, made absolute (so its log stays valid whatever the working folder
// is at undo time); fails when it cannot be, or when its name is no UTF-8 (the log is JSON).
datei::Status log_basis(const fs::path& basisordner, fs::path& basis);

// Reads a log and its list of items under schluessel (an empty list where the key is absent).
// Empty when the log can restore nothing: r then says why, and a log whose content is unusable
// is retired so that it no longer hides the older ones; one that could not be read stays as it is.
std::optional<nlohmann::json> protokoll_liste_lesen(const fs::path& protokoll,
                                                    const std::string& schluessel,
                                                    std::uintmax_t hoechstens,
                                                    RuecknahmeErgebnis& r);

// Renames the log with ERLEDIGT_PRAEFIX so that it is no longer offered; it stays on disk.
void protokoll_ablegen(const fs::path& protokoll, RuecknahmeErgebnis& r);

}  // namespace culling::detail
