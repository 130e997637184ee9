/*
 * Checks the Unicode-aware text helpers and the conversions between German and ISO dates. The text
 * cases show that trimming, lower-casing and cutting work on UTF-8 characters rather than single
 * bytes. The date functions signal bad input differently: deutsch_zu_iso and iso_plus_tage return
 * an empty string, while iso_zu_deutsch hands its input back.
 */
#include <gtest/gtest.h>

#include "models_db/datum.h"
#include "models_db/text.h"

using namespace models_db;

// White space is removed at both ends only; the space in "x y" stays. Input made up of white space
// becomes empty.
TEST(Text, TrimmenEntferntUnicodeLeerraum) {
    struct Fall {
        std::string ein, aus;
    } faelle[] = {
        {"  Anna \t\n", "Anna"},
        {"\u00a0\u2003Änne\u3000", "Änne"},  // no-break, em and ideographic space
        {"\u2028x y\u2029", "x y"},          // line and paragraph separators
        {"\xc2\x85Ørsted\x1f", "Ørsted"},    // NEL and an ASCII separator
        {"   ", ""},
        {"", ""},
        {"\u200bA\u200b", "\u200bA\u200b"},  // zero-width space is not white space
    };
    for (const auto& f : faelle) EXPECT_EQ(trimmen(f.ein), f.aus) << f.ein;
}

TEST(Text, KleinIstUnicodeUndLaesstUngueltigeBytesStehen) {
    EXPECT_EQ(klein("ÄNNE Élodie ØRSTED"), "änne élodie ørsted");
    EXPECT_EQ(klein("ΣΟΦΙΑ"), "σοφια");
    // The result can be shorter in bytes than the input: this sign takes three bytes in UTF-8, the
    // k one.
    EXPECT_EQ(klein("KELVIN \u212a"), "kelvin k");  // the Kelvin sign lower-cases to ASCII k
    // The literal is split because a hex escape takes in all hex digits that follow, and C is one.
    EXPECT_EQ(klein("AB\xff"
                    "C"),
              "ab\xff"
              "c");
    EXPECT_EQ(klein("MiXeD 123"), "mixed 123");
}

// Four characters of "ÄÖÜabc" are seven bytes, so a byte count would cut inside an umlaut. A limit
// beyond the end returns the whole text.
TEST(Text, ErsteZeichenZaehltCodepunkte) {
    EXPECT_EQ(erste_zeichen("ÄÖÜabc", 4), "ÄÖÜa");
    EXPECT_EQ(erste_zeichen("ab", 10), "ab");
}

// Two-digit years up to 68 fall in the 2000s and from 69 in the 1900s. Years of three or five
// digits, a three-digit day, impossible dates and trailing text give an empty string. ISO input is
// accepted and padded, but not with a time.
TEST(Datum, DeutschZuIso) {
    struct Fall {
        std::string ein, aus;
    } faelle[] = {
        {"1.9.2026", "2026-09-01"},
        {"01.09.2026", "2026-09-01"},
        {" 01.09.2026 ", "2026-09-01"},
        {"1.9.26", "2026-09-01"},
        {"31.12.68", "2068-12-31"},
        {"1.1.69", "1969-01-01"},
        {"1.1.99", "1999-01-01"},
        {"1.1.00", "2000-01-01"},
        {"2026-09-01", "2026-09-01"},
        {"2026-9-1", "2026-09-01"},
        {"29.02.2024", "2024-02-29"},
        {"29.02.2025", ""},
        {"31.02.2026", ""},
        {"32.01.2026", ""},
        {"1.13.2026", ""},
        {"0.1.2026", ""},
        {"1.9.026", ""},
        {"1.9.20261", ""},
        {"001.9.2026", ""},
        {"1.9.2026x", ""},
        {"2026-09-01T08:00", ""},
        {"morgen", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& f : faelle) EXPECT_EQ(deutsch_zu_iso(f.ein), f.aus) << f.ein;
}

// A time is dropped here, unlike in deutsch_zu_iso. Whatever is not a real date, such as
// 2026-02-30, comes back unchanged, so the text is not lost.
TEST(Datum, IsoZuDeutsch) {
    struct Fall {
        std::string ein, aus;
    } faelle[] = {
        {"2026-09-01", "01.09.2026"},
        {"2026-09-01T08:00:00", "01.09.2026"},
        {"2026-9-1", "01.09.2026"},
        {"", ""},
        {"Wort", "Wort"},
        {"2026-02-30", "2026-02-30"},
    };
    for (const auto& f : faelle) EXPECT_EQ(iso_zu_deutsch(f.ein), f.aus) << f.ein;
}

// 2024 is a leap year: February 25 plus 7 passes the 29th and lands on March 3. One day after
// 9999-12-31 would need a five-digit year, so the result is empty.
TEST(Datum, IsoPlusTage) {
    EXPECT_EQ(iso_plus_tage("2026-12-28", 7), "2027-01-04");
    EXPECT_EQ(iso_plus_tage("2024-02-25", 7), "2024-03-03");
    EXPECT_EQ(iso_plus_tage("2026-03-01", -1), "2026-02-28");
    EXPECT_EQ(iso_plus_tage("kein Datum", 7), "");
    EXPECT_EQ(iso_plus_tage("9999-12-31", 1), "");
}

TEST(Datum, HeuteIstIsoUndLesbar) {
    auto heute = heute_iso();
    EXPECT_EQ(heute.size(), 10u);
    EXPECT_TRUE(iso_lesen(heute).has_value());
    EXPECT_EQ(deutsch_zu_iso(iso_zu_deutsch(heute)), heute);
}
