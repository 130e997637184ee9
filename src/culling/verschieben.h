// Moving rejects into the reject folder with an undo log, and replaying a log backwards.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "culling/durchlauf.h"

namespace culling {

namespace fs = std::filesystem;

inline constexpr const char* ORDNER_AUSSORTIERT = "aussortiert";
inline constexpr const char* PROTOKOLL_PRAEFIX = "_protokoll_";

// A path at which nothing exists yet: ziel itself, else stem_1 … stem_999, else stem_HHMMSS.
fs::path _freier_name(const fs::path& ziel);

struct VerschiebeErgebnis {
    int anzahl = 0;
    fs::path protokoll;
    std::vector<std::string> probleme;  // "file name: error text"
};

// Moves every file of each (marked) shot into basisordner/aussortiert under a free name and
// writes a log there. The log is on disk before the first move and rewritten after each one,
// so whatever this call moved stays recorded even when it throws. Throws when the reject
// folder cannot be created or the log cannot be written.
VerschiebeErgebnis verschieben(const std::vector<Bewertung>& bewertungen,
                               const fs::path& basisordner, bool nur_markierte = true);

// Logs in basisordner/aussortiert, newest first.
std::vector<fs::path> protokolle_finden(const fs::path& basisordner);

struct RuecknahmeErgebnis {
    int anzahl = 0;
    std::vector<std::string> probleme;
};

// Brings back the files of one log. A log is outside input: only items whose nach lies directly
// in the log's folder and which name photo files are restored. Deletes the log when at least
// one file came back without any problem.
RuecknahmeErgebnis zuruecknehmen(const fs::path& protokoll);

// Renames without ever replacing an existing target. Replaceable for tests (to force the copy
// fallback); returns false and sets fehler on failure.
using Umbenenner = bool (*)(const fs::path& von, const fs::path& nach, std::error_code& fehler);
Umbenenner& _umbenenner();
bool _umbenennen(const fs::path& von, const fs::path& nach, std::error_code& fehler);

}  // namespace culling
