// Export of the collection to vCard, iCalendar or CSV, import of CSV and vCard files: the file
// choosers and the result boxes.
#pragma once

#include <QObject>

class QWidget;

namespace kadrona {

class Dienste;
class Kartei;

class Austausch : public QObject {
    Q_OBJECT
  public:
    // Choosers and boxes belong to the window of eltern.
    Austausch(Dienste& dienste, Kartei& kartei, QWidget* eltern);

    // The whole collection as saved, into a file the user names.
    void exportieren();
    // New entries from a file the user names; entries already there are skipped.
    void importieren();

  signals:
    // At least one entry was added.
    void importiert();

  private:
    Dienste& dienste_;
    Kartei& kartei_;
    QWidget* eltern_;
};

}  // namespace kadrona
