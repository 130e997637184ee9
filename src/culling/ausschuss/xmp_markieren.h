// Handing rejects and the photographer's decisions on in XMP sidecars, for photographers who keep
// their files in place and let a raw developer or catalogue filter and sort; with an undo log like
// moving. And reading what other programs put into those sidecars.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "culling/aufnahmen/begleiter.h"
#include "culling/ausschuss/protokoll.h"
#include "culling/grund/problem.h"
#include "culling/urteil/bewertung.h"
#include "datei/status.h"

namespace culling {

namespace fs = std::filesystem;

struct [[nodiscard]] XmpErgebnis {
    // Not ok when the log could not be written: then no sidecar was touched.
    datei::Status status;
    int aufnahmen = 0;    // shots with at least one sidecar marked now or before
    int entschieden = 0;  // of those, shots the photographer decided on by hand
    int geaendert = 0;    // existing sidecars that got the marks
    int angelegt = 0;     // sidecars created
    int schon_markiert = 0;
    fs::path protokoll;  // empty when nothing was written
    std::vector<Problem> probleme;
};

// Writes what each shot hands on into each existing sidecar of its files (IMG_0001.xmp or
// IMG_0001.CR3.xmp, names compared ignoring case), keeping every other entry; a shot without one
// gets new ones by stil (begleiter.h). A shot hands on a reject when it is marked (aussortieren;
// every shot when not nur_markierte): xmp:Rating -1, digiKam:PickLabel 1, xmpDM:pick -1 and
// xmpDM:good False. Whether marked or not, it hands on the photographer's own decision
// (entscheidung): a pick as xmpDM:pick 1 and digiKam:PickLabel 3 (taking back an earlier reject's
// rating and xmpDM:good), stars as xmp:Rating 0 to 5 (a reject's -1 wins), a label as xmp:Label and
// digiKam:ColorLabel. So callers pass every shot, the unmarked ones too; a shot neither marked nor
// decided on is not touched. Before the first change a log with each sidecar's previous bytes is
// written and synced; each sidecar is written through a temporary file and a rename, and only while
// it still holds what was read. A sidecar that is no XMP, no regular file, read-only or outside
// basisordner (where its undo could not reach it) is a problem line and stays as it is. The log
// (protokoll.h) lies beside the move logs in basisordner/aussortiert.
XmpErgebnis xmp_markieren(const std::vector<Bewertung>& bewertungen, const fs::path& basisordner,
                          XmpStil stil = XmpStil::Adobe, bool nur_markierte = true);

// Fills each shot's fremd with what its existing sidecars say (either naming, as the marking finds
// them): xmp:Rating -1 a reject, 0 to 5 stars; the label from xmp:Label or digiKam:ColorLabel; a
// pick or reject from xmpDM:pick or digiKam:PickLabel; with several sidecars, each value from the
// first that has one. Reads only, under the marking's limits; a sidecar that is no regular file,
// too big or no XMP is passed over.
void xmp_fremd_lesen(std::vector<Bewertung>& bewertungen);

// Puts every sidecar of one log back as it was before the marking: previous bytes written back,
// created sidecars removed. A sidecar that holds neither what was written nor what was there
// before was changed by someone else: a problem line, left as it is. Items must name a .xmp file
// inside the folder holding the log's folder; others are problem lines. A log with nothing left
// to do is retired (protokoll_ablegen). anzahl counts the sidecars put back.
RuecknahmeErgebnis xmp_zuruecknehmen(const fs::path& protokoll);

}  // namespace culling
