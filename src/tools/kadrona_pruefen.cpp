// kadrona-pruefen: checks a folder of photos headless, with the same engine calls as the
// culling tab, for photographers who script and for benchmarks.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <io.h>
// The terminal test has different names in the Windows C runtime and on POSIX. These two macros
// hide that, so that pruefen can ask one question about stderr on either platform.
#define kadrona_isatty _isatty
#define kadrona_fileno _fileno
#else
#include <unistd.h>
#define kadrona_isatty isatty
#define kadrona_fileno fileno
#endif

#include "culling/aufnahmen/aufnahmezeit.h"
#include "culling/aufnahmen/begleiter.h"
#include "culling/ausschuss/aufraeumen.h"
#include "culling/ausschuss/protokoll.h"
#include "culling/ausschuss/ruecknahme.h"
#include "culling/ausschuss/verschieben.h"
#include "culling/ausschuss/xmp_markieren.h"
#include "culling/grund/problem.h"
#include "culling/grund/sprache.h"
#include "culling/lauf/pruefung.h"
#include "culling/messen/gesichtsnetz.h"
#include "culling/messen/messen.h"
#include "culling/speicher/speicher.h"
#include "culling/urteil/entscheidung.h"
#include "datei/text.h"
#include "plattform/programm.h"
#include "texte/texte.h"
#include "tools/gemeinsam.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

using werkzeug::FALSCHER_AUFRUF;
using werkzeug::OK;
using werkzeug::sicher;
using werkzeug::UNTERBROCHEN;
// The shared failure code under a name that fits this tool: the call itself was valid, but
// something asked for could not be done in full or at all. zuruecknehmen, xmp_markieren and
// pruefen return it.
constexpr int PROBLEME = werkzeug::FEHLER;

// The one piece of state shared with the signal handler. It is set once and not cleared, so every
// later look at it in pruefen sees the interruption too.
std::atomic<bool> unterbrochen{false};
// Stores the flag and nothing more, because a signal handler may interrupt code at any point and
// must not print, allocate or lock. The stopping itself happens where pruefen hands the flag to
// the engine as its cancel test.
void bei_signal(int) { unterbrochen.store(true); }

// Holds the tool's own texts, built on the first call and kept from then on. Both languages must
// carry the same keys and the same placeholders, since callers name a key without knowing the
// language. The colour entries "fremd_rot" to "fremd_blau" are not named anywhere in full:
// fremd_text builds those keys from the engine's colour names, so a new colour needs an entry in
// both languages.
const texte::Tabelle& tool_texte() {
    static const texte::Tabelle tabelle{
        {"de",
         {
             {"strenge", "--strenge erwartet eine Zahl von {min} bis {max}, nicht \"{wert}\""},
             {"threads", "--threads erwartet eine ganze Zahl von 1 bis {max}, nicht \"{wert}\""},
             {"kein_ordner", "Kein Ordner angegeben"},
             {"zwei_ordner", "Nur ein Ordner, nicht \"{wert}\" dazu"},
             {"beides", "--aussortieren und --zuruecknehmen schließen sich aus"},
             {"xmp_und", "--xmp schließt --aussortieren und --zuruecknehmen aus"},
             {"xmp_stil", "--xmp-stil erwartet {stile}, nicht \"{wert}\""},
             {"xmp_stil_allein", "--xmp-stil gilt nur mit --xmp"},
             {"xmp_markiert",
              "{n} Aufnahmen in XMP markiert, {entschieden} davon von Hand entschieden "
              "({geaendert} Begleitdateien geändert, {angelegt} angelegt), Protokoll {protokoll}"},
             {"xmp_zurueck", "{n} XMP-Begleitdateien zurückgesetzt (Protokoll {protokoll})"},
             {"daten_ohne", "--daten und --ohne-speicher schließen sich aus"},
             {"warnung", "Warnung: {text}"},
             {"nicht_ordner", "Kein Ordner: {pfad}"},
             {"aussortieren", "aussortieren"},
             {"behalten", "behalten"},
             {"von_hand", " (von Hand)"},
             {"fremd", " [XMP: {werte}]"},
             {"fremd_behalten", "behalten"},
             {"fremd_aussortieren", "abgelehnt"},
             {"fremd_sterne", "{n} Sterne"},
             {"fremd_rot", "rot"},
             {"fremd_gelb", "gelb"},
             {"fremd_gruen", "grün"},
             {"fremd_blau", "blau"},
             {"entscheidung_wert",
              "--entscheiden braucht DATEI=WERT[,WERT…] mit behalten, aussortieren, offen, 0 bis "
              "5 (Sterne), {farben}, keine (Farbe) oder - (alles vergessen), nicht \"{wert}\""},
             {"entscheidung_fehler", "Entscheidung für {datei} nicht aufbewahrt: {grund}"},
             {"entscheidung_ohne", "--entscheiden braucht den Messwerte-Speicher"},
             {"nicht_bewertbar", "nicht bewertbar"},
             {"summe",
              "{n} Aufnahmen, {aus} zum Aussortieren, {nb} nicht bewertbar, Median-Schärfe "
              "{median:.0f}"},
             {"erkennung_aus", "Gesichtserkennung aus: {grund}"},
             {"genau_aus", "Die genaue Prüfung geht nicht: {grund}"},
             {"abgebrochen", "Abgebrochen - es wurde nichts verschoben"},
             {"abgebrochen_xmp", "Abgebrochen - es wurde nichts markiert"},
             {"verschoben", "{n} Dateien nach {ordner} verschoben, Protokoll {protokoll}"},
             {"kein_protokoll", "Kein Protokoll in {ordner} - nichts zurückzunehmen"},
             {"zurueck", "{n} Dateien zurückgelegt (Protokoll {protokoll})"},
         }},
        {"en",
         {
             {"strenge", "--strenge expects a number from {min} to {max}, not \"{wert}\""},
             {"threads", "--threads expects a whole number from 1 to {max}, not \"{wert}\""},
             {"kein_ordner", "No folder given"},
             {"zwei_ordner", "Only one folder, not \"{wert}\" as well"},
             {"beides", "--aussortieren and --zuruecknehmen exclude each other"},
             {"xmp_und", "--xmp excludes --aussortieren and --zuruecknehmen"},
             {"xmp_stil", "--xmp-stil expects {stile}, not \"{wert}\""},
             {"xmp_stil_allein", "--xmp-stil only goes with --xmp"},
             {"xmp_markiert",
              "{n} shots marked in XMP, {entschieden} of them decided by hand ({geaendert} "
              "sidecars changed, {angelegt} created), log {protokoll}"},
             {"xmp_zurueck", "{n} XMP sidecars put back (log {protokoll})"},
             {"daten_ohne", "--daten and --ohne-speicher exclude each other"},
             {"warnung", "Warning: {text}"},
             {"nicht_ordner", "Not a folder: {pfad}"},
             {"aussortieren", "reject"},
             {"behalten", "keep"},
             {"von_hand", " (by hand)"},
             {"fremd", " [XMP: {werte}]"},
             {"fremd_behalten", "picked"},
             {"fremd_aussortieren", "rejected"},
             {"fremd_sterne", "{n} stars"},
             {"fremd_rot", "red"},
             {"fremd_gelb", "yellow"},
             {"fremd_gruen", "green"},
             {"fremd_blau", "blue"},
             {"entscheidung_wert",
              "--entscheiden needs FILE=VALUE[,VALUE…] with behalten, aussortieren, offen, 0 to 5 "
              "(stars), {farben}, keine (label) or - (forget all), not \"{wert}\""},
             {"entscheidung_fehler", "Decision for {datei} not kept: {grund}"},
             {"entscheidung_ohne", "--entscheiden needs the measurement store"},
             {"nicht_bewertbar", "not assessable"},
             {"summe",
              "{n} shots, {aus} to sort out, {nb} not assessable, median sharpness {median:.0f}"},
             {"erkennung_aus", "Face detection off: {grund}"},
             {"genau_aus", "The accurate check is not available: {grund}"},
             {"abgebrochen", "Cancelled - nothing was moved"},
             {"abgebrochen_xmp", "Cancelled - nothing was marked"},
             {"verschoben", "{n} files moved to {ordner}, log {protokoll}"},
             {"kein_protokoll", "No log in {ordner} - nothing to undo"},
             {"zurueck", "{n} files put back (log {protokoll})"},
         }},
    };
    return tabelle;
}

