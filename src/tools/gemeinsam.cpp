/*
 * Gives a command-line tool its common frame: it picks the run's language, looks up texts, splits
 * the arguments, builds the help and reports errors. A tool passes in a Beschreibung and its
 * option table. vorab() has to run first, because it sets the one shared language variable that
 * text(), the help and the error messages read. zerlegen() then checks the arguments against the
 * tool's rows and the shared ones and throws Aufruffehler, whose text aufruffehler_melden() prints
 * above the usage lines. Help and usage are generated from the same rows the parser reads, so
 * changing a row changes them together.
 */
#include "tools/gemeinsam.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "datei/text.h"
#include "plattform/programm.h"
#include "plattform/system.h"

namespace werkzeug {

namespace {

// Holds "de" or "en" and nothing else: set_sprache() is the one place that writes it and it maps
// other values to "de". Until vorab() has run, texts come out in German.
std::string aktuelle_sprache = "de";

// Fallback for keys a tool's own table lacks. "aufruf_oder" is padded to the width of "aufruf" (7
// columns in German, 6 in English), so the usage lines of several commands start their tool name
// in the same column.
const texte::Tabelle& gemeinsame_texte() {
    static const texte::Tabelle tabelle{
        {"de",
         {
             {"unbekannt", "Unbekannte Option: {opt}"},
             {"wert_fehlt", "Die Option {opt} braucht einen Wert"},
             {"fehler", "Fehler: {text}"},
             {"optionen", "Optionen:"},
             {"exitcodes", "Exit-Codes:"},
             {"beispiele", "Beispiele:"},
             {"aufruf", "Aufruf:"},
             {"aufruf_oder", "  oder:"},
             {"oder", "oder"},
             {"und", "und"},
         }},
        {"en",
         {
             {"unbekannt", "Unknown option: {opt}"},
             {"wert_fehlt", "The option {opt} needs a value"},
             {"fehler", "Error: {text}"},
             {"optionen", "Options:"},
             {"exitcodes", "Exit status:"},
             {"beispiele", "Examples:"},
             {"aufruf", "Usage:"},
             {"aufruf_oder", "  or: "},
             {"oder", "or"},
             {"und", "and"},
         }},
    };
    return tabelle;
}

// The order matters. aufruf() shows the first row as the language switch, and "--de" has no help
// text, so hilfe() joins it to the row before as "--en, --de"; another row between them would take
// it instead.
constexpr Option GEMEINSAME_OPTIONEN[] = {
    {.name = "--en",
     .hilfe = {"Sprache der Ausgabe; ohne beide nach LANGUAGE, LC_ALL, LC_MESSAGES, LANG "
               "(Deutsch für ein deutsches Gebietsschema, sonst Englisch; Deutsch, wenn "
               "keine gesetzt ist); --en gilt vor --de",
               "language of the output; without either, from LANGUAGE, LC_ALL, LC_MESSAGES, "
               "LANG (German for a German locale, English for any other; German when none "
               "is set); --en wins over --de"}},
    {.name = "--de"},
    {.name = "--help",
     .hilfe = {"zeigt diese Hilfe und endet", "prints this help and exits"},
     .kurz = "-h"},
    {.name = "--version", .hilfe = {"zeigt die Version und endet", "prints the version and exits"}},
};

// Decides by address, not by name, so the pointer has to come from this very array and not from a
// copy of a row.
bool ist_gemeinsam(const Option* option) {
    return option >= std::begin(GEMEINSAME_OPTIONEN) && option < std::end(GEMEINSAME_OPTIONEN);
}

// Compares whole arguments: "--en=x" does not count as "--en" here, and zerlegen() later rejects
// it because a switch takes no value.
bool enthaelt(const std::vector<std::string>& argumente, std::string_view was) {
    return std::find(argumente.begin(), argumente.end(), was) != argumente.end();
}

// The option's spellings in the help's left column: "-h, --help", "--strenge ZAHL".
std::string spalte(const Option& option, std::string_view sprache) {
    std::string links;
    if (!option.kurz.empty()) (links += option.kurz) += ", ";
    links += option.name;
    if (!option.wert.in(sprache).empty()) (links += ' ') += option.wert.in(sprache);
    return links;
}

// Limit for both the usage lines and the help's tables; a line of exactly 80 still fits.
constexpr std::size_t ZEILENBREITE = 80;

// Columns a UTF-8 text takes on a terminal (one per character).
std::size_t spalten(std::string_view text) {
    // UTF-8 continuation bytes look like 10xxxxxx and are left out of the count, so "für" has 4
    // bytes but takes 3 columns.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// The words of a list separated by spaces.
std::vector<std::string> woerter(std::string_view liste) {
    std::vector<std::string> aus;
    while (!liste.empty()) {
        // Without a further space find() gives npos, and the minimum turns that into the rest's
        // length. Leading or doubled spaces give raum 0 and add no word.
        const std::size_t raum = std::min(liste.find(' '), liste.size());
        if (raum > 0) aus.emplace_back(liste.substr(0, raum));
        // Clamped because after the last word there is no space left to drop: "import" gives raum
        // 6, and removing 7 of 6 characters would be undefined.
        liste.remove_prefix(std::min(raum + 1, liste.size()));
    }
    return aus;
}

// The options of the usage line as groups that are never broken: "[--strenge 0.45]",
// "[--xmp [--xmp-stil adobe|voll]]". befehl: the options of that command; none: the options
// of no command in particular.
std::vector<std::string> gruppen(const Beschreibung& werkzeug,
                                 std::optional<std::string_view> befehl) {
    const std::string_view s = aktuelle_sprache;
    std::vector<std::string> teile;
    // Whether the last group stands in brackets.
    bool klammer = false;
    for (const Option& o : werkzeug.optionen) {
        // gehoert_zu() is also true for options of no command, so these are excluded by hand when
        // a command is given. They already stand in the general part of the line and would
        // otherwise show twice.
        if (befehl ? o.befehle.empty() || !gehoert_zu(o, *befehl) : !o.befehle.empty()) continue;
        std::string selbst(o.name);
        // The example value wins over the placeholder; a switch has neither and shows its name
        // alone.
        const std::string_view wert = o.beispiel.in(s).empty() ? o.wert.in(s) : o.beispiel.in(s);
        if (!wert.empty()) (selbst += ' ') += texte::formatieren(wert, werkzeug.platzhalter);
        if (o.mehrfach) selbst += " …";
        // The first option opens a group whatever its form, since there is no earlier one to join.
        if (teile.empty() || o.form == Aufrufform::Eigen || o.form == Aufrufform::Pflicht) {
            klammer = o.form != Aufrufform::Pflicht;
            teile.push_back(klammer ? "[" + selbst + "]" : selbst);
        } else {
            std::string& letzte = teile.back();
            const std::string dazu =
                o.form == Aufrufform::Oder ? " | " + selbst : " [" + selbst + "]";
            // A bracketed group is extended before its closing bracket: "[--xmp]" has 7
            // characters, so the insertion at 6 gives "[--xmp [--xmp-stil S]]". A required group
            // has no bracket and simply grows at its end, as in "--vcard FILE | --csv FILE".
            letzte.insert(klammer ? letzte.size() - 1 : letzte.size(), dazu);
        }
    }
    return teile;
}

// "Aufruf: name" and the groups, wrapped at the terminal's width; further lines start under
// the first group.
std::string zeile(std::string_view anfang, const std::vector<std::string>& teile) {
    std::string aus(anfang);
    std::size_t breite = spalten(anfang);
    // One more than the start's width, for the space before the first group: "Usage:
    // kadrona-models" takes 21 columns, so further lines are indented by 22.
    const std::string einzug(breite + 1, ' ');
    bool erste = true;
    for (const std::string& teil : teile) {
        // The first group stays beside the name even when it is too long, so no line holds the
        // name alone.
        if (!erste && breite + 1 + spalten(teil) > ZEILENBREITE) {
            (aus += '\n') += einzug;
            breite = einzug.size();
        } else {
            aus += ' ';
            ++breite;
        }
        aus += teil;
        breite += spalten(teil);
        erste = false;
    }
    return aus;
}

// Rows of "  left  text", the texts in one column, wrapped at spaces to fit ZEILENBREITE (a
// "\n" in a text breaks it too); further lines start in that column.
void tabelle_schreiben(std::string& aus,
                       const std::vector<std::pair<std::string, std::string>>& zeilen) {
    // Widths here are bytes, not columns. Left texts line up as long as they are ASCII; right
    // texts with umlauts merely break a little early.
    std::size_t breite = 0;
    for (const auto& [links, _] : zeilen) breite = std::max(breite, links.size());
    const std::string einzug(2 + breite + 2, ' ');
    // With a longest left text of 21 the indent is 25 and 55 remain for the text. A left text of
    // 50 would leave 26, and the minimum of 30 applies instead.
    const std::size_t platz = std::max<std::size_t>(ZEILENBREITE - einzug.size(), 30);
    for (const auto& [links, rechts] : zeilen) {
        aus += "  " + links + std::string(breite - links.size() + 2, ' ');
        std::string_view rest = rechts;
        while (rest.size() > platz || rest.find('\n') != rest.npos) {
            // A line break within reach is used as it stands; npos is larger than platz and so
            // falls into the search for a space.
            std::size_t bruch = rest.find('\n');
            if (bruch > platz) {
                // At the last space that fits, else after the overlong word.
                const std::size_t raum = rest.rfind(' ', platz);
                // rfind() starts at platz itself, because a space there still leaves exactly platz
                // bytes before it. Position 0 is refused, as it would produce an empty line.
                bruch =
                    raum != rest.npos && raum > 0 ? raum : std::min(bruch, rest.find(' ', platz));
            }
            // One overlong word is left with no place to break, so it goes out whole below.
            if (bruch == rest.npos) break;
            ((aus += rest.substr(0, bruch)) += '\n') += einzug;
            // The space or line break at the break point is dropped, so it does not start the next
            // line.
            rest.remove_prefix(bruch + 1);
        }
        (aus += rest) += '\n';
    }
}

}  // namespace

// Works on the raw arguments, before any parsing. An environment value other than "en" counts as
// German.
std::string sprache_waehlen(const std::vector<std::string>& argumente,
                            const std::string& aus_umgebung) {
    if (enthaelt(argumente, "--en")) return "en";
    if (enthaelt(argumente, "--de")) return "de";
    return aus_umgebung == "en" ? "en" : "de";
}

void set_sprache(const std::string& sprache) { aktuelle_sprache = sprache == "en" ? "en" : "de"; }

// The reference stays valid for the whole run and shows the effect of a later set_sprache().
const std::string& sprache() { return aktuelle_sprache; }

// The German part decides whether the tool's table owns a key; one that stands only in the English
// part is looked up in the shared table. An empty table, as passed in this file, therefore always
// leads to the shared texts.
std::string text(const texte::Tabelle& tabelle, std::string_view schluessel,
                 const texte::Werte& werte) {
    const auto deutsch = tabelle.find("de");
    const bool eigen = deutsch != tabelle.end() && deutsch->second.contains(schluessel);
    const std::string roh =
        texte::nachschlagen(eigen ? tabelle : gemeinsame_texte(), aktuelle_sprache, schluessel);
    // Without values the text skips formatieren(), so doubled braces stay doubled.
    return werte.empty() ? roh : texte::formatieren(roh, werte, texte::zahlform(aktuelle_sprache));
}

// Walks the text character by character and copies only complete, valid ones. A backslash in the
// input is copied unchanged, so the result is meant for reading and cannot be turned back
// reliably.
std::string sicher(std::string_view text) {
    std::string aus;
    aus.reserve(text.size());
    // Writes one byte as two hex digits, high half first: 0x1b becomes "\x1b" from 1 and 11.
    auto hex = [&](unsigned char c) {
        static constexpr char ziffern[] = "0123456789abcdef";
        aus += "\\x";
        aus += ziffern[c >> 4];
        aus += ziffern[c & 15];
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\n')
                aus += "\\n";
            else if (c == '\t')
                aus += "\\t";
            else if (c == '\r')
                aus += "\\r";
            else if (c < 0x20 || c == 0x7f)
                hex(c);
            else
                aus += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte tells the length; a continuation byte without a lead (0x80 to 0xbf) gets
        // length 1 and is escaped below.
        const std::size_t laenge = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        const std::string_view zeichen = text.substr(i, laenge);
        // C1 controls (U+0080..U+009F) act on terminals like ESC sequences.
        const bool c1 = laenge == 2 && c == 0xc2 && zeichen.size() == 2 &&
                        static_cast<unsigned char>(zeichen[1]) < 0xa0;
        // substr() returns fewer bytes at the text's end, which exposes a cut-off character. Only
        // the first byte is escaped and skipped, and the next is judged afresh: 0xc3 followed by
        // "A" becomes "\xc3A", with the "A" kept.
        if (laenge == 1 || zeichen.size() != laenge || c1 || !datei::ist_utf8(zeichen)) {
            hex(c);
            ++i;
            continue;
        }
        aus += zeichen;
        i += laenge;
    }
    return aus;
}

std::span<const Option> gemeinsame_optionen() { return GEMEINSAME_OPTIONEN; }

std::vector<Argument> zerlegen(const std::vector<std::string>& argumente,
                               std::span<const Option> optionen) {
    // Searches the tool's rows before the shared ones. The loop copies spans, not rows, so the
    // address returned points into the original table, which ist_gemeinsam() relies on.
    auto finden = [&](std::string_view name) -> const Option* {
        for (const auto liste : {optionen, gemeinsame_optionen()})
            for (const Option& o : liste)
                if (o.name == name || (!o.kurz.empty() && o.kurz == name)) return &o;
        return nullptr;
    };
    std::vector<Argument> ergebnis;
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        const std::string& roh = argumente[i];
        // An empty argument does not start with "-" and so counts as a word too.
        if (!roh.starts_with("-") || roh == "-") {
            ergebnis.push_back({"", roh});
            continue;
        }
        std::string name = roh;
        std::optional<std::string> wert;
        // Splits at the first "=", so "--suche=a=b" gives the value "a=b", and "--suche=" gives an
        // empty value, not a missing one. Short spellings are not split.
        if (const auto gleich = roh.find('='); roh.starts_with("--") && gleich != roh.npos) {
            name = roh.substr(0, gleich);
            wert = roh.substr(gleich + 1);
        }
        const Option* option = finden(name);
        // A value given to a switch makes the whole argument unknown.
        if (!option || (option->wert.de.empty() && wert))
            throw Aufruffehler{text({}, "unbekannt", {{"opt", sicher(roh)}})};
        if (!option->wert.de.empty() && !wert) {
            if (i + 1 >= argumente.size())
                throw Aufruffehler{text({}, "wert_fehlt", {{"opt", sicher(name)}})};
            wert = argumente[++i];
        }
        // Stored under the long name even when the short one was typed, so callers compare one
        // spelling.
        if (!ist_gemeinsam(option))
            ergebnis.push_back({std::string(option->name), wert.value_or("")});
    }
    return ergebnis;
}

// Compares whole words, so "port" does not match "export".
bool gehoert_zu(const Option& option, std::string_view befehl) {
    if (option.befehle.empty()) return true;
    const std::vector<std::string> befehle = woerter(option.befehle);
    return std::find(befehle.begin(), befehle.end(), befehl) != befehle.end();
}

std::string befehle_von(const Option& option) {
    return aufzaehlung(woerter(option.befehle), "und");
}

// bindewort is a key of the shared texts, not the word itself: "oder" prints as "or" in an English
// run. One name stands alone, and an empty list gives an empty text.
std::string aufzaehlung(const std::vector<std::string>& namen, std::string_view bindewort) {
    std::string aus;
    for (std::size_t i = 0; i < namen.size(); ++i) {
        if (i + 1 == namen.size() && i > 0)
            ((aus += ' ') += text({}, bindewort)) += ' ';
        else if (i > 0)
            aus += ", ";
        aus += namen[i];
    }
    return aus;
}

std::string aufruf(const Beschreibung& werkzeug) {
    const std::string_view s = aktuelle_sprache;
    if (!werkzeug.aufruf.in(s).empty()) return std::string(werkzeug.aufruf.in(s));
    // The shared options show as the language switch alone; the help names the others.
    const std::string sprache = "[" + std::string(gemeinsame_optionen().front().name) + "]";
    const std::string name = text({}, "aufruf") + " " + std::string(werkzeug.name);
    // The part every usage line repeats: plain words, options of no command, then the language
    // switch.
    std::vector<std::string> allgemein;
    if (!werkzeug.woerter.in(s).empty()) allgemein.emplace_back(werkzeug.woerter.in(s));
    for (std::string& g : gruppen(werkzeug, std::nullopt)) allgemein.push_back(std::move(g));
    allgemein.push_back(sprache);
    if (werkzeug.befehle.empty()) return zeile(name, allgemein);

    std::string aus;
    for (const std::string_view befehl : werkzeug.befehle) {
        // Each command starts from a fresh copy, so one command's groups do not leak into the next
        // line.
        std::vector<std::string> teile = allgemein;
        teile.emplace_back(befehl);
        for (std::string& g : gruppen(werkzeug, befehl)) teile.push_back(std::move(g));
        if (!aus.empty()) aus += '\n';
        aus += zeile(
            aus.empty() ? name : text({}, "aufruf_oder") + " " + std::string(werkzeug.name), teile);
    }
    return aus;
}

std::string hilfe(const Beschreibung& werkzeug) {
    const std::string_view s = aktuelle_sprache;
    // Fills the tool's placeholders into the purpose and the option texts; exit codes and examples
    // are printed as written.
    auto einsetzen = [&](std::string_view t) {
        return texte::formatieren(t, werkzeug.platzhalter);
    };
    std::string aus = aufruf(werkzeug);
    aus += '\n';
    if (!werkzeug.zweck.in(s).empty()) ((aus += '\n') += einsetzen(werkzeug.zweck.in(s))) += '\n';

    std::vector<std::pair<std::string, std::string>> zeilen;
    for (const auto liste : {werkzeug.optionen, gemeinsame_optionen()}) {
        for (const Option& o : liste) {
            // A switch without its own text shares the row before it.
            if (o.hilfe.in(s).empty() && !zeilen.empty())
                (zeilen.back().first += ", ") += spalte(o, s);
            else
                zeilen.emplace_back(spalte(o, s), einsetzen(o.hilfe.in(s)));
        }
    }
    (aus += '\n') += text({}, "optionen") + '\n';
    tabelle_schreiben(aus, zeilen);

    // Emptied so that the exit codes get a column width of their own, not that of the options.
    zeilen.clear();
    for (const Exitcode& e : werkzeug.exitcodes)
        zeilen.emplace_back(std::to_string(e.code), std::string(e.bedeutung.in(s)));
    (aus += '\n') += text({}, "exitcodes") + '\n';
    tabelle_schreiben(aus, zeilen);

    (aus += '\n') += text({}, "beispiele") + '\n';
    const std::string_view beispiele = werkzeug.beispiele.in(s);
    std::size_t anfang = 0;
    while (anfang < beispiele.size()) {
        // The last example may lack a line break; the minimum then ends it at the text's end, and
        // the step past it ends the loop.
        const std::size_t ende = std::min(beispiele.find('\n', anfang), beispiele.size());
        ((aus += "  ") += beispiele.substr(anfang, ende - anfang)) += '\n';
        anfang = ende + 1;
    }
    return aus;
}

std::string version(const Beschreibung& werkzeug) {
    return std::string(werkzeug.name) + " (" + plattform::PRODUKT + ") " + plattform::VERSION;
}

// Scans the raw arguments, so the help appears even when the rest of the call is wrong. The
// language is set first because the help is written in it, and --help goes before --version.
int vorab(const Beschreibung& werkzeug, const std::vector<std::string>& argumente) {
    set_sprache(sprache_waehlen(argumente, plattform::os_sprache()));
    if (enthaelt(argumente, "--help") || enthaelt(argumente, "-h")) {
        std::cout << hilfe(werkzeug);
        return OK;
    }
    if (enthaelt(argumente, "--version")) {
        std::cout << version(werkzeug) << '\n';
        return OK;
    }
    return -1;
}

// Prints the reason as it is; the text of an Aufruffehler arrives already escaped.
int aufruffehler_melden(const Beschreibung& werkzeug, const std::string& grund) {
    std::cerr << grund << '\n' << aufruf(werkzeug) << '\n';
    return FALSCHER_AUFRUF;
}

// Escapes the reason itself, since an exception's text may hold arbitrary bytes.
int fehler_melden(std::string_view grund) {
    std::cerr << text({}, "fehler", {{"text", sicher(grund)}}) << '\n';
    return FEHLER;
}

}  // namespace werkzeug
