// kadrona-models: the model list, exports and imports of the Models tab from the command line,
// with the same library calls, for photographers who script.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "datei/text.h"
#include "models_db/austausch.h"
#include "models_db/datum.h"
#include "models_db/eintrag.h"
#include "models_db/felder.h"
#include "models_db/sammlung.h"
#include "plattform/programm.h"
#include "texte/texte.h"

namespace fs = std::filesystem;

namespace {

constexpr int OK = 0, FEHLER = 1, FALSCHER_AUFRUF = 2;

std::string sprache = "de";

const texte::Tabelle& tool_texte() {
    static const texte::Tabelle tabelle{
        {"de",
         {
             {"aufruf",
              "Aufruf: kadrona-models [--daten ORDNER] [--en] liste [--suche TEXT] [--status S] "
              "[--nur-faellig] [--stichtag JJJJ-MM-TT] [--json]\n"
              "  oder: kadrona-models [--daten ORDNER] [--en] export --vcard DATEI | --ics DATEI "
              "| --csv DATEI\n"
              "  oder: kadrona-models [--daten ORDNER] [--en] import --csv DATEI | --vcard DATEI"},
             {"unbekannt", "Unbekannte Option: {opt}"},
             {"wert_fehlt", "Die Option {opt} braucht einen Wert"},
             {"kein_befehl", "Kein Befehl angegeben (liste, export oder import)"},
             {"unbekannter_befehl", "Unbekannter Befehl: {wert} (liste, export oder import)"},
             {"zu_viel", "Ueberzaehliges Argument: {wert}"},
             {"nur_liste", "{opt} gehoert zu liste"},
             {"nur_austausch", "{opt} gehoert zu export und import"},
             {"format_export", "export braucht genau eine der Optionen --vcard, --ics, --csv"},
             {"format_import", "import braucht genau eine der Optionen --csv, --vcard"},
             {"status", "Unbekannter Status \"{wert}\"; moeglich sind: {liste}"},
             {"stichtag", "--stichtag erwartet ein Datum JJJJ-MM-TT, nicht \"{wert}\""},
             {"kein_ordner", "Kein Ordner: {pfad}"},
             {"unbrauchbar",
              "{datei} ist nicht lesbar; die Datei liegt unveraendert als Kopie in {kopie}. "
              "Nichts getan."},
             {"bereinigt",
              "Hinweis: {datei} wurde beim Lesen bereinigt; die Fassung davor liegt in {kopie}"},
             {"beiseite_fehler",
              "{datei} ist nicht lesbar, wie es geschrieben waere, und liess sich nicht "
              "beiseitekopieren ({grund}). Nichts getan."},
             {"exportiert", "{anzahl} Eintraege nach {datei} geschrieben"},
             {"exportiert_ics", "{anzahl} Wiedervorlagen nach {datei} geschrieben"},
             {"leer", "Keine Eintraege - keine Datei geschrieben"},
             {"leer_ics", "Kein Eintrag hat eine Wiedervorlage - keine Datei geschrieben"},
             {"unveraendert", "{datei} enthaelt genau diesen Export schon - nicht neu geschrieben"},
             {"vorher", "Die vorige Fassung von {datei} liegt jetzt in {kopie}"},
             {"importiert", "{neu} importiert, {doppelt} schon vorhanden, {fehler} fehlerhaft"},
             {"fehler", "Fehler: {text}"},
             {"fremd",
              "Hinweis: {datei} wurde waehrenddessen von einem anderen Programm geaendert; "
              "diese Fassung liegt in {kopie}"},
         }},
        {"en",
         {
             {"aufruf",
              "Usage: kadrona-models [--daten FOLDER] [--en] liste [--suche TEXT] [--status S] "
              "[--nur-faellig] [--stichtag YYYY-MM-DD] [--json]\n"
              "  or:  kadrona-models [--daten FOLDER] [--en] export --vcard FILE | --ics FILE | "
              "--csv FILE\n"
              "  or:  kadrona-models [--daten FOLDER] [--en] import --csv FILE | --vcard FILE"},
             {"unbekannt", "Unknown option: {opt}"},
             {"wert_fehlt", "The option {opt} needs a value"},
             {"kein_befehl", "No command given (liste, export or import)"},
             {"unbekannter_befehl", "Unknown command: {wert} (liste, export or import)"},
             {"zu_viel", "Extra argument: {wert}"},
             {"nur_liste", "{opt} belongs to liste"},
             {"nur_austausch", "{opt} belongs to export and import"},
             {"format_export", "export needs exactly one of the options --vcard, --ics, --csv"},
             {"format_import", "import needs exactly one of the options --csv, --vcard"},
             {"status", "Unknown status \"{wert}\"; possible are: {liste}"},
             {"stichtag", "--stichtag expects a date YYYY-MM-DD, not \"{wert}\""},
             {"kein_ordner", "Not a folder: {pfad}"},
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
             {"fehler", "Error: {text}"},
             {"fremd",
              "Note: {datei} was changed by another program meanwhile; that version is in "
              "{kopie}"},
         }},
    };
    return tabelle;
}

std::string TT(std::string_view schluessel, const texte::Werte& werte = {}) {
    const std::string text = texte::nachschlagen(tool_texte(), sprache, schluessel);
    return werte.empty() ? text : texte::formatieren(text, werte);
}

// Names and notes may hold any character: control characters and broken UTF-8 are shown
// escaped, so an entry can neither forge an output line nor send sequences to the terminal.
std::string sicher(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string aus;
    aus.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t laenge = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        const std::string_view zeichen = text.substr(i, laenge);
        // C1 controls (U+0080..U+009F) act on terminals like escape sequences.
        const bool c1 =
            c == 0xc2 && zeichen.size() == 2 && static_cast<unsigned char>(zeichen[1]) < 0xa0;
        const bool steuer = c < 0x20 || c == 0x7f;
        if (steuer || c1 ||
            (c >= 0x80 && (zeichen.size() != laenge || laenge == 1 || !datei::ist_utf8(zeichen)))) {
            if (c == '\n') {
                aus += "\\n";
            } else if (c == '\t') {
                aus += "\\t";
            } else if (c == '\r') {
                aus += "\\r";
            } else {
                aus += "\\x";
                aus += HEX[c >> 4];
                aus += HEX[c & 15];
            }
            ++i;
            continue;
        }
        aus += zeichen;
        i += laenge;
    }
    return aus;
}

