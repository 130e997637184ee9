/*
 * Matches a folder to one entry and notes it there once the user confirms. The constructor fills
 * the list a single time and keeps ids_ in step with it, so a row number is the way back to an
 * entry. suchen hides rows without moving or removing them, which keeps that pairing valid.
 * uebernehmen goes from the selected row to the id, fetches the entry afresh from kartei_, asks
 * about consent where needed, and only after a successful save emits vermerkt and closes the
 * window.
 */
#include "kadrona/culling_tab/model_waehlen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <string>

#include "kadrona/bestand.h"
#include "kadrona/dienste.h"
#include "kadrona/texte_ui.h"
#include "models_db/eintrag.h"
#include "models_db/regeln.h"
#include "models_db/suche.h"
#include "models_db/text.h"

namespace kadrona {

namespace {

// Lower case, "_", "-" and "." as spaces, single spaces around: words can be found whole.
std::string woerter(std::string_view text) {
    // The space on either side bounds the first and last word like the others: " anna " is found
    // in " shoot anna 2 " but not in " shoot joanna ".
    std::string aus(1, ' ');
    aus += models_db::klein(text);
    aus += ' ';
    for (char& c : aus)
        if (c == '_' || c == '-' || c == '.' || c == '\t') c = ' ';
    // A space is dropped when the last kept character is one already, so "Anna__Lena-2" ends as "
    // anna lena 2 " and an empty text as a single space.
    std::string eins;
    for (char c : aus)
        if (c != ' ' || eins.empty() || eins.back() != ' ') eins += c;
    return eins;
}

// The entry the folder belongs to: its shoot folder, else the one entry whose name or portal
// name the folder's own name holds as whole words (the longest such match).
std::optional<long long> passender_eintrag(const std::vector<models_db::Eintrag>& eintraege,
                                           const std::string& ordner) {
    // Stops at one character so that the root "/" does not become empty. Both sides of the
    // comparison go through it, so "/a/b/" and "/a/b" count as the same folder.
    const auto ohne_schraegstrich = [](std::string pfad) {
        while (pfad.size() > 1 && (pfad.back() == '/' || pfad.back() == '\\')) pfad.pop_back();
        return pfad;
    };
    const std::string gesucht = ohne_schraegstrich(models_db::trimmen(ordner));
    for (const auto& e : eintraege)
        if (!e.shooting_ordner.empty() &&
            ohne_schraegstrich(models_db::trimmen(e.shooting_ordner)) == gesucht)
            return e.id;
    // Only the last part of the path is searched for names; a parent folder that holds a name does
    // not count.
    const std::size_t trenner = gesucht.find_last_of("/\\");
    const std::string name =
        woerter(trenner == std::string::npos ? gesucht : gesucht.substr(trenner + 1));
    std::optional<long long> bester;
    std::size_t laenge = 0;
    bool eindeutig = false;
    for (const auto& e : eintraege)
        for (const std::string* teil : {&e.name, &e.portalname}) {
            const std::string wort = woerter(*teil);
            // The size includes both outer spaces, so a name needs at least three characters. This
            // also drops entries without a portal name, whose text is one space.
            if (wort.size() < 5 || name.find(wort) == std::string::npos) continue;  // " ab "
            // For a folder "shoot_anna_lena", "Anna" gives 6 characters and "Anna Lena" 11, so the
            // longer one wins and any earlier tie is forgotten.
            if (wort.size() > laenge) {
                bester = e.id;
                laenge = wort.size();
                eindeutig = true;
            } else if (wort.size() == laenge && bester != e.id) {
                // A tie counts only between different entries; one entry whose name and portal
                // name are equal stays a clear match.
                eindeutig = false;
            }
        }
    return eindeutig ? bester : std::nullopt;
}

}  // namespace

ModelWaehlen::ModelWaehlen(Dienste& dienste, Kartei& kartei, QString ordner, QWidget* eltern)
    : QWidget(eltern, Qt::Window), dienste_(dienste), kartei_(kartei), ordner_(std::move(ordner)) {
    setObjectName("model_waehlen");
    // Closing destroys the window, so it must be created with new, and a caller must not use its
    // pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QT("mw_titel"));
    resize(420, 420);

    auto* layout = new QVBoxLayout(this);
    auto* kopf = new QLabel(QT("mw_ordner", {{"ordner", u8(ordner_)}}), this);
    kopf->setObjectName("lbl_ordner");
    kopf->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kopf->setWordWrap(true);
    layout->addWidget(kopf, 0, Qt::AlignLeft);

    feld_suche_ = new QLineEdit(this);
    feld_suche_->setObjectName("feld_suche");
    feld_suche_->setPlaceholderText(QT("mw_suche"));
    feld_suche_->setClearButtonEnabled(true);
    connect(feld_suche_, &QLineEdit::textChanged, this, &ModelWaehlen::suchen);
    layout->addWidget(feld_suche_);

    liste_ = new QListWidget(this);
    liste_->setObjectName("liste");
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    // These pointers into the collection are used only while the list is being filled. The window
    // keeps ids instead, because entries can go while it is open.
    std::vector<const models_db::Eintrag*> alle;
    alle.reserve(kartei_.sammlung().eintraege().size());
    for (const auto& eintrag : kartei_.sammlung().eintraege()) alle.push_back(&eintrag);
    for (const models_db::Eintrag* eintrag :
         models_db::sortieren(std::move(alle), dienste_.heute_iso())) {
        // The id and the list line must be added together and in the same order: line n belongs to
        // ids_[n].
        ids_.push_back(eintrag->id);
        liste_->addItem(QString::fromStdString(models_db::anzeigename(*eintrag)));
    }
    layout->addWidget(liste_, 1);
    // The distance from the start of ids_ is the row to select. Without a clear match no line is
    // preselected here.
    if (const auto id = passender_eintrag(kartei_.sammlung().eintraege(), u8(ordner_))) {
        const auto it = std::find(ids_.begin(), ids_.end(), *id);
        liste_->setCurrentRow(static_cast<int>(it - ids_.begin()));
    }

    auto* unten = new QHBoxLayout;
    auto* vermerken = new QPushButton(QT("mw_vermerken"), this);
    vermerken->setObjectName("btn_vermerken");
    connect(vermerken, &QPushButton::clicked, this, &ModelWaehlen::uebernehmen);
    unten->addWidget(vermerken);
    unten->addStretch(1);
    auto* abbrechen = new QPushButton(QT("mw_abbrechen"), this);
    abbrechen->setObjectName("btn_abbrechen");
    connect(abbrechen, &QPushButton::clicked, this, &QWidget::close);
    unten->addWidget(abbrechen);
    layout->addLayout(unten);
}

void ModelWaehlen::uebernehmen() {
    // Reads the selection and not the current row: after a search without hits suchen clears the
    // selection, while the list may still have a current row.
    const auto gewaehlt = liste_->selectedItems();
    if (gewaehlt.isEmpty()) return;
    const int zeile = liste_->row(gewaehlt.front());
    if (zeile < 0 || static_cast<size_t>(zeile) >= ids_.size()) return;
    const long long id = ids_[static_cast<size_t>(zeile)];
    const models_db::Eintrag* eintrag = kartei_.holen(id);
    if (!eintrag) return;  // deleted while the picker was open

    const std::string text = u8(ordner_);
    const std::string verlaufstext = T("log_shooting", {{"ordner", text}});
    const std::string heute = dienste_.heute_iso();
    // Asked about the entry as noting leaves it: "Zugesagt" becomes "Geshootet" here.
    models_db::Eintrag danach = *eintrag;
    // Tried on a copy, so answering no to the question leaves the stored entry as it was and the
    // window open.
    models_db::shooting_vermerken(danach, text, verlaufstext, heute);
    if (const auto luecke = models_db::einwilligung_pruefen(danach);
        luecke && !dienste_.frage(this, QT("a_vermerk_titel"),
                                  QT("ew_frage", {{"name", models_db::anzeigename(danach)},
                                                  {"was", einwilligung_was(luecke)}})))
        return;
    // Not noted: memory stays as on disk, so a second try adds the history line once.
    const std::string status_vorher = eintrag->status;
    // A failed save leaves the window open with its selection. The old status was copied
    // beforehand, since this call may change the entry that eintrag points to.
    if (!kartei_.shooting_vermerken(this, id, text, verlaufstext, heute)) return;
    emit vermerkt(id);
    // Fetched again to show the entry as saved; the status line is added only when noting changed
    // the status.
    if (const models_db::Eintrag* jetzt = kartei_.holen(id)) {
        QString meldung =
            QT("mw_vermerkt", {{"name", models_db::anzeigename(*jetzt)}, {"ordner", text}});
        if (jetzt->status != status_vorher)
            meldung += "\n" + QT("an_kopiert_status",
                                 {{"status", models_db::status_label(jetzt->status, sprache())}});
        dienste_.information(this, QT("mw_titel"), meldung);
    }
    close();
}

void ModelWaehlen::suchen(const QString& text) {
    const auto treffer = kartei_.sammlung().filtern(u8(text), "", false, dienste_.heute_iso());
    std::vector<long long> gefunden;
    gefunden.reserve(treffer.size());
    for (const auto* e : treffer) gefunden.push_back(e->id);
    // Sorted by id for the binary search below. The order of the hits is not needed, as the rows
    // keep their places.
    std::sort(gefunden.begin(), gefunden.end());
    int erste = -1;
    for (int zeile = 0; zeile < liste_->count(); ++zeile) {
        const bool zeigen = std::binary_search(gefunden.begin(), gefunden.end(),
                                               ids_[static_cast<std::size_t>(zeile)]);
        liste_->setRowHidden(zeile, !zeigen);
        if (zeigen && erste < 0) erste = zeile;
    }
    const auto gewaehlt = liste_->selectedItems();
    // A selected line that is still shown stays selected, so typing on does not move a choice that
    // fits.
    if (!gewaehlt.isEmpty() && !gewaehlt.front()->isHidden()) return;
    if (erste >= 0)
        liste_->setCurrentRow(erste);
    else
        liste_->clearSelection();
}

}  // namespace kadrona
