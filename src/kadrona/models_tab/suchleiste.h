// The toolbar above the model list: search text, status filter, due-only box, the buttons that
// create, delete, export and import entries, and the count line.
#pragma once

#include <QWidget>
#include <string>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace kadrona {

class Suchleiste : public QWidget {
    Q_OBJECT
  public:
    explicit Suchleiste(QWidget* eltern);

    std::string suchtext() const;
    // The canonical status chosen in the filter; empty for all statuses.
    std::string status() const;
    bool nur_faellig() const;
    // Empty search, all statuses, not only due ones; announces no change.
    void zuruecksetzen();
    void anzahl_zeigen(long long sichtbar, long long gesamt, long long faellig);
    // The cursor into the search field, its text selected (Ctrl+F).
    void suche_fokussieren();

    // Narrow enough for the buttons' row below the search.
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* ereignis) override;

  signals:
    // Every keystroke in the search, every change of the filter and every click on the box.
    void filter_geaendert();
    void neu_verlangt();
    void loeschen_verlangt();
    void exportieren_verlangt();
    void importieren_verlangt();

  private:
    // The buttons beside the search when the width takes both, else in a row below it.
    void _anordnen();
    int _einzeilig_breite() const;

    QWidget* filter_ = nullptr;
    QWidget* knoepfe_ = nullptr;
    QHBoxLayout* oben_ = nullptr;
    QHBoxLayout* unten_ = nullptr;
    bool einzeilig_ = true;
    QLineEdit* feld_suche_ = nullptr;
    QComboBox* combo_status_filter_ = nullptr;
    QCheckBox* box_nur_faellig_ = nullptr;
    QLabel* lbl_anzahl_ = nullptr;
};

}  // namespace kadrona