// Looks a key up for the language of this run and fills in the placeholders. "fehler" and
// "wert_fehlt" are also asked for through here although tool_texte does not list them, so
// werkzeug::text has to know those itself.
std::string TT(std::string_view schluessel, const texte::Werte& werte = {}) {
    return werkzeug::text(tool_texte(), schluessel, werte);
}

using werkzeug::Aufruffehler;
using werkzeug::Aufrufform;

// The parsed call: the actions in REGELN fill it one option at a time, lesen then checks the
// combinations, and from there on it is read only. The defaults given here are what a call with
// nothing but a folder means.
struct Optionen {
    fs::path ordner;
    // Kept apart from the path, because an empty word on the command line is also a folder
    // argument. It counts as given here and is turned down later by the directory test in main.
    bool ordner_da = false;
    bool json = false, aussortieren = false, zuruecknehmen = false;
    bool xmp = false;
    // Empty means not given, which lesen must be able to tell from a style that was named: naming
    // one without --xmp is a wrong call. xmp_markieren fills in the default.
    std::optional<culling::XmpStil> xmp_stil;
    bool ohne_speicher = false;
    std::optional<fs::path> daten;  // the data folder holding the store; default the program's
    // The decisions to record before the check: file and change, in the order given.
    std::vector<std::pair<fs::path, std::function<void(culling::Entscheidung&)>>> entscheidungen;
    // What the engine is told about the check. The options write straight into it, so its own
    // defaults hold for whatever is not mentioned in the call.
    culling::Pruefeinstellungen einstellungen;
};

// Reads a number only if the whole text is one. from_chars ignores the locale, so the decimal sign
// is a dot everywhere, and it takes neither leading blanks nor a plus sign. "0.3x" stops at the x,
// before the end of the text, and gives nothing; so does empty text. "inf" and "nan" do parse, so
// the range is the caller's business.
std::optional<double> als_zahl(const std::string& text) {
    double wert = 0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc{} || ende != text.data() + text.size()) return std::nullopt;
    return wert;
}

// The same for whole numbers: "4.5" stops at the dot and a number too large for int reports an
// error, so both give nothing. "-3" and "0" are valid here and have to be refused by the caller.
std::optional<int> als_ganzzahl(const std::string& text) {
    int wert = 0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc{} || ende != text.data() + text.size()) return std::nullopt;
    return wert;
}

// The colour labels' names, as --entscheiden takes them: "rot, gelb, gruen, blau".
std::string farbnamen() {
    std::string namen;
    // The name list is empty only on the first turn, so the separator goes before every name but
    // the first. The inner += yields the string itself, to which the name is then added.
    for (const culling::Farbeintrag& f : culling::FARBEN)
        (namen += namen.empty() ? "" : ", ") += f.name;
    return namen;
}

// The names --xmp-stil takes, in the engine's order. The error message and the usage line both
// draw on this list, so a style added in the engine appears in either without a change here.
std::vector<std::string> stilnamen() {
    std::vector<std::string> namen;
    for (const culling::Begleitstil& s : culling::begleitstile()) namen.emplace_back(s.name);
    return namen;
}

// The namings with the sidecar each gives a RAW: "adobe = IMG_0001.xmp, voll = IMG_0001.CR3.xmp".
std::string stilbeispiele() {
    std::string text;
    // Read the chain from the inside out: separator, name, equals sign, file name. The example
    // file name comes from the style's own function rather than from a fixed text, so the help
    // shows what the style really produces.
    for (const culling::Begleitstil& s : culling::begleitstile())
        (((text += text.empty() ? "" : ", ") += s.name) += " = ") +=
            texte::pfad_text(s.begleiter("IMG_0001.CR3").filename());
    return text;
}

