// A shot's XMP sidecars: IMG_0001.xmp and IMG_0001.CR3.xmp beside its files, whatever their
// case. Marking writes them, moving takes them along, a check reads what other programs said.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "culling/aufnahmen/aufnahme.h"

namespace culling {

namespace fs = std::filesystem;

// What lies in a folder, by the lower-case name: listed once per folder, so that looking up the
// sidecars of a whole shoot lists each folder once.
class Ordnerinhalt {
  public:
    const std::multimap<std::string, fs::path>& von(const fs::path& ordner);
    // The folders listed so far.
    std::set<fs::path> ordner() const;

  private:
    std::map<fs::path, std::multimap<std::string, fs::path>> ordner_;
};

bool ist_xmp_name(const fs::path& pfad);

// How a sidecar is named when a shot has none yet.
enum class XmpStil {
    Adobe,  // IMG_0001.xmp, one per shot, named after the RAW of a pair (Lightroom, Capture One)
    Voll,   // IMG_0001.CR3.xmp beside every file of the shot (darktable, digiKam)
};

// One sidecar naming: everything that names it, once. The settings file, the tab's choice,
// --xmp-stil and its help, the XMP log, new sidecars and the search for existing ones (in every
// naming) read this table, in its order, the first being the default; a new naming is a row
// here (with its value in XmpStil) and its text.
struct Begleitstil {
    XmpStil stil;
    std::string_view name;  // stored in the settings and the XMP log, given to --xmp-stil
    // The sidecar of one file, beside it: IMG_0001.CR3 gives IMG_0001.xmp.
    fs::path (*begleiter)(const fs::path& datei);
    // A sidecar beside each file of the shot; else one for the shot, named after its RAW (its
    // first file when it has none).
    bool je_datei;
    std::string_view text;  // the window's text key: an example and who reads it
};

std::span<const Begleitstil> begleitstile();
const Begleitstil& begleitstil(XmpStil stil);
std::string_view xmp_stil_name(XmpStil stil);
std::optional<XmpStil> xmp_stil_aus(std::string_view name);

// The sidecars a shot whose files these are gets in this naming (dateien: the main file first).
std::vector<fs::path> neue_begleiter(const std::vector<fs::path>& dateien, XmpStil stil);

// The entries named like a sidecar of these files (in any naming), sorted, each once. They
// may be anything: callers check that each is a regular file before they touch it.
std::vector<fs::path> vorhandene_begleiter(const std::vector<fs::path>& dateien,
                                           Ordnerinhalt& inhalt);

// The shot's files that exist now, as absolute paths.
std::vector<fs::path> vorhandene_dateien(const Aufnahme& aufnahme);

// The sidecars that travel with the shot when it moves: those of its files that exist.
std::vector<fs::path> begleiter_der_aufnahme(const Aufnahme& aufnahme, Ordnerinhalt& inhalt);

}  // namespace culling
