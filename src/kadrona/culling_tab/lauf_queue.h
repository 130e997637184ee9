// The message queue between a check run's worker thread and the GUI thread.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "culling/lauf/durchlauf.h"
#include "culling/lauf/pruefung.h"
#include "culling/speicher/speicher.h"

namespace kadrona {

struct LaufNachricht {
    enum class Art { Fortschritt, Zwischenstand, Fertig, Fehler };
    Art art = Art::Fortschritt;
    int fertig = 0;
    int gesamt = 0;
    std::string name;                 // Fortschritt: the shot just measured
    culling::Bewertung vorlaeufig;    // Zwischenstand: a shot measured, not judged yet
    culling::Pruefergebnis ergebnis;  // Fertig
    std::string text;                 // Fehler: "<type>: <message>"
};

// FIFO safe between threads; the worker puts, the GUI thread takes without ever waiting.
class LaufQueue {
  public:
    void put(LaufNachricht nachricht) {
        std::lock_guard sperre(mutex_);
        nachrichten_.push_back(std::move(nachricht));
    }
    std::optional<LaufNachricht> nehmen() {
        std::lock_guard sperre(mutex_);
        if (nachrichten_.empty()) return std::nullopt;
        LaufNachricht vorne = std::move(nachrichten_.front());
        nachrichten_.pop_front();
        return vorne;
    }
    bool leer() const {
        std::lock_guard sperre(mutex_);
        return nachrichten_.empty();
    }

  private:
    mutable std::mutex mutex_;
    std::deque<LaufNachricht> nachrichten_;
};

}  // namespace kadrona
