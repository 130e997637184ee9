// A shot's XMP sidecars: IMG_0001.xmp and IMG_0001.CR3.xmp beside its files, whatever their
// case. Marking writes them, moving takes them along, a check reads what other programs said.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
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

// The entries named like a sidecar of these files (in either naming), sorted, each once. They
// may be anything: callers check that each is a regular file before they touch it.
std::vector<fs::path> vorhandene_begleiter(const std::vector<fs::path>& dateien,
                                           Ordnerinhalt& inhalt);

// The shot's files that exist now, as absolute paths.
std::vector<fs::path> vorhandene_dateien(const Aufnahme& aufnahme);

// The sidecars that travel with the shot when it moves: those of its files that exist.
std::vector<fs::path> begleiter_der_aufnahme(const Aufnahme& aufnahme, Ordnerinhalt& inhalt);

}  // namespace culling
