// Checks on outside text before it is trusted.
#pragma once

#include <string_view>

namespace datei {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ist_utf8(std::string_view text) noexcept;

}  // namespace datei
