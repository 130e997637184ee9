// The model picker: a small window beside the main window to note a folder on one entry.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QListWidget;
class QPushButton;

namespace kadrona {

class Kadrona;

class ModelWaehlen : public QWidget {
    Q_OBJECT
  public:
    // Not modal; lists the entries once, as they are now.
    ModelWaehlen(Kadrona& eltern, QString ordner);

    void uebernehmen();

    Kadrona& eltern;
    const QString ordner;
    QListWidget* liste = nullptr;
    std::vector<long long> ids;
    QPushButton* btn_vermerken = nullptr;
    QPushButton* btn_abbrechen = nullptr;
};

}  // namespace kadrona
