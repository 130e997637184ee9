/*
 * Binds two data files to the window, so that a change is saved and its trouble told in the same
 * call. In Kartei the changes that return bool and take a window run on sammlung_ and hand the
 * Status to _gesichert; still_aendern and importieren go round it, because their callers word a
 * failure. fremd_gemeldet_ is shared by all these paths and counts how many foreign copies have
 * been named. Vorlagenmappe follows the same pattern for its file, without foreign copies.
 */
#include "kadrona/bestand.h"

#include "kadrona/dienste.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

// Names the file and the reason, and says the file on disk is intact.
void speicherfehler(Dienste& dienste, QWidget* ueber, const fs::path& datei,
                    const datei::Status& status) {
    dienste.fehler(
        ueber, QT("m_fehler_titel"),
        QT("m_speichern_fehler", {{"datei", texte::pfad_text(datei)}, {"grund", status.text()}}));
}

}  // namespace

Kartei::Kartei(Dienste& dienste, const fs::path& datei)
    : dienste_(dienste), sammlung_(models_db::Sammlung::laden(datei)) {
    sammlung_.ids_eindeutig_machen();
}

bool Kartei::_gesichert(QWidget* ueber, const datei::Status& status) {
    // Comes before the check of status, so the copies are named whether the save succeeded or
    // failed.
    fremde_fassungen_melden(ueber);
    if (!status.ok()) speicherfehler(dienste_, ueber, pfad(), status);
    return status.ok();
}

bool Kartei::neu(QWidget* ueber, models_db::Eintrag felder, long long& id) {
    return _gesichert(ueber, sammlung_.neu(std::move(felder), id));
}

bool Kartei::entfernen(QWidget* ueber, long long id) {
    return _gesichert(ueber, sammlung_.entfernen(id));
}

bool Kartei::aendern(QWidget* ueber, long long id,
                     const std::function<void(models_db::Eintrag&)>& aendern) {
    return _gesichert(ueber, sammlung_.eintrag_aendern(id, aendern));
}

bool Kartei::anschreiben_vermerken(QWidget* ueber, long long id, std::string_view verlaufstext,
                                   std::string_view heute) {
    return _gesichert(ueber, sammlung_.anschreiben_vermerken(id, verlaufstext, heute));
}

bool Kartei::shooting_vermerken(QWidget* ueber, long long id, std::string_view ordner,
                                std::string_view verlaufstext, std::string_view heute) {
    return _gesichert(ueber, sammlung_.shooting_vermerken(id, ordner, verlaufstext, heute));
}

bool Kartei::still_aendern(long long id, const std::function<void(models_db::Eintrag&)>& aendern) {
    // fremd_gemeldet_ is not advanced here, so copies made by this save are still named by the
    // next fremde_fassungen_melden.
    return sammlung_.eintrag_aendern(id, aendern).ok();
}

datei::Status Kartei::importieren(QWidget* ueber, models_db::Format format, const fs::path& quelle,
                                  models_db::Importbericht& bericht) {
    const datei::Status status = models_db::importieren(sammlung_, format, quelle, bericht);
    fremde_fassungen_melden(ueber);
    return status;
}

void Kartei::neu_laden(QWidget* ueber) {
    // A copy, because pfad() hands out a reference obtained from sammlung_, which the next
    // statement replaces.
    const fs::path datei = pfad();
    sammlung_ = models_db::Sammlung::laden(datei);
    sammlung_.ids_eindeutig_machen();
    // The count belongs to the list of the replaced collection. Left at 2, it would keep the first
    // two copies of the new one from being named.
    fremd_gemeldet_ = 0;
    if (const auto& b = sammlung_.beiseite(); b && !b->kopie.empty())
        dienste_.warnung(ueber, QT("m_beiseite_titel"),
                         QT("m_neu_geladen_beiseite", {{"datei", texte::pfad_text(datei)},
                                                       {"kopie", texte::pfad_text(b->kopie)}}));
}

void Kartei::fremde_fassungen_melden(QWidget* ueber) {
    const auto& kopien = sammlung_.fremd_beiseite();
    if (fremd_gemeldet_ >= kopien.size()) return;
    std::string text;
    // With 1 copy named and 3 in the list, indexes 1 and 2 go into one box, parted by a blank
    // line, and the count ends at 3. It gets there before the box opens, so a call made meanwhile
    // does not name them again.
    for (; fremd_gemeldet_ < kopien.size(); ++fremd_gemeldet_)
        text += (text.empty() ? "" : "\n\n") +
                T("m_fremd", {{"datei", texte::pfad_text(pfad())},
                              {"kopie", texte::pfad_text(kopien[fremd_gemeldet_])}});
    dienste_.warnung(ueber, QT("m_beiseite_titel"), QString::fromStdString(text));
}

Vorlagenmappe::Vorlagenmappe(Dienste& dienste, const fs::path& datei)
    : dienste_(dienste), datei_(::vorlagen::Vorlagendatei::laden(datei)) {}

bool Vorlagenmappe::setzen(QWidget* ueber, const std::string& name, std::string text) {
    const datei::Status status = datei_.setzen(name, std::move(text));
    if (!status.ok()) speicherfehler(dienste_, ueber, datei_.pfad(), status);
    return status.ok();
}

}  // namespace kadrona
