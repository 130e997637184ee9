// The check run: measure every shot on a thread pool, then judge each against the folder median.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "culling/aufnahme.h"
#include "culling/messen.h"

namespace culling {

class Speicher;

struct Schwellen {
    bool schaerfe_pruefen = true;
    double schaerfe_anteil = 0.45;  // share of the folder median below which a shot is blurry
    double schaerfe_boden = 12.0;   // the limit never drops below this
    bool augen_pruefen = true;
    bool belichtung_pruefen = false;  // low-key pictures are dark on purpose
    double max_ueberbelichtet = 0.12;
    double max_unterbelichtet = 0.85;
    // Judge each frame of a series against the best of it too (serien.h); off, the verdicts are
    // the folder's alone.
    bool serien_vergleichen = false;
};

struct Bewertung {
    Aufnahme aufnahme;
    Messwerte werte;
    bool aussortieren = false;
    std::vector<Befund> gruende;   // what makes it a reject
    std::vector<Befund> hinweise;  // what does not
    // The language current when the run started: its findings are shown in it, whatever the
    // interface switches to later.
    std::string sprache = "de";
    bool aus_speicher = false;  // the measurement was taken from the store, not made now
    int serie = 0;              // number of its series (from 1, in list order); 0: in none
    bool serie_beste = false;   // the best frame of its series
};

struct Urteil {
    bool aussortieren = false;
    std::vector<Befund> gruende;
    std::vector<Befund> hinweise;
};

using Fortschritt = std::function<void(int fertig, int gesamt, const std::string& name)>;
using Abbruch = std::function<bool()>;
using Messfunktion = std::function<Messwerte(const fs::path& bild, bool augen_pruefen)>;

// max(1, min(8, prozessoren / 2)); 0 processors (unknown) counts as 4.
int standard_threads(unsigned prozessoren);

// Median of the values that are finite and above 0; 0.0 if none.
double median_schaerfe(const std::vector<double>& werte);
double median_schaerfe(const std::vector<Messwerte>& werte);

Urteil urteil_faellen(const Messwerte& werte, const Schwellen& schwellen, double median);

struct Laufoptionen {
    int threads = 0;  // <= 0: standard_threads
    // Measurements kept between runs. Read once before measuring and written in batches, only on
    // the calling thread; the measuring threads never touch it.
    Speicher* speicher = nullptr;
    // Further shots of the same shoot that are not judged or listed (the rejects moved out of the
    // folder earlier): measured or looked up like the others, they count in the median.
    std::vector<Aufnahme> referenz;
    Messfunktion messen;       // empty: bild_messen
    double* median = nullptr;  // receives the median the shots were judged against
};

// Stored measurements are taken in one lookup before anything is measured, so the progress runs
// through them at once; a cancel stops only what is still to be measured.
std::vector<Bewertung> durchlauf(const std::vector<Aufnahme>& aufnahmen, const Schwellen& schwellen,
                                 Fortschritt fortschritt, Abbruch abbruch,
                                 const Laufoptionen& optionen);

// One Bewertung per shot, in the order of aufnahmen. fortschritt runs on the calling thread in
// list order; abbruch runs on the measuring threads. threads <= 0 picks standard_threads.
// A cancel still returns every shot: the ones not measured carry Messfehler::Abgebrochen.
std::vector<Bewertung> durchlauf(const std::vector<Aufnahme>& aufnahmen,
                                 const Schwellen& schwellen = {}, Fortschritt fortschritt = {},
                                 Abbruch abbruch = {}, int threads = 0);

// The same run with another measuring function (tests, benchmarks).
std::vector<Bewertung> _durchlauf(const std::vector<Aufnahme>& aufnahmen,
                                  const Schwellen& schwellen, Fortschritt fortschritt,
                                  Abbruch abbruch, int threads, const Messfunktion& messen);

}  // namespace culling
