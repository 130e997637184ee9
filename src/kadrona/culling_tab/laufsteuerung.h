// A check run in the background: the worker thread, the queue that is its only way back to the
// GUI, the cancel flag that is the GUI's only way to it, and the timer that drains the queue.
// It announces the run's course by signals and touches no widget.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "culling/durchlauf.h"
#include "culling/speicher.h"

namespace kadrona {

class LaufQueue;

// Everything a run needs, built on the GUI thread and handed over whole to the worker.
struct Laufauftrag {
    std::filesystem::path ordner;  // its moved rejects join the reference
    bool rekursiv = false;
    std::vector<culling::Aufnahme> aufnahmen;
    culling::Schwellen schwellen;
    std::filesystem::path speicher;  // the measurement store
};

class Laufsteuerung : public QObject {
    Q_OBJECT
  public:
    explicit Laufsteuerung(QObject* eltern);
    // Asks a running worker to stop; it may outlive this object and still finds its queue.
    ~Laufsteuerung() override;

    // Starts a run unless one is going. A worker that cannot be started ends the run at once
    // as a failed one.
    void starten(Laufauftrag auftrag);
    // Sets the cancel flag and nothing else: the run ends with its results as usual.
    void abbrechen();
    bool laeuft() const { return laeuft_; }

    // The run itself, called on the worker thread.
    using Laeufer = std::function<std::vector<culling::Bewertung>(
        const std::vector<culling::Aufnahme>&, const culling::Schwellen&, culling::Fortschritt,
        culling::Abbruch)>;
    // Replaces durchlauf for the runs started from now on, so tests can hold, fail or feed a run;
    // an empty function restores durchlauf.
    void laeufer_setzen(Laeufer laeufer) { laeufer_ = std::move(laeufer); }
    // Replaces the measuring of the runs started from now on (empty: the engine's), so tests can
    // count and shape measurements while the store and the shoot-wide reference work as in the
    // program.
    void messfunktion_setzen(culling::Messfunktion messen) { messfunktion_ = std::move(messen); }

  signals:
    void gestartet(int gesamt);
    // Only the newest count of each poll.
    void fortschritt(int fertig, int gesamt, const std::string& name);
    // How the measurement store fared; sent before beendet by a run that finished.
    void speicher_gemeldet(const culling::Speicherzustand& zustand);
    // Every run ends here, a failed one with no results.
    void beendet(const std::vector<culling::Bewertung>& ergebnisse);
    // After beendet, when the run failed: the failure's type and message, untranslated.
    void fehlgeschlagen(const QString& text);

  private:
    void _queue_pruefen();
    void _beenden(const std::vector<culling::Bewertung>& ergebnisse);

    bool laeuft_ = false;
    // Shared with a run's worker, which may outlive this object.
    std::shared_ptr<LaufQueue> queue_;
    std::shared_ptr<std::atomic<bool>> abbruch_ = std::make_shared<std::atomic<bool>>(false);
    Laeufer laeufer_;
    culling::Messfunktion messfunktion_;
};

}  // namespace kadrona
