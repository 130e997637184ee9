/*
 * Checks the settings of a run, collects its shots and carries it out, with stored measurements if
 * the order names a store. pruefen gathers all options first, then hands them to durchlaufen and
 * copies its findings into the result.
 */
#include "culling/pruefung.h"

#include <stdexcept>

#include "culling/messversion.h"
#include "culling/referenz.h"
#include "culling/speicher.h"
#include "durchlauf_intern.h"

namespace culling {

// Both limits are allowed. NaN fails either comparison and is refused.
bool strenge_gueltig(double strenge) { return strenge >= STRENGE_MIN && strenge <= STRENGE_MAX; }

std::optional<Einstellungsfehler> einstellungen_pruefen(const Pruefeinstellungen& e) {
    if (!strenge_gueltig(e.schwellen.schaerfe_anteil)) return Einstellungsfehler::Strenge;
    if (e.threads < 0 || e.threads > THREADS_MAX) return Einstellungsfehler::Threads;
    return std::nullopt;
}

std::vector<Aufnahme> aufnahmen_sammeln(const fs::path& ordner, const Pruefeinstellungen& e) {
    return bilder_sammeln(ordner, e.rekursiv);
}

Pruefergebnis pruefen(const Pruefauftrag& auftrag, Fortschritt fortschritt, Abbruch abbruch) {
    // Comes before the test for an empty list, so bad settings throw even with nothing to check.
    // Callers who want the reason ask einstellungen_pruefen themselves.
    if (einstellungen_pruefen(auftrag.einstellungen))
        throw std::invalid_argument("check run settings out of range");
    Pruefergebnis ergebnis;
    if (auftrag.aufnahmen.empty()) return ergebnis;
    const Pruefeinstellungen& e = auftrag.einstellungen;
    Laufoptionen optionen;
    optionen.threads = e.threads;
    optionen.messen = auftrag.messen;
    optionen.referenz = aussortierte_aufnahmen(auftrag.ordner, e.rekursiv);
    // Must live outside the if: optionen keeps a pointer to it throughout the run.
    std::optional<Speicher> speicher;
    if (auftrag.speicher) {
        // Stored measurements serve only runs of their mode's version. A second mode that shares
        // the file needs the version in the key too: today a file has one row.
        speicher.emplace(*auftrag.speicher, messversion(e.modus));
        optionen.speicher = &*speicher;
    }
    detail::Laufausgang lauf =
        detail::durchlaufen(auftrag.aufnahmen, e.schwellen, fortschritt, abbruch, optionen);
    ergebnis.bewertungen = std::move(lauf.bewertungen);
    ergebnis.median = lauf.median;
    // Read after the run, so that problems met during it are included.
    if (speicher) ergebnis.speicher = speicher->zustand();
    return ergebnis;
}

}  // namespace culling
