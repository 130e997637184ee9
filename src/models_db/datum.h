// Dates: stored as ISO text (YYYY-MM-DD), shown as dd.mm.yyyy.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace models_db {

// Today's local date as ISO text.
std::string heute_iso();

// dd.mm.yyyy of the first 10 characters; empty stays empty, anything unreadable is returned as is.
std::string iso_zu_deutsch(std::string_view iso);
// d.m.yyyy, d.m.yy (00-68 -> 20xx, 69-99 -> 19xx) or yyyy-m-d, whole text, real calendar
// dates only; anything else gives "".
std::string deutsch_zu_iso(std::string_view text);
// The ISO date tage days after iso; "" when iso does not read as a date.
std::string iso_plus_tage(std::string_view iso, int tage);

// Reads exactly yyyy-m-d (month and day with one or two digits) as a calendar date.
std::optional<std::chrono::year_month_day> iso_lesen(std::string_view text) noexcept;
std::string iso_text(std::chrono::year_month_day datum);

}  // namespace models_db
