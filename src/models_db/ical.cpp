// Follow-up dates as iCalendar (RFC 5545) events for calendars.
#include "models_db/austausch.h"
#include "models_db/datum.h"
#include "models_db/intern/austausch_intern.h"
#include "texte/texte.h"

namespace models_db {

namespace {

// Strips the hyphens for the DATE form of iCalendar: 2024-03-05 becomes 20240305.
std::string _datum(std::chrono::year_month_day tag) {
    std::string iso = iso_text(tag);
    std::erase(iso, '-');
    return iso;
}

}  // namespace

// Writes one all-day event per entry that has a readable follow-up date. Without such entries the
// result is still a calendar, with its header and end line only.
std::string ics_text(const std::vector<Eintrag>& eintraege, const Exportkopf& kopf) {
    using intern::text_maskieren;
    using intern::zeile_anhaengen;
    std::string aus;
    zeile_anhaengen(aus, "BEGIN:VCALENDAR");
    zeile_anhaengen(aus, "VERSION:2.0");
    zeile_anhaengen(aus, std::string("PRODID:-//Ovrenta//Kadrona 1.0//") +
                             (kopf.sprache == "en" ? "EN" : "DE"));
    zeile_anhaengen(aus, "CALSCALE:GREGORIAN");
    // Built once, so all events of an export carry the same stamp.
    std::string dtstamp = "DTSTAMP:";
    dtstamp += intern::utc_stempel(kopf.stand);
    for (const auto& e : eintraege) {
        const auto tag = iso_lesen(e.wiedervorlage);
        // An empty or unreadable follow-up gives no event.
        if (!tag) continue;
        // DTEND is exclusive, so a one-day event ends on the next day; adding in days carries over
        // the year: 20241231 ends at 20250101.
        const std::chrono::year_month_day folgetag{std::chrono::sys_days{*tag} +
                                                   std::chrono::days{1}};
        const std::string titel =
            intern::austausch_text(kopf.sprache, "ics_titel", {{"name", anzeigename(e)}});
        std::string beschreibung = intern::austausch_text(
            kopf.sprache, "ics_status", {{"status", status_label(e.status, kopf.sprache)}});
        if (!e.verlauf.empty()) {
            // A real line break at this point; text_maskieren escapes it once the description is
            // complete, so the parts must not be escaped before.
            beschreibung += '\n';
            // The history is newest first, so front() is the latest line.
            beschreibung += iso_zu_deutsch(e.verlauf.front().datum);
            beschreibung += "  ";
            beschreibung += e.verlauf.front().text;
        }
        const bool erledigt = ist_erledigt(e.status);

        zeile_anhaengen(aus, "BEGIN:VEVENT");
        // Built from the export's kennung and the entry's id, so a changed name or date does not
        // alter what goes into it.
        zeile_anhaengen(aus, "UID:" + ics_uid(kopf.kennung, e.id));
        zeile_anhaengen(aus, dtstamp);
        zeile_anhaengen(aus, "DTSTART;VALUE=DATE:" + _datum(*tag));
        zeile_anhaengen(aus, "DTEND;VALUE=DATE:" + _datum(folgetag));
        zeile_anhaengen(aus, "SUMMARY:" + text_maskieren(titel));
        zeile_anhaengen(aus, "DESCRIPTION:" + text_maskieren(beschreibung));
        // A reminder, not an appointment: the day stays free.
        zeile_anhaengen(aus, "TRANSP:TRANSPARENT");
        // A finished entry is no longer followed up; a calendar that imported the event
        // before updates it by its UID.
        zeile_anhaengen(aus, erledigt ? "STATUS:CANCELLED" : "STATUS:CONFIRMED");
        // A cancelled event gets no alarm, so finished entries do not remind anyone.
        if (!erledigt) {
            zeile_anhaengen(aus, "BEGIN:VALARM");
            zeile_anhaengen(aus, "ACTION:DISPLAY");
            zeile_anhaengen(aus, "DESCRIPTION:" + text_maskieren(titel));
            // The event starts at midnight of its day: nine hours later is 9:00.
            zeile_anhaengen(aus, "TRIGGER;RELATED=START:PT9H");
            zeile_anhaengen(aus, "END:VALARM");
        }
        zeile_anhaengen(aus, "END:VEVENT");
    }
    zeile_anhaengen(aus, "END:VCALENDAR");
    return aus;
}

}  // namespace models_db
