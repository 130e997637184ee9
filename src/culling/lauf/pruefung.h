// The check run of a folder as the window and kadrona-pruefen start it: the one entry that
// validates the settings, judges the shots against the whole shoot (the rejects moved out of the
// folder earlier still count) and keeps measurements in the store.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/lauf/durchlauf.h"
#include "culling/messen/messen.h"
#include "culling/speicher/speicherzustand.h"
#include "culling/urteil/bewertung.h"

namespace culling {

namespace fs = std::filesystem;

// The strictness (Schwellen::schaerfe_anteil) a run accepts: the range of the culling tab's
// slider and of kadrona-pruefen --strenge.
inline constexpr double STRENGE_MIN = 0.15;
inline constexpr double STRENGE_MAX = 0.8;
// Measuring threads a run may be given.
inline constexpr int THREADS_MAX = 64;

struct Pruefeinstellungen {
    Schwellen schwellen;
    bool rekursiv = false;                  // the folders below too (never a reject folder)
    Messmodus modus = Messmodus::Standard;  // Genau: the accurate check (messen_genau.h)
    int threads = 0;                        // 1 … THREADS_MAX; 0: standard_threads
};

// Modell: the accurate mode was asked for but its face model cannot be used (genau_meldung()
// says why); a run never falls back to the standard check on its own.
enum class Einstellungsfehler { Strenge, Threads, Modell };

bool strenge_gueltig(double strenge);
// The first setting a run cannot take; none when all are in range.
std::optional<Einstellungsfehler> einstellungen_pruefen(const Pruefeinstellungen& einstellungen);

struct Pruefauftrag {
    fs::path ordner;
    Pruefeinstellungen einstellungen;
    // The shots to judge, as aufnahmen_sammeln lists them: collected before the run starts, so
    // that the caller knows their number (and whether there is anything to check at all).
    std::vector<Aufnahme> aufnahmen;
    // The measurement store; none: every shot is measured and nothing is kept.
    std::optional<fs::path> speicher;
    // Empty: the engine's measuring. Tests shape measurements here.
    Messfunktion messen;
    // Each listed shot as it is measured, before the verdicts (durchlauf.h).
    Zwischenstand zwischenstand;
};

// The shots of the folder (and, rekursiv, of the folders below) as a run judges them.
std::vector<Aufnahme> aufnahmen_sammeln(const fs::path& ordner,
                                        const Pruefeinstellungen& einstellungen);

struct Pruefergebnis {
    std::vector<Bewertung> bewertungen{};  // one per shot of the order, in its order
    Speicherzustand speicher{};            // how the store fared; ok without a store
    // The shoot's median the shots were judged against; in the accurate mode, which keeps one
    // median per kind of place, the one of the kind most shots were measured at.
    double median = 0.0;
    // What judging again needs besides the shots' own measurements (neu_urteilen).
    Messmodus modus = Messmodus::Standard;
    double median_ordner = 0.0;         // the folder rules' median, reference included
    std::vector<Messwerte> referenz{};  // the shots moved out of the folder earlier
};

// Runs on any one thread: fortschritt is called on it in list order, abbruch on the measuring
// threads; the store is opened, used and closed on it. Settings a run cannot take (out of range,
// or the accurate mode without its model) are a programming error (std::invalid_argument):
// callers check them first with einstellungen_pruefen. A failure of measuring propagates; single
// shots that cannot be measured are findings.
Pruefergebnis pruefen(const Pruefauftrag& auftrag, Fortschritt fortschritt = {},
                      Abbruch abbruch = {});

// Judges the shots of a run again under other thresholds from their measurements alone:
// nothing is measured or read, and the result is the one a new run with these thresholds would
// give (the photographer's decisions still win). The eye check cannot be turned on this way for
// a run measured without it: its eyes were never looked at.
void neu_urteilen(Pruefergebnis& ergebnis, const Schwellen& schwellen);

// Changes the photographer's decision on the shot whose main file is bild, kept in the store
// (an empty decision is forgotten): every later check of a folder holding that file takes it.
// The decision as kept, or none when it was not; zustand is the store's state afterwards.
std::optional<Entscheidung> entscheidung_aendern(const fs::path& speicher, const fs::path& bild,
                                                 const std::function<void(Entscheidung&)>& aendern,
                                                 Speicherzustand& zustand);
// The same for several shots with one opening of the store (a key pressed on a selection):
// aendern gets the position in bilder; one result per shot, in their order.
std::vector<std::optional<Entscheidung>> entscheidungen_aendern(
    const fs::path& speicher, const std::vector<fs::path>& bilder,
    const std::function<void(std::size_t, Entscheidung&)>& aendern, Speicherzustand& zustand);

}  // namespace culling
