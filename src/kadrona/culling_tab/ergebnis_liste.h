// The result table: one row per shot, several rows selectable. A click in the first column flips
// that row's mark; the keys of the tab act on the current row (tasten.h). A refill that shows
// other results keeps the selection on the same shots where they are still listed.
#pragma once

#include <QTreeView>
#include <cstddef>
#include <optional>
#include <vector>

namespace kadrona {

class ErgebnisModell;

class ErgebnisListe : public QTreeView {
    Q_OBJECT
  public:
    ErgebnisListe(ErgebnisModell* modell, QWidget* eltern);

    // Asks to flip the marks of the shots in the selected rows (umschalten_verlangt).
    void markierung_umschalten();
    // Selects the one row showing this result (an index into the model's results) and scrolls
    // to it; false when no row shows it.
    bool ergebnis_waehlen(std::size_t index);
    // Makes this row the current and only selected one, clamped to the rows there are.
    void zeile_waehlen(int zeile);
    // The current shot: the result of the topmost selected row, else of the current row.
    std::optional<std::size_t> aktuelles_ergebnis() const;
    std::optional<int> aktuelle_zeile() const;
    // The results of the selected rows, top to bottom: what a decision acts on.
    std::vector<std::size_t> gewaehlte_ergebnisse() const;

  signals:
    // The topmost selected row shows this result (an index into the model's results).
    void ergebnis_gewaehlt(std::size_t index);
    // Flip the marks of these results, the first one's state deciding for all.
    void umschalten_verlangt(const std::vector<std::size_t>& indizes);

  protected:
    void mouseReleaseEvent(QMouseEvent* ereignis) override;

  private:
    void _auswahl_melden();
    void _auswahl_merken();
    void _auswahl_wiederherstellen();

    ErgebnisModell* modell_;
    // Across a reset of the model: the shots selected and the current one, and its row.
    std::vector<std::size_t> gemerkt_;
    std::optional<std::size_t> gemerkt_aktuell_;
    int gemerkte_zeile_ = -1;
};

}  // namespace kadrona
