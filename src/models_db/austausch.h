// The collection travels: vCard 4.0 contacts, iCalendar follow-ups and CSV for spreadsheets go
// out; CSV and vCard (3.0 and 4.0) come in as new entries.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datei/status.h"
#include "models_db/eintrag.h"

namespace models_db {

namespace fs = std::filesystem;

class Sammlung;

enum class Format { vcard, ics, csv };

// What an export needs besides the entries.
struct Exportkopf {
    // The collection's identity; every entry's UID derives from it and the entry's id, so the
    // same entry keeps its UID from one export to the next.
    std::string kennung;
    // When the collection last changed (vCard REV, iCalendar DTSTAMP).
    std::chrono::system_clock::time_point stand;
    // Language of the texts an export carries: event titles, status and area labels.
    std::string sprache = "de";
    // CSV: ',' or ';' (what spreadsheets set to German expect).
    char trennzeichen = ',';
};

// The identity of the collection file: its absolute path with links resolved, as UTF-8.
std::string sammlung_kennung(const fs::path& sammlung_pfad);
// Identity from the collection's path, stand from its file's modification time (now when there
// is no file yet).
Exportkopf exportkopf(const Sammlung& sammlung, std::string sprache);

// The UID of an entry's card and of its follow-up event (RFC 4122 name-based, SHA-1).
std::string vcard_uid(std::string_view kennung, long long id);
std::string ics_uid(std::string_view kennung, long long id);

// The file contents, in the order of the entries given.
// vCard 4.0: one card per entry.
std::string vcard_text(const std::vector<Eintrag>& eintraege, const Exportkopf& kopf);
// iCalendar: one all-day event per entry with a follow-up date, a reminder at 9:00 that day;
// finished entries' events are marked cancelled, so a calendar that had them updates them.
std::string ics_text(const std::vector<Eintrag>& eintraege, const Exportkopf& kopf);
// CSV: UTF-8 with byte-order mark, CRLF, a header row of the sixteen keys, fields separated by
// trennzeichen; csv_lesen reads every file this writes back to the same entries.
std::string csv_text(const std::vector<Eintrag>& eintraege, char trennzeichen = ',');
// The entries as a JSON array, each with the sixteen keys as the collection file holds them.
std::string json_text(const std::vector<const Eintrag*>& eintraege);

// How many entries a file of this format holds (iCalendar: those with a follow-up date).
std::size_t export_anzahl(const std::vector<Eintrag>& eintraege, Format format);

struct Exportbericht {
    std::size_t anzahl = 0;
    // Nothing to export (no entries; for iCalendar no follow-up date): nothing was written.
    bool leer = false;
    // The file already held exactly this export: left as it was.
    bool unveraendert = false;
    // Where the file that this export replaced was copied first; empty when there was none.
    fs::path vorher;
};

// Writes all entries of the collection to ziel, atomically. A file already at ziel is copied
// aside ("<ziel>.vorher_<stamp>") before it is replaced; the collection file itself is refused,
// and so is anything at ziel that is not a plain file: a symbolic link is never replaced (nor
// followed), a pipe or device never written or read (standard output: export_text).
[[nodiscard]] datei::Status exportieren(const Sammlung& sammlung, Format format,
                                        const fs::path& ziel, const Exportkopf& kopf,
                                        Exportbericht& bericht);
// The export as text, for standard output (bericht without vorher and unveraendert).
[[nodiscard]] datei::Status export_text(const Sammlung& sammlung, Format format,
                                        const Exportkopf& kopf, Exportbericht& bericht,
                                        std::string& text);

// --- Import ---

// Larger files are refused before reading; more entries make the file unreadable.
inline constexpr std::uintmax_t IMPORT_HOECHSTENS = std::uintmax_t{64} << 20;
inline constexpr std::size_t IMPORT_EINTRAEGE_HOECHSTENS = 100000;

// One row or card that was not imported, or a note about one.
struct Importmeldung {
    enum class Art {
        doppelt,            // equal to an existing entry in name, portal name and portal: wert
        feldzahl,           // anzahl fields where the header has erwartet
        anfuehrung_offen,   // a quoted field runs to the end of the file
        ungueltig,          // the value wert in column spalte means nothing here
        datum_weggelassen,  // the date wert in column spalte is unreadable: imported without it
        version,            // a vCard of version wert
        kodierung,          // property spalte in an encoding (wert) that is not read
        karte_offen,        // a vCard without END:VCARD
        zeile_unlesbar,     // a line of a vCard without a property (its line number in anzahl)
        nicht_utf8,  // bytes on line zeile that are no UTF-8: imported as U+FFFD (not faulty)
    };
    Art art = Art::ungueltig;
    // Line of the file where the row or card begins (1 = first line).
    std::size_t zeile = 0;
    std::string spalte;
    std::string wert;
    std::size_t anzahl = 0;
    std::size_t erwartet = 0;
};

// Why a file as a whole could not be read as the format.
enum class Unlesbar {
    nein,
    leer,          // no rows, no cards
    keine_spalte,  // a CSV header without any of the sixteen keys
    keine_karte,   // no BEGIN:VCARD
    zu_viele,      // more than IMPORT_EINTRAEGE_HOECHSTENS entries
    utf16,         // UTF-16 (with byte-order mark): to be saved as UTF-8
};

// What a file holds: the entries with the line where each begins, and what could not be read.
struct Eingelesen {
    std::vector<std::pair<std::size_t, Eintrag>> eintraege;
    // vCard: each card's UID at its entry's position (empty when it has none); CSV: empty.
    std::vector<std::string> uids;
    std::vector<Importmeldung> meldungen;
    // Rows or cards with a fault (meldungen keeps at most the first MELDUNGEN_HOECHSTENS).
    std::size_t fehlerhaft = 0;
    Unlesbar unlesbar = Unlesbar::nein;
};
inline constexpr std::size_t MELDUNGEN_HOECHSTENS = 1000;

// CSV with the export's header: columns in any order, unknown ones ignored, missing ones default.
// Separator: whichever of ',' ';' and TAB the header row holds most (',' on a tie). A byte-order
// mark is optional; text that is not UTF-8 is read as Windows-1252.
Eingelesen csv_lesen(std::string_view text);
// vCard 4.0 and 3.0: UID, FN, N, NICKNAME, URL, NOTE, the locality of ADR and this program's
// X-KADRONA-PORTAL; other properties are ignored. Encoding as for CSV.
Eingelesen vcard_lesen(std::string_view text);

struct Importbericht {
    std::size_t importiert = 0;
    std::size_t doppelt = 0;
    std::size_t fehlerhaft = 0;
    std::vector<long long> neue_ids;
    // Rows and cards that were skipped or faulty, in file order (at most MELDUNGEN_HOECHSTENS).
    std::vector<Importmeldung> meldungen;
    Unlesbar unlesbar = Unlesbar::nein;
};

// Every row or card becomes a new entry unless an entry that existed before is equal in name,
// portal name and portal (trimmed, any case; entries with all three empty are never equal).
// A CSV row keeps its id when that id is free, otherwise it gets the next one. The collection
// is saved once, with its backup; when the save fails, memory is as before.
[[nodiscard]] datei::Status importieren(Sammlung& sammlung, Format format, const fs::path& quelle,
                                        Importbericht& bericht);

// Texts for the edges, in "de" or "en".
std::string meldung_text(const Importmeldung& meldung, std::string_view sprache);
std::string unlesbar_text(Unlesbar grund, std::string_view sprache);

// The canonical key for a key or a label of any language (trimmed, any case); no value for
// anything else.
std::optional<std::string> status_schluessel(std::string_view text);
std::optional<std::string> art_schluessel(std::string_view text);
std::optional<std::string> bereich_schluessel(std::string_view text);

}  // namespace models_db
