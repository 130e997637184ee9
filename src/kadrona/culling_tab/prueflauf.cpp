// Check run control: start, the worker, polling the queue, ending a run.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <exception>
#include <thread>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

#include "culling/aufnahme.h"
#include "culling/referenz.h"
#include "culling/speicher.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/culling_tab/lauf_queue.h"
#include "kadrona/dienste.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

namespace {

// Milliseconds between two looks at the queue. The timer is single-shot and armed again after each
// look that finds no end message.
constexpr int POLL_MS = 120;

// Gives error texts a readable type name where the ABI can supply one, else the raw name from
// type_info.
std::string typname(const std::type_info& typ) {
#if defined(__GNUG__)
    int status = 0;
    char* lesbar = abi::__cxa_demangle(typ.name(), nullptr, nullptr, &status);
    // The buffer comes from malloc, so it is copied into a string and released with free, not
    // delete.
    if (status == 0 && lesbar) {
        std::string name(lesbar);
        std::free(lesbar);
        return name;
    }
#endif
    return typ.name();
}

}  // namespace

// Runs on the GUI thread: collects the shots, fixes the settings, resets the display, then hands
// over to a worker. laeuft_ keeps a second run from sharing the queue and the stop flag with the
// first.
void CullingTab::pruefung_starten() {
    if (laeuft_) return;
    auto ordner = _ordner_pruefen();
    if (!ordner) return;
    // Collected before anything is reset, so a folder without pictures leaves the earlier results
    // in place.
    std::vector<culling::Aufnahme> aufnahmen =
        culling::bilder_sammeln(*ordner, box_rekursiv_->isChecked());
    if (aufnahmen.empty()) {
        dienste_.information(window(), QT("a_ordner_titel"), QT("a_keine_bilder"));
        return;
    }
    // The settings are read once here and copied into the thread; ticking a box during the run has
    // no effect on it.
    culling::Schwellen schwellen;
    schwellen.schaerfe_pruefen = box_schaerfe_->isChecked();
    schwellen.schaerfe_anteil = strenge_;
    schwellen.augen_pruefen = box_augen_->isChecked();
    schwellen.belichtung_pruefen = box_belichtung_->isChecked();
    schwellen.serien_vergleichen = _serien_vergleichen();

    laeuft_ = true;
    // Must be cleared before the worker starts, or an earlier cancel would stop the new run too.
    abbruch_->store(false);
    btn_pruefen_->setEnabled(false);
    btn_abbruch_->setEnabled(true);
    fortschritt_->setRange(0, static_cast<int>(aufnahmen.size()));
    fortschritt_->setValue(0);
    modell_->leeren();
    lbl_ergebnis_->clear();

    Laufrahmen rahmen;
    rahmen.ordner = *ordner;
    rahmen.rekursiv = box_rekursiv_->isChecked();
    rahmen.speicher = speicher_;
    rahmen.messen = messfunktion_;
    try {
        // std::thread copies or moves its arguments, and the worker shares ownership of queue and
        // flag. Both therefore stay valid even when the tab goes before the detached thread ends.
        std::thread(&CullingTab::arbeiten, queue_, abbruch_, std::move(aufnahmen), schwellen,
                    laeufer_, std::move(rahmen))
            .detach();
    } catch (const std::exception& e) {
        // No worker: end the run here, as a failed one.
        _lauf_beenden({});
        dienste_.fehler(window(), QT("a_fehler_titel"),
                        QString::fromStdString(typname(typeid(e)) + ": " + e.what()));
        return;
    }
    // With this as context the timer call is dropped when the tab is destroyed.
    QTimer::singleShot(POLL_MS, this, &CullingTab::_queue_pruefen);
}

// Only raises the flag. The run counts as running until the worker's last message has been read,
// so the start button stays off until then.
void CullingTab::lauf_abbrechen() { abbruch_->store(true); }

