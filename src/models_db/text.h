// Unicode helpers for names and notes: trimming, lower case, character counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace models_db {

// Removes white space (Unicode: spaces, line and paragraph separators, ASCII controls
// that count as blanks) from both ends.
std::string trimmen(std::string_view text);
std::string_view trimmen_sicht(std::string_view text);

// Unicode lower case (simple mapping). Invalid UTF-8 bytes are kept as they are.
std::string klein(std::string_view text);
// Appends klein(text) to ziel without a temporary string.
void klein_anhaengen(std::string& ziel, std::string_view text);

// klein(a) == klein(b), without allocating for ASCII text.
bool gleich_klein(std::string_view a, std::string_view b);

// The first n characters (code points) of text.
std::string_view erste_zeichen(std::string_view text, std::size_t n) noexcept;

}  // namespace models_db
