/*
 * Carries out the actions on the checked folder and reports each outcome in a box. aussortieren,
 * xmp_markieren and lauf_zuruecknehmen take the same path: refuse during a run, settle the folder,
 * gather what is affected, ask, call the culling engine, then show counts and the first problems.
 * The first two work on the folder the list came from, while the undo takes the folder of the
 * settings and so needs no results. verschoben() goes out after a move that ended ok or an undo
 * that brought files back. No state of a run is kept here between calls.
 */
#include "kadrona/culling_tab/aktionen.h"

#include <QWidget>
#include <cstdio>

#include "culling/aufnahmen/begleiter.h"
#include "culling/ausschuss/aufraeumen.h"
#include "culling/ausschuss/protokoll.h"
#include "culling/ausschuss/ruecknahme.h"
#include "culling/ausschuss/verschieben.h"
#include "culling/ausschuss/xmp_markieren.h"
#include "culling/grund/problem.h"
#include "kadrona/bestand.h"
#include "kadrona/culling_tab/einstellungen.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/culling_tab/model_waehlen.h"
#include "kadrona/dienste.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

constexpr size_t MAX_PROBLEMZEILEN = 10;

}  // namespace

// The services are held as references and must outlive this object. eltern must not be null: it
// owns this object as its QObject parent, and _fenster() dereferences it.
Aktionen::Aktionen(Dienste& dienste, Kartei& kartei, ErgebnisModell& ergebnisse,
                   Einstellungen& einstellungen, QWidget* eltern)
    : QObject(eltern),
      dienste_(dienste),
      kartei_(kartei),
      ergebnisse_(ergebnisse),
      einstellungen_(einstellungen),
      eltern_(eltern) {
    setObjectName("aktionen");
}

// Asked anew for each box rather than stored, since window() changes when eltern is placed into
// another window after construction.
QWidget* Aktionen::_fenster() const { return eltern_->window(); }

// Gives at most MAX_PROBLEMZEILEN lines without a trailing line break: of 12 problems the first
// ten appear, and an empty list gives an empty text.
std::string Aktionen::_erste_problemzeilen(const std::vector<culling::Problem>& probleme) {
    std::string text;
    for (size_t i = 0; i < probleme.size() && i < MAX_PROBLEMZEILEN; ++i) {
        if (i) text += '\n';
        text += culling::problem_text(probleme[i], sprache());
    }
    return text;
}

// Has to come first in an action, before the results are read or a question is asked.
// ordner_vermerken does without it, as it neither moves nor undoes anything.
bool Aktionen::_lauf_geht(const QString& titel) {
    // Rows listed during a run are not judged yet, and the run would not list what a move or an
    // undo changes now.
    if (!ergebnisse_.vorlaeufig()) return false;
    dienste_.information(_fenster(), titel, QT("a_lauf_geht"));
    return true;
}

// The order of the checks decides which box appears: without results it returns before
// ordner_pruefen can warn about the folder field. Callers just return on no value and add no box
// of their own.
std::optional<std::filesystem::path> Aktionen::_ergebnis_ordner() {
    if (ergebnisse_.bewertungen().empty() || !ergebnisse_.ordner()) return std::nullopt;
    auto basis = einstellungen_.ordner_pruefen();
    // Results of one folder never act on another.
    if (!basis || !einstellungen_.nennt_ordner(*ergebnisse_.ordner())) return std::nullopt;
    // The folder stored with the results, not basis, which served only to test that the field
    // names a folder.
    return *ergebnisse_.ordner();
}

