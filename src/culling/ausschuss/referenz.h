// The shoot a check judges against: besides the shots in the folder, those that earlier move
// runs took out of it and that still lie in its reject folder. Without them the median rises
// with every move, and shots that were fine become rejects only because their bad siblings left.
#pragma once

#include <filesystem>
#include <vector>

#include "culling/aufnahmen/aufnahme.h"

namespace culling {

namespace fs = std::filesystem;

// The moved shots of a check of ordner, as the logs in its reject folder name them (with
// rekursiv also the reject folders of its subfolders): only shots that came from the checked
// scope (ordner itself, with rekursiv also the folders below it) and whose main file is still in
// the reject folder, each once, with the main file and partners they were moved with. A log is
// outside input: an item counts only when its target is a regular photo file directly in the
// log's folder. Never throws; what cannot be read is left out.
std::vector<Aufnahme> aussortierte_aufnahmen(const fs::path& ordner, bool rekursiv = false);

}  // namespace culling
