// The controls of a check run: check and cancel buttons, the progress bar and text, and below
// them the hint that the measurement store could not be used in the last run.
#pragma once

#include <QWidget>
#include <string>

#include "culling/speicher/speicher.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kadrona {

class Laufleiste : public QWidget {
    Q_OBJECT
  public:
    explicit Laufleiste(QWidget* eltern);

    // Running: check disabled, cancel enabled, the bar counts from 0 to gesamt.
    void lauf_gestartet(int gesamt);
    void fortschritt_zeigen(int fertig, int gesamt, const std::string& name);
    // Idle again; the bar keeps its last value.
    void lauf_beendet();
    // Idle again after a cancel, saying how many of the shots were measured.
    void lauf_abgebrochen(long long gemessen, long long gesamt);
    // A label, never a box: a store in trouble interrupts nothing, the hint only explains a
    // slower check.
    void speicher_zeigen(const culling::Speicherzustand& zustand);
    // From now on the hint adds that decisions live for this session only.
    void nur_sitzung_zeigen();

  signals:
    void pruefen_verlangt();
    void abbrechen_verlangt();

  private:
    void _speicher_hinweis();

    QPushButton* btn_pruefen_ = nullptr;
    QPushButton* btn_abbruch_ = nullptr;
    QProgressBar* fortschritt_ = nullptr;
    QLabel* lbl_fortschritt_ = nullptr;
    QLabel* lbl_speicher_ = nullptr;
    culling::Speicherzustand speicher_;
    bool nur_sitzung_ = false;
};

}  // namespace kadrona
