/*
 * Checks how a message template is filled from an entry and how gaps left in the text are found
 * again. vorlage_fuellen replaces {name} and {bezug}, putting a bracketed hint where a value is
 * missing; platzhalter_offen then lists such bracketed hints. The two must agree on the form of
 * the hints, which the last test checks by running one after the other.
 */
#include <gtest/gtest.h>

#include "models_db/vorlage.h"

using namespace models_db;
using V = std::vector<std::string>;

namespace {

Eintrag mit_namen(const char* name, const char* portalname) {
    Eintrag e = leerer_eintrag(1);
    e.name = name;
    e.portalname = portalname;
    return e;
}

}  // namespace

// Each {name} is replaced, while the unknown {x} stays as it is. Values are trimmed first, so a
// reference of two spaces counts as missing. A name is cut at its first space, so "Anna-Maria"
// keeps its hyphenated part.
TEST(VorlageFuellen, NameUndBezug) {
    struct Fall {
        const char* name;
        const char* portalname;
        const char* bezug;
        const char* aus;
    } faelle[] = {
        {"Anna", "Lumi", "dein Bild am See", "Hallo Anna, {x} dein Bild am See. Anna"},
        {"Anna", "", "", "Hallo Anna, {x} [konkreter Bezug einfuegen]. Anna"},
        {"", "", "  ", "Hallo [Name], {x} [konkreter Bezug einfuegen]. [Name]"},
        {" Anna ", "  ", " das Licht ", "Hallo Anna, {x} das Licht. Anna"},
        {"Änne", " Ørsted ", "", "Hallo Änne, {x} [konkreter Bezug einfuegen]. Änne"},
        // The first name greets; the handle only when there is no name.
        {" Lena Hoffmann", "lena.h.foto", "x", "Hallo Lena, {x} x. Lena"},
        {"Anna-Maria von Berg", "", "x", "Hallo Anna-Maria, {x} x. Anna-Maria"},
        {"", " lena.h.foto ", "x", "Hallo lena.h.foto, {x} x. lena.h.foto"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(vorlage_fuellen("Hallo {name}, {x} {bezug}. {name}",
                                  mit_namen(f.name, f.portalname), f.bezug),
                  f.aus);
}

// An English template gets English fill-in texts; the name tells a template's language.
TEST(VorlageFuellen, SpracheDerVorlage) {
    const Eintrag e = mit_namen("", "");
    EXPECT_EQ(vorlage_fuellen("Hi {name}, {bezug}", e, "", "en"),
              "Hi [Name], [insert a specific reference]");
    // The English hint must also be recognised as open, or an unfinished English message would
    // look complete.
    EXPECT_EQ(platzhalter_offen(vorlage_fuellen("{bezug}", e, "", "en")),
              V{"[insert a specific reference]"});
    // Case does not matter and the word may stand anywhere in the name, but "Engl" alone is not
    // enough. Without a match the language is "de".
    const std::pair<const char*, const char*> namen[] = {
        {"6 English short", "en"},
        {"Englisch lang", "en"},
        {"ENGLISH", "en"},
        {"1 Erstanfrage kurz", "de"},
        {"", "de"},
        {"Engl", "de"},
    };
    for (const auto& [name, sprache] : namen) EXPECT_EQ(vorlage_sprache(name), sprache) << name;
}

// Only the exact tokens count: a capital letter, a format suffix or a missing closing brace leaves
// the text alone. In "{{name}}" the inner token is replaced and the outer braces remain, giving
// "{Anna}".
TEST(VorlageFuellen, KeineAnderenKlammernUndLeereVorlage) {
    Eintrag e = mit_namen("Anna", "");
    EXPECT_EQ(vorlage_fuellen("{Name} {{name}} {name:>5} {bezug", e, "b"),
              "{Name} {Anna} {name:>5} {bezug");
    EXPECT_EQ(vorlage_fuellen("", e, "b"), "");
    EXPECT_EQ(vorlage_fuellen("{name}", Eintrag{}), "[Name]");
}

// A placeholder has 2 to 40 characters between its brackets and no line break. Repeats are
// reported once, and the result is sorted rather than in text order, so "[Name]" precedes
// "[konkreter Bezug einfuegen]". A match begins at the first opening bracket and ends at the next
// closing one: "[[x]]" yields "[[x]", whose content "[x" just reaches the minimum.
TEST(PlatzhalterOffen, FundeUndGrenzen) {
    std::string vierzig(40, 'x'), einundvierzig(41, 'x');
    struct Fall {
        std::string text;
        V aus;
    } faelle[] = {
        {"Hallo [Name], [konkreter Bezug einfuegen]", {"[Name]", "[konkreter Bezug einfuegen]"}},
        {"[konkreter Bezug einfuegen] [Name]", {"[Name]", "[konkreter Bezug einfuegen]"}},
        {"[a] [ab]", {"[ab]"}},
        {"[" + vierzig + "]", {"[" + vierzig + "]"}},
        {"[" + einundvierzig + "]", {}},
        {"[Na\nme]", {}},
        {"[Na\r\nme]", {}},
        {"[] [x]", {}},
        {"[ÄÖ]", {"[ÄÖ]"}},  // two characters, four bytes
        {"[Name] und [Name] und [Name]", {"[Name]"}},
        {"[a[bc]", {"[a[bc]"}},
        {"[[x]]", {"[[x]"}},
        {"[zz] [Aa] [ä]", {"[Aa]", "[zz]"}},
        {"offen [ohne Ende", {}},
    };
    for (const auto& f : faelle) EXPECT_EQ(platzhalter_offen(f.text), f.aus) << f.text;
}

// Forty "ü" take 80 bytes yet are within the limit; one more makes 41 characters and the
// placeholder is no longer reported.
TEST(PlatzhalterOffen, VierzigZeichenZaehlenCodepunkteNichtBytes) {
    std::string vierzig_umlaute;
    for (int i = 0; i < 40; ++i) vierzig_umlaute += "ü";
    EXPECT_EQ(platzhalter_offen("[" + vierzig_umlaute + "]"), V{"[" + vierzig_umlaute + "]"});
    EXPECT_EQ(platzhalter_offen("[" + vierzig_umlaute + "ü]"), V{});
}

TEST(PlatzhalterOffen, GefuellteVorlageOhneNamenMeldetBeide) {
    auto text = vorlage_fuellen("Hallo {name}, {bezug}", leerer_eintrag(1), "");
    EXPECT_EQ(platzhalter_offen(text), (V{"[Name]", "[konkreter Bezug einfuegen]"}));
}
