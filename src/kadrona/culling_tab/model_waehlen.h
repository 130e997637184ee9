// The model picker: a small window beside the main window to note a folder on one entry.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QLineEdit;
class QListWidget;

namespace kadrona {

class Dienste;
class Kartei;

class ModelWaehlen : public QWidget {
    Q_OBJECT
  public:
    // A window of its own above eltern, not modal; lists the entries once, as they are now, and
    // selects the one the folder belongs to: the entry whose shoot folder it is, else the one
    // whose name or portal name the folder's name holds, when that is one entry only.
    ModelWaehlen(Dienste& dienste, Kartei& kartei, QString ordner, QWidget* eltern);

    // Notes the folder on the selected entry, saves, says what it noted and closes; nothing
    // without a selection.
    void uebernehmen();
    // Shows only the entries the text finds (as the model list's search does); a selection
    // that is hidden moves to the first line shown.
    void suchen(const QString& text);

  signals:
    // The folder was noted on this entry and saved.
    void vermerkt(long long id);

  private:
    Dienste& dienste_;
    Kartei& kartei_;
    const QString ordner_;
    QLineEdit* feld_suche_ = nullptr;
    QListWidget* liste_ = nullptr;
    // The id of the entry on each line.
    std::vector<long long> ids_;
};

}  // namespace kadrona
