// Both tools and the program as a user meets them on the command line: the language they speak,
// their help and version, and how they report a wrong call.
#include <gtest/gtest.h>

#ifdef __linux__

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ausfuehren.h"
#include "temp_ordner.h"

namespace {

namespace fs = std::filesystem;

// Keeps the two output streams apart, so that a test can tell on which of them a text appeared.
// The code stays -1 until a run sets it.
struct Lauf {
    int code = -1;
    std::string aus, fehler;
};

// Runs the program with exactly these language variables (the others unset) and no display.
Lauf ausfuehren(const std::string& programm, const std::vector<std::string>& umgebung,
                const std::vector<std::string>& argumente) {
    testhilfe::TempOrdner tmp;
    // The order is the one env expects: first the -u removals, then the NAME=value settings, then
    // the program and its arguments. A setting placed behind the program would reach it as an
    // ordinary argument.
    std::vector<std::string> aufruf;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "DISPLAY",
                             "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        aufruf.insert(aufruf.end(), {"-u", name});
    aufruf.insert(aufruf.end(), umgebung.begin(), umgebung.end());
    aufruf.push_back(programm);
    aufruf.insert(aufruf.end(), argumente.begin(), argumente.end());
    // The last argument names the file that receives stderr. It is read into the result before tmp
    // goes out of scope.
    const auto a = testhilfe::ausfuehren("env", aufruf, (tmp / "stderr").string());
    return {a.code, a.ausgabe, testhilfe::lesen(tmp / "stderr")};
}

// The name is the one expected in usage, version and examples, programm is what gets started, and
// quelle is the source file searched for option literals.
struct Werkzeug {
    const char* name;
    const char* programm;
    const char* quelle;
};
// The option literals of a source text: "-h", "--strenge", never "-" alone or "--".
std::set<std::string> optionen_in(const std::string& quelle) {
    std::set<std::string> gefunden;
    // Every quote followed by a dash is a candidate, including a closing quote that happens to
    // stand before one. The checks below sort those out, and the set drops repeated options.
    for (std::size_t i = quelle.find("\"-"); i != std::string::npos;
         i = quelle.find("\"-", i + 1)) {
        const std::size_t ende = quelle.find('"', i + 1);
        const std::string wort = quelle.substr(i + 1, ende - i - 1);
        const std::size_t anfang = wort.starts_with("--") ? 2 : 1;
        // The size is checked before the character is read: for "--" the name would begin at 2,
        // which is also the length, so the word is dropped. The character set refuses literals
        // with "=", spaces or capitals. The cast is needed because isalpha is undefined for
        // negative char values.
        const bool option =
            ende != std::string::npos && wort.size() > anfang &&
            std::isalpha(static_cast<unsigned char>(wort[anfang])) &&
            wort.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos;
        if (option) gefunden.insert(wort);
    }
    return gefunden;
}

// The text names the option as a whole word ("--xmp" is not named by "--xmp-stil").
bool benennt(const std::string& text, const std::string& option) {
    // A rejected hit does not end the search: when "--xmp-stil" comes first, the loop goes on to a
    // later "--xmp".
    for (std::size_t i = text.find(option); i != std::string::npos; i = text.find(option, i + 1)) {
        // The start of the text counts as a space and its end as a line break, so an option at
        // either edge is still a whole word.
        const char vor = i == 0 ? ' ' : text[i - 1];
        const char nach = i + option.size() < text.size() ? text[i + option.size()] : '\n';
        if (std::string_view(" [,\n").find(vor) != std::string_view::npos &&
            std::string_view(" =,]\n").find(nach) != std::string_view::npos)
            return true;
    }
    return false;
}

// A row added here goes through each test that loops over this table, so the tool must speak both
// languages and have its source in KADRONA_TOOL_QUELLEN.
const Werkzeug WERKZEUGE[] = {
    {"kadrona-pruefen", KADRONA_PRUEFEN, "kadrona_pruefen.cpp"},
    {"kadrona-models", KADRONA_MODELS, "kadrona_models.cpp"},
};

TEST(Aufrufe, LanguageFromTheEnvironmentUnlessAFlagSaysOtherwise) {
    struct Fall {
        std::vector<std::string> umgebung, argumente;
        const char* erwartet;
    };
    // LC_ALL goes before LC_MESSAGES and that before LANG. The C locale names no language:
    // LC_ALL=C leaves the choice to LANG=en_US.UTF-8, and C alone gives German like an empty
    // environment. A language that is neither German nor English gives English, and --en wins when
    // both flags are present.
    const Fall faelle[] = {
        {{}, {}, "de"},
        {{"LANG=C.UTF-8"}, {}, "de"},
        {{"LANG=de_AT.UTF-8"}, {}, "de"},
        {{"LANG=en_US.UTF-8"}, {}, "en"},
        {{"LANG=fr_FR.UTF-8"}, {}, "en"},
        {{"LC_MESSAGES=en_GB.UTF-8", "LANG=de_DE.UTF-8"}, {}, "en"},
        {{"LC_ALL=de_DE.UTF-8", "LC_MESSAGES=en_GB.UTF-8", "LANG=en_US.UTF-8"}, {}, "de"},
        {{"LC_ALL=C", "LANG=en_US.UTF-8"}, {}, "en"},
        {{"LC_ALL=en_US.UTF-8"}, {"--de"}, "de"},
        {{"LANG=de_DE.UTF-8"}, {"--en"}, "en"},
        {{"LANG=de_DE.UTF-8"}, {"--de", "--en"}, "en"},
    };
    for (const auto& w : WERKZEUGE) {
        for (const auto& f : faelle) {
            std::vector<std::string> argumente = f.argumente;
            argumente.push_back("--help");
            const Lauf l = ausfuehren(w.programm, f.umgebung, argumente);
            SCOPED_TRACE(std::string(w.name) + " " + (f.umgebung.empty() ? "" : f.umgebung[0]));
            EXPECT_EQ(l.code, 0);
            // The first word of the usage shows the language. The expected value is compared
            // through std::string, since two const char pointers would compare addresses.
            EXPECT_TRUE(l.aus.starts_with(f.erwartet == std::string("de") ? "Aufruf: " : "Usage: "))
                << l.aus.substr(0, 40);
        }
    }
}

// Every option written in a tool's source that its parser accepts is explained by its help,
// which also names the exit codes and gives examples, in both languages.
TEST(Aufrufe, HelpExplainsEveryAcceptedOption) {
    for (const auto& w : WERKZEUGE) {
        SCOPED_TRACE(w.name);
        std::ifstream ein(fs::path(KADRONA_TOOL_QUELLEN) / w.quelle);
        const std::string quelle{std::istreambuf_iterator<char>(ein), {}};
        std::set<std::string> akzeptiert;
        for (const auto& option : optionen_in(quelle)) {
            // The tool itself decides what is an option: each candidate is passed alone behind
            // --en, which fixes the wording searched for. An option that lacks its value fails
            // with another message and therefore counts as accepted.
            const Lauf l = ausfuehren(w.programm, {}, {"--en", option});
            if (l.fehler.find("Unknown option") == std::string::npos) akzeptiert.insert(option);
        }
        // These are added by hand, so the help must name them even if the tool's own source does
        // not spell them out.
        for (const char* gemeinsam : {"--en", "--de", "--help", "-h", "--version"})
            akzeptiert.insert(gemeinsam);
        // The five shared options alone do not reach this number, so a source that could not be
        // read, or a search that finds nothing, fails here instead of passing with little to
        // check.
        EXPECT_GT(akzeptiert.size(), 8u);
        for (const char* sprache : {"--de", "--en"}) {
            const Lauf hilfe = ausfuehren(w.programm, {}, {sprache, "--help"});
            EXPECT_EQ(hilfe.code, 0);
            EXPECT_EQ(hilfe.fehler, "");
            for (const auto& option : akzeptiert)
                EXPECT_TRUE(benennt(hilfe.aus, option)) << sprache << " " << option;
            const bool en = sprache == std::string("--en");
            const std::string exit = en ? "\nExit status:\n" : "\nExit-Codes:\n";
            // This has to stop the test, because substr with npos as its start would throw below.
            ASSERT_NE(hilfe.aus.find(exit), std::string::npos) << hilfe.aus;
            // The codes are looked for from the heading onwards, so a number earlier in the help
            // does not count.
            const std::string codes = hilfe.aus.substr(hilfe.aus.find(exit));
            for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 "})
                EXPECT_NE(codes.find(code), std::string::npos) << code;
            // The first example must follow its heading directly and begin with the tool's name.
            EXPECT_NE(hilfe.aus.find(std::string(en ? "\nExamples:\n  " : "\nBeispiele:\n  ") +
                                     w.name + " "),
                      std::string::npos);
        }
        const Lauf version = ausfuehren(w.programm, {}, {"--version"});
        EXPECT_EQ(version.code, 0);
        EXPECT_EQ(version.aus, std::string(w.name) + " (Ovrenta Kadrona) 1.0\n");
    }
}

TEST(Aufrufe, BothToolsReportAWrongCallTheSameWay) {
    struct Fall {
        std::vector<std::string> argumente;
        const char* grund;
    };
    // A switch given a value is reported whole, as in --json=ja. In the last row --daten is the
    // final argument, so nothing is left to serve as its value.
    const Fall faelle[] = {
        {{"--farbe"}, "Unknown option: --farbe"},
        {{"--farbe\x1b[2J"}, "Unknown option: --farbe\\x1b[2J"},
        {{"--json=ja"}, "Unknown option: --json=ja"},
        {{"--daten"}, "The option --daten needs a value"},
    };
    for (const auto& w : WERKZEUGE) {
        for (const auto& f : faelle) {
            SCOPED_TRACE(std::string(w.name) + " " + f.grund);
            std::vector<std::string> argumente{"--en"};
            argumente.insert(argumente.end(), f.argumente.begin(), f.argumente.end());
            const Lauf l = ausfuehren(w.programm, {}, argumente);
            EXPECT_EQ(l.code, 2);
            // A wrong call leaves stdout empty, so a script that reads JSON from there gets no
            // stray text.
            EXPECT_EQ(l.aus, "");
            // The reason, then the usage; nothing else.
            EXPECT_TRUE(l.fehler.starts_with(std::string(f.grund) + "\nUsage: " + w.name + " "))
                << l.fehler;
            // The first line break is the one before the usage, so the reason takes up exactly one
            // line.
            EXPECT_EQ(l.fehler.find("\nUsage: ", 1), l.fehler.find('\n'));
            EXPECT_EQ(l.fehler.find('\x1b'), std::string::npos);
        }
    }
}

TEST(Aufrufe, StrictnessTakesTheDecimalCommaOrPoint) {
    testhilfe::TempOrdner tmp;
    const std::string leer = (tmp / "leer").string();
    fs::create_directories(leer);
    const std::string daten = (tmp / "daten").string();
    for (const char* wert : {"0,45", "0.45", "0,8"}) {
        const Lauf l =
            ausfuehren(KADRONA_PRUEFEN, {}, {leer, "--strenge", wert, "--json", "--daten", daten});
        // Only code 2, the wrong call, is ruled out. How a run over an empty folder ends otherwise
        // is not the matter of this test.
        EXPECT_NE(l.code, 2) << wert << ": " << l.fehler;
    }
    // The range in the language's own way of writing numbers.
    struct Fall {
        const char* sprache;
        const char* wert;
        const char* grund;
    };
    // 0,8 was accepted above and 0,9 is refused, so the upper limit itself is allowed. The limits
    // are written in the chosen language, while the refused value is quoted as typed, even "0,9"
    // in the English message.
    const Fall faelle[] = {
        {"--de", "0,9", "--strenge erwartet eine Zahl von 0,15 bis 0,8, nicht \"0,9\""},
        {"--en", "0,9", "--strenge expects a number from 0.15 to 0.8, not \"0,9\""},
        {"--de", "0,4,5", "--strenge erwartet eine Zahl von 0,15 bis 0,8, nicht \"0,4,5\""},
        {"--de", "0.4,5", "--strenge erwartet eine Zahl von 0,15 bis 0,8, nicht \"0.4,5\""},
    };
    for (const auto& f : faelle) {
        const Lauf l = ausfuehren(KADRONA_PRUEFEN, {}, {f.sprache, leer, "--strenge", f.wert});
        EXPECT_EQ(l.code, 2) << f.wert;
        EXPECT_TRUE(l.fehler.starts_with(std::string(f.grund) + "\n")) << l.fehler;
    }
}

#ifdef KADRONA_PROGRAMM
TEST(Aufrufe, ProgramAnswersHelpAndVersionWithoutAWindow) {
    for (const char* hilfe : {"--help", "-h"}) {
        // The helper removes the display variables, so these answers have to come without a
        // display.
        const Lauf l = ausfuehren(KADRONA_PROGRAMM, {"LANG=en_US.UTF-8"}, {hilfe});
        EXPECT_EQ(l.code, 0) << l.aus << l.fehler;
        EXPECT_TRUE(l.aus.starts_with("Usage: kadrona")) << l.aus;
        for (const char* option : {"--de", "--en", "--selbsttest", "--help", "-h", "--version"})
            EXPECT_NE(l.aus.find(option), std::string::npos) << option;
        EXPECT_NE(l.aus.find("\nExit status:\n  0 "), std::string::npos) << l.aus;
    }
    // The flag wins over the English environment in the program as it does in the tools.
    EXPECT_TRUE(ausfuehren(KADRONA_PROGRAMM, {"LANG=en_US.UTF-8"}, {"--de", "--help"})
                    .aus.starts_with("Aufruf: kadrona"));
    const Lauf version = ausfuehren(KADRONA_PROGRAMM, {}, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.aus, "kadrona (Ovrenta Kadrona) 1.0\n");
}
#endif

}  // namespace

#endif
