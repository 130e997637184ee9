// The path rule of the undo logs: where the files of a shoot may be taken from and put back to.
// Shared by moving, XMP marking, their undos and the shoot-wide reference.
#pragma once

#include <filesystem>

#include "culling/protokoll.h"
#include "datei/status.h"

namespace culling::detail {

namespace fs = std::filesystem;

// Names taken by someone else between choosing and claiming are chosen again this often.
inline constexpr int VERSUCHE = 50;

// The folder made absolute with every link resolved; empty when a link on the way leads nowhere
// (resolving could not tell where creating or writing there would end up).
fs::path aufgeloest(const fs::path& ordner);

// pfad is ordner itself or lies below it (both resolved).
bool innerhalb(const fs::path& ordner, const fs::path& pfad);

// A resolved folder of the shoot basis: inside it, but not inside its reject folder ausschuss.
// Empty paths (a link leading nowhere) are never inside.
bool im_shooting(const fs::path& basis, const fs::path& ausschuss, const fs::path& ordner);

// The folder a run works on, made absolute (so its log stays valid whatever the working folder
// is at undo time); fails when it cannot be, or when its name is no UTF-8 (the log is JSON).
datei::Status log_basis(const fs::path& basisordner, fs::path& basis);

}  // namespace culling::detail
