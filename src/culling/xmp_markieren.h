// Marking rejects in XMP sidecars, for photographers who keep their files in place and let a raw
// developer or catalogue filter the rejects; with an undo log like moving.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "culling/bewertung.h"
#include "culling/problem.h"
#include "culling/protokoll.h"
#include "datei/status.h"

namespace culling {

namespace fs = std::filesystem;

// How a sidecar is named when a shot has none yet.
enum class XmpStil {
    Adobe,  // IMG_0001.xmp, one per shot, named after the RAW of a pair (Lightroom, Capture One)
    Voll,   // IMG_0001.CR3.xmp beside every file of the shot (darktable, digiKam)
};

std::string_view xmp_stil_name(XmpStil stil);  // "adobe", "voll"
std::optional<XmpStil> xmp_stil_aus(std::string_view name);

struct [[nodiscard]] XmpErgebnis {
    // Not ok when the log could not be written: then no sidecar was touched.
    datei::Status status;
    int aufnahmen = 0;  // shots with at least one sidecar marked now or before
    int geaendert = 0;  // existing sidecars that got the marks
    int angelegt = 0;   // sidecars created
    int schon_markiert = 0;
    fs::path protokoll;  // empty when nothing was written
    std::vector<Problem> probleme;
};

// For every (marked) shot: sets xmp:Rating -1, digiKam:PickLabel 1, xmpDM:pick -1 and
// xmpDM:good False in each existing sidecar of its files (IMG_0001.xmp or IMG_0001.CR3.xmp,
// names compared ignoring case), keeping every other entry; a shot without one gets new ones by
// stil. Before the first change a log with each sidecar's previous bytes is written and synced;
// each sidecar is written through a temporary file and a rename, and only while it still holds
// what was read. A sidecar that is no XMP, no regular file, read-only or outside basisordner
// (where its undo could not reach it) is a problem line and stays as it is; kept shots are not
// touched. The log (protokoll.h) lies beside the move logs in basisordner/aussortiert.
XmpErgebnis xmp_markieren(const std::vector<Bewertung>& bewertungen, const fs::path& basisordner,
                          XmpStil stil = XmpStil::Adobe, bool nur_markierte = true);

// Puts every sidecar of one log back as it was before the marking: previous bytes written back,
// created sidecars removed. A sidecar that holds neither what was written nor what was there
// before was changed by someone else: a problem line, left as it is. Items must name a .xmp file
// inside the folder holding the log's folder; others are problem lines. A log with nothing left
// to do is retired (protokoll_ablegen). anzahl counts the sidecars put back.
RuecknahmeErgebnis xmp_zuruecknehmen(const fs::path& protokoll);

}  // namespace culling
