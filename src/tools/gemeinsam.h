// What both command-line tools share: exit codes, the run's language, text lookup, terminal-safe
// output, the option table with its parser, and the help and wrong-call reports built from it.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "texte/texte.h"

namespace werkzeug {

inline constexpr int OK = 0;
inline constexpr int FEHLER = 1;           // the run failed in part; the reason is on stderr
inline constexpr int FALSCHER_AUFRUF = 2;  // nothing was done
inline constexpr int UNTERBROCHEN = 130;   // Ctrl+C

// The run's language: --en wins over --de (as in the window); without either, the one the
// environment names (plattform::os_sprache).
std::string sprache_waehlen(const std::vector<std::string>& argumente,
                            const std::string& aus_umgebung);
void set_sprache(const std::string& sprache);
const std::string& sprache();

// The text in the run's language, from the tool's table or, when it lacks the key, the shared
// one (option errors, "Fehler: ...").
std::string text(const texte::Tabelle& tabelle, std::string_view schluessel,
                 const texte::Werte& werte = {});

// Names, notes and paths may hold any byte: control characters and broken UTF-8 are shown
// escaped, so a value can neither forge an output line nor send sequences to the terminal.
std::string sicher(std::string_view text);

struct Zweisprachig {
    std::string_view de, en;
    std::string_view in(std::string_view sprache) const { return sprache == "en" ? en : de; }
};

// How an option shows in the usage line.
enum class Aufrufform {
    Eigen,    // in brackets of its own: [--json]
    Pflicht,  // without brackets: export --vcard FILE
    Oder,     // an alternative to the option shown before it: [--aussortieren | --zuruecknehmen]
    Darin,    // inside the brackets of the one before, which it needs: [--xmp [--xmp-stil S]]
};

// One row of a tool's option table; parsing, the help and the usage line all come from it.
struct Option {
    std::string_view name;    // "--strenge"
    Zweisprachig wert{};      // the value's placeholder ("ZAHL"); empty: a switch
    Zweisprachig hilfe{};     // what it does; empty: listed on the row before ("--en, --de")
    std::string_view kurz{};  // a short spelling ("-h")
    // The usage line: the value it shows (placeholders as in the help; empty: wert), how the
    // option stands there, and whether it may be given more than once ("…").
    Zweisprachig beispiel{};
    Aufrufform form = Aufrufform::Eigen;
    bool mehrfach = false;
    // The commands it belongs to, separated by spaces ("export import"); empty: every command.
    std::string_view befehle{};
};

// A tool's option with what it does to the tool's settings (Ziel): setzen gets the value (empty
// for a switch) and throws Aufruffehler for a wrong one.
template <class Ziel>
struct Regel {
    Option option;
    void (*setzen)(Ziel& ziel, const std::string& wert);
};

// The options of a rule table, for the help and the parser.
template <class Ziel, std::size_t N>
constexpr std::array<Option, N> optionen_von(const Regel<Ziel> (&regeln)[N]) {
    std::array<Option, N> optionen{};
    for (std::size_t i = 0; i < N; ++i) optionen[i] = regeln[i].option;
    return optionen;
}

// An option of the table with its value, or a plain word (option empty, the word in wert).
struct Argument {
    std::string option;
    std::string wert;
};

// A wrong call: the reason in the run's language, escaped, ready to print.
struct Aufruffehler {
    std::string text;
};

// Splits the arguments by the tool's table. "--opt=wert" and "--opt wert" are the same, and a
// value is taken as it stands even when it begins with "-". The shared options (--en, --de,
// --help, --version) are accepted and left out of the result: vorab() handled them. "-" alone is
// a word. Throws Aufruffehler for an unknown option, a missing value or a value given to a
// switch.
std::vector<Argument> zerlegen(const std::vector<std::string>& argumente,
                               std::span<const Option> optionen);

// Splits the arguments by the rule table and hands each option's value to its rule, each plain
// word to wort(ziel, word), in the order given. Returns the options given, in that order.
template <class Ziel, std::size_t N, class Wort>
std::vector<const Option*> anwenden(const std::vector<std::string>& argumente,
                                    const Regel<Ziel> (&regeln)[N], Ziel& ziel, Wort&& wort) {
    const std::array<Option, N> optionen = optionen_von(regeln);
    std::vector<const Option*> gegeben;
    for (const Argument& a : zerlegen(argumente, optionen)) {
        if (a.option.empty()) {
            wort(ziel, a.wert);
            continue;
        }
        for (const Regel<Ziel>& r : regeln) {
            if (r.option.name != a.option) continue;
            r.setzen(ziel, a.wert);
            gegeben.push_back(&r.option);
        }
    }
    return gegeben;
}

// Whether the option belongs to this command (every option of no command in particular does).
bool gehoert_zu(const Option& option, std::string_view befehl);
// The commands it belongs to, as a sentence names them: "export und import".
std::string befehle_von(const Option& option);

// The names joined as a sentence lists them in the run's language: "a, b oder c" (bindewort
// "oder") or "a, b und c" ("und").
std::string aufzaehlung(const std::vector<std::string>& namen, std::string_view bindewort = "oder");

struct Exitcode {
    int code;
    Zweisprachig bedeutung;
};

struct Beschreibung {
    std::string_view name;  // "kadrona-pruefen"
    // The usage lines as help2man reads them; empty: made from the options (aufruf()).
    Zweisprachig aufruf;
    Zweisprachig zweck;  // what the tool does, one paragraph
    std::span<const Option> optionen;
    std::span<const Exitcode> exitcodes;
    Zweisprachig beispiele;      // command lines, one a line
    texte::Werte platzhalter{};  // values for {name} in the purpose and the option texts
    Zweisprachig woerter{};      // the plain words of the call, after the name ("ORDNER")
    // The commands, one usage line each ("liste"); empty: the tool has one line.
    std::span<const std::string_view> befehle{};
};

// The shared options every tool accepts, listed after its own.
std::span<const Option> gemeinsame_optionen();

// The usage lines in the run's language: those given, else one line per command (or one line)
// with the name, the words and the options as the table shows them, each line wrapped to a
// terminal's width.
std::string aufruf(const Beschreibung& werkzeug);

// The help in the run's language: usage, purpose, every option, the exit codes, examples.
std::string hilfe(const Beschreibung& werkzeug);
std::string version(const Beschreibung& werkzeug);

// Chooses the run's language and answers --help (also -h) and --version. Returns the exit code
// when the run is over, -1 when it goes on.
int vorab(const Beschreibung& werkzeug, const std::vector<std::string>& argumente);

// A wrong call on stderr: the reason, then the usage. Returns FALSCHER_AUFRUF.
int aufruffehler_melden(const Beschreibung& werkzeug, const std::string& grund);

// An unexpected failure (out of memory and the like) on stderr as one line. Returns FEHLER.
int fehler_melden(std::string_view grund);

}  // namespace werkzeug