// "DATEI=behalten,4,rot": the file and what changes; the last '=' splits, so a name may hold one.
std::pair<fs::path, std::function<void(culling::Entscheidung&)>> als_entscheidung(
    const std::string& text) {
    // Builds the error from the whole argument, not from the part that failed, so that in a call
    // with several --entscheiden the user can see which one is meant.
    const auto fehler = [&] {
        return Aufruffehler{
            TT("entscheidung_wert", {{"wert", sicher(text)}, {"farben", farbnamen()}})};
    };
    // Splitting at the last '=' turns "a=b.jpg=4" into the file "a=b.jpg" and the value "4". The
    // next line refuses text with no '=' at all, "=4" with no file, and "a.jpg=" with no value.
    const std::size_t gleich = text.rfind('=');
    if (gleich == std::string::npos || gleich == 0 || gleich + 1 == text.size()) throw fehler();
    // The values are collected as steps instead of being set on a decision at once, because the
    // decision they will change is not known while the arguments are being read.
    std::vector<std::function<void(culling::Entscheidung&)>> schritte;
    std::string_view rest(text);
    rest.remove_prefix(gleich + 1);
    // Takes one part per turn. For "behalten,4,rot" the parts are "behalten", "4" and "rot"; at
    // the last one find gives npos, substr then yields all that is left, and the loop ends. A
    // trailing comma leaves an empty last part, which is tested like any other.
    while (true) {
        const std::size_t komma = rest.find(',');
        const std::string_view teil = rest.substr(0, komma);
        if (teil == "-") {
            // Clears everything set before it, including by earlier steps of the same argument.
            // Order therefore matters: "-,4" ends with four stars and nothing else, while "4,-"
            // ends with nothing.
            schritte.push_back([](culling::Entscheidung& e) { e = {}; });
        } else if (const auto wahl = culling::wahl_aus_name(teil)) {
            // The value is copied into the step, because the optional it comes from is gone after
            // this branch and the step runs much later. The colour and star branches do the same.
            schritte.push_back([w = *wahl](culling::Entscheidung& e) { e.wahl = w; });
        } else if (const auto farbe = culling::farbe_aus_name(teil)) {
            schritte.push_back([f = *farbe](culling::Entscheidung& e) { e.farbe = f; });
        } else if (teil.size() == 1 && teil[0] >= '0' && teil[0] <= '5') {
            // Only a single digit gets here, so "10" and "6" end in the error below. The character
            // minus '0' is the number: "4" gives 4. Zero stars is a value of its own, different
            // from no stars having been set.
            schritte.push_back([n = teil[0] - '0'](culling::Entscheidung& e) { e.sterne = n; });
        } else {
            throw fehler();
        }
        if (komma == std::string_view::npos) break;
        rest.remove_prefix(komma + 1);
    }
    // Hands back a change, not a finished decision. Applied to a decision that already says
    // "keep", the argument "a.jpg=4" adds four stars and leaves the pick alone. The steps are
    // captured by value, since the local list ends with this function.
    return {texte::pfad_aus(text.substr(0, gleich)), [schritte](culling::Entscheidung& e) {
                for (const auto& s : schritte) s(e);
            }};
}

// The options and what each does; the usage line shows them in this order.
constexpr werkzeug::Regel<Optionen> REGELN[] = {
    {{.name = "--rekursiv", .hilfe = {"nimmt die Unterordner mit", "includes the subfolders"}},
     [](Optionen& o, const std::string&) { o.einstellungen.rekursiv = true; }},
    {{.name = "--strenge",
      .wert = {"ZAHL", "NUMBER"},
      .hilfe = {"wie streng Unschärfe beurteilt wird, {min} bis {max} (Vorgabe {vorgabe}): "
                "unscharf ist, was unter diesem Anteil der Median-Schärfe des Ordners liegt",
                "how strictly blur is judged, {min} to {max} (default {vorgabe}): a shot is "
                "blurry when its sharpness is below this share of the folder's median"},
      .beispiel = {"{vorgabe}", "{vorgabe}"}},
     [](Optionen& o, const std::string& wert) {
         // "0,45" as a German writes it, or "0.45".
         std::string text = wert;
         // A comma counts as the decimal sign only when it is alone and there is no dot. "1,234.5"
         // and "0,4,5" stay as they are; als_zahl then stops at the first comma and they are
         // refused instead of being read as some other number.
         if (std::count(text.begin(), text.end(), ',') == 1 && text.find('.') == std::string::npos)
             text[text.find(',')] = '.';
         const auto zahl = als_zahl(text);
         // Two things can fail, the reading and the range, and both give the same message. It
         // quotes the argument as typed, not the copy whose comma was changed.
         if (!zahl || !culling::strenge_gueltig(*zahl))
             throw Aufruffehler{TT("strenge", {{"min", culling::STRENGE_MIN},
                                               {"max", culling::STRENGE_MAX},
                                               {"wert", sicher(wert)}})};
         // The share is relative to the folder, not a fixed sharpness: by the rule in the help
         // text, 0.35 with a folder median of 200 makes shots below 70 blurry, and the same value
         // in a softer folder draws a lower line.
         o.einstellungen.schwellen.schaerfe_anteil = *zahl;
     }},
    {{.name = "--ohne-schaerfe",
      .hilfe = {"beurteilt die Schärfe nicht", "does not judge sharpness"}},
     [](Optionen& o, const std::string&) { o.einstellungen.schwellen.schaerfe_pruefen = false; }},
    {{.name = "--ohne-augen",
      .hilfe = {"beurteilt geschlossene Augen nicht", "does not judge closed eyes"}},
     [](Optionen& o, const std::string&) { o.einstellungen.schwellen.augen_pruefen = false; }},
    {{.name = "--belichtung",
      .hilfe = {"beurteilt auch falsch belichtete Aufnahmen", "also judges badly exposed shots"}},
     [](Optionen& o, const std::string&) { o.einstellungen.schwellen.belichtung_pruefen = true; }},
    {{.name = "--serien",
      .hilfe = {"beurteilt jedes Bild einer Serie auch gegen das beste der Serie",
                "also judges each frame of a series against the best frame of it"}},
     [](Optionen& o, const std::string&) { o.einstellungen.schwellen.serien_vergleichen = true; }},
    {{.name = "--genau",
      .hilfe = {"genaue Prüfung: neuronale Gesichtserkennung, Schärfe an Augen und Gesicht, "
                "die Dunkelheit und Rauschen nicht täuschen",
                "accurate check: neural face detection, sharpness at the eyes and face that "
                "darkness and noise cannot fool"}},
     [](Optionen& o, const std::string&) { o.einstellungen.modus = culling::Messmodus::Genau; }},
    {{.name = "--threads",
      .wert = {"N", "N"},
      .hilfe = {"misst mit N Threads (1 bis {threads_max}; Vorgabe: die Hälfte der "
                "Prozessorkerne, mindestens 1, höchstens 8)",
                "measures on N threads (1 to {threads_max}; default: half the processor cores, "
                "at least 1, at most 8)"}},
     [](Optionen& o, const std::string& wert) {
         const auto zahl = als_ganzzahl(wert);
         // als_ganzzahl lets zero and negative numbers through, so the lower bound is needed as
         // much as the upper one.
         if (!zahl || *zahl < 1 || *zahl > culling::THREADS_MAX)
             throw Aufruffehler{
                 TT("threads", {{"max", (long long)culling::THREADS_MAX}, {"wert", sicher(wert)}})};
         o.einstellungen.threads = *zahl;
     }},
    {{.name = "--json",
      .hilfe = {"gibt das Ergebnis als ein JSON-Objekt statt als Zeilen aus",
                "prints the result as one JSON object instead of lines"}},
     [](Optionen& o, const std::string&) { o.json = true; }},
    {{.name = "--aussortieren",
      .hilfe = {"verschiebt die Ausschuss-Aufnahmen nach ORDNER/aussortiert",
                "moves the rejects to FOLDER/aussortiert"}},
     [](Optionen& o, const std::string&) { o.aussortieren = true; }},
    {{.name = "--zuruecknehmen",
      .hilfe = {"nimmt den neuesten Lauf zurück, Verschieben wie XMP",
                "undoes the newest run, a move or an XMP marking"},
      .form = Aufrufform::Oder},
     [](Optionen& o, const std::string&) { o.zuruecknehmen = true; }},
    {{.name = "--daten",
      .wert = {"ORDNER", "FOLDER"},
      .hilfe = {"Datenordner mit dem Messwerte-Speicher (Vorgabe: der des Programms)",
                "data folder holding the measurement store (default: the program's)"}},
     [](Optionen& o, const std::string& wert) {
         // An empty path joined with the store's file name would give just that file name, and the
         // store would land in whatever folder the program was started from. So an empty value is
         // treated as a missing one.
         if (wert.empty()) throw Aufruffehler{TT("wert_fehlt", {{"opt", "--daten"}})};
         o.daten = texte::pfad_aus(wert);
     }},
    {{.name = "--ohne-speicher",
      .hilfe = {"misst jede Aufnahme neu und bewahrt keine Messwerte auf",
                "measures every shot anew and keeps no measurements"},
      .form = Aufrufform::Oder},
     [](Optionen& o, const std::string&) { o.ohne_speicher = true; }},
    {{.name = "--xmp",
      .hilfe = {"verschiebt nichts, sondern markiert den Ausschuss in den XMP-Begleitdateien "
                "(Bewertung -1, abgelehnt) und gibt die eigenen Entscheidungen mit (Auswahl, "
                "Sterne, Farbe); andere Einträge bleiben erhalten",
                "moves nothing but marks the rejects in their XMP sidecars (rating -1, "
                "rejected) and hands on your own decisions (pick, stars, label); every other "
                "entry is kept"}},
     [](Optionen& o, const std::string&) { o.xmp = true; }},
    {{.name = "--xmp-stil",
      .wert = {"S", "S"},
      .hilfe = {"Name neuer Begleitdateien: {stile} (Vorgabe: {stil_vorgabe})",
                "name of new sidecars: {stile} (default: {stil_vorgabe})"},
      .beispiel = {"{stil_namen}", "{stil_namen}"},
      .form = Aufrufform::Darin},
     [](Optionen& o, const std::string& wert) {
         o.xmp_stil = culling::xmp_stil_aus(wert);
         if (!o.xmp_stil)
             throw Aufruffehler{TT("xmp_stil", {{"wert", sicher(wert)},
                                                {"stile", werkzeug::aufzaehlung(stilnamen())}})};
     }},
    {{.name = "--entscheiden",
      .wert = {"DATEI=WERT", "FILE=VALUE"},
      .hilfe = {"hält vor der Prüfung die eigene Entscheidung zu einer Aufnahme fest (mehrfach "
                "möglich; DATEI relativ zum ORDNER): behalten, aussortieren, offen (zurück zum "
                "Urteil der Prüfung), 0 bis 5 Sterne, Farbe {farben} oder keine, mehrere mit "
                "Komma; - vergisst alles. Sie gilt in jeder späteren Prüfung und im Fenster, "
                "auch nach Verschieben und Zurücknehmen, und geht vor das Urteil",
                "records your own decision on a shot before the check (repeatable; FILE relative "
                "to FOLDER): behalten (keep), aussortieren (reject), offen (back to the check's "
                "verdict), 0 to 5 stars, label {farben} or keine, several with commas; - "
                "forgets all. It holds in every later check and in the window, also after a "
                "move and an undo, and wins over the verdict"},
      .mehrfach = true},
     [](Optionen& o, const std::string& wert) {
         // Parsed now but applied in pruefen. A malformed value in the last --entscheiden thus
         // stops the call before the first one has been recorded.
         o.entscheidungen.push_back(als_entscheidung(wert));
     }},
};

