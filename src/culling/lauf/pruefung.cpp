/*
 * Turns a check request into a finished result and saves the user's decisions about pictures. A
 * run validates its settings, gathers the reference shots, has the list measured and judged, then
 * lays stored decisions and sidecar findings over the verdicts. The result keeps the folder median
 * and the reference measurements, so new thresholds can be applied later without measuring again.
 * Changing decisions works apart from a run, on a store opened just for that call.
 */
#include "culling/lauf/pruefung.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include "culling/ausschuss/referenz.h"
#include "culling/ausschuss/xmp_markieren.h"
#include "culling/lauf/intern/durchlauf_intern.h"
#include "culling/messen/gesichtsnetz.h"
#include "culling/messen/messversion.h"
#include "culling/speicher/speicher.h"
#include "culling/urteil/urteilen.h"
#include "texte/texte.h"

namespace culling {

// NaN fails both comparisons and so counts as invalid; both limits themselves are allowed.
bool strenge_gueltig(double strenge) { return strenge >= STRENGE_MIN && strenge <= STRENGE_MAX; }

// Returns the first problem found, or nothing when the settings can be used. Zero threads passes
// because the run then picks the number itself, for example 4 on 8 processors. The model is only
// asked for in the accurate mode.
std::optional<Einstellungsfehler> einstellungen_pruefen(const Pruefeinstellungen& e) {
    if (!strenge_gueltig(e.schwellen.schaerfe_anteil)) return Einstellungsfehler::Strenge;
    if (e.threads < 0 || e.threads > THREADS_MAX) return Einstellungsfehler::Threads;
    if (e.modus == Messmodus::Genau && !genau_meldung().first) return Einstellungsfehler::Modell;
    return std::nullopt;
}

std::vector<Aufnahme> aufnahmen_sammeln(const fs::path& ordner, const Pruefeinstellungen& e) {
    return bilder_sammeln(ordner, e.rekursiv);
}

Pruefergebnis pruefen(const Pruefauftrag& auftrag, Fortschritt fortschritt, Abbruch abbruch) {
    if (einstellungen_pruefen(auftrag.einstellungen))
        throw std::invalid_argument("check run settings out of range");
    Pruefergebnis ergebnis;
    if (auftrag.aufnahmen.empty()) return ergebnis;
    const Pruefeinstellungen& e = auftrag.einstellungen;
    Laufoptionen optionen;
    optionen.threads = e.threads;
    optionen.messen = auftrag.messen;
    optionen.zwischenstand = auftrag.zwischenstand;
    optionen.modus = e.modus;
    optionen.referenz = aussortierte_aufnahmen(auftrag.ordner, e.rekursiv);
    // Lives in this scope because the options hold only a pointer to it, and it is needed again
    // after the run for decisions and state.
    std::optional<Speicher> speicher;
    if (auftrag.speicher) {
        // Each mode keeps its own row per file, under its own version.
        speicher.emplace(*auftrag.speicher, messversion(e.modus), std::chrono::system_clock::now(),
                         e.modus);
        optionen.speicher = &*speicher;
    }
    detail::Laufausgang lauf =
        detail::durchlaufen(auftrag.aufnahmen, e.schwellen, fortschritt, abbruch, optionen);
    ergebnis.bewertungen = std::move(lauf.bewertungen);
    ergebnis.median = lauf.median;
    ergebnis.modus = e.modus;
    ergebnis.median_ordner = lauf.median_ordner;
    ergebnis.referenz = std::move(lauf.referenz);
    // The keys stay empty when the store could not be used, so the size check skips the decisions
    // then instead of indexing past the end.
    if (speicher && lauf.schluessel.size() == ergebnis.bewertungen.size()) {
        const std::vector<Entscheidung> entscheidungen = speicher->entscheidungen(lauf.schluessel);
        for (std::size_t i = 0; i < entscheidungen.size(); ++i)
            entscheidung_anwenden(ergebnis.bewertungen[i], entscheidungen[i]);
    }
    // Read each run: sidecars change beside their shots while the store knows the content only.
    xmp_fremd_lesen(ergebnis.bewertungen);
    if (speicher) ergebnis.speicher = speicher->zustand();
    return ergebnis;
}

void neu_urteilen(Pruefergebnis& ergebnis, const Schwellen& schwellen) {
    // The medians do not depend on the thresholds: the one the run showed stays.
    urteilen(ergebnis.bewertungen, schwellen, ergebnis.modus, ergebnis.median_ordner,
             ergebnis.referenz);
}

// Gives one entry per picture, in the order of bilder; an entry stays empty where no decision was
// saved. With three pictures of which the second yields no key, entries 0 and 2 are still
// processed and zustand reports the second. An empty list returns before the store is opened and
// leaves zustand untouched.
std::vector<std::optional<Entscheidung>> entscheidungen_aendern(
    const fs::path& speicher_datei, const std::vector<fs::path>& bilder,
    const std::function<void(std::size_t, Entscheidung&)>& aendern, Speicherzustand& zustand) {
    std::vector<std::optional<Entscheidung>> neu(bilder.size());
    if (bilder.empty()) return neu;
    Speicher speicher(speicher_datei);
    std::optional<fs::path> fehlt;
    for (std::size_t i = 0; i < bilder.size(); ++i) {
        const std::optional<Schluessel> schluessel = schluessel_bilden(bilder[i]);
        if (!schluessel) {
            // Only the first such picture is named in the message.
            if (!fehlt) fehlt = bilder[i];
            continue;
        }
        std::error_code ec;
        neu[i] = speicher.entscheiden(*schluessel, fs::absolute(bilder[i], ec).lexically_normal(),
                                      [&](Entscheidung& e) { aendern(i, e); });
    }
    zustand = speicher.zustand();
    // Set after the store's own state is copied, so a picture without a key takes precedence over
    // whatever the store reported.
    if (fehlt) {
        zustand.problem = Speicherproblem::Fehler;
        zustand.grund = texte::pfad_text(*fehlt) + ": " + std::generic_category().message(ENOENT);
    } else if (zustand.ok() &&
               std::any_of(neu.begin(), neu.end(), [](const auto& n) { return !n; })) {
        // Opened for reading only (a read-only medium, a newer program's store).
        zustand.problem = Speicherproblem::Schreibgeschuetzt;
    }
    return neu;
}

std::optional<Entscheidung> entscheidung_aendern(const fs::path& speicher_datei,
                                                 const fs::path& bild,
                                                 const std::function<void(Entscheidung&)>& aendern,
                                                 Speicherzustand& zustand) {
    // The list holds exactly one picture, so the result has one entry and front() is valid.
    return entscheidungen_aendern(
               speicher_datei, {bild}, [&](std::size_t, Entscheidung& e) { aendern(e); }, zustand)
        .front();
}

}  // namespace culling
