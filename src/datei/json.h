// Reading JSON that comes from outside: every data file, log and import goes through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace datei {

// Deeper nesting than this is refused: walking such a value would recurse that deep.
inline constexpr int JSON_TIEFE_MAX = 1000;

// The checks json_lesen makes before it parses, for a reader that parses with another parser:
// false with the reason in fehler for a UTF-8 byte-order mark, invalid UTF-8 or nesting deeper
// than JSON_TIEFE_MAX.
bool json_pruefen(std::string_view text, std::string* fehler = nullptr);

// The parsed value, or no value with the reason in fehler: a UTF-8 byte-order mark, invalid
// UTF-8, nesting deeper than JSON_TIEFE_MAX or invalid JSON. Never throws.
std::optional<nlohmann::ordered_json> json_lesen(std::string_view text,
                                                 std::string* fehler = nullptr);

}  // namespace datei