// Derived from REGELN at compile time, so the options the help lists and the ones lesen applies
// come from one table. A new option needs a new entry there and nothing here.
constexpr auto OPTIONEN = werkzeug::optionen_von(REGELN);

// Documents the codes for the help. The list is not tied to the return statements below, so a new
// way to end the program has to be added here by hand.
constexpr werkzeug::Exitcode EXITCODES[] = {
    {OK,
     {"die Prüfung lief (und ein verlangtes Verschieben, Markieren oder Zurücknehmen "
      "ohne Probleme)",
      "the check ran (and a requested move, marking or undo had no problems)"}},
    {PROBLEME,
     {"Dateien ließen sich nicht verschieben, markieren oder zurücklegen, es gab "
      "nichts zurückzunehmen, oder die genaue Prüfung ist nicht verfügbar",
      "some files could not be moved, marked or put back, there was nothing to undo, or the "
      "accurate check is not available"}},
    {FALSCHER_AUFRUF,
     {"falscher Aufruf: unbekannte Option, fehlender oder ungültiger Wert, kein Ordner; "
      "nichts getan",
      "wrong call: unknown option, missing or invalid value, no folder; nothing done"}},
    {UNTERBROCHEN,
     {"mit Strg+C abgebrochen; nichts verschoben", "interrupted with Ctrl+C; nothing was moved"}},
};

const werkzeug::Beschreibung& beschreibung() {
    // Built once on the first call. The texts hold both languages side by side and the placeholder
    // values are the same for either, so it does not matter that main asks for this before it has
    // told the engine which language to use.
    static const werkzeug::Beschreibung b{
        .name = "kadrona-pruefen",
        .aufruf = {},
        .zweck =
            {"Prüft einen Ordner mit Fotos wie der Aussortieren-Tab: je Aufnahme eine Zeile\n"
             "mit Datei, Urteil, Schärfe und Gründen, dazu eine Summe. Verschoben oder\n"
             "markiert wird nur auf Wunsch, gelöscht nie.",
             "Checks a folder of photos as the culling tab does: one line per shot with file,\n"
             "verdict, sharpness and reasons, then a summary. Shots are moved or marked only\n"
             "when asked, never deleted."},
        .optionen = OPTIONEN,
        .exitcodes = EXITCODES,
        .beispiele = {"kadrona-pruefen ~/Bilder/Shooting-Anna\n"
                      "kadrona-pruefen ~/Bilder/Shooting-Anna --strenge 0.35 --aussortieren\n"
                      "kadrona-pruefen ~/Bilder/Shooting-Anna --zuruecknehmen\n"
                      "kadrona-pruefen ~/Bilder/Shooting-Anna --xmp --json > befund.json",
                      "kadrona-pruefen ~/Pictures/Shoot-Anna --en\n"
                      "kadrona-pruefen ~/Pictures/Shoot-Anna --en --strenge 0.35 --aussortieren\n"
                      "kadrona-pruefen ~/Pictures/Shoot-Anna --en --zuruecknehmen\n"
                      "kadrona-pruefen ~/Pictures/Shoot-Anna --en --xmp --json > findings.json"},
        .platzhalter = {{"min", culling::STRENGE_MIN},
                        {"max", culling::STRENGE_MAX},
                        {"vorgabe", culling::Schwellen{}.schaerfe_anteil},
                        {"threads_max", (long long)culling::THREADS_MAX},
                        {"farben", farbnamen()},
                        {"stile", stilbeispiele()},
                        {"stil_vorgabe", std::string(culling::begleitstile().front().name)},
                        {"stil_namen",
                         [] {
                             // The same names as elsewhere, but joined with '|' to read as
                             // alternatives in the usage line, as in "adobe|voll". The lambda is
                             // called on the spot because the placeholder needs the finished text.
                             std::string namen;
                             for (const std::string& n : stilnamen())
                                 (namen += namen.empty() ? "" : "|") += n;
                             return namen;
                         }()}},
        .woerter = {"ORDNER", "FOLDER"},
    };
    return b;
}

