// Due follow-ups and the display order of the model list (the search itself is
// Sammlung::filtern).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "models_db/eintrag.h"

namespace models_db {

// Days from the reference day (ISO; empty = today) to the date in the first 10 characters
// of iso; negative = overdue. No value for an empty or unreadable date or reference day.
std::optional<long long> tage_bis(std::string_view iso, std::string_view stichtag = "");

// Open entries whose follow-up is today or earlier. Finished entries are never due.
bool ist_faellig(const Eintrag& eintrag, std::string_view stichtag = "");

// Stable: open before finished, due before not due, earlier follow-up first (none last),
// then display name ignoring case.
std::vector<const Eintrag*> sortieren(std::vector<const Eintrag*> eintraege,
                                      std::string_view stichtag = "");

}  // namespace models_db
