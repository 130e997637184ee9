// Filling message templates for one entry and finding what is still to be filled in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "models_db/eintrag.h"

namespace models_db {

// Fixed fill-in texts for missing values, in the language of the template.
inline constexpr std::string_view PLATZHALTER_NAME = "[Name]";
inline constexpr std::string_view PLATZHALTER_BEZUG = "[konkreter Bezug einfuegen]";
inline constexpr std::string_view PLATZHALTER_BEZUG_EN = "[insert a specific reference]";

// The language a template is written in, told by its name: "en" when the name says English
// ("English", "Englisch", any case), else "de".
std::string vorlage_sprache(std::string_view name);

// Plain replacement of {name} and {bezug}; no other braces are interpreted. {name} is the first
// name (the name up to its first space), else the portal name. Missing values become the
// bracketed fill-in texts of sprache.
std::string vorlage_fuellen(std::string_view vorlage, const Eintrag& eintrag,
                            std::string_view bezug = "", std::string_view sprache = "de");

// The distinct "[...]" texts with 2 to 40 characters inside (no "]", no line break), found left
// to right without overlap, sorted by character code.
std::vector<std::string> platzhalter_offen(std::string_view text);

}  // namespace models_db
