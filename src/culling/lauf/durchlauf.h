// The check run over a list of shots: every shot measured on a thread pool (or taken from the
// measurement store), then judged against the median of the shoot, then within its series.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/messen/messen.h"
#include "culling/urteil/bewertung.h"

namespace culling {

class Speicher;

using Fortschritt = std::function<void(int fertig, int gesamt, const std::string& name)>;
using Abbruch = std::function<bool()>;
using Messfunktion = std::function<Messwerte(const fs::path& bild, bool augen_pruefen)>;
// A listed shot as soon as it is measured (or taken from the store), in list order, before any
// verdict: its shot, measurements and aus_speicher only. index counts in the list.
using Zwischenstand = std::function<void(std::size_t index, const Bewertung& vorlaeufig)>;

// max(1, min(8, prozessoren / 2)); 0 processors (unknown) counts as 4.
int standard_threads(unsigned prozessoren);

struct Laufoptionen {
    int threads = 0;  // <= 0: standard_threads
    // Measurements kept between runs. Read once before measuring and written in batches, only on
    // the calling thread; the measuring threads never touch it.
    Speicher* speicher = nullptr;
    // Further shots of the same shoot that are not judged or listed (the rejects moved out of the
    // folder earlier): measured or looked up like the others, they count in the median.
    std::vector<Aufnahme> referenz{};
    // Empty: bild_messen, or bild_messen_genau in the accurate mode. The one place where tests
    // and benchmarks shape measurements.
    Messfunktion messen{};
    // The accurate mode judges by the accurate rules after the series are formed (urteilen.h).
    Messmodus modus = Messmodus::Standard;
    // Called on the calling thread like fortschritt, just before it.
    Zwischenstand zwischenstand{};
};

// One Bewertung per shot, in the order of aufnahmen. fortschritt runs on the calling thread in
// list order; abbruch runs on the measuring threads. Stored measurements are taken in one lookup
// before anything is measured, so the progress runs through them at once; a cancel stops only
// what is still to be measured, and still returns every shot: the ones not measured carry
// Messfehler::Abgebrochen. A failure of measuring or of fortschritt propagates to the caller.
std::vector<Bewertung> durchlauf(const std::vector<Aufnahme>& aufnahmen,
                                 const Schwellen& schwellen = {}, Fortschritt fortschritt = {},
                                 Abbruch abbruch = {}, const Laufoptionen& optionen = {});

}  // namespace culling
