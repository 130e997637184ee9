#include "kadrona/models_tab/modell_tabelle.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include "kadrona/gui_gemeinsam.h"
#include "kadrona/models_tab/modell_liste.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

ModellTabelle::ModellTabelle(const models_db::Sammlung& sammlung, QWidget* eltern)
    : QTreeView(eltern), modell_(new ModellListe(sammlung, this)) {
    setObjectName("tree");
    setModel(modell_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAllColumnsShowFocus(true);
    zeilenhoehe_setzen(this);
    const int breiten[ModellListe::SPALTEN] = {190, 120, 70, 110, 100};
    for (int spalte = 0; spalte < ModellListe::SPALTEN; ++spalte)
        setColumnWidth(spalte, breiten[spalte]);
    header()->setStretchLastSection(false);
    _spalten_beschriften();
    beim_sprachwechsel(this, [this] { _spalten_beschriften(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (fuellt_) return;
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
    if (zeile < 0 && modell_->rowCount() > 0) zeile = 0;
    if (zeile >= 0) {
        const QModelIndex index = modell_->index(zeile, 0);
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    fuellt_ = false;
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
    const auto zeilen = selectionModel()->selectedRows();
    if (zeilen.isEmpty()) return std::nullopt;
    const auto* eintrag = modell_->eintrag(zeilen.first().row());
    if (!eintrag) return std::nullopt;
    return eintrag->id;
}

int ModellTabelle::spaltenbreite() const {
    return header()->length() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

}  // namespace kadrona
