// Measurements kept between check runs: one SQLite file in the data folder, keyed by what
// identifies a file's content cheaply, so that checking a folder again measures only what is new.
//
// A store that cannot be used never costs a result: every call falls back to "nothing stored"
// and zustand() says what went wrong, for one hint at the edge.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "culling/grund/abdruck.h"
#include "culling/messen/messen.h"
#include "culling/messen/messversion.h"
#include "culling/speicher/speicherzustand.h"
#include "culling/urteil/entscheidung.h"

namespace culling {

namespace fs = std::filesystem;

inline constexpr const char* SPEICHER_DATEI = "messwerte.sqlite";
// Another program's lock is waited for at most this long; then the run goes on without the store.
inline constexpr int SPEICHER_WARTEN_MS = 250;
// Entries not seen for this long are dropped when the store is opened.
inline constexpr std::chrono::hours SPEICHER_AUFBEWAHREN{24 * 365};

struct Ablage {
    Schluessel schluessel;
    fs::path pfad;  // where the file was measured: a hint for people, never used to find it
    Messwerte werte;
    bool augen_geprueft = true;
};

// One connection, used by one thread only (the caller of a check run).
class Speicher {
  public:
    // Opens the store at datei (creating it and its folder when missing), drops entries not seen
    // since jetzt - SPEICHER_AUFBEWAHREN. A damaged file, or one that is no store, is renamed to
    // "<datei>.kaputt_<stamp>" together with its "-wal" and "-shm" files, and a new one started.
    // jetzt is the store's one clock: sightings, expiry and the stamp of a set-aside file.
    // modus: the check whose measurements are read and written here; each mode keeps its own row
    // per file, so switching between them measures nothing twice.
    explicit Speicher(
        fs::path datei, std::uint64_t version = messversion(),
        std::chrono::system_clock::time_point jetzt = std::chrono::system_clock::now(),
        Messmodus modus = Messmodus::Standard);
    ~Speicher();
    Speicher(const Speicher&) = delete;
    Speicher& operator=(const Speicher&) = delete;

    // Lookups may be answered.
    bool an() const;
    // The first problem met since opening.
    const Speicherzustand& zustand() const { return zustand_; }

    // One read for all keys: the stored measurement of this version for each, where one serves
    // (one taken without the eye check does not serve a run that judges eyes; one taken with it
    // serves a run that does not, with augen_zu dropped). A key without value never matches.
    // The hits are noted as seen, with pfade as their new place, for the next ablegen.
    std::vector<std::optional<Messwerte>> nachschlagen(
        const std::vector<std::optional<Schluessel>>& schluessel,
        const std::vector<fs::path>& pfade, bool augen_pruefen);

    // One transaction: the new measurements and the sightings noted by nachschlagen.
    void ablegen(const std::vector<Ablage>& neue);

    // The photographer's decisions, one per key (empty where none is kept); the same for every
    // mode. A store without decisions, or one that cannot be read, has none.
    std::vector<Entscheidung> entscheidungen(
        const std::vector<std::optional<Schluessel>>& schluessel);
    // Changes the decision on the file with this key in one transaction, at once and on its
    // own (an empty result forgets it): the decision as kept, or none when the store cannot
    // take it (zustand() says why).
    std::optional<Entscheidung> entscheiden(const Schluessel& schluessel, const fs::path& pfad,
                                            const std::function<void(Entscheidung&)>& aendern);

  private:
    struct Verbindung;

    void oeffnen();
    void nur_lesend_oeffnen();
    bool einrichten();
    void aufraeumen();
    // Records the failure of the last SQLite call; returns false.
    bool scheitern(int code);
    // Closes the connection and renames the file and its companions; true when nothing of the
    // old store is left at its name, so a new one may be started there.
    bool kaputt_beiseitelegen();
    bool schreiben(const std::vector<Ablage>& neue, int& code);
    // SQLite's code; gefunden holds one (maybe empty) decision per key.
    int entscheidungen_lesen(const std::vector<std::optional<Schluessel>>& schluessel,
                             std::vector<Entscheidung>& gefunden);

    fs::path datei_;
    std::uint64_t version_;
    Messmodus modus_;
    std::chrono::system_clock::time_point geoeffnet_;
    std::int64_t jetzt_;  // geoeffnet_ in seconds since the epoch
    std::unique_ptr<Verbindung> db_;
    bool lesen_an_ = false, schreiben_an_ = false;
    bool lesbar_versuchen_ = false;  // opening failed for want of writing: read it unchanging
    bool nur_lesend_ = false;
    Speicherzustand zustand_;
    struct Sichtung {
        Schluessel schluessel;
        fs::path pfad;
    };
    std::vector<Sichtung> gesehen_;
};

}  // namespace culling
