// The model picker: a small window beside the main window to note a folder on one entry.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QListWidget;

namespace kadrona {

class Dienste;
class Kartei;

class ModelWaehlen : public QWidget {
    Q_OBJECT
  public:
    // A window of its own above eltern, not modal; lists the entries once, as they are now.
    ModelWaehlen(Dienste& dienste, Kartei& kartei, QString ordner, QWidget* eltern);

    // Notes the folder on the selected entry, saves and closes; nothing without a selection.
    void uebernehmen();

  signals:
    // The folder was noted on this entry and saved.
    void vermerkt(long long id);

  private:
    Dienste& dienste_;
    Kartei& kartei_;
    const QString ordner_;
    QListWidget* liste_ = nullptr;
    // The id of the entry on each line.
    std::vector<long long> ids_;
};

}  // namespace kadrona