// Turns the arguments into Optionen or throws Aufruffehler. Options may come in any order, so
// checks that involve two of them wait until all have been applied. Nothing on disk has been
// changed when this throws.
Optionen lesen(const std::vector<std::string>& argumente) {
    Optionen o;
    werkzeug::anwenden(argumente, REGELN, o, [](Optionen& o, const std::string& wort) {
        // A second folder is an error rather than a replacement for the first. Otherwise a path
        // with an unquoted blank, which arrives as two words, could lead to the wrong folder being
        // checked and sorted.
        if (o.ordner_da) throw Aufruffehler{TT("zwei_ordner", {{"wert", sicher(wort)}})};
        o.ordner = fs::path(wort);
        o.ordner_da = true;
    });
    if (!o.ordner_da) throw Aufruffehler{TT("kein_ordner")};
    // After this check and the next, at most one of moving, undoing and marking is asked for.
    // pruefen relies on that: its blocks for moving and for marking stand one after the other and
    // would both run, and the second would work on paths the first had just moved.
    if (o.aussortieren && o.zuruecknehmen) throw Aufruffehler{TT("beides")};
    if (o.xmp && (o.aussortieren || o.zuruecknehmen)) throw Aufruffehler{TT("xmp_und")};
    if (o.xmp_stil && !o.xmp) throw Aufruffehler{TT("xmp_stil_allein")};
    if (o.daten && o.ohne_speicher) throw Aufruffehler{TT("daten_ohne")};
    // Decisions live in the store. With --ohne-speicher the check is not given the store, so a
    // decision recorded just before could not reach the verdicts of the same run.
    if (!o.entscheidungen.empty() && o.ohne_speicher) throw Aufruffehler{TT("entscheidung_ohne")};
    return o;
}

// Joins the reasons first and then the hints, separated by "; ". A shot with neither gives empty
// text, which leaves the last column of its line empty.
std::string verbinden(const culling::Bewertung& b) {
    std::string text;
    for (const auto* liste : {&b.gruende, &b.hinweise})
        for (const auto& befund : *liste)
            text += (text.empty() ? "" : "; ") + culling::befund_text(befund, b.sprache);
    return text;
}

// Starts from an explicit array, so a shot without findings gives [] and not null, and scripts can
// loop over the field without a special case.
json texte_von(const std::vector<culling::Befund>& befunde, const std::string& sprache) {
    json liste = json::array();
    for (const auto& befund : befunde) liste.push_back(culling::befund_text(befund, sprache));
    return liste;
}

// What a shot shows: the photographer's decision, each part of it where there is none from what
// an existing sidecar says (another program's pick, stars or label).
struct Angezeigt {
    culling::Entscheidung e;
    // A flag is set only together with the value it describes. Where sterne_fremd is true,
    // e.sterne therefore holds a number and may be read without a further test.
    bool wahl_fremd = false, sterne_fremd = false, farbe_fremd = false;
};

// Fills the gaps in the photographer's decision from the sidecar, each part for itself. An own
// "keep" with no stars next to a sidecar saying rejected and four stars gives keep and four stars,
// and only sterne_fremd is set. The result is for display: the Bewertung stays unchanged, and
// whether a shot is rejected is read from its own field.
Angezeigt angezeigt(const culling::Bewertung& b) {
    Angezeigt a{b.entscheidung};
    const culling::Entscheidung& f = b.fremd;
    if (a.e.wahl == culling::Wahl::Offen && f.wahl != culling::Wahl::Offen) {
        a.e.wahl = f.wahl;
        a.wahl_fremd = true;
    }
    // Tests whether stars were set, not whether there are more than zero. Someone who gave zero
    // stars has decided, and the sidecar's four stars do not show through.
    if (!a.e.sterne && f.sterne) {
        a.e.sterne = f.sterne;
        a.sterne_fremd = true;
    }
    if (a.e.farbe == culling::Farbe::Keine && f.farbe != culling::Farbe::Keine) {
        a.e.farbe = f.farbe;
        a.farbe_fremd = true;
    }
    return a;
}

// The sidecars' values the plain line shows, marked as theirs; empty when there are none.
std::string fremd_text(const culling::Bewertung& b) {
    const Angezeigt a = angezeigt(b);
    std::vector<std::string> werte;
    // The flag rules out Offen, so whatever is not Behalten here is a rejection.
    if (a.wahl_fremd)
        werte.push_back(
            TT(a.e.wahl == culling::Wahl::Behalten ? "fremd_behalten" : "fremd_aussortieren"));
    if (a.sterne_fremd) werte.push_back(TT("fremd_sterne", {{"n", (long long)*a.e.sterne}}));
    // farbe_fremd rules out Keine, so there is a colour name to read. "rot" becomes the key
    // "fremd_rot", which is how the internal name turns into a word in the language of the run.
    if (a.farbe_fremd) werte.push_back(TT("fremd_" + std::string(*culling::farbe_name(a.e.farbe))));
    // Without this the line would end in an empty bracket for each shot that has no sidecar
    // values.
    if (werte.empty()) return {};
    std::string liste;
    for (const std::string& w : werte) liste += (liste.empty() ? "" : ", ") + w;
    return TT("fremd", {{"werte", liste}});
}

