// The message templates file vorlagen.json and the starter set.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace vorlagen {

namespace fs = std::filesystem;

// Template name -> text, in file order.
using Vorlagen = nlohmann::ordered_map<std::string, std::string>;

// The six starter templates.
const Vorlagen& STANDARD();

// The templates of the file. A missing file is created with the starter set. A file that
// cannot be used (unreadable, not an object, empty) gives the starter set in memory and stays
// as it is; unless it is just an empty object, a copy "<file>.kaputt_<stamp>" is made first,
// because the next save replaces it with the whole map.
Vorlagen laden(const fs::path& pfad);

// Writes the map (indent 2, UTF-8 as is) through a temporary file and a rename.
// Throws std::runtime_error naming the step, the file and the reason.
void speichern(const fs::path& pfad, const Vorlagen& vorlagen);

}  // namespace vorlagen
