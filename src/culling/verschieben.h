// Moving rejects into the reject folder with an undo log, and replaying a log backwards.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "culling/durchlauf.h"
#include "datei/datei.h"
#include "datei/status.h"

namespace culling {

namespace fs = std::filesystem;

inline constexpr const char* ORDNER_AUSSORTIERT = "aussortiert";
inline constexpr const char* PROTOKOLL_PRAEFIX = "_protokoll_";
// A log with nothing left to restore is renamed to this prefix followed by its own name
// ("_erledigt_protokoll_20260101_120000.json"): kept on disk, no longer offered.
inline constexpr const char* ERLEDIGT_PRAEFIX = "_erledigt";

// A path at which nothing exists yet: ziel itself, else stem_1 … stem_999, else stem_HHMMSS.
inline fs::path _freier_name(const fs::path& ziel) { return datei::freier_name(ziel); }

struct [[nodiscard]] VerschiebeErgebnis {
    // Not ok when the reject folder could not be made or the log could not be written; what was
    // moved up to then is counted here and named in the log on disk.
    datei::Status status;
    int anzahl = 0;
    fs::path protokoll;                 // empty when nothing moved: no log is written then
    std::vector<std::string> probleme;  // "file name: error text"
};

// Moves every file of each (marked) shot into basisordner/aussortiert and writes a log there.
// - Target names are claimed atomically (rename or exclusive create that never replaces), so two
//   runs on one folder never share a name; the copy fallback removes only its own copy.
// - A shot moves all or none: when one of its files fails, the ones already moved go back.
// - A shot with a symbolic link among its files stays in place (a moved relative link would
//   point nowhere), with a problem line per link.
// - The log is created and synced before the first move and rewritten after each one.
VerschiebeErgebnis verschieben(const std::vector<Bewertung>& bewertungen,
                               const fs::path& basisordner, bool nur_markierte = true);

// Logs in basisordner/aussortiert that can still be undone, newest first.
std::vector<fs::path> protokolle_finden(const fs::path& basisordner);

struct [[nodiscard]] RuecknahmeErgebnis {
    int anzahl = 0;
    std::vector<std::string> probleme;
    // Where the log went when nothing in it was left to restore (empty when it stays).
    fs::path erledigt;
};

// Brings back the files of one log. A log is outside input: only items whose nach is a photo
// file directly in the log's folder and whose von lies inside the folder holding that folder
// are restored; every other item is a problem line. A log none of whose items can still be
// restored afterwards is renamed with ERLEDIGT_PRAEFIX, so the next older one is offered.
RuecknahmeErgebnis zuruecknehmen(const fs::path& protokoll);

// Undo logs of both kinds (moves and XMP marks, xmp_markieren.h), newest first.
std::vector<fs::path> alle_protokolle_finden(const fs::path& basisordner);

// Undoes a log of either kind, told apart by its name.
RuecknahmeErgebnis protokoll_zuruecknehmen(const fs::path& protokoll);

// Renames without ever replacing an existing target (error file_exists when taken). Replaceable
// for tests (cross-device failures, races); returns false and sets fehler on failure.
using Umbenenner = bool (*)(const fs::path& von, const fs::path& nach, std::error_code& fehler);
Umbenenner& _umbenenner();
bool _umbenennen(const fs::path& von, const fs::path& nach, std::error_code& fehler);

}  // namespace culling