// Builds one shot's entry for --json. The keys are what scripts depend on: they are the same in
// both languages, while the findings and the error text follow the language of the Bewertung. The
// object keeps the order of insertion, so moving a line here changes the output.
json als_json(const culling::Bewertung& b) {
    json partner = json::array();
    for (const auto& p : b.aufnahme.partner) partner.push_back(texte::pfad_text(p));
    const auto& w = b.werte;
    json eintrag;
    eintrag["datei"] = texte::pfad_text(b.aufnahme.bild);
    eintrag["partner"] = partner;
    eintrag["schaerfe"] = w.schaerfe();
    // A value that was not measured becomes null, so that a script can tell it from a measured
    // zero. Both sides are wrapped in json because a number and nullptr have no common type for
    // the conditional operator. The same pattern returns for the other optional values below.
    eintrag["schaerfe_gesicht"] = w.schaerfe_gesicht ? json(*w.schaerfe_gesicht) : json(nullptr);
    eintrag["gesichter"] = w.gesichter;
    eintrag["augen_zu"] = w.augen_zu ? json(*w.augen_zu) : json(nullptr);
    eintrag["ueberbelichtet"] = w.ueberbelichtet;
    eintrag["unterbelichtet"] = w.unterbelichtet;
    eintrag["fehler"] = culling::messfehler_text(w.fehler, b.sprache);
    eintrag["aussortieren"] = b.aussortieren;
    eintrag["gruende"] = texte_von(b.gruende, b.sprache);
    eintrag["hinweise"] = texte_von(b.hinweise, b.sprache);
    eintrag["aus_speicher"] = b.aus_speicher;
    eintrag["schaerfe_augen"] = w.schaerfe_augen ? json(*w.schaerfe_augen) : json(nullptr);
    eintrag["aufnahmezeit"] =
        w.aufnahmezeit ? json(culling::aufnahmezeit_text(*w.aufnahmezeit)) : json(nullptr);
    // Series numbers start above zero; zero means the shot belongs to none and is given as null.
    eintrag["serie"] = b.serie > 0 ? json(b.serie) : json(nullptr);
    eintrag["serie_beste"] = b.serie_beste;
    // Every face as shares of the upright picture: where the verdict looked.
    json boxen = json::array();
    for (const culling::Gesichtsbox& g : w.boxen) {
        // One fixed order of the four numbers, x, y, b, h, for the face box and the eye boxes
        // alike, so that a script can read both with the same code.
        auto zahlen = [](const culling::Box& x) { return json::array({x.x, x.y, x.b, x.h}); };
        json augen = json::array();
        for (const culling::Box& a : g.augenboxen) augen.push_back(zahlen(a));
        // Indexed by the numeric value of the eye state, so the order must match the enum, and a
        // state added there needs an entry here or the access runs past the end. The first state
        // has no name and is given as null.
        static constexpr const char* ZUSTAND[] = {nullptr, "offen", "zu", "unklar"};
        const char* zustand = ZUSTAND[static_cast<int>(g.augen)];
        boxen.push_back(json{{"box", zahlen(g.gesicht)},
                             {"gemessen", g.gemessen},
                             {"augen", zustand ? json(zustand) : json(nullptr)},
                             {"augenboxen", std::move(augen)}});
    }
    eintrag["boxen"] = std::move(boxen);
    // Uses the same merged view as the plain line, so the two outputs agree on what a shot shows.
    // The "fremd" list further down names the parts that came from the sidecar.
    const Angezeigt a = angezeigt(b);
    const auto wahl = culling::wahl_name(a.e.wahl);
    const auto farbe = culling::farbe_name(a.e.farbe);
    eintrag["entscheidung"] = wahl ? json(*wahl) : json(nullptr);
    eintrag["sterne"] = a.e.sterne ? json(*a.e.sterne) : json(nullptr);
    eintrag["farbe"] = farbe ? json(*farbe) : json(nullptr);
    // Which of the three an existing sidecar says, not the photographer in this program.
    json fremd = json::array();
    if (a.wahl_fremd) fremd.push_back("entscheidung");
    if (a.sterne_fremd) fremd.push_back("sterne");
    if (a.farbe_fremd) fremd.push_back("farbe");
    eintrag["fremd"] = std::move(fremd);
    return eintrag;
}

// Problem lines in the language of this run.
std::vector<std::string> problemzeilen(const std::vector<culling::Problem>& probleme) {
    std::vector<std::string> zeilen;
    for (const auto& p : probleme) zeilen.push_back(culling::problem_text(p, culling::sprache()));
    return zeilen;
}

// Indents by two blanks and leaves non-ASCII characters as they are instead of escaping them. By
// default dump throws at a byte that is not valid UTF-8; here such a byte is replaced. A path in
// the output may then differ from the name on disk.
void ausgeben(const json& objekt) {
    // File names on POSIX need not be UTF-8; they must not abort the output.
    std::cout << objekt.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
}

// Undoes one run, the newest whose log can be read, and checks no photos. The log found by
// protokoll_anbieten decides what is put back, so moves and XMP markings take the same path
// through here.
int zuruecknehmen(const Optionen& o) {
    // Newer logs that cannot be read are passed over and named as problem lines.
    const culling::Angebot angebot = culling::protokoll_anbieten(o.ordner);
    const fs::path aus = o.ordner / culling::ORDNER_AUSSORTIERT;
    // Having nothing to undo counts as a problem, not as success, even when no log was passed
    // over. The JSON object has the same four keys as after a real undo, with null for the log.
    if (!angebot.protokoll) {
        if (o.json) {
            ausgeben(json{{"ordner", texte::pfad_text(o.ordner)},
                          {"protokoll", nullptr},
                          {"zurueckgenommen", 0},
                          {"probleme", problemzeilen(angebot.uebersprungen)}});
        } else {
            std::cout << TT("kein_protokoll", {{"ordner", sicher(texte::pfad_text(aus))}}) << "\n";
            for (const auto& p : problemzeilen(angebot.uebersprungen))
                std::cout << "  " << sicher(p) << "\n";
        }
        return PROBLEME;
    }
    const std::vector<fs::path> protokolle{*angebot.protokoll};
    auto r = culling::protokoll_zuruecknehmen(protokolle.front());
    // The logs passed over come first, since they explain why an older run was undone. Being in
    // this list they also count towards the exit code: one unreadable newer log gives PROBLEME
    // even if the older run was put back completely.
    r.probleme.insert(r.probleme.begin(), angebot.uebersprungen.begin(),
                      angebot.uebersprungen.end());
    // A reject folder left with retired logs only is tidied away, as the window does.
    (void)culling::erledigte_wegraeumen(o.ordner);
    if (o.json) {
        ausgeben(json{{"ordner", texte::pfad_text(o.ordner)},
                      {"protokoll", texte::pfad_text(protokolle.front())},
                      {"zurueckgenommen", r.anzahl},
                      {"probleme", problemzeilen(r.probleme)}});
    } else {
        std::cout << TT(culling::ist_xmp_protokoll(protokolle.front()) ? "xmp_zurueck" : "zurueck",
                        {{"n", (long long)r.anzahl},
                         {"protokoll", sicher(texte::pfad_text(protokolle.front()))}})
                  << "\n";
        for (const auto& p : problemzeilen(r.probleme)) std::cout << "  " << sicher(p) << "\n";
    }
    // Success needs both conditions. A log from which not a single file was put back is not what
    // the user asked for, even if no problem was named.
    return r.probleme.empty() && r.anzahl > 0 ? OK : PROBLEME;
}

