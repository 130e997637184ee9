// The model table's item model: the listed entries in list order, cells computed when asked.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <cstddef>
#include <string>
#include <vector>

#include "models_db/sammlung.h"

namespace kadrona {

class ModellListe : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Spalte { NAME, STATUS, ART, ORT, WV, SPALTEN };

    ModellListe(const models_db::Sammlung& sammlung, QObject* eltern);

    // Replaces all rows at once with these entries of the collection, in this order (or in the
    // order of the column sorted by, ties in this order); stichtag decides the due colour,
    // sprache the labels.
    void neu_fuellen(const std::vector<const models_db::Eintrag*>& eintraege, std::string stichtag,
                     std::string sprache);
    void ueberschriften_setzen(const QStringList& ueberschriften);

    // The entry of a row; nullptr for a row that no longer exists.
    const models_db::Eintrag* eintrag(int zeile) const;
    // The row of the entry with this id; -1 when it is not listed.
    int zeile_von(long long id) const;

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override;
    // By a column (-1: the order given, due first); rows keep their selection.
    void sort(int spalte, Qt::SortOrder ordnung = Qt::AscendingOrder) override;

  private:
    // zeilen_ from grundordnung_ and the column sorted by.
    void _ordnen();

    const models_db::Sammlung& sammlung_;
    // Positions in the collection: harmless (bounds-checked) if the collection changes before the
    // next refill, where pointers would dangle.
    std::vector<std::size_t> zeilen_;
    // The positions in the order given, before sorting by a column.
    std::vector<std::size_t> grundordnung_;
    int sortierspalte_ = -1;
    Qt::SortOrder sortierordnung_ = Qt::AscendingOrder;
    std::string stichtag_;
    std::string sprache_ = "de";
    QStringList ueberschriften_;
    // Beside the name of an entry that lacks contract or age check for a nude shoot.
    QIcon warnung_;
};

}  // namespace kadrona
