/*
 * Reads and writes dates in their ISO and German forms. The readers step through the text with an
 * index that _zahl advances, then hand the three numbers to _datum, so ISO and German input pass
 * the same calendar check. The converters below combine these readers with a formatter and signal
 * unreadable input by their result: an empty string or, in iso_zu_deutsch, the input itself.
 */
#include "models_db/datum.h"

#include <cstdio>

#include "datei/zeit.h"
#include "models_db/text.h"

namespace models_db {

namespace {

// Reads 1..max_stellen ASCII digits at text[i]; advances i.
std::optional<int> _zahl(std::string_view text, std::size_t& i, std::size_t min_stellen,
                         std::size_t max_stellen) {
    std::size_t anfang = i;
    int wert = 0;
    // The digit limit also bounds the value: callers ask for at most four digits, so wert cannot
    // overflow.
    while (i < text.size() && i - anfang < max_stellen && text[i] >= '0' && text[i] <= '9')
        wert = wert * 10 + (text[i++] - '0');
    if (i - anfang < min_stellen) return std::nullopt;
    return wert;
}

std::optional<std::chrono::year_month_day> _datum(int jahr, int monat, int tag) {
    // Four digits can still spell year 0, which is refused here.
    if (jahr < 1 || jahr > 9999) return std::nullopt;
    std::chrono::year_month_day d{std::chrono::year{jahr},
                                  std::chrono::month{static_cast<unsigned>(monat)},
                                  std::chrono::day{static_cast<unsigned>(tag)}};
    // Checks month lengths and leap years: 29.2.2024 passes, 29.2.2023 does not.
    if (!d.ok()) return std::nullopt;
    return d;
}

// d.m.<jahr_stellen digits>, whole text.
std::optional<std::chrono::year_month_day> _deutsch_lesen(std::string_view text,
                                                          std::size_t jahr_stellen) {
    std::size_t i = 0;
    auto tag = _zahl(text, i, 1, 2);
    if (!tag || i >= text.size() || text[i++] != '.') return std::nullopt;
    auto monat = _zahl(text, i, 1, 2);
    if (!monat || i >= text.size() || text[i++] != '.') return std::nullopt;
    auto jahr = _zahl(text, i, jahr_stellen, jahr_stellen);
    // Leftover text fails: with two year digits, "1.2.2024" stops before "24" and is refused, not
    // read as 2020.
    if (!jahr || i != text.size()) return std::nullopt;
    int j = *jahr;
    if (jahr_stellen == 2) j += j <= 68 ? 2000 : 1900;
    return _datum(j, *monat, *tag);
}

}  // namespace

std::optional<std::chrono::year_month_day> iso_lesen(std::string_view text) noexcept {
    std::size_t i = 0;
    auto jahr = _zahl(text, i, 4, 4);
    if (!jahr || i >= text.size() || text[i++] != '-') return std::nullopt;
    auto monat = _zahl(text, i, 1, 2);
    if (!monat || i >= text.size() || text[i++] != '-') return std::nullopt;
    auto tag = _zahl(text, i, 1, 2);
    if (!tag || i != text.size()) return std::nullopt;
    return _datum(*jahr, *monat, *tag);
}

std::string iso_text(std::chrono::year_month_day datum) {
    char puffer[16];
    std::snprintf(puffer, sizeof puffer, "%04d-%02u-%02u", static_cast<int>(datum.year()),
                  static_cast<unsigned>(datum.month()), static_cast<unsigned>(datum.day()));
    return puffer;
}

std::string heute_iso() { return datei::datum_iso(std::chrono::system_clock::now()); }

std::string iso_zu_deutsch(std::string_view iso) {
    if (iso.empty()) return "";
    // Cutting to ten characters lets "2024-03-05T10:00" read as 05.03.2024.
    auto d = iso_lesen(erste_zeichen(iso, 10));
    if (!d) return std::string(iso);
    char puffer[16];
    std::snprintf(puffer, sizeof puffer, "%02u.%02u.%04d", static_cast<unsigned>(d->day()),
                  static_cast<unsigned>(d->month()), static_cast<int>(d->year()));
    return puffer;
}

std::string deutsch_zu_iso(std::string_view text) {
    auto t = trimmen_sicht(text);
    if (t.empty()) return "";
    auto d = _deutsch_lesen(t, 4);
    // The three forms differ in separator or year length, so at most one matches and their order
    // does not matter.
    if (!d) d = _deutsch_lesen(t, 2);
    if (!d) d = iso_lesen(t);
    return d ? iso_text(*d) : "";
}

std::string iso_plus_tage(std::string_view iso, int tage) {
    auto d = iso_lesen(erste_zeichen(iso, 10));
    if (!d) return "";
    // Counting in days carries over month ends: 2024-02-28 plus 2 gives 2024-03-01.
    std::chrono::year_month_day neu{std::chrono::sys_days{*d} + std::chrono::days{tage}};
    if (static_cast<int>(neu.year()) < 1 || static_cast<int>(neu.year()) > 9999) return "";
    return iso_text(neu);
}

}  // namespace models_db
