/*
 * Shows the model's rows as a table and turns the selected ones into result indices, which stay
 * the same when a filter moves the rows. A changed selection goes out as ergebnis_gewaehlt with
 * the topmost shot; a toggle goes out as umschalten_verlangt, and no mark is changed here. A model
 * reset wipes the view's selection, so the shots are remembered by result index just before it and
 * looked up again right after.
 */
#include "kadrona/culling_tab/ergebnis_liste.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <algorithm>

#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/gui_gemeinsam.h"

namespace kadrona {

// The order matters: setModel creates the selection model that is connected below. It also hooks
// the view to the model's reset first, so the selection is restored after the view has dropped the
// old one.
ErgebnisListe::ErgebnisListe(ErgebnisModell* modell, QWidget* eltern)
    : QTreeView(eltern), modell_(modell) {
    setObjectName("tree_bilder");
    setModel(modell_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    zeilenhoehe_setzen(this);
    // The finding, last, gets what the others leave: no width of its own. The others are as
    // narrow as their texts allow, so that some of it still shows at 1080 pixels.
    const int breiten[ErgebnisModell::SPALTEN - 1] = {30, 70, 150, 92, 52, 44, 44, 66};
    for (int spalte = 0; spalte < ErgebnisModell::SPALTEN - 1; ++spalte)
        setColumnWidth(spalte, breiten[spalte]);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ErgebnisListe::_auswahl_melden);
    connect(modell_, &QAbstractItemModel::modelAboutToBeReset, this,
            &ErgebnisListe::_auswahl_merken);
    connect(modell_, &QAbstractItemModel::modelReset, this,
            &ErgebnisListe::_auswahl_wiederherstellen);
}

void ErgebnisListe::markierung_umschalten() {
    const std::vector<std::size_t> indizes = gewaehlte_ergebnisse();
    if (!indizes.empty()) emit umschalten_verlangt(indizes);
}

bool ErgebnisListe::ergebnis_waehlen(std::size_t index) {
    const std::optional<int> zeile = modell_->zeile_von(index);
    if (!zeile) return false;
    zeile_waehlen(*zeile);
    return true;
}

// The empty check comes first because std::clamp needs an upper bound not below the lower one.
// With 5 rows, -1 becomes 0 and 9 becomes 4.
void ErgebnisListe::zeile_waehlen(int zeile) {
    if (modell_->rowCount() == 0) return;
    zeile = std::clamp(zeile, 0, modell_->rowCount() - 1);
    const QModelIndex ziel = modell_->index(zeile, 0);
    selectionModel()->setCurrentIndex(
        ziel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(ziel);
}

// selectedRows gives no promised order, so the smallest row is searched: rows 7, 3 and 5 selected
// give 3. Without a selection the current index counts; no value when that is invalid or beyond
// the rows.
std::optional<int> ErgebnisListe::aktuelle_zeile() const {
    const QModelIndexList zeilen = selectionModel()->selectedRows();
    int oben = -1;
    for (const QModelIndex& zeile : zeilen)
        if (oben < 0 || zeile.row() < oben) oben = zeile.row();
    if (oben < 0 && currentIndex().isValid()) oben = currentIndex().row();
    if (oben < 0 || oben >= modell_->rowCount()) return std::nullopt;
    return oben;
}

std::optional<std::size_t> ErgebnisListe::aktuelles_ergebnis() const {
    const std::optional<int> zeile = aktuelle_zeile();
    if (!zeile) return std::nullopt;
    return modell_->ergebnis_index(*zeile);
}

// Sorted by row before translating, since the first index decides the direction of a toggle.
std::vector<std::size_t> ErgebnisListe::gewaehlte_ergebnisse() const {
    std::vector<int> zeilen;
    for (const QModelIndex& zeile : selectionModel()->selectedRows())
        if (zeile.row() < modell_->rowCount()) zeilen.push_back(zeile.row());
    std::sort(zeilen.begin(), zeilen.end());
    std::vector<std::size_t> indizes;
    for (int zeile : zeilen) indizes.push_back(modell_->ergebnis_index(zeile));
    return indizes;
}

// The size check covers the time between ergebnis_setzen and fuellen, when rows of the old list
// may name results past the end of the new ones.
void ErgebnisListe::_auswahl_melden() {
    const std::optional<std::size_t> index = aktuelles_ergebnis();
    if (index && *index < modell_->bewertungen().size()) emit ergebnis_gewaehlt(*index);
}

// Runs inside beginResetModel, while the rows still map to the old order; afterwards the row
// numbers would name other shots.
void ErgebnisListe::_auswahl_merken() {
    gemerkt_ = gewaehlte_ergebnisse();
    gemerkt_aktuell_ = aktuelles_ergebnis();
    gemerkte_zeile_ = aktuelle_zeile().value_or(-1);
}

// The memory is emptied before the early return, so that nothing stale is left for the next reset.
void ErgebnisListe::_auswahl_wiederherstellen() {
    const std::vector<std::size_t> gemerkt = std::exchange(gemerkt_, {});
    const int alte_zeile = std::exchange(gemerkte_zeile_, -1);
    const std::optional<std::size_t> aktuell = std::exchange(gemerkt_aktuell_, std::nullopt);
    if (modell_->rowCount() == 0 || gemerkt.empty()) return;
    QItemSelection auswahl;
    for (std::size_t index : gemerkt)
        if (const auto zeile = modell_->zeile_von(index))
            auswahl.select(modell_->index(*zeile, 0), modell_->index(*zeile, 0));
    // The old row is clamped: if the last of 5 rows was filtered out, row 4 becomes row 3.
    if (auswahl.isEmpty()) {
        // The shot left the filter: the one now in its place is next.
        zeile_waehlen(alte_zeile);
        return;
    }
    const auto zeile = aktuell ? modell_->zeile_von(*aktuell) : std::nullopt;
    const QModelIndex ziel = modell_->index(zeile.value_or(auswahl.first().top()), 0);
    // The current index moves first and without touching the selection, so that the one select
    // below reports a state that is already complete.
    selectionModel()->setCurrentIndex(ziel, QItemSelectionModel::NoUpdate);
    selectionModel()->select(auswahl,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(ziel);
}

// The hit is taken before the base class handles the release. Clicks with Ctrl or Shift shape the
// selection and flip nothing; a plain click flips the clicked row alone.
void ErgebnisListe::mouseReleaseEvent(QMouseEvent* ereignis) {
    const QModelIndex getroffen = indexAt(ereignis->position().toPoint());
    QTreeView::mouseReleaseEvent(ereignis);
    // The mark's own column flips it; a double click is the preview's (zoom), not a toggle.
    if (ereignis->button() == Qt::LeftButton && ereignis->modifiers() == Qt::NoModifier &&
        getroffen.isValid() && getroffen.column() == ErgebnisModell::MARKE)
        emit umschalten_verlangt({modell_->ergebnis_index(getroffen.row())});
}

}  // namespace kadrona