// Marks the rejects in their sidecars; the result goes into ergebnis (JSON) or onto stdout.
int xmp_markieren(const Optionen& o, const std::vector<culling::Bewertung>& bewertungen,
                  json& ergebnis) {
    // The fallback must be the style that comes first in begleitstile(), because the help takes
    // the name of the default from there. Changing one without the other would make the help text
    // wrong.
    const auto x =
        culling::xmp_markieren(bewertungen, o.ordner, o.xmp_stil.value_or(culling::XmpStil::Adobe));
    // status reports a failure of the run as a whole, while x.probleme lists single files that
    // went wrong in a run that otherwise went through. With --json, ergebnis gets no "xmp" entry
    // in this case, but the caller still prints the findings of the check.
    if (!x.status.ok()) {
        // The log could not be written, so no sidecar was touched.
        std::cerr << TT("fehler", {{"text", sicher(x.status.text())}}) << "\n";
        return PROBLEME;
    }
    if (o.json) {
        ergebnis["xmp"] =
            json{{"aufnahmen", x.aufnahmen},
                 {"entschieden", x.entschieden},
                 {"geaendert", x.geaendert},
                 {"angelegt", x.angelegt},
                 {"schon_markiert", x.schon_markiert},
                 {"protokoll",
                  x.protokoll.empty() ? json(nullptr) : json(texte::pfad_text(x.protokoll))},
                 {"probleme", problemzeilen(x.probleme)}};
    } else {
        // The plain line gives just the file name of the log, the JSON its full path. Where there
        // is no log, "-" stands here and null there.
        std::cout << TT("xmp_markiert",
                        {{"n", (long long)x.aufnahmen},
                         {"entschieden", (long long)x.entschieden},
                         {"geaendert", (long long)x.geaendert},
                         {"angelegt", (long long)x.angelegt},
                         {"protokoll", x.protokoll.empty()
                                           ? std::string("-")
                                           : sicher(texte::pfad_text(x.protokoll.filename()))}})
                  << "\n";
        for (const auto& p : problemzeilen(x.probleme)) std::cout << "  " << sicher(p) << "\n";
    }
    return x.probleme.empty() ? OK : PROBLEME;
}