// zeit.monat must be 1 to 12, because the English form uses monat - 1 as an index into MONATE.
// With today in 2026, a run of 17 December 2025 at 14:24 reads "17 Dec 2025, 14:24" in English and
// "17.12.2025 14:24" otherwise.
std::string Aktionen::_wann(const culling::Laufzeit& zeit) const {
    static constexpr const char* MONATE[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The year only when it is not this one.
    const bool dieses_jahr = dienste_.heute_iso().rfind(std::to_string(zeit.jahr) + "-", 0) == 0;
    // 0 stands for a year to be left out; both language branches test it.
    const int jahr = dieses_jahr ? 0 : zeit.jahr;
    char text[48];
    if (sprache() == "en") {
        if (jahr)
            std::snprintf(text, sizeof text, "%d %s %d, %02d:%02d", zeit.tag,
                          MONATE[zeit.monat - 1], jahr, zeit.stunde, zeit.minute);
        else
            std::snprintf(text, sizeof text, "%d %s, %02d:%02d", zeit.tag, MONATE[zeit.monat - 1],
                          zeit.stunde, zeit.minute);
    } else if (jahr) {
        std::snprintf(text, sizeof text, "%02d.%02d.%d %02d:%02d", zeit.tag, zeit.monat, jahr,
                      zeit.stunde, zeit.minute);
    } else {
        std::snprintf(text, sizeof text, "%02d.%02d. %02d:%02d", zeit.tag, zeit.monat, zeit.stunde,
                      zeit.minute);
    }
    return text;
}

void Aktionen::aussortieren() {
    if (_lauf_geht(QT("a_raus_titel"))) return;
    const auto& bewertungen = ergebnisse_.bewertungen();
    auto basis = _ergebnis_ordner();
    if (!basis) return;

    // Taken once, so the counts in the question and the shots moved come from the same list of
    // indexes.
    const std::vector<size_t> gewaehlt = ergebnisse_.markierte();
    if (gewaehlt.empty()) {
        dienste_.information(_fenster(), QT("a_raus_titel"), QT("a_nichts_markiert"));
        return;
    }
    // Counted apart because the question gives the total and the companions in it: two shots of 2
    // files each with one companion between them make 5 files, 1 of them a companion.
    long long dateien = 0, begleiter = 0;
    culling::Ordnerinhalt inhalt;
    for (size_t i : gewaehlt) {
        const culling::Aufnahme& aufnahme = bewertungen[i].aufnahme;
        dateien += static_cast<long long>(aufnahme.alle_dateien().size());
        begleiter +=
            static_cast<long long>(culling::begleiter_der_aufnahme(aufnahme, inhalt).size());
    }
    // Serves only the wording of the question; verschieben is given basis, not this path.
    const auto ziel = *basis / culling::ORDNER_AUSSORTIERT;
    if (!dienste_.frage(_fenster(), QT("a_raus_titel"),
                        QT(begleiter > 0 ? "a_raus_frage_begleiter" : "a_raus_frage",
                           {{"aufnahmen", static_cast<long long>(gewaehlt.size())},
                            {"dateien", dateien + begleiter},
                            {"begleiter", begleiter},
                            {"ziel", texte::pfad_text(ziel)}})))
        return;

    // Stands after the question, so a refusal returns before the selection is handed back to
    // ergebnisse_.
    const std::vector<culling::Bewertung> raus = ergebnisse_.als_raus_uebernehmen(gewaehlt);
    const culling::VerschiebeErgebnis ergebnis = culling::verschieben(raus, *basis, true);
    if (!ergebnis.status.ok()) {
        // The engine keeps whatever it already moved in a log on disk, so undo still finds it.
        dienste_.fehler(_fenster(), QT("m_fehler_titel"),
                        QT("a_raus_fehler", {{"grund", ergebnis.status.text()}}));
        return;
    }
    std::string text =
        T("a_raus_ergebnis", {{"anzahl", static_cast<long long>(ergebnis.anzahl)},
                              {"protokoll", texte::pfad_text(ergebnis.protokoll.filename())}});
    // A run can end ok and still carry problems, so they are added to the count instead of
    // replacing it.
    if (!ergebnis.probleme.empty())
        text += T("a_raus_probleme", {{"probleme", _erste_problemzeilen(ergebnis.probleme)}});
    dienste_.information(_fenster(), QT("a_raus_titel"), QString::fromStdString(text));
    emit verschoben();
}

void Aktionen::xmp_markieren() {
    if (_lauf_geht(QT("a_xmp_titel"))) return;
    const auto& bewertungen = ergebnisse_.bewertungen();
    auto basis = _ergebnis_ordner();
    if (!basis) return;

    // Holds copies, so setting aussortieren below leaves the listed results as they are.
    std::vector<culling::Bewertung> raus;
    for (size_t i : ergebnisse_.markierte()) {
        raus.push_back(bewertungen[i]);
        raus.back().aussortieren = true;
    }
    // Must be counted before the next loop adds unmarked shots, since entschieden is the
    // difference. With 3 marked and 2 unmarked but decided shots, raus holds 5, markiert is 3 and
    // entschieden 2.
    const long long markiert = static_cast<long long>(raus.size());
    // Unmarked shots hand on the photographer's pick, stars and label, never a reject.
    for (size_t i = 0; i < bewertungen.size(); ++i)
        if (!ergebnisse_.markiert(i) && !bewertungen[i].entscheidung.leer()) {
            raus.push_back(bewertungen[i]);
            raus.back().aussortieren = false;
        }
    // Tests raus rather than markiert: without a mark, decisions alone are still enough to go on.
    if (raus.empty()) {
        dienste_.information(_fenster(), QT("a_xmp_titel"), QT("a_nichts_markiert"));
        return;
    }
    // The question names what is written: rejects, the photographer's decisions, or both.
    const long long entschieden = static_cast<long long>(raus.size()) - markiert;
    // Both counts cannot be 0 here, since an empty raus has returned above.
    const char* frage = entschieden == 0 ? "a_xmp_frage"
                        : markiert == 0  ? "a_xmp_frage_nur_entschieden"
                                         : "a_xmp_frage_entschieden";
    if (!dienste_.frage(_fenster(), QT("a_xmp_titel"),
                        QT(frage, {{"aufnahmen", markiert},
                                   {"entschieden", entschieden},
                                   {"beispiel", einstellungen_.xmp_beispiel()}})))
        return;

    const culling::XmpErgebnis ergebnis =
        culling::xmp_markieren(raus, *basis, einstellungen_.xmp_stil());
    if (!ergebnis.status.ok()) {
        dienste_.fehler(_fenster(), QT("m_fehler_titel"),
                        QT("a_xmp_fehler", {{"grund", ergebnis.status.text()}}));
        return;
    }
    std::string text =
        T("a_xmp_ergebnis", {{"aufnahmen", static_cast<long long>(ergebnis.aufnahmen)},
                             {"geaendert", static_cast<long long>(ergebnis.geaendert)},
                             {"angelegt", static_cast<long long>(ergebnis.angelegt)}});
    if (!ergebnis.protokoll.empty())
        text +=
            T("a_xmp_protokoll", {{"protokoll", texte::pfad_text(ergebnis.protokoll.filename())}});
    if (!ergebnis.probleme.empty())
        text += T("a_xmp_probleme", {{"probleme", _erste_problemzeilen(ergebnis.probleme)}});
    // Nothing moved: the list stays as it is, no new check.
    dienste_.information(_fenster(), QT("a_xmp_titel"), QString::fromStdString(text));
}

void Aktionen::lauf_zuruecknehmen() {
    if (_lauf_geht(QT("a_zur_titel"))) return;
    // Not _ergebnis_ordner(), so a run can be undone without any results listed, for example after
    // a restart.
    auto basis = einstellungen_.ordner_pruefen();
    if (!basis) return;
    // The newest run of either kind: a move or a marking in XMP sidecars.
    // Newer logs that cannot be read are passed over and named with the result.
    const culling::Angebot angebot = culling::protokoll_anbieten(*basis);
    // Without a usable log the skipped ones are still named, so the user learns why a run is not
    // offered.
    if (!angebot.protokoll) {
        std::string text = T("a_zur_kein");
        if (!angebot.uebersprungen.empty())
            text +=
                T("a_zur_probleme", {{"probleme", _erste_problemzeilen(angebot.uebersprungen)}});
        dienste_.information(_fenster(), QT("a_zur_titel"), QString::fromStdString(text));
        return;
    }
    const std::filesystem::path& protokoll = *angebot.protokoll;
    // Picks the wording of question and result, and further down keeps an undone marking from
    // asking for a new check.
    const bool xmp = culling::ist_xmp_protokoll(protokoll);
    // The run by when and how much, never by its log's file name.
    const auto zeit = culling::protokoll_zeit(protokoll);
    // The file name stands in when protokoll_zeit yields no time.
    const std::string wann = zeit ? _wann(*zeit) : texte::pfad_text(protokoll.filename());
    if (!dienste_.frage(
            _fenster(), QT("a_zur_titel"),
            QT(xmp ? "a_zur_xmp_frage" : "a_zur_frage",
               {{"wann", wann},
                {"anzahl", static_cast<long long>(culling::protokoll_umfang(protokoll))}})))
        return;
    culling::RuecknahmeErgebnis ergebnis = culling::protokoll_zuruecknehmen(protokoll);
    // Put in front so the cut to ten lines cannot push them out behind the undo's own problems: 3
    // skipped logs and 9 problems show all 3 logs and the first 7 problems.
    ergebnis.probleme.insert(ergebnis.probleme.begin(), angebot.uebersprungen.begin(),
                             angebot.uebersprungen.end());
    std::string text = T(xmp ? "a_zur_xmp_ergebnis" : "a_zur_ergebnis",
                         {{"anzahl", static_cast<long long>(ergebnis.anzahl)}});
    if (!ergebnis.probleme.empty())
        text += T("a_zur_probleme", {{"probleme", _erste_problemzeilen(ergebnis.probleme)}});
    dienste_.information(_fenster(), QT("a_zur_titel"), QString::fromStdString(text));
    // A reject folder left with retired logs only is tidied away; nothing is deleted.
    (void)culling::erledigte_wegraeumen(*basis);
    // Files came back into the folder: the list shows them only after a new check, as after a
    // move. Reset sidecars change no file of the list.
    if (!xmp && ergebnis.anzahl > 0) emit verschoben();
}

void Aktionen::ordner_vermerken() {
    // The text of the field as it stands: only an empty one ends the action, and ordner_pruefen is
    // not asked.
    const QString ordner = einstellungen_.ordner_text();
    if (ordner.isEmpty()) return;
    if (kartei_.sammlung().eintraege().empty()) {
        dienste_.information(_fenster(), QT("a_vermerk_titel"), QT("a_vermerk_keine"));
        return;
    }
    // On the heap because show() returns at once and the picker has to outlive this call. The
    // chosen id arrives later through vermerkt, which is passed straight on as model_vermerkt.
    auto* waehlen = new ModelWaehlen(dienste_, kartei_, ordner, _fenster());
    connect(waehlen, &ModelWaehlen::vermerkt, this, &Aktionen::model_vermerkt);
    waehlen->show();
}

}  // namespace kadrona
