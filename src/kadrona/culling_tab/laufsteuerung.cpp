/*
 * Runs a check on a detached thread and turns its messages into signals on the GUI thread. starten
 * hands the worker the shared queue and cancel flag; the worker puts counts and measured shots
 * into the queue and closes with a Fertig or Fehler message. _queue_pruefen empties the queue and
 * arms its timer again until that closing message arrives, and _beenden then frees the object for
 * the next run.
 */
#include "kadrona/culling_tab/laufsteuerung.h"

#include <QTimer>
#include <exception>
#include <thread>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

#include "kadrona/culling_tab/lauf_queue.h"

namespace kadrona {

namespace {

// The pause between the end of one poll and the next, not a fixed beat.
constexpr int POLL_MS = 120;

std::string typname(const std::type_info& typ) {
#if defined(__GNUG__)
    int status = 0;
    // With a null buffer the function allocates the name with malloc, hence the free below.
    // "St13runtime_error", for example, becomes "std::runtime_error".
    char* lesbar = abi::__cxa_demangle(typ.name(), nullptr, nullptr, &status);
    if (status == 0 && lesbar) {
        std::string name(lesbar);
        std::free(lesbar);
        return name;
    }
#endif
    return typ.name();
}

LaufNachricht fehler_nachricht(std::string text) {
    LaufNachricht fehler;
    fehler.art = LaufNachricht::Art::Fehler;
    fehler.text = std::move(text);
    return fehler;
}

// Body of the worker thread; touches nothing but what it is handed. The run it starts alone
// opens and uses the store, for the time of the run.
void arbeiten(const std::shared_ptr<LaufQueue>& queue,
              const std::shared_ptr<std::atomic<bool>>& abbruch, culling::Pruefauftrag auftrag,
              const Laufsteuerung::Laeufer& laeufer) {
    // An exception leaving a thread's function would end the program, so each one becomes a
    // message instead.
    try {
        // Replaces a zwischenstand the caller may have set. The lambda holds its own share of the
        // queue.
        auftrag.zwischenstand = [queue](std::size_t, const culling::Bewertung& vorlaeufig) {
            LaufNachricht nachricht;
            nachricht.art = LaufNachricht::Art::Zwischenstand;
            nachricht.vorlaeufig = vorlaeufig;
            queue->put(std::move(nachricht));
        };
        // art stays at its default, Fortschritt.
        culling::Fortschritt melden = [queue](int fertig, int gesamt, const std::string& name) {
            LaufNachricht nachricht;
            nachricht.fertig = fertig;
            nachricht.gesamt = gesamt;
            nachricht.name = name;
            queue->put(std::move(nachricht));
        };
        culling::Abbruch gestoppt = [abbruch] { return abbruch->load(); };
        // An empty laeufer means culling::pruefen. It is the thread's own copy, so laeufer_setzen
        // does not affect a run under way.
        culling::Pruefergebnis ergebnis = laeufer ? laeufer(auftrag, melden, gestoppt)
                                                  : culling::pruefen(auftrag, melden, gestoppt);
        LaufNachricht ende;
        ende.art = LaufNachricht::Art::Fertig;
        ende.ergebnis = std::move(ergebnis);
        queue->put(std::move(ende));
    } catch (const std::exception& e) {
        // typeid on the reference yields the thrown type, not std::exception.
        queue->put(fehler_nachricht(typname(typeid(e)) + ": " + e.what()));
    } catch (...) {
        queue->put(fehler_nachricht("unknown: unknown exception"));
    }
}

}  // namespace

Laufsteuerung::Laufsteuerung(QObject* eltern)
    : QObject(eltern), queue_(std::make_shared<LaufQueue>()) {
    setObjectName("laufsteuerung");
}

// Does not wait for the worker; its shares keep the queue and the flag alive until it returns.
Laufsteuerung::~Laufsteuerung() { abbruch_->store(true); }

void Laufsteuerung::starten(culling::Pruefauftrag auftrag) {
    if (laeuft_) return;
    laeuft_ = true;
    // Cleared before gestartet goes out, so a slot that cancels at once is not overruled.
    abbruch_->store(false);
    emit gestartet(static_cast<int>(auftrag.aufnahmen.size()));
    try {
        std::thread(arbeiten, queue_, abbruch_, std::move(auftrag), laeufer_).detach();
    } catch (const std::exception& e) {
        // No worker: the run ends here, as a failed one.
        _beenden({});
        emit fehlgeschlagen(QString::fromStdString(typname(typeid(e)) + ": " + e.what()));
        return;
    }
    QTimer::singleShot(POLL_MS, this, &Laufsteuerung::_queue_pruefen);
}

void Laufsteuerung::abbrechen() { abbruch_->store(true); }

void Laufsteuerung::_queue_pruefen() {
    std::optional<LaufNachricht> letzter_fortschritt;
    std::vector<culling::Bewertung> vorlaeufige;
    auto fortschritt_melden = [&] {
        // The rows of a poll at once: one refill of the list, not one per shot.
        if (!vorlaeufige.empty()) emit zwischenstand(vorlaeufige);
        vorlaeufige.clear();
        // Only the newest count and name matter; older ones would be overwritten at once.
        if (!letzter_fortschritt) return;
        // Counts 3, 4 and 5 of 10 in one poll give a single signal with 5.
        emit fortschritt(letzter_fortschritt->fertig, letzter_fortschritt->gesamt,
                         letzter_fortschritt->name);
        letzter_fortschritt.reset();
    };
    while (auto nachricht = queue_->nehmen()) {
        switch (nachricht->art) {
            case LaufNachricht::Art::Fortschritt:
                letzter_fortschritt = std::move(nachricht);
                break;
            case LaufNachricht::Art::Zwischenstand:
                vorlaeufige.push_back(std::move(nachricht->vorlaeufig));
                break;
            case LaufNachricht::Art::Fertig:
                // Rows and count still pending go out first, so none follows beendet.
                fortschritt_melden();
                emit speicher_gemeldet(nachricht->ergebnis.speicher);
                _beenden(nachricht->ergebnis);
                return;
            case LaufNachricht::Art::Fehler:
                fortschritt_melden();
                _beenden({});
                emit fehlgeschlagen(QString::fromStdString(nachricht->text));
                return;
        }
    }
    fortschritt_melden();
    // Armed only after the slots have returned, so polls of one run do not overlap.
    if (laeuft_) QTimer::singleShot(POLL_MS, this, &Laufsteuerung::_queue_pruefen);
}

void Laufsteuerung::_beenden(const culling::Pruefergebnis& ergebnis) {
    // Lowered before the signal, so a slot of beendet can start the next run at once.
    laeuft_ = false;
    emit beendet(ergebnis);
}

}  // namespace kadrona
