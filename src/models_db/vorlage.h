// Filling message templates for one entry and finding what is still to be filled in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "models_db/eintrag.h"

namespace models_db {

// Fixed fill-in texts for missing values (German in both languages).
inline constexpr std::string_view PLATZHALTER_NAME = "[Name]";
inline constexpr std::string_view PLATZHALTER_BEZUG = "[konkreter Bezug einfuegen]";

// Plain replacement of {name} (portal name first, else name) and {bezug}; no other braces
// are interpreted. Missing values become the bracketed fill-in texts.
std::string vorlage_fuellen(std::string_view vorlage, const Eintrag& eintrag,
                            std::string_view bezug = "");

// The distinct "[...]" texts with 2 to 40 characters inside (no "]", no line break), found left
// to right without overlap, sorted by character code.
std::vector<std::string> platzhalter_offen(std::string_view text);

}  // namespace models_db
