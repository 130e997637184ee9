// What every undo-logged run shares: the path rule (where the files of a shoot may be taken from
// and put back to), the opening of a run (its reject folder and the runs' lock) and the prologue
// and epilogue of an undo. Used by moving, XMP marking, their undos and the shoot-wide reference.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "culling/ausschuss/protokoll.h"
#include "culling/grund/problem.h"
#include "datei/datei.h"
#include "datei/status.h"

namespace culling::detail {

namespace fs = std::filesystem;

// Names taken by someone else between choosing and claiming are chosen again this often.
inline constexpr int VERSUCHE = 50;

// The folder made absolute with every link resolved; empty when a link on the way leads nowhere
// (resolving could not tell where creating or writing there would end up).
fs::path aufgeloest(const fs::path& ordner);

// pfad is ordner itself or lies below it (both resolved).
bool innerhalb(const fs::path& ordner, const fs::path& pfad);

// A resolved folder of the shoot basis: inside it, but not inside its reject folder ausschuss.
// Empty paths (a link leading nowhere) are never inside.
bool im_shooting(const fs::path& basis, const fs::path& ausschuss, const fs::path& ordner);

// The folder a run works on, made absolute (so its log stays valid whatever the working folder
// is at undo time); fails when it cannot be, or when its name is no UTF-8 (the log is JSON).
datei::Status log_basis(const fs::path& basisordner, fs::path& basis);

// Runs that write into one reject folder (moves, XMP marking, its undo) each hold a shared lock on
// a file there while they work. A run that finds no other one holding it first clears what killed
// runs left behind: aufraeumen is called then, and only then. A lock that cannot be had (no
// permission, another run clearing for longer than the wait) only skips the clearing; leftovers
// are never removed while another run may be writing them.
class Laufsperre {
  public:
    Laufsperre(const fs::path& ausschuss, const std::function<void()>& aufraeumen);

  private:
    datei::Fd fd_;
};

// The opening of a run that changes files of the shoot basis (made absolute by log_basis). Its
// reject folder is made with the first change only, so that a run changing nothing leaves the
// shoot folder as it found it; making it takes the runs' lock, whose clearing removes the log
// leftovers of killed runs (log_reste_entfernen) and whatever else aufraeumen names.
class Laufbeginn {
  public:
    explicit Laufbeginn(const fs::path& basis, std::function<void()> aufraeumen = {});
    Laufbeginn(const Laufbeginn&) = delete;
    Laufbeginn& operator=(const Laufbeginn&) = delete;

    // basis/ORDNER_AUSSORTIERT: where the lock, the log and what it keeps lie.
    const fs::path& ausschuss() const { return ausschuss_; }
    // Called before each change; the first call makes the reject folder and takes the lock. False,
    // with status saying why, when the folder cannot be made: the run must stop.
    bool bereit(datei::Status& status);

  private:
    fs::path ausschuss_;
    std::function<void()> aufraeumen_;
    std::optional<Laufsperre> sperre_;
};

// Where a log lies now, as its undo sees it.
struct Logort {
    fs::path ort;     // the log's folder, absolute but unresolved
    fs::path ordner;  // the same folder, resolved
    // The shoot folder holding ort, resolved (also when the reject folder itself is a link to
    // elsewhere): nothing is put back outside it.
    fs::path basis;
    bool bekannt = false;  // false when ort could not be resolved: every item is refused then
};
Logort logort(const fs::path& protokoll);

// One undo of one log. The constructor is the prologue every kind shares: the log read and its
// shape checked, and where it lies now. abschliessen is the epilogue: a log with nothing left to
// do is retired (protokoll_ablegen), so that the next older one is offered.
template <class T>
struct Ruecknahme {
    // A log that can restore nothing leaves gelesen false and posten empty, with r saying why;
    // one whose content never could is retired at once, so that it does not hide older ones.
    Ruecknahme(const fs::path& log, Protokollinhalt<T> inhalt) : protokoll(log) {
        if (inhalt.problem) {
            r.probleme.push_back(std::move(*inhalt.problem));
            if (inhalt.unbrauchbar) protokoll_ablegen(protokoll, r);
            return;
        }
        gelesen = true;
        posten = std::move(inhalt.posten);
        wo = logort(protokoll);
    }

    // An item the undo may not follow (outside input): a problem line with its text.
    void ablehnen(const Posten<T>& p, const fs::path& datei) {
        r.probleme.push_back(
            {.art = Problemart::UngueltigerPosten, .datei = datei, .detail = p.text});
    }
    // A failure that a later try may get past (no permission, a full disk): the log stays offered.
    void fehlgeschlagen(const fs::path& datei, std::error_code fehler) {
        r.probleme.push_back({.art = Problemart::Systemfehler, .datei = datei, .fehler = fehler});
        ++offen;
    }
    RuecknahmeErgebnis abschliessen() {
        if (gelesen && offen == 0) protokoll_ablegen(protokoll, r);
        return std::move(r);
    }

    fs::path protokoll;
    bool gelesen = false;
    std::vector<Posten<T>> posten;
    Logort wo;
    RuecknahmeErgebnis r;
    int offen = 0;  // items left undone that a later try may restore: the log stays
};

// name is "<ziel><anhang>" or "<ziel><anhang>.<n>", as datei's temporary files are named; ziel
// then holds the name the temporary file was for.
bool temp_name(std::string_view name, std::string_view anhang, std::string& ziel);

// A regular file (not a link) named name in ordner that a killed run left: removed, the folder
// synced. Only called with names of our own temporary files.
void rest_entfernen(const fs::path& datei);

// Clears the reject folder of the log temporary files killed runs left ("_protokoll_….json.tmp",
// also of XMP logs). Called under Laufsperre's clearing.
void log_reste_entfernen(const fs::path& ausschuss);

}  // namespace culling::detail
