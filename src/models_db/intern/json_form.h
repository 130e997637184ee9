// The entry as the collection file holds it: JSON appears only here and in the file code.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "models_db/eintrag.h"

namespace models_db::intern {

using Json = nlohmann::ordered_json;

// The fields that hold plain text, by their key.
inline constexpr std::pair<const char*, std::string Eintrag::*> TEXTFELDER[] = {
    {"name", &Eintrag::name},      {"portalname", &Eintrag::portalname},
    {"portal", &Eintrag::portal},  {"profil_url", &Eintrag::profil_url},
    {"ort", &Eintrag::ort},        {"shooting_ordner", &Eintrag::shooting_ordner},
    {"notizen", &Eintrag::notizen}};

// The entry normalisation makes of any JSON value: keys other than the sixteen are dropped, the
// id is an integer (a number truncated, a text a decimal integer, else 0), texts are the text
// form of their value ("" for empty and false values), status and kind outside their lists,
// areas outside BEREICHE and history items that are no objects are dropped or defaulted, dates
// go through deutsch_zu_iso, the flags are truth values.
Eintrag aus_json(const Json& roh);

// The object as it is written: the sixteen keys in their order.
Json als_json(const Eintrag& eintrag);

// True when writing normal gives every member of roh back unchanged: nothing dropped, nothing
// changed (keys roh lacks get their defaults, which loses nothing).
bool bleibt_gleich(const Json& roh, const Eintrag& normal);

}  // namespace models_db::intern
