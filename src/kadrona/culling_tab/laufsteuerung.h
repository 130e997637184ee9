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

#include "culling/lauf/pruefung.h"
#include "culling/speicher/speicherzustand.h"

namespace kadrona {

class LaufQueue;

class Laufsteuerung : public QObject {
    Q_OBJECT
  public:
    explicit Laufsteuerung(QObject* eltern);
    // Asks a running worker to stop; it may outlive this object and still finds its queue.
    ~Laufsteuerung() override;

    // Starts a run unless one is going. A worker that cannot be started ends the run at once
    // as a failed one.
    void starten(culling::Pruefauftrag auftrag);
    // Sets the cancel flag and nothing else: the run ends with its results as usual.
    void abbrechen();
    bool laeuft() const { return laeuft_; }
    // Whether the run going or last ended was asked to stop.
    bool abgebrochen() const { return abbruch_->load(); }

    // The run itself, called on the worker thread; the Pruefauftrag it gets carries the
    // zwischenstand that lists shots while the run goes.
    using Laeufer = std::function<culling::Pruefergebnis(const culling::Pruefauftrag&,
                                                         culling::Fortschritt, culling::Abbruch)>;
    // Replaces culling::pruefen for the runs started from now on, so tests can hold, fail or feed
    // a run, or shape its measurements (Pruefauftrag::messen) with the store and the shoot-wide
    // reference working as in the program; an empty function restores culling::pruefen.
    void laeufer_setzen(Laeufer laeufer) { laeufer_ = std::move(laeufer); }

  signals:
    void gestartet(int gesamt);
    // Only the newest count of each poll.
    void fortschritt(int fertig, int gesamt, const std::string& name);
    // Shots measured since the last poll, in list order, not judged yet (the run's
    // Pruefauftrag::zwischenstand; a Laeufer of a test calls it itself).
    void zwischenstand(const std::vector<culling::Bewertung>& vorlaeufige);
    // How the measurement store fared; sent before beendet by a run that finished.
    void speicher_gemeldet(const culling::Speicherzustand& zustand);
    // Every run ends here, a failed one with no results. The whole result, so that the shots
    // can be judged again without measuring (culling::neu_urteilen).
    void beendet(const culling::Pruefergebnis& ergebnis);
    // After beendet, when the run failed: the failure's type and message, untranslated.
    void fehlgeschlagen(const QString& text);

  private:
    void _queue_pruefen();
    void _beenden(const culling::Pruefergebnis& ergebnis);

    bool laeuft_ = false;
    // Shared with a run's worker, which may outlive this object.
    std::shared_ptr<LaufQueue> queue_;
    std::shared_ptr<std::atomic<bool>> abbruch_ = std::make_shared<std::atomic<bool>>(false);
    Laeufer laeufer_;
};

}  // namespace kadrona
