// Exports written to a file, imports taken into the collection, and the texts of both.
#include "models_db/austausch.h"

#include <algorithm>
#include <unordered_set>

#include "datei/datei.h"
#include "models_db/felder.h"
#include "models_db/intern/austausch_intern.h"
#include "models_db/intern/json_form.h"
#include "models_db/sammlung.h"
#include "models_db/text.h"
#include "texte/texte.h"

namespace models_db {

namespace {

// The namespace of every UID this program derives (RFC 4122 name-based).
constexpr std::array<std::uint8_t, 16> NAMENSRAUM = {
    0x5b, 0x1c, 0x9e, 0x62, 0x7d, 0x0a, 0x4f, 0x3b, 0xa8, 0xe4, 0x2c, 0x6f, 0x91, 0xd3, 0xb7, 0xa0};

// Built once, on the first call. Both languages must hold the same keys with the same
// placeholders: meldung_text picks the m_ texts, unlesbar_text the u_ texts, and the values are
// passed without regard to the language.
const texte::Tabelle& _texte() {
    static const texte::Tabelle tabelle{
        {"de",
         {
             {"ics_titel", "Wiedervorlage: {name}"},
             {"ics_status", "Status: {status}"},
             {"m_doppelt", "Zeile {zeile}: {wert} ist schon vorhanden - übersprungen"},
             {"m_feldzahl", "Zeile {zeile}: {anzahl} Felder, die Kopfzeile hat {erwartet}"},
             {"m_anfuehrung", "Zeile {zeile}: ein Anführungszeichen wird nicht geschlossen"},
             {"m_ungueltig", "Zeile {zeile}: {spalte} \"{wert}\" ist kein gültiger Wert"},
             {"m_version",
              "Zeile {zeile}: vCard-Version {wert} wird nicht gelesen (nur 3.0 und "
              "4.0)"},
             {"m_kodierung", "Zeile {zeile}: {spalte} in der Kodierung {wert} wird nicht gelesen"},
             {"m_karte_offen", "Zeile {zeile}: vCard ohne END:VCARD"},
             {"m_zeile_unlesbar", "Zeile {zeile}: vCard mit unlesbarer Zeile {anzahl}"},
             {"u_leer", "Die Datei enthält keine Einträge."},
             {"u_keine_spalte",
              "Keine bekannte Spalte in der Kopfzeile (erwartet werden Spalten wie name, "
              "portalname, portal)."},
             {"u_keine_karte", "Keine vCard in der Datei (BEGIN:VCARD fehlt)."},
             {"u_utf16", "Die Datei ist in UTF-16 gespeichert - bitte als UTF-8 speichern."},
             {"u_zu_viele", "Mehr als {max} Einträge - nichts importiert."},
         }},
        {"en",
         {
             {"ics_titel", "Follow-up: {name}"},
             {"ics_status", "Status: {status}"},
             {"m_doppelt", "Line {zeile}: {wert} already exists - skipped"},
             {"m_feldzahl", "Line {zeile}: {anzahl} fields, the header row has {erwartet}"},
             {"m_anfuehrung", "Line {zeile}: a quotation mark is never closed"},
             {"m_ungueltig", "Line {zeile}: {spalte} \"{wert}\" is not a valid value"},
             {"m_version", "Line {zeile}: vCard version {wert} is not read (only 3.0 and 4.0)"},
             {"m_kodierung", "Line {zeile}: {spalte} in the encoding {wert} is not read"},
             {"m_karte_offen", "Line {zeile}: vCard without END:VCARD"},
             {"m_zeile_unlesbar", "Line {zeile}: vCard with an unreadable line {anzahl}"},
             {"u_leer", "The file holds no entries."},
             {"u_keine_spalte",
              "No known column in the header row (expected are columns such as name, "
              "portalname, portal)."},
             {"u_keine_karte", "No vCard in the file (BEGIN:VCARD is missing)."},
             {"u_utf16", "The file is saved as UTF-16 - please save it as UTF-8."},
             {"u_zu_viele", "More than {max} entries - nothing imported."},
         }},
    };
    return tabelle;
}

// Name, portal name and portal, trimmed and in lower case; empty when all three are empty.
std::string _identitaet(const Eintrag& e) {
    const auto name = trimmen_sicht(e.name), portalname = trimmen_sicht(e.portalname),
               portal = trimmen_sicht(e.portal);
    // The empty key stands for "no identity"; importieren never puts it among the existing keys,
    // so nameless entries are not taken for duplicates of each other.
    if (name.empty() && portalname.empty() && portal.empty()) return "";
    std::string schluessel = klein(name);
    // The separator keeps the field borders: name "ab" with portal name "c" must not give the same
    // key as "a" with "bc".
    schluessel += '\x1f';
    klein_anhaengen(schluessel, portalname);
    schluessel += '\x1f';
    klein_anhaengen(schluessel, portal);
    return schluessel;
}

// Answers whether two paths name one file, even if they are spelled differently or reach it
// through a link.
bool _gleiche_datei(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    // equivalent cannot succeed when a file does not exist yet, so the resolved paths are compared
    // instead. If either cannot be resolved, the answer is false.
    const fs::path ka = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path kb = fs::weakly_canonical(b, ec);
    return !ec && ka == kb;
}

}  // namespace

namespace intern {

// Without values the stored text is returned as it is, placeholders included; a text with
// placeholders therefore needs its values passed here.
std::string austausch_text(std::string_view sprache, std::string_view schluessel,
                           const texte::Werte& werte) {
    const std::string text = texte::nachschlagen(_texte(), sprache, schluessel);
    return werte.empty() ? text : texte::formatieren(text, werte);
}

}  // namespace intern

std::string sammlung_kennung(const fs::path& sammlung_pfad) {
    std::error_code ec;
    // Each fallback runs only if the step before it failed: the resolved path, then the absolute
    // one, then the path as given. The result feeds vcard_uid and ics_uid, so a collection at
    // another path gets other UIDs.
    fs::path pfad = fs::weakly_canonical(sammlung_pfad, ec);
    if (ec) pfad = fs::absolute(sammlung_pfad, ec);
    if (ec) pfad = sammlung_pfad;
    return texte::pfad_text(pfad);
}

Exportkopf exportkopf(const Sammlung& sammlung, std::string sprache) {
    Exportkopf kopf;
    kopf.kennung = sammlung_kennung(sammlung.pfad());
    kopf.sprache = std::move(sprache);
    // The current time is only the fallback for a file whose modification time cannot be read. The
    // file's own time stays the same while the collection does, so a repeated export can come out
    // identical and be recognised by exportieren.
    kopf.stand = std::chrono::system_clock::now();
    std::error_code ec;
    const auto geaendert = fs::last_write_time(sammlung.pfad(), ec);
    if (!ec) {
#ifdef _MSC_VER
        // File times count from an epoch of their own, so they must be converted to the system
        // clock before use; both branches do this with what the standard library at hand offers.
        kopf.stand = std::chrono::clock_cast<std::chrono::system_clock>(geaendert);
#else
        // to_sys may yield a finer or coarser unit than the system clock's, hence the cast to its
        // duration.
        kopf.stand = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(geaendert));
#endif
    }
    return kopf;
}