std::string pfad(const fs::path& p) { return sicher(texte::pfad_text(p)); }

enum class Befehl { keiner, liste, exportieren, importieren };

struct Optionen {
    std::optional<fs::path> daten;
    Befehl befehl = Befehl::keiner;
    std::string suche;
    std::string status;
    bool nur_faellig = false;
    std::string stichtag;
    bool json = false;
    std::vector<std::pair<models_db::Format, fs::path>> formate;
    // Options given that belong to one command only (for the check).
    std::vector<std::string> nur_liste;
    std::vector<std::string> format_optionen;
};

// The options, or the reason why the call is wrong.
std::optional<std::string> lesen(const std::vector<std::string>& argumente, Optionen& o) {
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        std::string arg = argumente[i];
        std::optional<std::string> wert;
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            wert = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        std::optional<std::string> fehler;
        auto wert_holen = [&]() -> std::optional<std::string> {
            if (wert) return wert;
            if (i + 1 >= argumente.size()) {
                fehler = TT("wert_fehlt", {{"opt", arg}});
                return std::nullopt;
            }
            return argumente[++i];
        };
        auto schalter = [&] {
            if (wert) fehler = TT("unbekannt", {{"opt", argumente[i]}});
        };
        if (arg == "--en" || arg == "--de") {
            schalter();
        } else if (arg == "--nur-faellig") {
            schalter();
            o.nur_faellig = true;
            o.nur_liste.push_back(arg);
        } else if (arg == "--json") {
            schalter();
            o.json = true;
            o.nur_liste.push_back(arg);
        } else if (arg == "--daten") {
            if (auto w = wert_holen()) o.daten = texte::pfad_aus(*w);
        } else if (arg == "--suche") {
            if (auto w = wert_holen()) o.suche = *w;
            o.nur_liste.push_back(arg);
        } else if (arg == "--status") {
            if (auto w = wert_holen()) {
                const auto schluessel = models_db::status_schluessel(*w);
                std::string liste;
                for (const auto& s : models_db::STATUS_LISTE)
                    liste += (liste.empty() ? "" : ", ") + s;
                if (!schluessel)
                    fehler = TT("status", {{"wert", sicher(*w)}, {"liste", liste}});
                else
                    o.status = *schluessel;
            }
            o.nur_liste.push_back(arg);
        } else if (arg == "--stichtag") {
            if (auto w = wert_holen()) {
                const auto tag = models_db::iso_lesen(*w);
                if (!tag)
                    fehler = TT("stichtag", {{"wert", sicher(*w)}});
                else
                    o.stichtag = models_db::iso_text(*tag);
            }
            o.nur_liste.push_back(arg);
        } else if (arg == "--vcard" || arg == "--ics" || arg == "--csv") {
            const auto format = arg == "--vcard" ? models_db::Format::vcard
                                : arg == "--ics" ? models_db::Format::ics
                                                 : models_db::Format::csv;
            if (auto w = wert_holen()) o.formate.emplace_back(format, texte::pfad_aus(*w));
            o.format_optionen.push_back(arg);
        } else if (arg.starts_with("-") && arg != "-") {
            fehler = TT("unbekannt", {{"opt", sicher(argumente[i])}});
        } else if (o.befehl == Befehl::keiner) {
            if (arg == "liste")
                o.befehl = Befehl::liste;
            else if (arg == "export")
                o.befehl = Befehl::exportieren;
            else if (arg == "import")
                o.befehl = Befehl::importieren;
            else
                fehler = TT("unbekannter_befehl", {{"wert", sicher(arg)}});
        } else {
            fehler = TT("zu_viel", {{"wert", sicher(argumente[i])}});
        }
        if (fehler) return fehler;
    }
    if (o.befehl == Befehl::keiner) return TT("kein_befehl");
    if (o.befehl != Befehl::liste && !o.nur_liste.empty())
        return TT("nur_liste", {{"opt", o.nur_liste.front()}});
    if (o.befehl == Befehl::exportieren && o.formate.size() != 1) return TT("format_export");
    if (o.befehl == Befehl::importieren &&
        (o.formate.size() != 1 || o.formate.front().first == models_db::Format::ics))
        return TT("format_import");
    if (o.befehl == Befehl::liste && !o.formate.empty())
        return TT("nur_austausch", {{"opt", o.format_optionen.front()}});
    return std::nullopt;
}

