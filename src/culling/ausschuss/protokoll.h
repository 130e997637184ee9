// The undo logs of moving and of XMP marking: one format for both kinds, written, read, checked,
// found and retired here. Every log of a shoot folder lies in its reject folder, under a prefix
// of its kind: neither the shot collector nor the other kind's finder ever picks it up.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/grund/problem.h"
#include "datei/datei.h"
#include "datei/status.h"

namespace culling {

namespace fs = std::filesystem;

inline constexpr const char* PROTOKOLL_PRAEFIX = "_protokoll_";
inline constexpr const char* XMP_PROTOKOLL_PRAEFIX = "_xmp_protokoll_";
// A log with nothing left to restore is renamed to this prefix followed by its own name
// ("_erledigt_protokoll_20260101_120000.json"): kept on disk, no longer offered.
inline constexpr const char* ERLEDIGT_PRAEFIX = "_erledigt";
// The lock file of the runs on a reject folder (protokoll_intern.h): hidden, made by the first run.
inline constexpr const char* LAUFSPERRE = ".kadrona_laeufe";
// A move log is small; anything near this size is not one of ours.
inline constexpr std::uintmax_t PROTOKOLL_HOECHSTENS = std::uintmax_t{16} << 20;
// An XMP log names the previous bytes of each sidecar it changed, kept each in its own file in
// this hidden folder of the reject folder, named by their SHA-256 ("<hex>.xmp"): the log stays
// small, and the undo reads one sidecar at a time. Logs written before carry the bytes inline,
// hence the limit of their size.
inline constexpr const char* XMP_VORHER_ORDNER = ".xmp_vorher";
inline constexpr std::uintmax_t XMP_PROTOKOLL_HOECHSTENS = datei::LESEN_HOECHSTENS;
// Sidecars with long edit histories reach a few hundred KB; anything near this is not one.
inline constexpr std::uintmax_t BEGLEITER_HOECHSTENS = std::uintmax_t{16} << 20;

// Logs in basisordner/aussortiert that can still be undone, newest first: move logs, XMP logs,
// and both kinds together (two runs of different kinds in one second: the log written last first).
std::vector<fs::path> protokolle_finden(const fs::path& basisordner);
std::vector<fs::path> xmp_protokolle_finden(const fs::path& basisordner);
std::vector<fs::path> alle_protokolle_finden(const fs::path& basisordner);
bool ist_xmp_protokoll(const fs::path& protokoll);

// The log an undo offers: the newest of either kind that can be read. A newer one that cannot
// (too large for its kind, no permission) would block every older undo: it is passed over, left
// as it is, and named in uebersprungen (ProtokollUebersprungen). None when no log can be read.
struct Angebot {
    std::optional<fs::path> protokoll;
    std::vector<Problem> uebersprungen;
};
Angebot protokoll_anbieten(const fs::path& basisordner);

// One item of a move log: a file moved from von to nach. A planned item (erledigt false) was
// logged before its rename, which may or may not have happened: the undo looks where the file is,
// and takes it from nach only when von is gone and the size still matches (groesse, when known).
// Logs written before planning was logged have done items only.
struct Bewegung {
    fs::path von, nach;
    bool erledigt = true;
    std::optional<std::uintmax_t> groesse;
};

// One item of an XMP log: a sidecar, its bytes before the run (none: the run created it) and the
// SHA-256 of what the run wrote, which tells the run's writing apart from anyone else's. The
// bytes before are named by their SHA-256 (vorher_sha256, read with vorher_lesen) or, in logs
// written before that, held in vorher.
struct Begleitaenderung {
    fs::path datei;
    std::optional<std::string> vorher;
    std::string nachher_sha256;
    std::optional<std::string> vorher_sha256;
};

// Keeps a sidecar's previous bytes in ausschuss/XMP_VORHER_ORDNER (created exclusively and
// synced; bytes already kept there are checked and used again); sha256 gets their name.
datei::Status vorher_ablegen(const fs::path& ausschuss, std::string_view bytes,
                             std::string& sha256);
// Reads them back for the log in ausschuss; code no_such_file_or_directory when they are gone,
// bad_message when the file no longer holds what its name says.
datei::Status vorher_lesen(const fs::path& ausschuss, const std::string& sha256,
                           std::string& bytes);

// An item as it stands in a log: its values when they have the right shape, and its JSON text.
template <class T>
struct Posten {
    std::optional<T> wert;
    std::string text;
};

template <class T>
struct Protokollinhalt {
    std::vector<Posten<T>> posten;   // in log order; none where the list is absent
    std::optional<Problem> problem;  // why the log can restore nothing
    bool unbrauchbar = false;        // read, but its content can never restore anything
};

// A log is outside input: these only read and check its shape; where its items may lead is the
// undo's rule. Paths come back absolute and lexically normal, resolved against where the log lies
// now (the shoot folder is the one holding the log's folder), so a renamed or moved shoot folder,
// another mount path or a linked reject folder still finds its files; an item whose relative
// path climbs out has no value. Logs with absolute paths only are read as well.
Protokollinhalt<Bewegung> bewegungen_lesen(const fs::path& protokoll);
Protokollinhalt<Begleitaenderung> begleitdateien_lesen(const fs::path& protokoll);

struct [[nodiscard]] RuecknahmeErgebnis {
    int anzahl = 0;
    std::vector<Problem> probleme;
    // Where the log went when nothing in it was left to restore (empty when it stays).
    fs::path erledigt;
};

// Renames the log with ERLEDIGT_PRAEFIX so that it is no longer offered; it stays on disk. A
// rename that fails is a problem line in r.
void protokoll_ablegen(const fs::path& protokoll, RuecknahmeErgebnis& r);

// The log of one move run in ordner (the reject folder of basis), written ahead: every move is
// planned in the synced log (created exclusively, then rewritten atomically) before its rename
// and marked done after it, so that it names every moved file at every moment, also after a
// kill between a rename and the next rewrite.
class Bewegungsprotokoll {
  public:
    Bewegungsprotokoll(fs::path ordner, fs::path basis);

    datei::Status anlegen();
    bool angelegt() const { return !pfad_.empty(); }
    const fs::path& pfad() const { return pfad_; }
    std::size_t anzahl() const { return bewegungen_.size(); }
    const Bewegung& bewegung(std::size_t index) const { return bewegungen_[index]; }

    // A planned move; its index.
    std::size_t planen(const fs::path& von, const fs::path& nach,
                       std::optional<std::uintmax_t> groesse);
    void umplanen(std::size_t index, const fs::path& nach) { bewegungen_[index].nach = nach; }
    void erledigen(std::size_t index) { bewegungen_[index].erledigt = true; }
    void entfernen(std::size_t index);
    datei::Status schreiben() const;

  private:
    std::string als_text() const;

    fs::path ordner_, basis_, basis_echt_;
    std::chrono::system_clock::time_point zeit_;
    std::vector<Bewegung> bewegungen_;
    std::vector<std::string> von_relativ_;  // below the shoot folder; empty when unknown
    fs::path pfad_;
};

// Writes the log of an XMP run in ordner (the reject folder of basis) in full, created
// exclusively and synced, before the first sidecar changes; it is never rewritten. stil: how new
// sidecars were named. Paths (and previous bytes given inline) must be UTF-8. pfad: the log,
// empty on failure.
datei::Status xmp_protokoll_schreiben(const fs::path& ordner, const fs::path& basis,
                                      std::string_view stil,
                                      const std::vector<const Begleitaenderung*>& aenderungen,
                                      fs::path& pfad);

}  // namespace culling
