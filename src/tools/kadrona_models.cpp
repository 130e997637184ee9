// kadrona-models: the model list, exports and imports of the Models tab from the command line,
// with the same library calls, for photographers who script.

#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "datei/text.h"
#include "models_db/austausch.h"
#include "models_db/datum.h"
#include "models_db/eintrag.h"
#include "models_db/felder.h"
#include "models_db/sammlung.h"
#include "plattform/programm.h"
#include "texte/texte.h"
#include "tools/gemeinsam.h"

namespace fs = std::filesystem;

namespace {

using werkzeug::FALSCHER_AUFRUF;
using werkzeug::FEHLER;
using werkzeug::OK;
using werkzeug::sicher;

// Placeholder names have to match those the callers pass, or they stay visible in the message. A
// new key needs its German text, because werkzeug::text() takes that as proof that the key belongs
// to this table. "fehler" is left out here and comes from the shared texts.
const texte::Tabelle& tool_texte() {
    static const texte::Tabelle tabelle{
        {"de",
         {
             {"kein_befehl", "Kein Befehl angegeben ({befehle})"},
             {"unbekannter_befehl", "Unbekannter Befehl: {wert} ({befehle})"},
             {"zu_viel", "Überzähliges Argument: {wert}"},
             {"gehoert_zu", "{opt} gehört zu {befehle}"},
             {"format_export", "export braucht genau eine der Optionen --vcard, --ics, --csv"},
             {"format_import", "import braucht genau eine der Optionen --csv, --vcard"},
             {"status", "Unbekannter Status \"{wert}\"; möglich sind: {liste}"},
             {"stichtag", "--stichtag erwartet ein Datum JJJJ-MM-TT, nicht \"{wert}\""},
             {"kein_ordner", "Kein Ordner: {pfad}"},
             {"trennzeichen", "--trennzeichen erwartet , oder ;, nicht \"{wert}\""},
             {"nur_csv_export", "--trennzeichen gehört zu export --csv"},
             {"unbrauchbar",
              "{datei} ist nicht lesbar; die Datei liegt unverändert als Kopie in {kopie}. "
              "Nichts getan."},
             {"bereinigt",
              "Hinweis: {datei} wurde beim Lesen bereinigt; die Fassung davor liegt in {kopie}"},
             {"beiseite_fehler",
              "{datei} ist nicht lesbar, wie es geschrieben wäre, und ließ sich nicht "
              "beiseitekopieren ({grund}). Nichts getan."},
             {"exportiert", "{anzahl} Einträge nach {datei} geschrieben"},
             {"exportiert_ics", "{anzahl} Wiedervorlagen nach {datei} geschrieben"},
             {"leer", "Keine Einträge - keine Datei geschrieben"},
             {"leer_ics", "Kein Eintrag hat eine Wiedervorlage - keine Datei geschrieben"},
             {"unveraendert", "{datei} enthält genau diesen Export schon - nicht neu geschrieben"},
             {"vorher", "Die vorige Fassung von {datei} liegt jetzt in {kopie}"},
             {"importiert", "{neu} importiert, {doppelt} schon vorhanden, {fehler} fehlerhaft"},
             {"fremd",
              "Hinweis: {datei} wurde währenddessen von einem anderen Programm geändert; "
              "diese Fassung liegt in {kopie}"},
         }},
        {"en",
         {
             {"kein_befehl", "No command given ({befehle})"},
             {"unbekannter_befehl", "Unknown command: {wert} ({befehle})"},
             {"zu_viel", "Extra argument: {wert}"},
             {"gehoert_zu", "{opt} belongs to {befehle}"},
             {"format_export", "export needs exactly one of the options --vcard, --ics, --csv"},
             {"format_import", "import needs exactly one of the options --csv, --vcard"},
             {"status", "Unknown status \"{wert}\"; possible are: {liste}"},
             {"stichtag", "--stichtag expects a date YYYY-MM-DD, not \"{wert}\""},
             {"kein_ordner", "Not a folder: {pfad}"},
             {"trennzeichen", "--trennzeichen expects , or ;, not \"{wert}\""},
             {"nur_csv_export", "--trennzeichen belongs to export --csv"},
             {"unbrauchbar",
              "{datei} cannot be read; the file is kept unchanged as a copy in {kopie}. Nothing "
              "done."},
             {"bereinigt",
              "Note: {datei} was cleaned up while reading; the version before is in "
              "{kopie}"},
             {"beiseite_fehler",
              "{datei} does not read back as it would be written and could not be copied aside "
              "({grund}). Nothing done."},
             {"exportiert", "{anzahl} entries written to {datei}"},
             {"exportiert_ics", "{anzahl} follow-ups written to {datei}"},
             {"leer", "No entries - no file written"},
             {"leer_ics", "No entry has a follow-up date - no file written"},
             {"unveraendert", "{datei} already holds exactly this export - not written again"},
             {"vorher", "The previous version of {datei} is now in {kopie}"},
             {"importiert", "{neu} imported, {doppelt} already present, {fehler} faulty"},
             {"fremd",
              "Note: {datei} was changed by another program meanwhile; that version is in "
              "{kopie}"},
         }},
    };
    return tabelle;
}

// Reads the run's language at the moment of the call, so messages are right only once vorab() has
// set it.
std::string TT(std::string_view schluessel, const texte::Werte& werte = {}) {
    return werkzeug::text(tool_texte(), schluessel, werte);
}

// Joins the status keys with ", ". The help inserts the result for {status}, and the error for a
// wrong status lists it, so both name the same keys in either language.
std::string status_liste() {
    std::string liste;
    for (const auto& s : models_db::STATUS_LISTE) liste += (liste.empty() ? "" : ", ") + s;
    return liste;
}

using werkzeug::Aufruffehler;
using werkzeug::Aufrufform;

// keiner means that no command word has been read yet; lesen() does not return an Optionen in that
// state.
enum class Befehl { keiner, liste, exportieren, importieren };

// The commands as they are typed, each a usage line.
constexpr std::pair<std::string_view, Befehl> BEFEHLE[] = {
    {"liste", Befehl::liste}, {"export", Befehl::exportieren}, {"import", Befehl::importieren}};
// Derived from BEFEHLE at compile time, so the usage lines and the error messages cannot name
// other commands than lesen() accepts. It needs static storage because the description holds only
// a span over it.
constexpr std::array<std::string_view, std::size(BEFEHLE)> BEFEHLSWORTE = [] {
    std::array<std::string_view, std::size(BEFEHLE)> worte{};
    for (std::size_t i = 0; i < worte.size(); ++i) worte[i] = BEFEHLE[i].first;
    return worte;
}();

// The commands as a sentence lists them, in English "liste, export or import", for the messages
// about a missing or an unknown command.
std::string befehlsliste() {
    return werkzeug::aufzaehlung({BEFEHLSWORTE.begin(), BEFEHLSWORTE.end()});
}

// What one call asks for. The rules in REGELN fill it argument by argument, checking single values
// only; lesen() checks afterwards whether the parts fit together.
struct Optionen {
    // Without a value main() uses the program's own data folder.
    std::optional<fs::path> daten;
    Befehl befehl = Befehl::keiner;
    // The command as typed, kept beside the enum because an option's row names its commands as
    // words and gehoert_zu() compares against those.
    std::string befehlswort;
    std::string suche;
    // A status key, never a label: the rule for --status converts the input first. Empty when the
    // option was not given.
    std::string status;
    bool nur_faellig = false;
    // A day in the form iso_text() writes, or empty when the option was not given.
    std::string stichtag;
    bool json = false;
    // Optional so that "not given" differs from an explicit ",": lesen() rejects even the default
    // separator when it is given outside export --csv.
    std::optional<char> trennzeichen;
    // A list although one entry is wanted: each format option appends, so lesen() can tell a
    // missing format from a doubled one. After lesen() an export or import has exactly one entry
    // here.
    std::vector<std::pair<models_db::Format, fs::path>> formate;
};

// The options and what each does; the usage lines show them in this order.
constexpr werkzeug::Regel<Optionen> REGELN[] = {
    {{.name = "--daten",
      .wert = {"ORDNER", "FOLDER"},
      .hilfe = {"der Datenordner mit models.json (Vorgabe: der des Programms)",
                "the data folder holding models.json (default: the program's)"}},
     [](Optionen& o, const std::string& wert) { o.daten = texte::pfad_aus(wert); }},
    {{.name = "--suche",
      .wert = {"TEXT", "TEXT"},
      .hilfe = {"liste: nur Einträge, deren Name, Portal, Ort, Notizen, "
                "Profiladresse, Bereiche oder Verlauf den Text enthalten, groß oder klein",
                "liste: only entries whose name, portal, place, notes, profile "
                "address, areas or history hold the text, in any case"},
      .befehle = "liste"},
     [](Optionen& o, const std::string& wert) { o.suche = wert; }},
    {{.name = "--status",
      .wert = {"S", "S"},
      .hilfe = {"liste: nur Einträge mit diesem Status, als Schlüssel oder Bezeichnung "
                "in einer der Sprachen; die Schlüssel:\n{status}",
                "liste: only entries with this status, as the key or a label in either "
                "language; the keys:\n{status}"},
      .befehle = "liste"},
     [](Optionen& o, const std::string& wert) {
         // Accepts a key or a label and stores the key that belongs to it, so the filter gets one
         // form whatever the user typed.
         const auto schluessel = models_db::status_schluessel(wert);
         if (!schluessel)
             throw Aufruffehler{TT("status", {{"wert", sicher(wert)}, {"liste", status_liste()}})};
         o.status = *schluessel;
     }},
    {{.name = "--nur-faellig",
      .hilfe = {"liste: nur fällige Wiedervorlagen (heute oder früher, "
                "nicht abgeschlossen)",
                "liste: only entries whose follow-up is due (today or earlier, "
                "not finished)"},
      .befehle = "liste"},
     [](Optionen& o, const std::string&) { o.nur_faellig = true; }},
    {{.name = "--stichtag",
      .wert = {"JJJJ-MM-TT", "YYYY-MM-DD"},
      .hilfe = {"liste: der Tag, der für --nur-faellig als heute gilt",
                "liste: the day that counts as today for --nur-faellig"},
      .befehle = "liste"},
     [](Optionen& o, const std::string& wert) {
         // Reads the day and writes it again, so the filter receives a uniform text instead of the
         // user's spelling. Input that is no date ends the call here, before any file is opened.
         const auto tag = models_db::iso_lesen(wert);
         if (!tag) throw Aufruffehler{TT("stichtag", {{"wert", sicher(wert)}})};
         o.stichtag = models_db::iso_text(*tag);
     }},
    {{.name = "--json",
      .hilfe = {"liste: die Einträge als JSON-Liste, mit den Schlüsseln der "
                "Sammlungsdatei",
                "liste: the entries as a JSON array, with the keys of the "
                "collection file"},
      .befehle = "liste"},
     [](Optionen& o, const std::string&) { o.json = true; }},
    {{.name = "--vcard",
      .wert = {"DATEI", "FILE"},
      .hilfe = {"export, import: ein vCard-Adressbuch (import: Version 3.0 oder 4.0)",
                "export, import: a vCard address book (import: version 3.0 or 4.0)"},
      .form = Aufrufform::Pflicht,
      .befehle = "export import"},
     [](Optionen& o, const std::string& wert) {
         // Appends instead of replacing, so "--vcard a --vcard b" leaves two entries and is
         // refused by lesen(), rather than the last one winning unnoticed.
         o.formate.emplace_back(models_db::Format::vcard, texte::pfad_aus(wert));
     }},
    {{.name = "--ics",
      .wert = {"DATEI", "FILE"},
      .hilfe = {"export: die Wiedervorlagen als iCalendar-Datei",
                "export: the follow-up dates as an iCalendar file"},
      .form = Aufrufform::Oder,
      .befehle = "export"},
     [](Optionen& o, const std::string& wert) {
         o.formate.emplace_back(models_db::Format::ics, texte::pfad_aus(wert));
     }},
    {{.name = "--csv",
      .wert = {"DATEI", "FILE"},
      .hilfe = {"export, import: eine CSV-Datei für Tabellenprogramme (export: - schreibt wie "
                "bei --vcard und --ics auf die Standardausgabe)",
                "export, import: a CSV file for spreadsheets (export: - writes to standard "
                "output, as with --vcard and --ics)"},
      .form = Aufrufform::Oder,
      .befehle = "export import"},
     [](Optionen& o, const std::string& wert) {
         // "-" arrives here as an ordinary path, because zerlegen() takes the argument after a
         // value option as it stands. exportieren() gives it its meaning as standard output.
         o.formate.emplace_back(models_db::Format::csv, texte::pfad_aus(wert));
     }},
    {{.name = "--trennzeichen",
      .wert = {"Z", "C"},
      .hilfe = {"export --csv: das Trennzeichen der Spalten, , (Vorgabe) oder ; (für "
                "Tabellenprogramme mit deutscher Einstellung); import erkennt es selbst",
                "export --csv: the column separator, , (default) or ; (for spreadsheets set "
                "to German); import recognises it by itself"},
      .befehle = "export"},
     [](Optionen& o, const std::string& wert) {
         // Compares the whole text, so an empty value or ";;" is refused, and front() below has a
         // character to take.
         if (wert != "," && wert != ";")
             throw Aufruffehler{TT("trennzeichen", {{"wert", sicher(wert)}})};
         o.trennzeichen = wert.front();
     }},
};

// Needs static storage, as the description keeps a span over it. The pointers anwenden() returns
// lead into REGELN instead, so they must not be compared with addresses in this array.
constexpr auto OPTIONEN = werkzeug::optionen_von(REGELN);

// Only text for the help; the codes themselves are returned by main() and the functions it calls.
// Whoever changes a return value there has to adapt the meaning here.
constexpr werkzeug::Exitcode EXITCODES[] = {
    {OK, {"fertig", "done"}},
    {FEHLER,
     {"eine Datei ließ sich nicht lesen oder schreiben, die Sammlungsdatei ist nicht "
      "lesbar, oder ein Import fand unlesbare Zeilen oder Karten (die anderen sind "
      "importiert)",
      "a file could not be read or written, the collection file cannot be read, or an "
      "import found rows or cards it could not read (the others were imported)"}},
    {FALSCHER_AUFRUF,
     {"falscher Aufruf: kein oder unbekannter Befehl, unbekannte Option, fehlender oder "
      "ungültiger Wert, ein Datenordner, den es nicht gibt; nichts getan",
      "wrong call: no or unknown command, unknown option, missing or invalid value, a "
      "data folder that does not exist; nothing done"}},
};

// Built once, at the first call. The usage text is left empty, so aufruf() makes one line per
// command from the option rows. hilfe() does not wrap the purpose or the examples, which is why
// their line breaks and indents stand in the texts themselves.
const werkzeug::Beschreibung& beschreibung() {
    static const werkzeug::Beschreibung b{
        .name = "kadrona-models",
        .aufruf = {},
        .zweck =
            {"Die Model-Einträge des Models-Tabs, ohne Fenster:\n"
             "  liste   zeigt sie wie die Liste: Name, Status, Wiedervorlage, fällige zuerst\n"
             "  export  schreibt alle in eine vCard-, iCalendar- oder CSV-Datei\n"
             "  import  nimmt die Zeilen einer CSV- oder die Karten einer vCard-Datei als\n"
             "          neue Einträge auf; schon vorhandene werden übersprungen",
             "The model entries of the Models tab, without a window:\n"
             "  liste   prints them as the list shows them: name, status, follow-up, due first\n"
             "  export  writes all of them to a vCard, iCalendar or CSV file\n"
             "  import  adds the rows of a CSV file or the cards of a vCard file as new\n"
             "          entries; those already present are skipped"},
        .optionen = OPTIONEN,
        .exitcodes = EXITCODES,
        .beispiele = {"kadrona-models liste --nur-faellig\n"
                      "kadrona-models liste --suche akt --json\n"
                      "kadrona-models export --vcard ~/kontakte.vcf\n"
                      "kadrona-models import --csv ~/alte-liste.csv",
                      "kadrona-models --en liste --nur-faellig\n"
                      "kadrona-models --en liste --suche akt --json\n"
                      "kadrona-models --en export --ics ~/follow-ups.ics\n"
                      "kadrona-models --en import --csv ~/old-list.csv"},
        .platzhalter = {{"status", status_liste()}},
        .befehle = BEFEHLSWORTE,
    };
    return b;
}

// For messages only: escaping may change the text, so files are opened through the path itself and
// not through this result.
std::string pfad(const fs::path& p) { return sicher(texte::pfad_text(p)); }

// The options; a wrong call throws its reason.
Optionen lesen(const std::vector<std::string>& argumente) {
    Optionen o;
    // Options may stand before or after the command, since checks that need the command wait until
    // the whole call has been read. The result points at the rows of the options given and serves
    // the last check below.
    const std::vector<const werkzeug::Option*> gegeben =
        werkzeug::anwenden(argumente, REGELN, o, [](Optionen& o, const std::string& wort) {
            // The commands take no plain words of their own, so a second word is one too many: in
            // "export kontakte.vcf" the file name is refused, because it needs a format option
            // before it.
            if (o.befehl != Befehl::keiner)
                throw Aufruffehler{TT("zu_viel", {{"wert", sicher(wort)}})};
            for (const auto& [name, befehl] : BEFEHLE)
                if (wort == name) {
                    o.befehl = befehl;
                    o.befehlswort = wort;
                    return;
                }
            throw Aufruffehler{
                TT("unbekannter_befehl", {{"wert", sicher(wort)}, {"befehle", befehlsliste()}})};
        });
    // Comes first among the closing checks, because the others depend on the command.
    if (o.befehl == Befehl::keiner)
        throw Aufruffehler{TT("kein_befehl", {{"befehle", befehlsliste()}})};
    // Both none and several formats are refused. Later code takes formate.front() without asking
    // again.
    if (o.befehl == Befehl::exportieren && o.formate.size() != 1)
        throw Aufruffehler{TT("format_export")};
    // The size is tested before front() is read, so an empty list never reaches the second half.
    // iCalendar files can be written but not read in.
    if (o.befehl == Befehl::importieren &&
        (o.formate.size() != 1 || o.formate.front().first == models_db::Format::ics))
        throw Aufruffehler{TT("format_import")};
    // Reading front() is valid here: the command has just been found to be an export, and the
    // check above ensured one format for it.
    if (o.trennzeichen &&
        (o.befehl != Befehl::exportieren || o.formate.front().first != models_db::Format::csv))
        throw Aufruffehler{TT("nur_csv_export")};
    // Catches options of another command, such as "liste --csv x", which reports that --csv
    // belongs to export and import. It runs last, so a wrong format choice gets its more specific
    // message first. Options without commands, such as --daten, pass for each command.
    for (const werkzeug::Option* option : gegeben)
        if (!werkzeug::gehoert_zu(*option, o.befehlswort))
            throw Aufruffehler{TT("gehoert_zu", {{"opt", std::string(option->name)},
                                                 {"befehle", werkzeug::befehle_von(*option)}})};
    return o;
}

// Loads the collection as the window does; false when it could not be taken over (reported).
bool laden(const fs::path& datei, models_db::Sammlung& sammlung) {
    // Replaces the caller's collection before anything is judged, so on a false result the caller
    // must not go on with it.
    sammlung = models_db::Sammlung::laden(datei);
    // Every action finds its entry by id, as in the window.
    sammlung.ids_eindeutig_machen();
    // Empty when nothing was set aside while reading, which is the plain case without a message.
    const auto& b = sammlung.beiseite();
    if (!b) return true;
    // Asked first because the two messages below name the copy. Without one the run stops, so that
    // no command works on a file whose earlier content was not kept.
    if (b->kopie.empty()) {
        std::cerr << TT("beiseite_fehler",
                        {{"datei", pfad(b->datei)}, {"grund", sicher(b->fehler)}})
                  << "\n";
        return false;
    }
    // A copy exists, but the content could not be used; going on would treat the collection as if
    // it held what little was read.
    if (b->unbrauchbar()) {
        std::cerr << TT("unbrauchbar", {{"datei", pfad(b->datei)}, {"kopie", pfad(b->kopie)}})
                  << "\n";
        return false;
    }
    // Only a note, and the command goes on. It is written to stderr so that a list or an export on
    // standard output stays free of it.
    std::cerr << TT("bereinigt", {{"datei", pfad(b->datei)}, {"kopie", pfad(b->kopie)}}) << "\n";
    return true;
}

int liste(const Optionen& o, const models_db::Sammlung& sammlung) {
    // Filters that were not given are passed as empty texts or false.
    const auto treffer = sammlung.filtern(o.suche, o.status, o.nur_faellig, o.stichtag);
    if (o.json) {
        // Goes out as json_text() made it, without sicher(), whose own escapes are not JSON.
        std::cout << models_db::json_text(treffer);
        return OK;
    }
    using models_db::feld;
    // One entry a line, three columns separated by tabs. sicher() turns tabs and line breaks
    // inside a value into "\t" and "\n", so a script can split at the real ones. Without a match
    // nothing is printed, and the run still ends with OK.
    for (const models_db::Eintrag* e : treffer)
        std::cout << sicher(models_db::anzeigename(*e)) << "\t"
                  << sicher(models_db::anzeige(feld("status"), *e, werkzeug::sprache())) << "\t"
                  << sicher(models_db::anzeige(feld("wiedervorlage"), *e, werkzeug::sprache()))
                  << "\n";
    return OK;
}

int exportieren(const Optionen& o, const models_db::Sammlung& sammlung) {
    // lesen() made sure that there is exactly one format.
    const auto& [format, ziel] = o.formate.front();
    models_db::Exportbericht bericht;
    auto kopf = models_db::exportkopf(sammlung, werkzeug::sprache());
    // The comma is set for each format when no other separator was asked for; a given one can only
    // belong to a CSV export, as lesen() refuses the rest.
    kopf.trennzeichen = o.trennzeichen.value_or(',');
    // Only the bare "-" means standard output; a file of that name can be reached as "./-".
    if (ziel == "-") {
        // Standard output holds the export alone.
        std::string text;
        // The export is built completely in memory first, so a failure leaves standard output
        // empty instead of half written.
        const datei::Status s = models_db::export_text(sammlung, format, kopf, bericht, text);
        if (!s.ok()) {
            std::cerr << TT("fehler", {{"text", sicher(s.text())}}) << "\n";
            return FEHLER;
        }
        // Flushed at once so that a failed write, for instance on a full disk, already shows in
        // the stream's state when the return value is chosen below.
        std::cout << text << std::flush;
        // On stderr here, while the branch for files below prints the same message to standard
        // output, which is free there.
        if (bericht.leer)
            std::cerr << TT(format == models_db::Format::ics ? "leer_ics" : "leer") << "\n";
        return std::cout ? OK : FEHLER;
    }
    // Writes the file and fills the report, from which the messages below are chosen.
    const datei::Status s = models_db::exportieren(sammlung, format, ziel, kopf, bericht);
    if (!s.ok()) {
        std::cerr << TT("fehler", {{"text", sicher(s.text())}}) << "\n";
        return FEHLER;
    }
    const bool ics = format == models_db::Format::ics;
    // An empty export is asked about first, as it wrote no file and has no count to report. All
    // three outcomes end with OK: having nothing to write is not a failure.
    if (bericht.leer) {
        std::cout << TT(ics ? "leer_ics" : "leer") << "\n";
    } else if (bericht.unveraendert) {
        std::cout << TT("unveraendert", {{"datei", pfad(ziel)}}) << "\n";
    } else {
        // The cast picks the whole-number alternative of the placeholder value, so the count is
        // inserted as it is.
        std::cout << TT(ics ? "exportiert_ics" : "exportiert",
                        {{"anzahl", static_cast<long long>(bericht.anzahl)}, {"datei", pfad(ziel)}})
                  << "\n";
        // Empty when no earlier version was kept, so there is no copy to name.
        if (!bericht.vorher.empty())
            std::cout << TT("vorher", {{"datei", pfad(ziel)}, {"kopie", pfad(bericht.vorher)}})
                      << "\n";
    }
    return OK;
}

int importieren(const Optionen& o, models_db::Sammlung& sammlung) {
    const auto& [format, quelle] = o.formate.front();
    models_db::Importbericht bericht;
    const datei::Status s = models_db::importieren(sammlung, format, quelle, bericht);
    // Failures that the import reports as a status; content it could not make sense of comes
    // through the report instead and is handled next.
    if (!s.ok()) {
        std::cerr << TT("fehler", {{"text", sicher(s.text())}}) << "\n";
        return FEHLER;
    }
    // The file as a whole was unusable, so there are no counts worth printing. The message names
    // the file in front, since unlesbar_text() is given only the reason and the language.
    if (bericht.unlesbar != models_db::Unlesbar::nein) {
        std::cerr << pfad(quelle) << ": "
                  << models_db::unlesbar_text(bericht.unlesbar, werkzeug::sprache()) << "\n";
        return FEHLER;
    }
    std::cout << TT("importiert", {{"neu", static_cast<long long>(bericht.importiert)},
                                   {"doppelt", static_cast<long long>(bericht.doppelt)},
                                   {"fehler", static_cast<long long>(bericht.fehlerhaft)}})
              << "\n";
    // Details to the counts above, indented by two spaces and escaped, because they may quote
    // content of the imported file.
    for (const auto& m : bericht.meldungen)
        std::cout << "  " << sicher(models_db::meldung_text(m, werkzeug::sprache())) << "\n";
    // One note for each version of the collection file that another program wrote meanwhile and
    // that was put aside. It does not change the exit code.
    for (const auto& kopie : sammlung.fremd_beiseite())
        std::cerr << TT("fremd", {{"datei", pfad(sammlung.pfad())}, {"kopie", pfad(kopie)}})
                  << "\n";
    // Faulty rows make the run fail in part even though the others were taken over: 10 imported
    // and 2 faulty ends with 1, while 10 that were already present end with 0.
    return bericht.fehlerhaft > 0 ? FEHLER : OK;
}

}  // namespace