// The worker's side of the run. It touches no widget and reports through the queue alone; a
// closing Fertig or Fehler message is what lets the polling stop and the tab become usable again.
void CullingTab::arbeiten(const std::shared_ptr<LaufQueue>& queue,
                          const std::shared_ptr<std::atomic<bool>>& abbruch,
                          const std::vector<culling::Aufnahme>& aufnahmen,
                          const culling::Schwellen& schwellen, const Laeufer& laeufer,
                          const Laufrahmen& rahmen) {
    try {
        culling::Fortschritt melden = [queue](int fertig, int gesamt, const std::string& name) {
            LaufNachricht nachricht;
            nachricht.fertig = fertig;
            nachricht.gesamt = gesamt;
            nachricht.name = name;
            queue->put(std::move(nachricht));
        };
        culling::Abbruch gestoppt = [abbruch] { return abbruch->load(); };
        LaufNachricht ende;
        ende.art = LaufNachricht::Art::Fertig;
        // A laeufer that was passed in replaces the whole run, including the store and the
        // reference shots; ende.speicher then keeps its default.
        if (laeufer) {
            ende.ergebnisse = laeufer(aufnahmen, schwellen, melden, gestoppt);
        } else {
            culling::Laufoptionen optionen;
            optionen.messen = rahmen.messen;
            // Judged against the whole shoot: the rejects moved out earlier still count.
            optionen.referenz = culling::aussortierte_aufnahmen(rahmen.ordner, rahmen.rekursiv);
            // optionen holds only a pointer to this store, so it must live until durchlauf has
            // returned. Its state is read after the run to include what happened during it.
            culling::Speicher speicher(rahmen.speicher);
            optionen.speicher = &speicher;
            ende.ergebnisse = culling::durchlauf(aufnahmen, schwellen, melden, gestoppt, optionen);
            ende.speicher = speicher.zustand();
        }
        queue->put(std::move(ende));
    } catch (const std::exception& e) {
        // An exception leaving a thread's function would end the program, so it travels to the GUI
        // thread as text.
        LaufNachricht fehler;
        fehler.art = LaufNachricht::Art::Fehler;
        fehler.text = typname(typeid(e)) + ": " + e.what();
        queue->put(std::move(fehler));
    } catch (...) {
        LaufNachricht fehler;
        fehler.art = LaufNachricht::Art::Fehler;
        fehler.text = "unknown: unknown exception";
        queue->put(std::move(fehler));
    }
}

void CullingTab::_queue_pruefen() {
    std::optional<LaufNachricht> letzter_fortschritt;
    auto fortschritt_zeigen = [&] {
        // Only the newest count and name matter; older ones would be overwritten at once.
        if (!letzter_fortschritt) return;
        fortschritt_->setValue(letzter_fortschritt->fertig);
        lbl_fortschritt_->setText(
            QT("a_fortschritt", {{"fertig", static_cast<long long>(letzter_fortschritt->fertig)},
                                 {"gesamt", static_cast<long long>(letzter_fortschritt->gesamt)},
                                 {"name", letzter_fortschritt->name}}));
        letzter_fortschritt.reset();
    };
    // Empties the queue in one go. Progress is only remembered in the loop and shown once, while
    // an end message returns without arming the timer again.
    while (auto nachricht = queue_->nehmen()) {
        switch (nachricht->art) {
            case LaufNachricht::Art::Fortschritt:
                letzter_fortschritt = std::move(nachricht);
                break;
            case LaufNachricht::Art::Fertig:
                // The last count must be shown before the run is ended, because _lauf_beenden
                // replaces the progress text.
                fortschritt_zeigen();
                _speicher_melden(nachricht->speicher);
                _lauf_beenden(std::move(nachricht->ergebnisse));
                return;
            case LaufNachricht::Art::Fehler:
                fortschritt_zeigen();
                // The run is ended before the message appears, so the buttons and laeuft_ are
                // already back to normal while it is shown.
                _lauf_beenden({});
                dienste_.fehler(window(), QT("a_fehler_titel"),
                                QString::fromStdString(nachricht->text));
                return;
        }
    }
    fortschritt_zeigen();
    if (laeuft_) QTimer::singleShot(POLL_MS, this, &CullingTab::_queue_pruefen);
}

// The common end for a finished run, a failed one and a thread that could not start; the latter
// two pass an empty list.
void CullingTab::_lauf_beenden(std::vector<culling::Bewertung> ergebnisse) {
    laeuft_ = false;
    btn_pruefen_->setEnabled(true);
    btn_abbruch_->setEnabled(false);
    // Right after a run exactly the shots judged as rejects are marked.
    modell_->ergebnisse_setzen(std::move(ergebnisse));
    ergebnis_fuellen();
    lbl_fortschritt_->setText(QT("a_fertig"));
}

}  // namespace kadrona
