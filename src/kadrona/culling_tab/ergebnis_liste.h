// The result table: one row per shot, several rows selectable; the space bar and a double click
// flip the marks of the selected rows.
#pragma once

#include <QTreeView>
#include <cstddef>
#include <vector>

namespace kadrona {

class ErgebnisModell;

class ErgebnisListe : public QTreeView {
    Q_OBJECT
  public:
    ErgebnisListe(ErgebnisModell* modell, QWidget* eltern);

    // Flips the marks of the shots in the selected rows.
    void markierung_umschalten();
    // Selects the one row showing this result (an index into the model's results) and scrolls
    // to it; false when no row shows it.
    bool ergebnis_waehlen(std::size_t index);

  signals:
    // The topmost selected row shows this result (an index into the model's results).
    void ergebnis_gewaehlt(std::size_t index);

  protected:
    void keyPressEvent(QKeyEvent* ereignis) override;
    void mouseDoubleClickEvent(QMouseEvent* ereignis) override;

  private:
    void _auswahl_melden();

    ErgebnisModell* modell_;
};

}  // namespace kadrona
