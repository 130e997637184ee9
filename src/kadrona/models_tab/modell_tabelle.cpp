/*
 * Shows the listed entries in a tree view used as a flat table and keeps one row selected across
 * refills. Filling resets the model, picks a row and then announces its entry; a selection made by
 * the user is announced through the selection model's signal. A shared flag mutes that signal
 * while the code itself changes the selection. Column widths are fitted anew when the visible
 * width changes.
 */
#include "kadrona/models_tab/modell_tabelle.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "kadrona/gui_gemeinsam.h"
#include "kadrona/models_tab/modell_liste.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

namespace {

// Name, status, kind, place, follow-up: what each needs at first, and the least each keeps when
// the list is narrow.
constexpr int BREITEN[ModellListe::SPALTEN] = {190, 125, 60, 110, 95};
// Both tables follow the order of the column enum. No minimum may exceed the first width of its
// column, or the fitting would widen that column instead of narrowing it.
constexpr int MINDESTENS[ModellListe::SPALTEN] = {120, 110, 45, 80, 90};
// Which columns give up width first for the name.
constexpr ModellListe::Spalte ZUERST_SCHMALER[] = {ModellListe::ORT, ModellListe::STATUS,
                                                   ModellListe::ART, ModellListe::WV};

}  // namespace

ModellTabelle::ModellTabelle(const models_db::Sammlung& sammlung, QWidget* eltern)
    : QTreeView(eltern), modell_(new ModellListe(sammlung, this)) {
    setObjectName("tree");
    // Has to precede the header moves and the connection to the selection model, because setting a
    // model installs a new selection model.
    setModel(modell_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAllColumnsShowFocus(true);
    zeilenhoehe_setzen(this);
    // The name takes the free width (_spalten_einpassen); the follow-up stands beside the status,
    // where a narrow list still shows it, the kind last.
    header()->setStretchLastSection(false);
    // Moves work on visual places, hence the lookup first. The follow-up goes from place 4 to 2,
    // then the kind from 3 to 4, giving name, status, follow-up, place, kind. The column numbers
    // of model and widths stay as they were.
    header()->moveSection(header()->visualIndex(ModellListe::WV), 2);
    header()->moveSection(header()->visualIndex(ModellListe::ART), ModellListe::SPALTEN - 1);
    // A click sorts by a column, a second the other way, a third back to due first.
    header()->setSortIndicatorClearable(true);
    // Cleared before sorting is enabled, because enabling sorts at once by the column the
    // indicator shows.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    _spalten_beschriften();
    beim_sprachwechsel(this, [this] { _spalten_beschriften(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (fuellt_) return;
        // A cleared selection has no id and is not announced.
        if (const auto id = gewaehlte_id()) emit gewaehlt(*id);
    });
}

void ModellTabelle::_spalten_beschriften() {
    modell_->ueberschriften_setzen(
        {QT("sp_name"), QT("sp_status"), QT("sp_art"), QT("sp_ort"), QT("sp_wv")});
}

void ModellTabelle::fuellen(const std::vector<const models_db::Eintrag*>& eintraege,
                            std::string stichtag, std::optional<long long> bevorzugt) {
    // The reset and the new selection are one step; the entry is announced once, at the end.
    fuellt_ = true;
    modell_->neu_fuellen(eintraege, std::move(stichtag), sprache());
    int zeile = bevorzugt ? modell_->zeile_von(*bevorzugt) : -1;
    // The preferred entry may be missing or filtered out; then the first row is taken, if there is
    // one.
    if (zeile < 0 && modell_->rowCount() > 0) zeile = 0;
    if (zeile >= 0) {
        const QModelIndex index = modell_->index(zeile, 0);
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    fuellt_ = false;
    // Comes after the flag is lowered and the row is set, so a receiver may itself call waehlen,
    // as ModelsTab does when a save fails.
    if (const auto id = gewaehlte_id(); id && zeile >= 0) emit gewaehlt(*id);
}

void ModellTabelle::waehlen(std::optional<long long> id) {
    fuellt_ = true;
    const int zeile = id ? modell_->zeile_von(*id) : -1;
    if (zeile >= 0)
        selectionModel()->setCurrentIndex(
            modell_->index(zeile, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->clearSelection();
    fuellt_ = false;
}

std::optional<long long> ModellTabelle::gewaehlte_id() const {
    // Reads the selection, not the current index, which stays in place after clearSelection.
    const auto zeilen = selectionModel()->selectedRows();
    if (zeilen.isEmpty()) return std::nullopt;
    const auto* eintrag = modell_->eintrag(zeilen.first().row());
    if (!eintrag) return std::nullopt;
    return eintrag->id;
}

void ModellTabelle::resizeEvent(QResizeEvent* ereignis) {
    QTreeView::resizeEvent(ereignis);
    // A change of height alone leaves the columns as they are, including widths the user has
    // dragged.
    if (viewport()->width() != eingepasst_fuer_) _spalten_einpassen();
}

void ModellTabelle::_spalten_einpassen() {
    eingepasst_fuer_ = viewport()->width();
    int breiten[ModellListe::SPALTEN];
    int andere = 0;
    for (int spalte = 0; spalte < ModellListe::SPALTEN; ++spalte) {
        breiten[spalte] = BREITEN[spalte];
        if (spalte != ModellListe::NAME) andere += breiten[spalte];
    }
    // How much the name lacks. The others start at 390 together, so a width of 450 leaves 60 and
    // the name lacks 60: place gives 30, status 15, kind 15, and the name gets its 120. At 600
    // nothing is lacking and the name takes 210.
    int fehlt = MINDESTENS[ModellListe::NAME] - (eingepasst_fuer_ - andere);
    for (const auto spalte : ZUERST_SCHMALER) {
        if (fehlt <= 0) break;
        const int weniger = std::min(fehlt, breiten[spalte] - MINDESTENS[spalte]);
        breiten[spalte] -= weniger;
        andere -= weniger;
        fehlt -= weniger;
    }
    // Below 445, the sum of all minimums, the name still keeps 120 and the columns run wider than
    // the view.
    breiten[ModellListe::NAME] = std::max(MINDESTENS[ModellListe::NAME], eingepasst_fuer_ - andere);
    for (int spalte = 0; spalte < ModellListe::SPALTEN; ++spalte)
        setColumnWidth(spalte, breiten[spalte]);
}

int ModellTabelle::spaltenbreite() const {
    int breite = 0;
    // Adds the first widths, 580 in total, not the current ones, so the result does not depend on
    // how narrow the table is now.
    for (int spalte = 0; spalte < ModellListe::SPALTEN; ++spalte) breite += BREITEN[spalte];
    return breite + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

}  // namespace kadrona
