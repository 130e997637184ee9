#include "kadrona/culling_tab/ergebnis_liste.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/gui_gemeinsam.h"

namespace kadrona {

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
    // The finding, last, gets what the others leave: no width of its own.
    const int breiten[ErgebnisModell::SPALTEN - 1] = {44, 200, 70, 60, 60};
    for (int spalte = 0; spalte < ErgebnisModell::SPALTEN - 1; ++spalte)
        setColumnWidth(spalte, breiten[spalte]);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ErgebnisListe::_auswahl_melden);
}

void ErgebnisListe::markierung_umschalten() {
    std::vector<int> zeilen;
    for (const QModelIndex& zeile : selectionModel()->selectedRows()) zeilen.push_back(zeile.row());
    modell_->umschalten(zeilen);
    modell_->fuellen();
}

bool ErgebnisListe::ergebnis_waehlen(std::size_t index) {
    for (int zeile = 0; zeile < modell_->rowCount(); ++zeile) {
        if (modell_->ergebnis_index(zeile) != index) continue;
        const QModelIndex ziel = modell_->index(zeile, 0);
        selectionModel()->setCurrentIndex(
            ziel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(ziel);
        return true;
    }
    return false;
}

void ErgebnisListe::_auswahl_melden() {
    const QModelIndexList zeilen = selectionModel()->selectedRows();
    if (zeilen.isEmpty()) return;
    int oben = zeilen.front().row();
    for (const QModelIndex& zeile : zeilen) oben = std::min(oben, zeile.row());
    if (oben < 0 || oben >= modell_->rowCount()) return;
    const std::size_t index = modell_->ergebnis_index(oben);
    if (index < modell_->bewertungen().size()) emit ergebnis_gewaehlt(index);
}

void ErgebnisListe::keyPressEvent(QKeyEvent* ereignis) {
    if (ereignis->key() == Qt::Key_Space && ereignis->modifiers() == Qt::NoModifier) {
        markierung_umschalten();
        return;
    }
    QTreeView::keyPressEvent(ereignis);
}

void ErgebnisListe::mouseDoubleClickEvent(QMouseEvent* ereignis) {
    if (ereignis->button() == Qt::LeftButton) {
        markierung_umschalten();
        return;
    }
    QTreeView::mouseDoubleClickEvent(ereignis);
}

}  // namespace kadrona
