/*
 * Converts between calendar fields and one count of milliseconds on a wall clock without a zone.
 * EXIF text and system clock points both end in zeit_aus, which turns the date into a day number
 * and adds the time of day; aufnahmezeit_text takes the way back through datum_aus_tagen. Only the
 * system clock route asks for local time, so the results of both compare as plain integers.
 */
#include "culling/aufnahmen/aufnahmezeit.h"

#include <algorithm>
#include <cstdio>

#include "datei/zeit.h"

namespace culling {

namespace {

constexpr std::int64_t MS_JE_TAG = 86'400'000;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar (H. Hinnant's algorithm):
// plain arithmetic, no time zone and no range limit of time_t.
std::int64_t tage_seit_1970(std::int64_t jahr, int monat, int tag) {
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before. 1970-01-01 becomes year 1969, era 4, year 369 of the era and day
    // 306 of the year: 4 * 146097 + 135080 - 719468 = 0.
    jahr -= monat <= 2;
    // Integer division cuts towards zero; taking off 399 first makes it round down, so year -1
    // falls into era -1.
    const std::int64_t aera = (jahr >= 0 ? jahr : jahr - 399) / 400;
    const std::int64_t jahr_der_aera = jahr - aera * 400;
    const std::int64_t tag_des_jahres =
        (153 * (monat > 2 ? monat - 3 : monat + 9) + 2) / 5 + tag - 1;
    const std::int64_t tag_der_aera =
        jahr_der_aera * 365 + jahr_der_aera / 4 - jahr_der_aera / 100 + tag_des_jahres;
    return aera * 146097 + tag_der_aera - 719468;
}

struct Datum {
    std::int64_t jahr;
    int monat, tag;
};

// Inverse of tage_seit_1970, with the same year starting in March. Day 0 gives era 4, year 369 and
// mp 10, which is month 1; the year added back for January and February makes it 1970.
Datum datum_aus_tagen(std::int64_t tage) {
    tage += 719468;
    const std::int64_t aera = (tage >= 0 ? tage : tage - 146096) / 146097;
    const std::int64_t tag_der_aera = tage - aera * 146097;
    const std::int64_t jahr_der_aera =
        (tag_der_aera - tag_der_aera / 1460 + tag_der_aera / 36524 - tag_der_aera / 146096) / 365;
    const std::int64_t tag_des_jahres =
        tag_der_aera - (365 * jahr_der_aera + jahr_der_aera / 4 - jahr_der_aera / 100);
    const std::int64_t mp = (5 * tag_des_jahres + 2) / 153;
    const int tag = int(tag_des_jahres - (153 * mp + 2) / 5 + 1);
    const int monat = int(mp < 10 ? mp + 3 : mp - 9);
    return {jahr_der_aera + aera * 400 + (monat <= 2), monat, tag};
}

// monat must be 1 to 12, since it indexes the table. 1900 has 28 days in February, 2000 has 29.
int tage_im_monat(std::int64_t jahr, int monat) {
    static constexpr int TAGE[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool schalt = (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
    return monat == 2 && schalt ? 29 : TAGE[monat - 1];
}

std::int64_t zeit_aus(std::int64_t jahr, int monat, int tag, int stunde, int minute, int sekunde,
                      int ms) {
    // Nothing is range-checked here; that is up to the callers. 1970-01-02 00:00:01 with 500 ms
    // gives 86,401,500.
    return tage_seit_1970(jahr, monat, tag) * MS_JE_TAG +
           ((stunde * 60LL + minute) * 60 + sekunde) * 1000 + ms;
}

std::string_view ohne_rand(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
}

bool ziffer(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int64_t> zeit_aus_exif(std::string_view datum_zeit, std::string_view subsec) {
    datum_zeit = ohne_rand(datum_zeit);
    // Digits at fixed places; cameras differ only in the separators.
    if (datum_zeit.size() != 19) return std::nullopt;
    // A character that is no digit gives -1, which lies below each lower limit in the range test
    // further down.
    auto zahl = [&](std::size_t von, std::size_t laenge) -> int {
        int wert = 0;
        for (std::size_t i = von; i < von + laenge; ++i) {
            if (!ziffer(datum_zeit[i])) return -1;
            wert = wert * 10 + (datum_zeit[i] - '0');
        }
        return wert;
    };
    for (std::size_t trenner : {4u, 7u, 10u, 13u, 16u})
        if (ziffer(datum_zeit[trenner])) return std::nullopt;
    const int jahr = zahl(0, 4), monat = zahl(5, 2), tag = zahl(8, 2);
    const int stunde = zahl(11, 2), minute = zahl(14, 2), sekunde = zahl(17, 2);
    // The month is tested before tage_im_monat uses it as an index, so the order of these
    // conditions matters. Year 0 is refused, and with it a zeroed date.
    if (jahr < 1 || monat < 1 || monat > 12 || tag < 1 || tag > tage_im_monat(jahr, monat) ||
        stunde < 0 || stunde > 23 || minute < 0 || minute > 59 || sekunde < 0 || sekunde > 59)
        return std::nullopt;

    int ms = 0;
    subsec = ohne_rand(subsec);
    bool nur_ziffern = !subsec.empty();
    for (char c : subsec) nur_ziffern = nur_ziffern && ziffer(c);
    if (nur_ziffern) {
        // A decimal fraction: "5" is half a second, "034" 34 ms; digits past the third are cut.
        int stelle = 100;
        // stelle is the weight of the digit: 100, 10, 1, then 0, which ends the loop. "0349" adds
        // 0, 30 and 4.
        for (std::size_t i = 0; i < subsec.size() && stelle > 0; ++i, stelle /= 10)
            ms += (subsec[i] - '0') * stelle;
    }
    return zeit_aus(jahr, monat, tag, stunde, minute, sekunde, ms);
}

std::int64_t zeit_aus_zeitpunkt(std::chrono::system_clock::time_point zeitpunkt) {
    using namespace std::chrono;
    // floor keeps the remainder from going negative before 1970: -0.3 s splits into second -1 and
    // 700 ms.
    const auto sekunden = floor<seconds>(zeitpunkt);
    const int ms = int(duration_cast<milliseconds>(zeitpunkt - sekunden).count());
    const std::tm t = datei::lokalzeit(time_point_cast<system_clock::duration>(sekunden));
    // tm counts years from 1900 and months from 0. A leap second 60 is held at 59, the highest
    // second zeit_aus_exif accepts too.
    return zeit_aus(t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                    std::min(t.tm_sec, 59), ms);
}

std::string aufnahmezeit_text(std::int64_t zeit) {
    std::int64_t tage = zeit / MS_JE_TAG;
    std::int64_t rest = zeit % MS_JE_TAG;
    // Division cuts towards zero, so times before 1970 borrow a day: -1 becomes day -1 with
    // 86,399,999 ms, shown as 1969-12-31T23:59:59.99.
    if (rest < 0) {
        rest += MS_JE_TAG;
        --tage;
    }
    const Datum d = datum_aus_tagen(tage);
    const int ms = int(rest % 1000);
    const int sekunden = int(rest / 1000);
    char puffer[48];
    std::snprintf(puffer, sizeof puffer, "%04lld-%02d-%02dT%02d:%02d:%02d.%02d",
                  static_cast<long long>(d.jahr), d.monat, d.tag, sekunden / 3600,
                  sekunden / 60 % 60, sekunden % 60, ms / 10);
    return puffer;
}

}  // namespace culling