// The hashed name is the identity, "#" and the id: for "/a/b.json" and 7 it is "/a/b.json#7".
// Changing this form or NAMENSRAUM changes every UID, and programs that imported earlier exports
// would see new contacts.
std::string vcard_uid(std::string_view kennung, long long id) {
    return "urn:uuid:" +
           intern::uuid_v5(NAMENSRAUM, std::string(kennung) + "#" + std::to_string(id));
}

// The suffix gives the event a UID different from the card of the same entry. Here the bare UUID
// is returned, without the "urn:uuid:" prefix.
std::string ics_uid(std::string_view kennung, long long id) {
    return intern::uuid_v5(NAMENSRAUM,
                           std::string(kennung) + "#" + std::to_string(id) + "#wiedervorlage");
}

// The pointers must not be null, as each is dereferenced unchecked. An empty list gives "[]" and a
// line break.
std::string json_text(const std::vector<const Eintrag*>& eintraege) {
    intern::Json liste = intern::Json::array();
    for (const Eintrag* e : eintraege) liste.push_back(intern::als_json(*e));
    // Text that is not valid UTF-8 is written with U+FFFD instead of making dump throw.
    return liste.dump(2, ' ', false, intern::Json::error_handler_t::replace) + "\n";
}

// For iCalendar only entries whose wiedervorlage parses as a date count: of three entries with one
// readable date, one is counted. Other formats count them all.
std::size_t export_anzahl(const std::vector<Eintrag>& eintraege, Format format) {
    if (format != Format::ics) return eintraege.size();
    return static_cast<std::size_t>(
        std::count_if(eintraege.begin(), eintraege.end(),
                      [](const Eintrag& e) { return iso_lesen(e.wiedervorlage).has_value(); }));
}

