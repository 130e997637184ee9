// Moving rejects into the reject folder with an undo log, and replaying a move log backwards.
#pragma once

#include <filesystem>
#include <vector>

#include "culling/ausschuss/protokoll.h"
#include "culling/grund/problem.h"
#include "culling/urteil/bewertung.h"
#include "datei/status.h"

namespace culling {

namespace fs = std::filesystem;

struct [[nodiscard]] VerschiebeErgebnis {
    // Not ok when the reject folder could not be made or the log could not be written; what was
    // moved up to then is counted here and named in the log on disk.
    datei::Status status;
    int anzahl = 0;
    fs::path protokoll;  // empty when nothing moved: no log is written then
    std::vector<Problem> probleme;
};

// Moves every file of each (marked) shot into basisordner/aussortiert and writes a log there.
// - Target names are claimed atomically (rename or exclusive create that never replaces), so two
//   runs on one folder never share a name; the copy fallback removes only its own copy.
// - A shot moves all or none: when one of its files fails, the ones already moved go back.
// - A shot's XMP sidecars (IMG_0001.xmp, IMG_0001.jpg.xmp, any case) move with it, all or none
//   with its photos, renamed after the photo they belong to when its name was taken; a link or a
//   folder named like a sidecar stays, with a problem line, and the shot moves without it.
// - A shot with a symbolic link among its files stays in place (a moved relative link would
//   point nowhere), with a problem line per link.
// - The log is written ahead: each shot's moves are planned in the synced log before the first
//   of them and marked done after, so a kill at any point strands no photo. A run first clears
//   the log temporary files killed runs left, when no other run is working on the folder.
VerschiebeErgebnis verschieben(const std::vector<Bewertung>& bewertungen,
                               const fs::path& basisordner, bool nur_markierte = true);

// Brings back the files of one move log. A log is outside input: only items whose nach is a
// photo file or a sidecar directly in the log's folder and whose von lies inside the folder holding
// that folder are restored; every other item is a problem line. A planned item is restored only
// when its file left von and lies at nach (with the planned size). A log none of whose items can
// still be restored afterwards is retired (protokoll_ablegen), so the next older one is offered; a
// log naming a photo that still lies in its folder is never retired.
RuecknahmeErgebnis zuruecknehmen(const fs::path& protokoll);

}  // namespace culling
