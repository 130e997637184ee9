// The model picker: a small window beside the main window to note a folder on one entry.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QListWidget;

namespace kadrona {

class Kadrona;

class ModelWaehlen : public QWidget {
    Q_OBJECT
  public:
    // Not modal; lists the entries once, as they are now.
    ModelWaehlen(Kadrona& eltern, QString ordner);

    // Notes the folder on the selected entry, saves and closes; nothing without a selection.
    void uebernehmen();

  private:
    Kadrona& eltern_;
    const QString ordner_;
    QListWidget* liste_ = nullptr;
    // The id of the entry on each line.
    std::vector<long long> ids_;
};

}  // namespace kadrona
