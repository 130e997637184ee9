// The model table's item model: one row per listed entry, cells computed when asked.
#pragma once

#include <QAbstractTableModel>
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

    // zeilen: positions in sammlung.eintraege in list order (the window's sichtbare).
    ModellListe(const models_db::Sammlung& sammlung, std::vector<std::size_t>& zeilen,
                QObject* eltern);

    // Replaces all rows at once; stichtag decides the due colour, sprache the labels.
    void neu_fuellen(std::vector<std::size_t> zeilen, std::string stichtag, std::string sprache);
    void ueberschriften_setzen(const QStringList& ueberschriften);

    // The entry of a row; nullptr for a row that no longer exists.
    const models_db::Eintrag* eintrag(int zeile) const;

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override;

  private:
    const models_db::Sammlung& sammlung_;
    std::vector<std::size_t>& zeilen_;
    std::string stichtag_;
    std::string sprache_ = "de";
    QStringList ueberschriften_;
};

}  // namespace kadrona
