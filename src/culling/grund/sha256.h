// SHA-256 (FIPS 180-4) for checking that a shipped data file is the one the program was built
// with. OpenSSL is not linked, and this is the only hash of that strength we need.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace culling {

std::array<std::uint8_t, 32> sha256(std::string_view daten);
// The same as 64 lower-case hex digits.
std::string sha256_hex(std::string_view daten);

}  // namespace culling
