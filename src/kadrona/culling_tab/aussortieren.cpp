// Moving the marked shots into the reject folder, and undoing the newest move.
#include <QLineEdit>

#include "culling/verschieben.h"
#include "culling/xmp_markieren.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/dienste.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

// Caps the problem lines quoted in a message, so that a folder full of failures does not make a
// dialog taller than the screen.
constexpr size_t MAX_PROBLEMZEILEN = 10;

}  // namespace

// Joins the first lines with a newline between them and none at the end. Of twelve problems the
// first ten appear and the other two are dropped without a note; an empty list gives an empty
// text.
std::string CullingTab::_erste_problemzeilen(const std::vector<std::string>& zeilen) {
    std::string text;
    for (size_t i = 0; i < zeilen.size() && i < MAX_PROBLEMZEILEN; ++i) {
        if (i) text += '\n';
        text += zeilen[i];
    }
    return text;
}

// Works in the order check, ask, move, report. Until the question is answered with yes nothing has
// changed, neither on disk nor in the model, so every return above that point leaves the tab as it
// was.
void CullingTab::aussortieren() {
    const auto& bewertungen = modell_->bewertungen();
    if (bewertungen.empty()) return;
    auto basis = _ordner_pruefen();
    if (!basis) return;

    // The marked indexes are taken once, and the same list feeds the count, the question and the
    // move, so what is moved is what was asked about.
    const std::vector<size_t> gewaehlt = modell_->markierte();
    if (gewaehlt.empty()) {
        dienste_.information(window(), QT("a_raus_titel"), QT("a_nichts_markiert"));
        return;
    }
    // A shot can consist of several files, so the question names both numbers: three shots of two
    // files each read as 3 shots and 6 files.
    long long dateien = 0;
    for (size_t i : gewaehlt)
        dateien += static_cast<long long>(bewertungen[i].aufnahme.alle_dateien().size());
    const auto ziel = *basis / culling::ORDNER_AUSSORTIERT;
    if (!dienste_.frage(window(), QT("a_raus_titel"),
                        QT("a_raus_frage", {{"aufnahmen", static_cast<long long>(gewaehlt.size())},
                                            {"dateien", dateien},
                                            {"ziel", texte::pfad_text(ziel)}})))
        return;

    // The marks decide, not the engine's verdicts.
    const std::vector<culling::Bewertung> raus = modell_->als_raus_uebernehmen(gewaehlt);
    const culling::VerschiebeErgebnis ergebnis = culling::verschieben(raus, *basis, true);
    if (!ergebnis.status.ok()) {
        // The engine keeps whatever it already moved in a log on disk, so undo still finds it.
        dienste_.fehler(window(), QT("m_fehler_titel"),
                        QT("a_raus_fehler", {{"grund", ergebnis.status.text()}}));
        return;
    }
    // A status that is ok can still come with problems for single files, so they are appended to
    // the count rather than replacing it.
    std::string text =
        T("a_raus_ergebnis", {{"anzahl", static_cast<long long>(ergebnis.anzahl)},
                              {"protokoll", texte::pfad_text(ergebnis.protokoll.filename())}});
    if (!ergebnis.probleme.empty())
        text += T("a_raus_probleme", {{"probleme", _erste_problemzeilen(ergebnis.probleme)}});
    dienste_.information(window(), QT("a_raus_titel"), QString::fromStdString(text));
    // The list still holds the paths from before the move, so the folder is checked again. This
    // stays after the message because the new run replaces the results.
    pruefung_starten();
}

void CullingTab::lauf_zuruecknehmen() {
    auto basis = _ordner_pruefen();
    if (!basis) return;
    // The newest run of either kind: a move or a marking in XMP sidecars.
    const std::vector<std::filesystem::path> protokolle = culling::alle_protokolle_finden(*basis);
    if (protokolle.empty()) {
        dienste_.information(window(), QT("a_zur_titel"), QT("a_zur_kein"));
        return;
    }
    // The question names the same log, the front one, that is undone below. One call takes back
    // one run, not all of them.
    if (!dienste_.frage(
            window(), QT("a_zur_titel"),
            QT("a_zur_frage", {{"name", texte::pfad_text(protokolle.front().filename())}})))
        return;
    const culling::RuecknahmeErgebnis ergebnis =
        culling::protokoll_zuruecknehmen(protokolle.front());
    std::string text =
        T(culling::ist_xmp_protokoll(protokolle.front()) ? "a_zur_xmp_ergebnis" : "a_zur_ergebnis",
          {{"anzahl", static_cast<long long>(ergebnis.anzahl)}});
    if (!ergebnis.probleme.empty())
        text += T("a_zur_probleme", {{"probleme", _erste_problemzeilen(ergebnis.probleme)}});
    dienste_.information(window(), QT("a_zur_titel"), QString::fromStdString(text));
}

}  // namespace kadrona