datei::Status export_text(const Sammlung& sammlung, Format format, const Exportkopf& kopf,
                          Exportbericht& bericht, std::string& text) {
    bericht = Exportbericht{};
    text.clear();
    const auto& eintraege = sammlung.eintraege();
    bericht.anzahl = export_anzahl(eintraege, format);
    // A vCard or iCalendar file holds at least one card or event.
    if (bericht.anzahl == 0 && format != Format::csv) {
        bericht.leer = true;
        return {};
    }
    // Running out of memory while the text is built becomes a status; other exceptions pass
    // through.
    try {
        text = format == Format::vcard ? vcard_text(eintraege, kopf)
               : format == Format::ics ? ics_text(eintraege, kopf)
                                       : csv_text(eintraege);
    } catch (const std::bad_alloc&) {
        return datei::Status::fehler("Exportieren fehlgeschlagen: kein Speicher",
                                     std::make_error_code(std::errc::not_enough_memory));
    }
    return {};
}

// The checks run from refusal to write: the collection itself, links and special files, then the
// text, then the comparison with an existing file, its copy, and last the replacement. The target
// is not changed before the final step.
datei::Status exportieren(const Sammlung& sammlung, Format format, const fs::path& ziel,
                          const Exportkopf& kopf, Exportbericht& bericht) {
    bericht = Exportbericht{};
    // Comes first because this test follows links: a link to the collection is refused as the
    // collection, not merely as a link.
    if (_gleiche_datei(ziel, sammlung.pfad()))
        return datei::Status::fehler(
            "Export abgelehnt: " + texte::pfad_text(ziel) + " ist die Sammlungsdatei selbst",
            std::make_error_code(std::errc::operation_not_permitted));
    std::error_code ec;
    // symlink_status looks at the link itself; status would report the type of its target, and the
    // symlink test below could never match.
    const auto art = fs::symlink_status(ziel, ec).type();
    // Looked at before anything is read or written there: reading a pipe would wait forever,
    // and the rename would put a plain file in place of a link or a device.
    if (art == fs::file_type::symlink)
        return datei::Status::fehler(
            "Export abgelehnt: " + texte::pfad_text(ziel) +
                " ist eine symbolische Verknüpfung und wird nie ersetzt; bitte die Datei selbst "
                "angeben (für die Standardausgabe: -)",
            std::make_error_code(std::errc::operation_not_permitted));
    // Has its own branch so that the caller gets the code is_a_directory instead of the general
    // refusal for special files.
    if (art == fs::file_type::directory)
        return datei::Status::fehler("Exportieren", ziel,
                                     std::make_error_code(std::errc::is_a_directory));
    if (art != fs::file_type::not_found && art != fs::file_type::none &&
        art != fs::file_type::regular)
        return datei::Status::fehler(
            "Export abgelehnt: " + texte::pfad_text(ziel) +
                " ist keine gewöhnliche Datei (Pipe, Gerät oder Socket); für die "
                "Standardausgabe bitte - angeben",
            std::make_error_code(std::errc::operation_not_permitted));
    std::string text;
    // The only failure export_text reports is lack of memory; the message is built anew to name
    // the target, and the code is kept.
    if (datei::Status s = export_text(sammlung, format, kopf, bericht, text); !s.ok())
        return datei::Status::fehler(
            "Exportieren fehlgeschlagen: " + texte::pfad_text(ziel) + ": kein Speicher", s.code());
    if (bericht.leer) return {};
    if (art == fs::file_type::regular) {
        std::string alt;
        // The new text's length is given as the read limit, since a longer file cannot be equal.
        // An equal file ends the export here, so repeating it leaves no further copies behind.
        if (datei::lesen(ziel, alt, text.size()).ok() && alt == text) {
            bericht.unveraendert = true;
            return {};
        }
        // The file there is not this export: it is kept beside before it is replaced.
        fs::path kopie;
        // If the copy fails, the export stops and the old file stays in place.
        if (datei::Status s =
                datei::beiseite_kopieren(ziel, ".vorher_", std::chrono::system_clock::now(), kopie);
            !s.ok())
            return s;
        bericht.vorher = kopie;
    }
    // A target that does not exist comes straight here, with vorher left empty.
    return datei::atomar_schreiben(ziel, text);
}

