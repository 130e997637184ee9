// What identifies a file's content cheaply: its size, its modification time and a fingerprint of
// its first and last bytes. The measurement store is keyed by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace culling {

namespace fs = std::filesystem;

// Bytes read at each end of a file for its fingerprint: one page each. The start holds the
// header and EXIF block (time of the shot, camera), the end the last compressed image data, which
// differs between any two pictures and changes with every re-encoding; size and modification time
// catch the rest.
inline constexpr std::size_t ABDRUCK_JE = 4096;
// FNV-1a, 64 bits: defined to the bit, no dependency, and at 8 KiB per file far below the cost
// of opening it. It only has to tell apart files that already agree in size and modification
// time to the nanosecond; it is no protection against a file forged to collide (which would only
// borrow another picture's measurement).
inline constexpr std::uint64_t STREUWERT_START = 0xcbf29ce484222325ull;
std::uint64_t streuwert(std::string_view daten, std::uint64_t wert = STREUWERT_START);

// What identifies a file's content: it survives a move into the reject folder and back (rename
// and the copy fallback both keep size and modification time).
struct Schluessel {
    std::uintmax_t groesse = 0;
    std::int64_t geaendert_ns = 0;
    std::uint64_t abdruck = 0;  // streuwert of the first and last ABDRUCK_JE bytes
    bool operator==(const Schluessel&) const = default;
};
// No value when the file cannot be read.
std::optional<Schluessel> schluessel_bilden(const fs::path& datei);

}  // namespace culling