// Loads the collection as the window does; false when it could not be taken over (reported).
bool laden(const fs::path& datei, models_db::Sammlung& sammlung) {
    sammlung = models_db::Sammlung::laden(datei);
    // Every action finds its entry by id, as in the window.
    sammlung.ids_eindeutig_machen();
    const auto& b = sammlung.beiseite();
    if (!b) return true;
    if (b->kopie.empty()) {
        std::cerr << TT("beiseite_fehler",
                        {{"datei", pfad(b->datei)}, {"grund", sicher(b->fehler)}})
                  << "\n";
        return false;
    }
    if (b->unbrauchbar()) {
        std::cerr << TT("unbrauchbar", {{"datei", pfad(b->datei)}, {"kopie", pfad(b->kopie)}})
                  << "\n";
        return false;
    }
    std::cerr << TT("bereinigt", {{"datei", pfad(b->datei)}, {"kopie", pfad(b->kopie)}}) << "\n";
    return true;
}

int liste(const Optionen& o, const models_db::Sammlung& sammlung) {
    const auto treffer = sammlung.filtern(o.suche, o.status, o.nur_faellig, o.stichtag);
    if (o.json) {
        std::cout << models_db::json_text(treffer);
        return OK;
    }
    using models_db::feld;
    for (const models_db::Eintrag* e : treffer)
        std::cout << sicher(models_db::anzeigename(*e)) << "\t"
                  << sicher(models_db::anzeige(feld("status"), *e, sprache)) << "\t"
                  << sicher(models_db::anzeige(feld("wiedervorlage"), *e, sprache)) << "\n";
    return OK;
}

