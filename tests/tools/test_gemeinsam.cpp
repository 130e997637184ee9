// The tools' shared scaffolding: escaping for the terminal, the option parser, the help text and
// the choice of language.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/gemeinsam.h"

namespace werkzeug {
namespace {

TEST(Sicher, EscapesWhatCouldForgeALineOrReachTheTerminal) {
    struct Fall {
        std::string ein, aus;
    };
    // The NUL row passes its length, 5, because a string made from the bare literal would end at
    // the zero byte. The C1 row splits its literal because the 2 is a hex digit and would
    // otherwise become part of the \x9b escape. In the expected texts each escaped byte has
    // exactly two hex digits, and valid printable UTF-8 passes through unchanged.
    const Fall faelle[] = {
        {"Anna Müller ✓ 📷", "Anna Müller ✓ 📷"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"rot\x1b[31m", "rot\\x1b[31m"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        // C1 controls act like ESC; U+00A0 right after them is an ordinary character.
        {"c1\xc2\x9b"
         "2J",
         "c1\\xc2\\x9b2J"},
        {"nbsp\xc2\xa0.", "nbsp\xc2\xa0."},
        // Broken UTF-8: a lone continuation byte, a cut-off sequence, an overlong form, a lead
        // byte no sequence starts with.
        {"a\x80z", "a\\x80z"},
        {"ende\xc3", "ende\\xc3"},
        {"\xe2\x82z", "\\xe2\\x82z"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xf8\x88\x80\x80", "\\xf8\\x88\\x80\\x80"},
    };
    // The message shows the escaped form, so a failure does not send the raw control bytes to the
    // terminal.
    for (const auto& f : faelle) EXPECT_EQ(sicher(f.ein), f.aus) << f.aus;
}

// The table serves both the parser tests and the help test. An entry with .wert takes a value, one
// without is a switch, and the texts are given in German first, then English. The order matters:
// --leise has no text and joins the row of the entry directly before it.
constexpr Option OPTIONEN[] = {
    {.name = "--json", .hilfe = {"als JSON", "as JSON"}},
    {.name = "--strenge",
     .wert = {"ZAHL", "NUMBER"},
     .hilfe = {"wie streng, {min} bis {max}\nzweite Zeile",
               "how strict, {min} to {max}\nsecond line"}},
    {.name = "--daten", .wert = {"ORDNER", "FOLDER"}, .hilfe = {"Datenordner", "data folder"}},
    {.name = "--laut",
     .hilfe = {"laut",
               "loud: a text longer than a terminal line is wrapped at its spaces, and each of "
               "its further lines starts in the column of the texts"}},
    {.name = "--leise"},
};

TEST(Zerlegen, OptionsValuesAndWords) {
    set_sprache("de");
    struct Fall {
        std::vector<std::string> argumente;
        std::vector<std::pair<std::string, std::string>> erwartet;
    };
    // A plain word comes back with an empty option name and a switch with an empty value. Only the
    // first equals sign separates, so --strenge=0.3=x keeps "0.3=x", and --daten= is a given but
    // empty value rather than a missing one. A lone dash is a word.
    const Fall faelle[] = {
        {{"ordner", "--json", "--strenge", "0.3"},
         {{"", "ordner"}, {"--json", ""}, {"--strenge", "0.3"}}},
        {{"--strenge=0.3=x"}, {{"--strenge", "0.3=x"}}},
        {{"--daten="}, {{"--daten", ""}}},
        // A value is taken as it stands, even when it looks like an option.
        {{"--daten", "--json"}, {{"--daten", "--json"}}},
        {{"-", "--leise"}, {{"", "-"}, {"--leise", ""}}},
        // The shared options are for vorab(), not for the tool.
        {{"--en", "--de", "--help", "-h", "--version", "x"}, {{"", "x"}}},
    };
    for (const auto& f : faelle) {
        // The results are turned into pairs, which compare as a whole and which GoogleTest can
        // print.
        std::vector<std::pair<std::string, std::string>> ergebnis;
        for (const auto& a : zerlegen(f.argumente, OPTIONEN))
            ergebnis.emplace_back(a.option, a.wert);
        EXPECT_EQ(ergebnis, f.erwartet) << f.argumente.front();
    }
}

TEST(Zerlegen, WrongCallsNameTheArgumentEscaped) {
    struct Fall {
        std::vector<std::string> argumente;
        std::string sprache, grund;
    };
    // Names must match exactly, including upper and lower case. A switch takes no value, so
    // --json=ja and even the shared --en=1 are unknown options and are quoted whole. A value is
    // missing only when its option comes last, since otherwise the next argument would be taken.
    const Fall faelle[] = {
        {{"--farbe"}, "de", "Unbekannte Option: --farbe"},
        {{"-x"}, "en", "Unknown option: -x"},
        {{"--JSON"}, "de", "Unbekannte Option: --JSON"},
        {{"--json=ja"}, "de", "Unbekannte Option: --json=ja"},
        {{"--en=1"}, "en", "Unknown option: --en=1"},
        {{"--farbe\x1b[2J"}, "en", "Unknown option: --farbe\\x1b[2J"},
        {{"ordner", "--strenge"}, "de", "Die Option --strenge braucht einen Wert"},
        {{"--daten"}, "en", "The option --daten needs a value"},
    };
    for (const auto& f : faelle) {
        // zerlegen gets no language of its own; its messages follow the one set here, so it must
        // be set before the call.
        set_sprache(f.sprache);
        try {
            zerlegen(f.argumente, OPTIONEN);
            // Reached only when nothing was thrown. It marks the test as failed and lets the
            // remaining rows run.
            ADD_FAILURE() << "accepted: " << f.grund;
        } catch (const Aufruffehler& fehler) {
            EXPECT_EQ(fehler.text, f.grund);
        }
    }
}

TEST(Hilfe, NamesEveryOptionTheExitCodesAndExamplesInBothLanguages) {
    // The codes differ in width so that the alignment shows: the explanation of 0 has to start in
    // the same column as that of 130.
    constexpr Exitcode EXITCODES[] = {{0, {"fertig", "done"}}, {130, {"abgebrochen", "cancelled"}}};
    // This description brings its own usage lines, so hilfe prints those instead of making them
    // from the options. The numbers for {min} and {max} come from platzhalter.
    const Beschreibung werkzeug{
        .name = "probe",
        .aufruf = {"Aufruf: probe ORDNER", "Usage: probe FOLDER"},
        .zweck = {"Prueft.", "Checks."},
        .optionen = OPTIONEN,
        .exitcodes = EXITCODES,
        .beispiele = {"probe ~/Bilder --json", "probe ~/Pictures --en"},
        .platzhalter = {{"min", 0.15}, {"max", 0.8}},
    };
    set_sprache("en");
    const std::string en = hilfe(werkzeug);
    EXPECT_TRUE(en.starts_with("Usage: probe FOLDER\n\nChecks.\n\nOptions:\n")) << en;
    // The texts start in one column, further lines of a text too; a switch without a text of its
    // own shares the row before it.
    EXPECT_NE(
        en.find("\n  --json            as JSON\n"
                "  --strenge NUMBER  how strict, 0.15 to 0.8\n"
                "                    second line\n"
                "  --daten FOLDER    data folder\n"
                "  --laut, --leise   loud: a text longer than a terminal line is wrapped at its\n"
                "                    spaces, and each of its further lines starts in the column\n"
                "                    of the texts\n"),
        std::string::npos)
        << en;
    // size() counts bytes, which equals terminal columns only while the lines are plain ASCII.
    std::istringstream zeilen(en);
    for (std::string zeile; std::getline(zeilen, zeile);) EXPECT_LE(zeile.size(), 80u) << zeile;
    for (const char* gemeinsam : {"  --en, --de ", "  -h, --help ", "  --version "})
        EXPECT_NE(en.find(gemeinsam), std::string::npos) << gemeinsam;
    EXPECT_NE(en.find("\n\nExit status:\n  0    done\n  130  cancelled\n"), std::string::npos)
        << en;
    // Only the example of the chosen language is printed, and the help ends with exactly one line
    // break.
    EXPECT_TRUE(en.ends_with("\n\nExamples:\n  probe ~/Pictures --en\n")) << en;

    set_sprache("de");
    const std::string de = hilfe(werkzeug);
    EXPECT_TRUE(de.starts_with("Aufruf: probe ORDNER\n\nPrueft.\n\nOptionen:\n")) << de;
    // The column follows the widest entry of the language. In English that is "--strenge NUMBER"
    // with 16 characters, so texts start after 20; in German it is "--laut, --leise" with 15, so
    // they start after 19. Both include two spaces on each side.
    EXPECT_NE(de.find("  --strenge ZAHL   wie streng, 0.15 bis 0.8\n"), std::string::npos) << de;
    EXPECT_NE(de.find("\n\nExit-Codes:\n  0    fertig\n"), std::string::npos) << de;
    EXPECT_NE(de.find("\n\nBeispiele:\n  probe ~/Bilder --json\n"), std::string::npos) << de;
    // The version text has no line break at its end.
    EXPECT_EQ(version(werkzeug), "probe (Ovrenta Kadrona) 1.0");
}

TEST(Sprache, FlagsWinOverTheEnvironmentAndEnWinsOverDe) {
    struct Fall {
        std::vector<std::string> argumente;
        std::string umgebung, erwartet;
    };
    // With both flags present English wins in either order. The last row shows that only the exact
    // spelling counts: --EN, -en and --en=1 are passed over, and the environment decides.
    const Fall faelle[] = {
        {{}, "de", "de"},
        {{}, "en", "en"},
        {{"--de"}, "en", "de"},
        {{"x", "--en"}, "de", "en"},
        {{"--de", "--en"}, "de", "en"},
        {{"--en", "--de"}, "de", "en"},
        {{"--EN", "-en", "--en=1"}, "de", "de"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(sprache_waehlen(f.argumente, f.umgebung), f.erwartet) << f.umgebung;
}

// Without usage lines of its own a tool's usage is made from its option table: alternatives,
// an option inside the one it needs, a repeatable one, the language switch last, wrapped under
// the first word; with commands, one line each with the options of that command.
TEST(Aufruf, AusDerOptionstabelleInGruppenUndUmbrochen) {
    // The form ties an option to the one before it, so the order of the entries is part of the
    // result: Oder puts it in the same brackets behind a bar, Darin nests it inside them. The
    // beispiel text replaces the value word in the usage, with its placeholder filled in, so
    // {vorgabe} becomes 0.45. A repeatable option gets an ellipsis.
    constexpr Option EINFACH[] = {
        {.name = "--strenge",
         .wert = {"ZAHL", "NUMBER"},
         .hilfe = {"streng", "strict"},
         .beispiel = {"{vorgabe}", "{vorgabe}"}},
        {.name = "--aussortieren", .hilfe = {"raus", "out"}},
        {.name = "--zuruecknehmen", .hilfe = {"zurueck", "back"}, .form = Aufrufform::Oder},
        {.name = "--xmp", .hilfe = {"xmp", "xmp"}},
        {.name = "--xmp-stil",
         .wert = {"S", "S"},
         .hilfe = {"stil", "style"},
         .beispiel = {"adobe|voll", "adobe|voll"},
         .form = Aufrufform::Darin},
        {.name = "--entscheiden",
         .wert = {"DATEI=WERT", "FILE=VALUE"},
         .hilfe = {"entscheiden", "decide"},
         .mehrfach = true},
        {.name = "--ein-sehr-langer-schalter-zum-umbrechen", .hilfe = {"lang", "long"}},
    };
    // The empty aufruf is what makes the usage come from the table. The words for the plain
    // arguments follow the name directly.
    const Beschreibung einfach{.name = "probe",
                               .aufruf = {},
                               .zweck = {},
                               .optionen = EINFACH,
                               .exitcodes = {},
                               .beispiele = {},
                               .platzhalter = {{"vorgabe", 0.45}},
                               .woerter = {"ORDNER", "FOLDER"}};
    set_sprache("de");
    // Further lines are indented by 14, the length of "Aufruf: probe ". A bracketed group is kept
    // together: the first line is 72 characters long, and the --xmp group with its nested option
    // moves to the next line as a whole.
    EXPECT_EQ(aufruf(einfach),
              "Aufruf: probe ORDNER [--strenge 0.45] [--aussortieren | --zuruecknehmen]\n"
              "              [--xmp [--xmp-stil adobe|voll]] [--entscheiden DATEI=WERT \u2026]\n"
              "              [--ein-sehr-langer-schalter-zum-umbrechen] [--en]");
    // The help opens with the same generated usage, so the two cannot differ here.
    EXPECT_TRUE(hilfe(einfach).starts_with(aufruf(einfach) + "\n\n"));
    set_sprache("en");
    EXPECT_TRUE(aufruf(einfach).starts_with("Usage: probe FOLDER [--strenge 0.45] "))
        << aufruf(einfach);

    constexpr std::string_view BEFEHLE[] = {"liste", "export", "import"};
    // An option without befehle belongs to all commands and is shown before the command; the
    // others name their commands separated by spaces and appear behind them. Pflicht leaves out
    // the brackets, and an Oder entry joins it with a bar.
    constexpr Option MIT_BEFEHLEN[] = {
        {.name = "--daten", .wert = {"ORDNER", "FOLDER"}, .hilfe = {"daten", "data"}},
        {.name = "--suche", .wert = {"TEXT", "TEXT"}, .hilfe = {"s", "s"}, .befehle = "liste"},
        {.name = "--vcard",
         .wert = {"DATEI", "FILE"},
         .hilfe = {"v", "v"},
         .form = Aufrufform::Pflicht,
         .befehle = "export import"},
        {.name = "--ics",
         .wert = {"DATEI", "FILE"},
         .hilfe = {"i", "i"},
         .form = Aufrufform::Oder,
         .befehle = "export"},
        {.name = "--trennzeichen", .wert = {"Z", "C"}, .hilfe = {"t", "t"}, .befehle = "export"},
    };
    const Beschreibung befehle{.name = "probe",
                               .aufruf = {},
                               .zweck = {},
                               .optionen = MIT_BEFEHLEN,
                               .exitcodes = {},
                               .beispiele = {},
                               .befehle = BEFEHLE};
    set_sprache("de");
    // The alternatives are worked out for each command: export has both --vcard and --ics, while
    // import drops --ics and keeps --vcard alone. The padding around "oder:" puts the program name
    // in the same column in each usage line.
    EXPECT_EQ(aufruf(befehle),
              "Aufruf: probe [--daten ORDNER] [--en] liste [--suche TEXT]\n"
              "  oder: probe [--daten ORDNER] [--en] export --vcard DATEI | --ics DATEI\n"
              "              [--trennzeichen Z]\n"
              "  oder: probe [--daten ORDNER] [--en] import --vcard DATEI");
    set_sprache("en");
    EXPECT_EQ(aufruf(befehle),
              "Usage: probe [--daten FOLDER] [--en] liste [--suche TEXT]\n"
              "  or:  probe [--daten FOLDER] [--en] export --vcard FILE | --ics FILE\n"
              "             [--trennzeichen C]\n"
              "  or:  probe [--daten FOLDER] [--en] import --vcard FILE");
    // The indexes refer to the table above: 2 is --vcard, 3 is --ics and 0 is --daten, which names
    // no command and so belongs to any of them. Reordering the table changes what is checked here.
    EXPECT_TRUE(gehoert_zu(MIT_BEFEHLEN[2], "import"));
    EXPECT_FALSE(gehoert_zu(MIT_BEFEHLEN[3], "import"));
    EXPECT_TRUE(gehoert_zu(MIT_BEFEHLEN[0], "liste"));
    EXPECT_EQ(befehle_von(MIT_BEFEHLEN[2]), "export and import");
    // Without a second argument the list ends with the "or" of the current language; a given word
    // replaces it and is used as it stands. A single entry gets no joining word.
    EXPECT_EQ(aufzaehlung({"a", "b", "c"}), "a, b or c");
    set_sprache("de");
    EXPECT_EQ(aufzaehlung({"a"}), "a");
    EXPECT_EQ(aufzaehlung({"a", "b"}, "und"), "a und b");
}

// The rule table sets what each option says, hands the words over and names the options given.
TEST(Anwenden, JedeRegelSetztIhrenWert) {
    struct Ziel {
        bool json = false;
        std::string daten;
        std::vector<std::string> woerter;
    };
    // Each rule pairs an option with the function that stores it in the target. The function of a
    // switch ignores the value it is handed.
    static constexpr Regel<Ziel> REGELN[] = {
        {{.name = "--json", .hilfe = {"j", "j"}},
         [](Ziel& z, const std::string&) { z.json = true; }},
        {{.name = "--daten", .wert = {"ORDNER", "FOLDER"}, .hilfe = {"d", "d"}},
         [](Ziel& z, const std::string& wert) { z.daten = wert; }},
    };
    // Shows that the options can be taken from the rules at compile time and keep the order of the
    // table.
    static_assert(optionen_von(REGELN)[1].name == "--daten");
    Ziel z;
    // The last function receives the plain words. The shared --en reaches neither a rule nor the
    // words, and does not appear among the options returned.
    const auto gegeben =
        anwenden({"a", "--daten=x", "--en", "b", "--json"}, REGELN, z,
                 [](Ziel& z, const std::string& wort) { z.woerter.push_back(wort); });
    EXPECT_TRUE(z.json);
    EXPECT_EQ(z.daten, "x");
    EXPECT_EQ(z.woerter, (std::vector<std::string>{"a", "b"}));
    // This has to stop the test on a wrong size, because the elements are read by index below.
    // They stand in the order of the call: --daten comes first although --json leads the table.
    ASSERT_EQ(gegeben.size(), 2u);
    EXPECT_EQ(gegeben[0]->name, "--daten");
    EXPECT_EQ(gegeben[1]->name, "--json");
}

}  // namespace
}  // namespace werkzeug
