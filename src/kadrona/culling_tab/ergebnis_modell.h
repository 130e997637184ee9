// The results of the last check run and the user's marks, one row each; the table's rows are
// rebuilt completely from them at every refill, and again in the new language at a switch.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "culling/durchlauf.h"

namespace kadrona {

class ErgebnisModell : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Spalte { MARKE, DATEI, SCHAERFE, GESICHT, SERIE, GRUND, SPALTEN };

    explicit ErgebnisModell(QObject* eltern);

    // Takes the results of a run over ordner; exactly the shots judged as rejects are marked. The
    // rows follow at the next fuellen.
    void ergebnisse_setzen(std::vector<culling::Bewertung> bewertungen,
                           std::filesystem::path ordner);
    // No results, no marks, no rows, no folder.
    void leeren();
    // Flips the mark of the result each of these table rows shows; rows without a result are
    // ignored. The rows follow at the next fuellen.
    void umschalten(const std::vector<int>& zeilen);
    // Rebuilds every row from the results and marks, in the order of culling::anzeige_reihenfolge:
    // the frames of a series together. When the number of rows stays the same the
    // view keeps its selection and scroll position (toggling down a long list with the space bar).
    void fuellen();
    // The summary line: shots, marks and series; empty while nothing was listed since leeren.
    QString zusammenfassung() const;

    const std::vector<culling::Bewertung>& bewertungen() const { return bewertungen_; }
    // The folder the results came from; every action on them works there and nowhere else.
    const std::optional<std::filesystem::path>& ordner() const { return ordner_; }
    // Marks and the calls below count in results (indices into bewertungen()), not table rows.
    bool markiert(std::size_t index) const { return index < markiert_.size() && markiert_[index]; }
    long long anzahl_markiert() const;
    // The indices of the marked results, in result order.
    std::vector<std::size_t> markierte() const;
    // The marks decide, not the engine's verdicts: these results' verdicts become "reject";
    // returns them in the given order.
    std::vector<culling::Bewertung> als_raus_uebernehmen(const std::vector<std::size_t>& indizes);
    // The result a table row shows.
    std::size_t ergebnis_index(int zeile) const {
        return reihenfolge_.at(static_cast<std::size_t>(zeile));
    }

    // The finding of a shot: its reasons, then its hints, in the language of its run; in_ordnung
    // when it has neither.
    static QString befund(const culling::Bewertung& bewertung, const QString& in_ordnung);
    // The main file's name, with "+RAW" when a RAW file travels with it.
    static QString dateiname(const culling::Bewertung& bewertung);

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung,
                        int rolle = Qt::DisplayRole) const override;

  signals:
    // The rows were rebuilt (fuellen) or removed (leeren); the summary may differ.
    void gefuellt();

  private:
    void _sprache_anwenden();

    enum class Tag { Keiner, Raus, Fehler };
    struct Zeile {
        std::array<QString, SPALTEN> zellen;
        Tag tag = Tag::Keiner;
    };
    // in_ordnung: the finding of a shot without reasons or hints, in the current language.
    static Zeile _zeile_bauen(const culling::Bewertung& bewertung, bool markiert,
                              const QString& in_ordnung);

    std::vector<culling::Bewertung> bewertungen_;
    std::optional<std::filesystem::path> ordner_;
    // The mark of the result with the same index.
    std::vector<bool> markiert_;
    std::vector<Zeile> zeilen_;
    // The result each row shows.
    std::vector<std::size_t> reihenfolge_;
    std::array<QString, SPALTEN> ueberschriften_;
    bool gelistet_ = false;
};

}  // namespace kadrona