int exportieren(const Optionen& o, const models_db::Sammlung& sammlung) {
    const auto& [format, ziel] = o.formate.front();
    models_db::Exportbericht bericht;
    if (ziel == "-") {
        // Standard output holds the export alone.
        std::string text;
        const datei::Status s = models_db::export_text(
            sammlung, format, models_db::exportkopf(sammlung, sprache), bericht, text);
        if (!s.ok()) {
            std::cerr << TT("fehler", {{"text", sicher(s.text())}}) << "\n";
            return FEHLER;
        }
        std::cout << text << std::flush;
        if (bericht.leer)
            std::cerr << TT(format == models_db::Format::ics ? "leer_ics" : "leer") << "\n";
        return std::cout ? OK : FEHLER;
    }
    const datei::Status s = models_db::exportieren(
        sammlung, format, ziel, models_db::exportkopf(sammlung, sprache), bericht);
    if (!s.ok()) {
        std::cerr << TT("fehler", {{"text", sicher(s.text())}}) << "\n";
        return FEHLER;
    }
    const bool ics = format == models_db::Format::ics;
    if (bericht.leer) {
        std::cout << TT(ics ? "leer_ics" : "leer") << "\n";
    } else if (bericht.unveraendert) {
        std::cout << TT("unveraendert", {{"datei", pfad(ziel)}}) << "\n";
    } else {
        std::cout << TT(ics ? "exportiert_ics" : "exportiert",
                        {{"anzahl", static_cast<long long>(bericht.anzahl)}, {"datei", pfad(ziel)}})
                  << "\n";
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
    if (!s.ok()) {
        std::cerr << TT("fehler", {{"text", sicher(s.text())}}) << "\n";
        return FEHLER;
    }
    if (bericht.unlesbar != models_db::Unlesbar::nein) {
        std::cerr << pfad(quelle) << ": " << models_db::unlesbar_text(bericht.unlesbar, sprache)
                  << "\n";
        return FEHLER;
    }
    std::cout << TT("importiert", {{"neu", static_cast<long long>(bericht.importiert)},
                                   {"doppelt", static_cast<long long>(bericht.doppelt)},
                                   {"fehler", static_cast<long long>(bericht.fehlerhaft)}})
              << "\n";
    for (const auto& m : bericht.meldungen)
        std::cout << "  " << sicher(models_db::meldung_text(m, sprache)) << "\n";
    for (const auto& kopie : sammlung.fremd_beiseite())
        std::cerr << TT("fremd", {{"datei", pfad(sammlung.pfad())}, {"kopie", pfad(kopie)}})
                  << "\n";
    return bericht.fehlerhaft > 0 ? FEHLER : OK;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> argumente(argv + 1, argv + argc);
    for (const auto& a : argumente)
        if (a == "--en") sprache = "en";
    for (const auto& a : argumente) {
        if (a == "--help" || a == "-h") {
            std::cout << TT("aufruf") << "\n";
            return OK;
        }
    }
    Optionen o;
    if (auto fehler = lesen(argumente, o)) {
        std::cerr << *fehler << "\n" << TT("aufruf") << "\n";
        return FALSCHER_AUFRUF;
    }
    std::error_code ec;
    if (o.daten && !fs::is_directory(*o.daten, ec)) {
        std::cerr << TT("kein_ordner", {{"pfad", pfad(*o.daten)}}) << "\n";
        return FALSCHER_AUFRUF;
    }
    const fs::path daten = o.daten ? *o.daten : plattform::datenordner();
    try {
        models_db::Sammlung sammlung;
        if (!laden(daten / models_db::SAMMLUNG_DATEI, sammlung)) return FEHLER;
        switch (o.befehl) {
            case Befehl::liste:
                return liste(o, sammlung);
            case Befehl::exportieren:
                return exportieren(o, sammlung);
            case Befehl::importieren:
                return importieren(o, sammlung);
            case Befehl::keiner:
                break;
        }
    } catch (const std::exception& e) {
        // Out of memory and the like: one line, no crash.
        std::cerr << TT("fehler", {{"text", sicher(e.what())}}) << "\n";
    }
    return FEHLER;
}