// Runs in a fixed order: test the settings, record the decisions, collect and measure the shots,
// report, and only then move or mark. The early steps return before anything is measured. The
// report comes before the move because it shows the paths the files had when they were checked.
int pruefen(const Optionen& o) {
    // Never judged another way than asked: without its model the accurate check does not run.
    if (culling::einstellungen_pruefen(o.einstellungen) == culling::Einstellungsfehler::Modell) {
        std::cerr << TT("genau_aus", {{"grund", sicher(culling::genau_meldung().second)}}) << "\n";
        return PROBLEME;
    }
    // value_or evaluates its argument first, so the program's own data folder is looked up even
    // when --daten names another one.
    const fs::path speicher = o.daten.value_or(plattform::datenordner()) / culling::SPEICHER_DATEI;
    // Recorded before the check, because the check is given the same store and is to find them
    // there. The first failure ends the run; decisions recorded before it stay in the store.
    for (const auto& [datei, aendern] : o.entscheidungen) {
        // Relative names start at ORDNER, not at the current directory: with the folder "shoot",
        // "a.jpg=4" means shoot/a.jpg.
        const fs::path bild = datei.is_absolute() ? datei : o.ordner / datei;
        culling::Speicherzustand zustand;
        if (!culling::entscheidung_aendern(speicher, bild, aendern, zustand)) {
            // Names the specific reason if there is one and falls back to the general text for the
            // state of the store.
            std::cerr << TT("entscheidung_fehler",
                            {{"datei", sicher(texte::pfad_text(datei))},
                             {"grund",
                              sicher(zustand.grund.empty()
                                         ? culling::speicher_text(zustand, culling::sprache())
                                         : zustand.grund)}})
                      << "\n";
            return PROBLEME;
        }
    }
    culling::Pruefauftrag auftrag;
    auftrag.ordner = o.ordner;
    auftrag.einstellungen = o.einstellungen;
    auftrag.aufnahmen = culling::aufnahmen_sammeln(o.ordner, o.einstellungen);
    // The same store as the window's, so either finds what the other measured.
    if (!o.ohne_speicher && !auftrag.aufnahmen.empty()) auftrag.speicher = speicher;
    // Asks about stderr, not stdout, because the progress is written there. With "--json >
    // befund.json" it still shows on screen and the file stays pure JSON; with stderr sent to a
    // file, no control characters end up in it.
    const bool terminal = kadrona_isatty(kadrona_fileno(stderr));
    // Stays empty when stderr is not a terminal, and the engine is then given no function to call.
    culling::Fortschritt fortschritt;
    if (terminal) {
        fortschritt = [](int fertig, int gesamt, const std::string& name) {
            // Overwrites one line: \r goes back to its start and \x1b[K erases what is left of it,
            // so a short name after a long one leaves no remains. There is no newline to push the
            // text out, hence the flush.
            std::fprintf(stderr, "\r%d/%d %s\x1b[K", fertig, gesamt, sicher(name).c_str());
            std::fflush(stderr);
        };
    }
    // The second function is the engine's cancel test and reads the flag set by Ctrl+C. After an
    // interruption the code carries on below with the result it gets back, so the report is still
    // printed.
    const culling::Pruefergebnis lauf =
        culling::pruefen(auftrag, fortschritt, [] { return unterbrochen.load(); });
    // Removes the last progress text, so that the first result does not begin in the middle of it
    // when both streams go to the same terminal.
    if (terminal && !auftrag.aufnahmen.empty()) std::fprintf(stderr, "\r\x1b[K");
    // Trouble with the store is a warning and does not change the exit code: it concerns what is
    // kept for later runs, and the results are reported all the same.
    if (!lauf.speicher.ok())
        std::cerr << TT("warnung", {{"text", sicher(culling::speicher_text(lauf.speicher,
                                                                           culling::sprache()))}})
                  << "\n";
    const std::vector<culling::Bewertung>& bewertungen = lauf.bewertungen;
    const double median = lauf.median;
    int aus = 0, nicht_bewertbar = 0;
    // Adds the booleans as 0 or 1. The two counts may overlap: a shot that could not be measured
    // but was rejected by hand is in both, so they must not be added up or subtracted from the
    // total.
    for (const auto& b : bewertungen) {
        aus += b.aussortieren;
        nicht_bewertbar += b.werte.hat_fehler();
    }

    // Stays null without --json. It is passed to xmp_markieren in either case, which writes to it
    // only when JSON was asked for.
    json ergebnis;
    if (o.json) {
        ergebnis["ordner"] = texte::pfad_text(o.ordner);
        ergebnis["modus"] =
            o.einstellungen.modus == culling::Messmodus::Genau ? "genau" : "standard";
        ergebnis["median"] = median;
        // Set before the loop, so that a folder without photos gives an empty list and not a
        // missing key.
        ergebnis["aufnahmen"] = json::array();
        for (const auto& b : bewertungen) ergebnis["aufnahmen"].push_back(als_json(b));
    } else {
        const auto [erkennung, grund] = culling::erkennung_meldung();
        if (!erkennung) std::cout << TT("erkennung_aus", {{"grund", grund}}) << "\n";
        for (const auto& b : bewertungen) {
            // Looks at the photographer's own decision alone. A pick found in a sidecar does not
            // make the verdict "by hand"; fremd_text adds it in its own brackets.
            const bool von_hand = b.entscheidung.wahl != culling::Wahl::Offen;
            // The order of the cases matters. A rejected shot is shown as rejected even if it
            // could not be measured. One that could not be measured reads "not assessable" if
            // nobody decided on it, but "keep (by hand)" if the photographer opened it and chose
            // to keep it.
            const std::string urteil =
                (b.aussortieren                      ? TT("aussortieren")
                 : von_hand || !b.werte.hat_fehler() ? TT("behalten")
                                                     : TT("nicht_bewertbar")) +
                (von_hand ? TT("von_hand") : std::string()) + fremd_text(b);
            // Four columns separated by tabs: file, verdict, sharpness without decimals, findings.
            // The path is given relative to the folder, which with --rekursiv keeps the subfolder
            // visible, as in "tag1/IMG_1.jpg". The relation is worked out from the text of the
            // paths, without going to the disk.
            std::cout << sicher(texte::pfad_text(b.aufnahme.bild.lexically_relative(o.ordner)))
                      << "\t" << urteil << "\t" << texte::fest(b.werte.schaerfe(), 0) << "\t"
                      << verbinden(b) << "\n";
        }
        std::cout << TT("summe", {{"n", (long long)bewertungen.size()},
                                  {"aus", (long long)aus},
                                  {"nb", (long long)nicht_bewertbar},
                                  {"median", median}})
                  << "\n";
    }

    // The starting point for the exit code. Moving or marking below can turn it into PROBLEME, and
    // a problem-free step leaves it as it is.
    int code = unterbrochen.load() ? UNTERBROCHEN : OK;
    if (o.aussortieren) {
        // Sharpness is judged against the median of the folder, so a check stopped halfway is no
        // basis for moving files. The findings are printed, the move is skipped.
        if (unterbrochen.load()) {
            std::cerr << TT("abgebrochen") << "\n";
        } else {
            const auto v = culling::verschieben(bewertungen, o.ordner);
            // As with the marking, status is the failure of the whole move, and v.probleme further
            // down holds single files that stayed behind in a move that went through.
            if (!v.status.ok()) {
                // What moved before the failure is named in the log on disk.
                std::cerr << TT("fehler", {{"text", sicher(v.status.text())}}) << "\n";
                return PROBLEME;
            }
            if (o.json) {
                ergebnis["verschoben"] = json{{"anzahl", v.anzahl},
                                              {"protokoll", texte::pfad_text(v.protokoll)},
                                              {"probleme", problemzeilen(v.probleme)}};
            } else {
                std::cout << TT("verschoben",
                                {{"n", (long long)v.anzahl},
                                 {"ordner",
                                  sicher(texte::pfad_text(o.ordner / culling::ORDNER_AUSSORTIERT))},
                                 {"protokoll", sicher(texte::pfad_text(v.protokoll.filename()))}})
                          << "\n";
                for (const auto& p : problemzeilen(v.probleme))
                    std::cout << "  " << sicher(p) << "\n";
            }
            // The files that could be moved stay moved and are in the log; the code only tells a
            // script to look at the problem lines.
            if (!v.probleme.empty()) code = PROBLEME;
        }
    }
    if (o.xmp) {
        // The same rule as for moving: after an interruption no sidecar is written.
        if (unterbrochen.load()) {
            std::cerr << TT("abgebrochen_xmp") << "\n";
        } else if (const int x = xmp_markieren(o, bewertungen, ergebnis); x != OK) {
            code = x;
        }
    }
    // Printed last and in one piece, since "verschoben" or "xmp" is added to the object after the
    // check. Printing it earlier would lose them or need a second object.
    if (o.json) ausgeben(ergebnis);
    return code;
}

}  // namespace

// Settles everything that can go wrong with the call before any work begins: general options,
// parsing, then the folder itself. The work then runs in a single try block, with the choice
// between undoing and checking as its only branch.
int main(int argc, char** argv) {
    const std::vector<std::string> argumente(argv + 1, argv + argc);
    // A result of zero or more means the call has been dealt with and is the exit code; a negative
    // one means carry on. This comes before lesen, so such a call needs no folder.
    if (const int ende = werkzeug::vorab(beschreibung(), argumente); ende >= 0) return ende;
    // The engine keeps its own language setting, and problem lines, store messages and findings
    // are worded by it. It has to be set before any of them is asked for, or one run could mix two
    // languages.
    culling::set_sprache(werkzeug::sprache());
    Optionen o;
    try {
        o = lesen(argumente);
    } catch (const Aufruffehler& f) {
        return werkzeug::aufruffehler_melden(beschreibung(), f.text);
    }
    std::error_code fehler;
    // With the error code the call does not throw: a path that does not exist, cannot be read or
    // is a file simply gives false, and all of these get the same message and the code for a wrong
    // call.
    if (!fs::is_directory(o.ordner, fehler)) {
        std::cerr << TT("nicht_ordner", {{"pfad", sicher(texte::pfad_text(o.ordner))}}) << "\n";
        return FALSCHER_AUFRUF;
    }
    // Set after the arguments have been checked, so until here Ctrl+C ends the program in the
    // usual way. From here it only sets the flag. pruefen looks at that flag, zuruecknehmen does
    // not, so an undo that has begun runs to its end instead of stopping with half of the files
    // put back.
    std::signal(SIGINT, bei_signal);
    // File system, JSON and engine errors that nobody handled on the way end here as a message and
    // an exit code instead of terminating the program.
    try {
        return o.zuruecknehmen ? zuruecknehmen(o) : pruefen(o);
    } catch (const std::exception& e) {
        return werkzeug::fehler_melden(e.what());
    }
}
