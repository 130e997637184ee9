// Above the results: which shots the list shows (all, marked, unmarked, undecided, best of
// series, at least N stars, a label; each with its count), whether a decision key steps on to
// the next shot, and the button for the key overview.
#pragma once

#include <QWidget>
#include <vector>

#include "kadrona/culling_tab/ergebnis_modell.h"

class QCheckBox;
class QComboBox;

namespace kadrona {

class Filterleiste : public QWidget {
    Q_OBJECT
  public:
    Filterleiste(ErgebnisModell& modell, QWidget* eltern);

    bool weiter() const;
    void weiter_setzen(bool an);

  signals:
    void tasten_verlangt();

  private:
    // The entries with their counts, again after every refill.
    void _beschriften();

    ErgebnisModell& modell_;
    std::vector<Ergebnisfilter> filter_;
    QComboBox* auswahl_ = nullptr;
    QCheckBox* box_weiter_ = nullptr;
};

}  // namespace kadrona
