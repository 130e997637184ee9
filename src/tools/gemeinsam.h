// What both command-line tools share: exit codes, the run's language, text lookup, terminal-safe
// output, the option table with its parser, and the help and wrong-call reports built from it.
#pragma once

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

// One row of a tool's option table; parsing and help both come from it.
struct Option {
    std::string_view name;    // "--strenge"
    Zweisprachig wert{};      // the value's placeholder ("ZAHL"); empty: a switch
    Zweisprachig hilfe{};     // what it does; empty: listed on the row before ("--en, --de")
    std::string_view kurz{};  // a short spelling ("-h")
};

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

struct Exitcode {
    int code;
    Zweisprachig bedeutung;
};

struct Beschreibung {
    std::string_view name;  // "kadrona-pruefen"
    Zweisprachig aufruf;    // the usage lines, as help2man reads them
    Zweisprachig zweck;     // what the tool does, one paragraph
    std::span<const Option> optionen;
    std::span<const Exitcode> exitcodes;
    Zweisprachig beispiele;      // command lines, one a line
    texte::Werte platzhalter{};  // values for {name} in the purpose and the option texts
};

// The shared options every tool accepts, listed after its own.
std::span<const Option> gemeinsame_optionen();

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
