// The result table's rows: rebuilt completely from the results and marks at every refill.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "culling/durchlauf.h"

namespace kadrona {

class ErgebnisModell : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Spalte { MARKE, DATEI, SCHAERFE, GESICHT, SERIE, GRUND, SPALTEN };
    enum class Tag { Keiner, Raus, Fehler };

    struct Zeile {
        std::array<QString, SPALTEN> zellen;
        Tag tag = Tag::Keiner;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Rebuilds every row, in the order of culling::anzeige_reihenfolge: the frames of a series
    // together. When the number of rows stays the same the view keeps its selection and scroll
    // position (toggling down a long list with the space bar).
    void fuellen(const std::vector<culling::Bewertung>& bewertungen,
                 const std::map<std::string, bool>& markiert);
    void leeren();
    void ueberschriften_setzen(std::array<QString, SPALTEN> texte);

    // in_ordnung: the finding of a shot without reasons or hints, in the current language.
    static Zeile zeile_bauen(const culling::Bewertung& bewertung, bool markiert,
                             const QString& in_ordnung);
    const Zeile& zeile(int index) const { return zeilen_[static_cast<size_t>(index)]; }
    // The result a table row shows: its index in the results (its row key).
    size_t ergebnis_index(int zeile) const { return reihenfolge_.at(static_cast<size_t>(zeile)); }

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung,
                        int rolle = Qt::DisplayRole) const override;

  private:
    std::vector<Zeile> zeilen_;
    std::vector<size_t> reihenfolge_;
    std::array<QString, SPALTEN> ueberschriften_;
};

// Row key of a result: its index as decimal text.
inline std::string zeilen_schluessel(size_t index) { return std::to_string(index); }

}  // namespace kadrona