// Runs in a fixed order: shared options and language, the tool's own options, the data folder, the
// collection, then the command. Each step can end the run with its exit code, and the collection
// is not opened before the call has proved right.
int main(int argc, char** argv) {
    const std::vector<std::string> argumente(argv + 1, argv + argc);
    // 0 is a real exit code here, for a help or version that was printed, so only a negative
    // result means to go on. This call also sets the language in which lesen() words its errors.
    if (const int ende = werkzeug::vorab(beschreibung(), argumente); ende >= 0) return ende;
    Optionen o;
    // Aufruffehler is not derived from std::exception, so it needs this handler of its own; the
    // one further down would not catch it.
    try {
        o = lesen(argumente);
    } catch (const Aufruffehler& f) {
        return werkzeug::aufruffehler_melden(beschreibung(), f.text);
    }
    // With an error code is_directory() does not throw; a folder that cannot be examined counts as
    // none and gets the same message.
    std::error_code ec;
    // Only a folder named by the user is checked, and a wrong one counts as a wrong call, as
    // nothing has been done yet.
    if (o.daten && !fs::is_directory(*o.daten, ec)) {
        std::cerr << TT("kein_ordner", {{"pfad", pfad(*o.daten)}}) << "\n";
        return FALSCHER_AUFRUF;
    }
    const fs::path daten = o.daten ? *o.daten : plattform::datenordner();
    try {
        models_db::Sammlung sammlung;
        // laden() has already printed the reason, so nothing is added here.
        if (!laden(daten / models_db::SAMMLUNG_DATEI, sammlung)) return FEHLER;
        switch (o.befehl) {
            case Befehl::liste:
                return liste(o, sammlung);
            case Befehl::exportieren:
                return exportieren(o, sammlung);
            case Befehl::importieren:
                return importieren(o, sammlung);
            // Not reached after lesen(), which throws without a command; the case keeps the switch
            // complete, and leaving it leads to the failure code at the end.
            case Befehl::keiner:
                break;
        }
    } catch (const std::exception& e) {
        // Out of memory and the like: one line, no crash.
        return werkzeug::fehler_melden(e.what());
    }
    return FEHLER;
}
