// The path rule of the undo logs: where the files of a shoot may be taken from and put back to.
// Shared by moving, XMP marking, their undos and the shoot-wide reference.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "culling/ausschuss/protokoll.h"
#include "datei/datei.h"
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

// Runs that write into one reject folder (moves, XMP marking, its undo) each hold a shared lock on
// a file there while they work. A run that finds no other one holding it first clears what killed
// runs left behind: aufraeumen is called then, and only then. A lock that cannot be had (no
// permission, another run clearing for longer than the wait) only skips the clearing; leftovers
// are never removed while another run may be writing them.
class Laufsperre {
  public:
    Laufsperre(const fs::path& ausschuss, const std::function<void()>& aufraeumen);

  private:
    datei::Fd fd_;
};

// name is "<ziel><anhang>" or "<ziel><anhang>.<n>", as datei's temporary files are named; ziel
// then holds the name the temporary file was for.
bool temp_name(std::string_view name, std::string_view anhang, std::string& ziel);

// A regular file (not a link) named name in ordner that a killed run left: removed, the folder
// synced. Only called with names of our own temporary files.
void rest_entfernen(const fs::path& datei);

// Clears the reject folder of the log temporary files killed runs left ("_protokoll_….json.tmp",
// also of XMP logs). Called under Laufsperre's clearing.
void log_reste_entfernen(const fs::path& ausschuss);

}  // namespace culling::detail
