// Below the results: the summary line, and a button per action on the marked shots.
// A further action is one more button and signal here.
#pragma once

#include <QWidget>

class QLabel;

namespace kadrona {

class Aktionsleiste : public QWidget {
    Q_OBJECT
  public:
    explicit Aktionsleiste(QWidget* eltern);

    void zusammenfassung_zeigen(const QString& text);

  signals:
    void umschalten_verlangt();
    void aussortieren_verlangt();
    void xmp_verlangt();
    void zuruecknehmen_verlangt();
    void vermerken_verlangt();

  private:
    QLabel* lbl_ergebnis_ = nullptr;
};

}  // namespace kadrona
