// The photographer's decisions in the tab: each change is written at once to the measurement
// store (per file content, so re-checks, moves and restarts keep it) and put on the list's
// marks. Without a usable store the decisions live for the session. Every change is one step
// back for zuruecknehmen.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "culling/urteil/entscheidung.h"

namespace kadrona {

class ErgebnisModell;

class Entscheider : public QObject {
    Q_OBJECT
  public:
    using Aenderung = std::function<void(culling::Entscheidung&)>;

    Entscheider(ErgebnisModell& modell, std::filesystem::path speicher, QObject* eltern);

    // Changes the decisions on these results (indices into the model's results), stores them and
    // refills the list; one step back.
    void aendern(const std::vector<std::size_t>& indizes, const Aenderung& aenderung);
    // Space and the mark column: every result gets the opposite of the first one's mark, as a
    // decision (kept, or rejected).
    void umschalten(const std::vector<std::size_t>& indizes);
    // Puts the decisions back as they were before the last change; false when there is none.
    bool zuruecknehmen();

    // After a run's results were taken: decisions made during the run, and those the store could
    // not take, go on them (the store gave the others).
    void sitzung_anwenden();
    // Whether some decision lives in this session only.
    bool nur_sitzung() const { return nur_sitzung_; }

  signals:
    // Decisions were changed (the list was refilled).
    void geaendert();
    // A decision could not be stored: from now on the hint says decisions live for the session.
    void nur_sitzung_gemeldet();

  private:
    struct Gemerkt {
        culling::Entscheidung entscheidung;
        bool gespeichert = false;
    };
    using Schritt = std::vector<std::pair<std::filesystem::path, culling::Entscheidung>>;
    // Stores the decisions with one opening of the store and puts them on the results; returns
    // the decisions they replaced, as the store held them (as the session held them where the
    // store could not be used).
    Schritt _aendern(const std::vector<std::size_t>& indizes, const Aenderung& aenderung);

    ErgebnisModell& modell_;
    const std::filesystem::path speicher_;
    // By main file: decisions the store could not take, and those made while a run goes.
    std::map<std::filesystem::path, Gemerkt> sitzung_;
    std::vector<Schritt> zurueck_;
    bool nur_sitzung_ = false;
};

}  // namespace kadrona
