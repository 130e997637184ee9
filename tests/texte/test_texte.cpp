/*
 * Checks how values are put into the placeholders of a text, how a text is looked up when a
 * translation is missing, and how numbers are written. Number output has to depend on the number
 * form handed over and not on the locale of the process. The locale test changes that process-wide
 * setting and restores it at its end, so that later tests start from the earlier one.
 */
#include "texte/texte.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

TEST(Formatieren, PlatzhalterUndFormate) {
    struct Fall {
        const char* text;
        texte::Werte werte;
        const char* erwartet;
    };
    // Halves go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14. A name without a value
    // stays in the text with its braces, and doubled braces become single ones.
    const Fall faelle[] = {
        {"{ueber:.1%}", {{"ueber", 0.0345}}, "3.5%"},
        {"{wert:.0f}", {{"wert", 12.5}}, "12"},
        {"{wert:.0f}", {{"wert", 13.5}}, "14"},
        {"{wert:.0f}", {{"wert", 0.4}}, "0"},
        {"{wert:.2f}  ({text})", {{"wert", 0.2999}, {"text", std::string("x")}}, "0.30  (x)"},
        {"{pct:.0%}", {{"pct", 0.13}}, "13%"},
        {"{a} von {b}", {{"a", 1LL}, {"b", 5LL}}, "1 von 5"},
        {"{{name}} und {name}", {{"name", std::string("Lumi")}}, "{name} und Lumi"},
        {"{fehlt} {x}", {{"x", std::string("y")}}, "{fehlt} y"},
        {"ohne }} {{", {{"x", 1LL}}, "ohne } {"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(texte::formatieren(f.text, f.werte), f.erwartet) << f.text;
}

TEST(Nachschlagen, FaelltAufDeutschUndSchluesselZurueck) {
    // The English table lacks "b" and there is no French table, so both lookups end at the German
    // text. "zz" is in no table and comes back as the key itself.
    texte::Tabelle t{{"de", {{"a", "A-de"}, {"b", "B-de"}}}, {"en", {{"a", "A-en"}}}};
    EXPECT_EQ(texte::nachschlagen(t, "en", "a"), "A-en");
    EXPECT_EQ(texte::nachschlagen(t, "en", "b"), "B-de");
    EXPECT_EQ(texte::nachschlagen(t, "fr", "a"), "A-de");
    EXPECT_EQ(texte::nachschlagen(t, "en", "zz"), "zz");
}

}  // namespace

TEST(Formatieren, ZahlenUnabhaengigVomGebietsschema) {
    // Qt sets the process locale from the environment; a German one writes "0,45" in printf.
    const char* vorher = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the string the pointer
    // refers to.
    const std::string gemerkt = vorher ? vorher : "C";
#ifdef _WIN32
    ASSERT_TRUE(std::setlocale(LC_ALL, "German_Germany"));
#else
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"))
        << "the locale de_DE.UTF-8 is missing (scripts/bootstrap test generates it)";
#endif
    char printf_text[32];
    std::snprintf(printf_text, sizeof printf_text, "%.2f", 0.45);
    EXPECT_STREQ(printf_text, "0,45");  // the locale is really active
    // No number form is passed here, so the point is expected although printf has just written a
    // comma.
    EXPECT_EQ(texte::formatieren("{wert:.2f}", {{"wert", 0.45}}), "0.45");
    EXPECT_EQ(texte::formatieren("{pct:.1%}", {{"pct", 0.035}}), "3.5%");
    EXPECT_EQ(texte::fest(1234.5, 1), "1234.5");
    std::setlocale(LC_ALL, gemerkt.c_str());
}

TEST(Formatieren, ZahlenInDerFormDerSprache) {
    struct Fall {
        const char* sprache;
        const char* text;
        texte::Wert wert;
        const char* soll;
    };
    // German gets a decimal comma and a space before the percent sign, so 0.0345 becomes "3,5 %".
    // A value that is already text, "1.5", is left alone, and 1234 gets no thousands separator.
    const Fall faelle[] = {
        {"de", "{w:.2f}", 0.45, "0,45"},    {"en", "{w:.2f}", 0.45, "0.45"},
        {"de", "{w:.0%}", 0.456, "46 %"},   {"en", "{w:.0%}", 0.456, "46%"},
        {"de", "{w:.1%}", 0.0345, "3,5 %"}, {"de", "{w}", 0.15, "0,15"},
        {"de", "{w}", 1234LL, "1234"},      {"de", "{w}", std::string("1.5"), "1.5"},
        {"de", "{w:.0f}", 1234.4, "1234"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(texte::formatieren(f.text, {{"w", f.wert}}, texte::zahlform(f.sprache)), f.soll)
            << f.sprache << " " << f.text;
}
