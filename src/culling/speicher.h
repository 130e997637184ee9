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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "culling/messen.h"

namespace culling {

namespace fs = std::filesystem;

inline constexpr const char* SPEICHER_DATEI = "messwerte.sqlite";
// Bytes read at each end of a file for its fingerprint: one page each. The start holds the
// header and EXIF block (time of the shot, camera), the end the last compressed image data, which
// differs between any two pictures and changes with every re-encoding; size and modification time
// catch the rest.
inline constexpr std::size_t ABDRUCK_JE = 4096;
// Another program's lock is waited for at most this long; then the run goes on without the store.
inline constexpr int SPEICHER_WARTEN_MS = 250;
// Entries not seen for this long are dropped when the store is opened.
inline constexpr std::chrono::hours SPEICHER_AUFBEWAHREN{24 * 365};

// FNV-1a, 64 bits: defined to the bit, no dependency, and at 8 KiB per file far below the cost
// of opening it. It only has to tell apart files that already agree in size and modification
// time to the nanosecond; it is no protection against a file forged to collide (which would only
// borrow another picture's measurement).
inline constexpr std::uint64_t STREUWERT_START = 0xcbf29ce484222325ull;
std::uint64_t streuwert(std::string_view daten, std::uint64_t wert = STREUWERT_START);

// What identifies a file's content: it survives a move into the reject folder and back (rename
// and the copy fallback both keep size and modification time).
struct Schluessel {
    std::uintmax_t groesse = 0;
    std::int64_t geaendert_ns = 0;
    std::uint64_t abdruck = 0;  // streuwert of the first and last ABDRUCK_JE bytes
    bool operator==(const Schluessel&) const = default;
};
// No value when the file cannot be read.
std::optional<Schluessel> schluessel_bilden(const fs::path& datei);

// Why the store is not (fully) in use. The numbers never change meaning.
enum class Speicherproblem : int {
    Keins = 0,
    NichtOffen = 1,         // cannot be opened or created, or made by a newer program
    Gesperrt = 2,           // another program held it longer than SPEICHER_WARTEN_MS
    Beschaedigt = 3,        // damaged or not a store: set aside (beiseite), a new one started
    Voll = 4,               // no room on the disk: new measurements are not kept
    Schreibgeschuetzt = 5,  // read-only: stored measurements are used, new ones not kept
    Fehler = 6,             // any other failure (grund says which)
};

struct Speicherzustand {
    Speicherproblem problem = Speicherproblem::Keins;
    fs::path datei;     // the store
    fs::path beiseite;  // Beschaedigt: where the damaged file went (empty if it had to stay)
    std::string grund;  // Fehler: SQLite's or the system's own text
    bool ok() const { return problem == Speicherproblem::Keins; }
};
// The hint for the user, in the given language ("de" or "en"); empty when all is well.
std::string speicher_text(const Speicherzustand& zustand, std::string_view sprache);

// The stored value. Every measured value of the engine goes through these two functions: a new
// value is one line in each, together with a new MESSCODE_VERSION.
std::string werte_text(const Messwerte& werte, bool augen_geprueft);
struct GespeicherteWerte {
    Messwerte werte;
    bool augen_geprueft = false;  // measured with the eye check (augen_zu is meaningful)
};
std::optional<GespeicherteWerte> werte_lesen(std::string_view text);

// Measurement failures that belong to the file's content and may be kept; the others (cancelled,
// not read this time) are measured again.
bool aufbewahrbar(Messfehler fehler);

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
    explicit Speicher(
        fs::path datei, std::uint64_t version = messversion(),
        std::chrono::system_clock::time_point jetzt = std::chrono::system_clock::now());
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

  private:
    struct Verbindung;

    void oeffnen();
    bool einrichten();
    void aufraeumen();
    // Records the failure of the last SQLite call; returns false.
    bool scheitern(int code);
    // Closes the connection and renames the file and its companions; true when nothing of the
    // old store is left at its name, so a new one may be started there.
    bool kaputt_beiseitelegen();
    bool schreiben(const std::vector<Ablage>& neue, int& code);

    fs::path datei_;
    std::uint64_t version_;
    std::int64_t jetzt_;  // seconds since the epoch
    std::unique_ptr<Verbindung> db_;
    bool lesen_an_ = false, schreiben_an_ = false;
    Speicherzustand zustand_;
    struct Sichtung {
        Schluessel schluessel;
        fs::path pfad;
    };
    std::vector<Sichtung> gesehen_;
};

}  // namespace culling
