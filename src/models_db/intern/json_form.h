// The entry as the collection file holds it: JSON appears only here and in the file code.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "models_db/eintrag.h"

namespace models_db::intern {

using Json = nlohmann::ordered_json;

// The entry normalisation makes of any JSON value, field by field (felder.h): keys other than
// the sixteen are dropped, the id is an integer (a number truncated, a text a decimal integer, else
// 0), texts are the text form of their value ("" for empty and false values), status and kind
// outside their lists, areas outside BEREICHE and history items that are no objects are dropped or
// defaulted, dates go through deutsch_zu_iso, the flags are truth values.
Eintrag aus_json(const Json& roh);

// The object as it is written: the sixteen keys in the order of FELDER.
Json als_json(const Eintrag& eintrag);

// True when writing normal gives every member of roh back unchanged: nothing dropped, nothing
// changed (keys roh lacks get their defaults, which loses nothing).
bool bleibt_gleich(const Json& roh, const Eintrag& normal);

}  // namespace models_db::intern
