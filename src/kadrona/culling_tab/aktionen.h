// What the buttons below the results do with the marked shots: move them out of the folder,
// mark them as rejected in their XMP sidecars, undo the newest run of either kind, and note the
// folder on a model entry. The marks decide, not the engine's verdicts.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "culling/ausschuss/aufraeumen.h"
#include "culling/grund/problem.h"

class QWidget;

namespace kadrona {

class Dienste;
class Einstellungen;
class ErgebnisModell;
class Kartei;

class Aktionen : public QObject {
    Q_OBJECT
  public:
    // Boxes and windows belong to the window of eltern.
    Aktionen(Dienste& dienste, Kartei& kartei, ErgebnisModell& ergebnisse,
             Einstellungen& einstellungen, QWidget* eltern);

    void aussortieren();
    void xmp_markieren();
    void lauf_zuruecknehmen();
    // Opens the model picker for the folder of the settings.
    void ordner_vermerken();

  signals:
    // Files left the folder or came back: it is to be checked again.
    void verschoben();
    // The folder was noted on this model entry.
    void model_vermerkt(long long id);

  private:
    // The first problem lines of a move, an undo or a marking, for their result box.
    static std::string _erste_problemzeilen(const std::vector<culling::Problem>& probleme);
    QWidget* _fenster() const;
    // When a run was, as the undo question names it ("17.12. 14:24", "17 Dec, 14:24").
    std::string _wann(const culling::Laufzeit& zeit) const;
    // While a run is going: says so and true.
    bool _lauf_geht(const QString& titel);
    // The folder of the listed results, while the folder field still names it; a warning box
    // when the field names no folder, nothing when there are no results.
    std::optional<std::filesystem::path> _ergebnis_ordner();

    Dienste& dienste_;
    Kartei& kartei_;
    ErgebnisModell& ergebnisse_;
    Einstellungen& einstellungen_;
    QWidget* eltern_;
};

}  // namespace kadrona