// An ok status does not mean that something was imported: an unreadable format is reported in
// unlesbar, and a file of nothing but duplicates leaves importiert at 0.
datei::Status importieren(Sammlung& sammlung, Format format, const fs::path& quelle,
                          Importbericht& bericht) {
    bericht = Importbericht{};
    if (format == Format::ics)
        return datei::Status::fehler("Importieren aus iCalendar wird nicht unterstützt",
                                     std::make_error_code(std::errc::invalid_argument));
    std::string text;
    if (datei::Status s = datei::lesen(quelle, text, IMPORT_HOECHSTENS); !s.ok()) return s;
    Eingelesen ein = format == Format::vcard ? vcard_lesen(text) : csv_lesen(text);
    // Lets go of the raw text, up to 64 MiB, before the keys and the new entries need memory.
    text = std::string();
    bericht.unlesbar = ein.unlesbar;
    // The file as a whole was not understood, so only the reason is handed on and the collection
    // stays untouched.
    if (ein.unlesbar != Unlesbar::nein) return {};
    bericht.fehlerhaft = ein.fehlerhaft;
    bericht.meldungen = std::move(ein.meldungen);

    // Only entries that existed before count: rows of one file never skip each other, so a
    // file this program exported comes back whole.
    std::unordered_set<std::string> vorhanden;
    // Keys are collected once, which makes each row a single set lookup instead of a pass over the
    // whole collection.
    for (const auto& e : sammlung.eintraege())
        if (std::string schluessel = _identitaet(e); !schluessel.empty())
            vorhanden.insert(std::move(schluessel));
    std::vector<Eintrag> neue;
    neue.reserve(ein.eintraege.size());
    for (auto& [zeile, e] : ein.eintraege) {
        // An entry without identity has the empty key, which is never in the set, so it is
        // imported.
        if (const std::string schluessel = _identitaet(e); vorhanden.contains(schluessel)) {
            ++bericht.doppelt;
            bericht.meldungen.push_back(intern::meldung(Importmeldung::Art::doppelt, zeile, "",
                                                        intern::kurz(anzeigename(e))));
            continue;
        }
        neue.push_back(std::move(e));
    }
    // Duplicates were appended behind the reader's messages; sorting by line puts both in file
    // order, and the stable sort keeps messages of one line in their order.
    std::stable_sort(
        bericht.meldungen.begin(), bericht.meldungen.end(),
        [](const Importmeldung& a, const Importmeldung& b) { return a.zeile < b.zeile; });
    // Cut only after sorting, so the earliest lines survive. The counters are not cut: 1500
    // duplicates still give doppelt 1500 beside 1000 messages.
    if (bericht.meldungen.size() > MELDUNGEN_HOECHSTENS)
        bericht.meldungen.resize(MELDUNGEN_HOECHSTENS);
    // With nothing new the collection is not asked to save.
    if (neue.empty()) return {};
    // All entries go in with one call; importiert stays 0 if it fails.
    datei::Status s = sammlung.aufnehmen(std::move(neue), bericht.neue_ids);
    if (s.ok()) bericht.importiert = bericht.neue_ids.size();
    return s;
}

std::string meldung_text(const Importmeldung& m, std::string_view sprache) {
    using Art = Importmeldung::Art;
    const char* schluessel = "m_ungueltig";
    switch (m.art) {
        case Art::doppelt:
            schluessel = "m_doppelt";
            break;
        case Art::feldzahl:
            schluessel = "m_feldzahl";
            break;
        case Art::anfuehrung_offen:
            schluessel = "m_anfuehrung";
            break;
        case Art::ungueltig:
            schluessel = "m_ungueltig";
            break;
        case Art::version:
            schluessel = "m_version";
            break;
        case Art::kodierung:
            schluessel = "m_kodierung";
            break;
        case Art::karte_offen:
            schluessel = "m_karte_offen";
            break;
        case Art::zeile_unlesbar:
            schluessel = "m_zeile_unlesbar";
            break;
    }
    return intern::austausch_text(sprache, schluessel,
                                  {{"zeile", static_cast<long long>(m.zeile)},
                                   {"spalte", m.spalte},
                                   {"wert", m.wert},
                                   {"anzahl", static_cast<long long>(m.anzahl)},
                                   {"erwartet", static_cast<long long>(m.erwartet)}});
}

std::string unlesbar_text(Unlesbar grund, std::string_view sprache) {
    switch (grund) {
        case Unlesbar::keine_spalte:
            return intern::austausch_text(sprache, "u_keine_spalte");
        case Unlesbar::utf16:
            return intern::austausch_text(sprache, "u_utf16");
        case Unlesbar::keine_karte:
            return intern::austausch_text(sprache, "u_keine_karte");
        case Unlesbar::zu_viele:
            // The limit comes from the constant, so the message follows when it is changed.
            return intern::austausch_text(
                sprache, "u_zu_viele",
                {{"max", static_cast<long long>(IMPORT_EINTRAEGE_HOECHSTENS)}});
        // nein shares the text for an empty file, so ask for a text only when the file was in fact
        // unreadable.
        case Unlesbar::leer:
        case Unlesbar::nein:
            break;
    }
    return intern::austausch_text(sprache, "u_leer");
}

// This and the two functions below differ only in the field whose values are searched; the field
// key for areas is the plural "bereiche".
std::optional<std::string> status_schluessel(std::string_view text) {
    return kanonisch(feld("status"), text);
}
std::optional<std::string> art_schluessel(std::string_view text) {
    return kanonisch(feld("art"), text);
}
std::optional<std::string> bereich_schluessel(std::string_view text) {
    return kanonisch(feld("bereiche"), text);
}

}  // namespace models_db
