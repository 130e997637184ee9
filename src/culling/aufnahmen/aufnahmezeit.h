// When a shot was taken, on the camera's clock: local wall-clock time without a zone, as EXIF
// records it, in milliseconds counted from 1970-01-01T00:00:00 of that clock. Times from the
// file system are turned into the same local wall-clock time, so both kinds compare.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace culling {

// EXIF DateTimeOriginal ("YYYY:MM:DD HH:MM:SS") with SubSecTimeOriginal (the digits of a decimal
// fraction of the second, "34" = 0.34 s; empty or unreadable counts as 0). No value for a blank,
// zeroed or impossible date.
std::optional<std::int64_t> zeit_aus_exif(std::string_view datum_zeit, std::string_view subsec);

// A point in time as the local wall clock shows it, milliseconds kept.
std::int64_t zeit_aus_zeitpunkt(std::chrono::system_clock::time_point zeitpunkt);

// "YYYY-MM-DDTHH:MM:SS.ss" (hundredths cut, not rounded, so a shot never moves into the next
// second).
std::string aufnahmezeit_text(std::int64_t zeit);

}  // namespace culling
