// A data file the program owns and rewrites whole (models.json, vorlagen.json). Nothing the user
// had in it is lost: what loading could not take over exactly as it was is copied aside before
// anything may replace it, a save never replaces another program's version unseen, the old file
// can be backed up first, and the new content goes through a temporary file and a rename.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datei/datei.h"
#include "datei/status.h"
#include "datei/zeit.h"

namespace datei {

namespace fs = std::filesystem;

using Uhr = std::function<Zeitpunkt()>;

// How loading took the file over.
enum class Lesart {
    fehlt,         // no file: start empty
    unveraendert,  // it reads back exactly as it would be written
    bereinigt,     // read, but normalisation dropped or changed something
    unbrauchbar,   // unreadable, or of no usable form: start empty (or with defaults)
};

// A file that loading could not take over exactly as it was, copied aside before any save may
// replace it: "<file>.kaputt_<stamp>" when it was unusable, "<file>.vor_bereinigung_<stamp>"
// when it was cleaned up. A file that reads back as it would be written is never copied, and
// one whose bytes are already in such a copy is not copied again (kopie names that copy).
struct Beiseite {
    enum class Grund { unbrauchbar, bereinigt };
    Grund grund = Grund::unbrauchbar;
    fs::path datei;
    // The copy; empty while it could not be made.
    fs::path kopie;
    // Why the copy could not be made (then saving is refused until it can).
    std::string fehler;

    bool unbrauchbar() const { return grund == Grund::unbrauchbar; }
};

// Backups of the previous file before each save that replaces it: in the folder ordner beside
// it, as "<stem>_<stamp><extension>", or "<stem>_<stamp>_<n><extension>" for further saves
// within the same second; the newest behalten stay. Only these names are ever removed there.
struct Sicherung {
    std::string ordner;
    int behalten = 0;
};

// What a save writes: the text, and whether it overrules what another program wrote since the
// file was last read or written here (then that version is kept aside first, as "<file>.fremd_").
struct Fassung {
    std::string text;
    bool ueberstimmt = false;
};

// How long a save waits for another program's save of the same file.
inline constexpr std::chrono::milliseconds SPERRE_WARTEN{5000};

class Ablage {
  public:
    Ablage() = default;
    // Bound to pfad without reading it (a file made by a tool or a test): another program's
    // version is not looked for before saves.
    explicit Ablage(fs::path pfad, Uhr uhr = {}, std::optional<Sicherung> sicherung = {});

    // Reads through lesen, which reads the file and tells how it took it over (an exception
    // counts as unbrauchbar). Remembers the file as it was, so that a save notices another
    // program's version, and copies aside what was not taken over as it was. Never fails.
    Lesart laden(const std::function<Lesart()>& lesen);

    const fs::path& pfad() const { return pfad_; }
    // What loading had to set aside, if anything (for telling the user once).
    const std::optional<Beiseite>& beiseite() const { return beiseite_; }
    // Copies of the file as another program (kadrona-models, a second window) had written it
    // since it was last read or written here, made before a save replaced it:
    // "<file>.fremd_<stamp>". Only for a file that was loaded.
    const std::vector<fs::path>& fremd_beiseite() const { return fremd_beiseite_; }
    void uhr_setzen(Uhr uhr) { uhr_ = std::move(uhr); }
    // Another program wrote the file since it was last read or written here.
    bool fremd_geschrieben() const { return _fremd(); }
    void sperre_warten_setzen(std::chrono::milliseconds warten) { warten_ = warten; }
    std::chrono::milliseconds sperre_warten() const { return warten_; }
    // Saves of a text larger than this are refused: the program could not read the file again.
    void hoechstens_setzen(std::uintmax_t hoechstens) { hoechstens_ = hoechstens; }
    // The lock file every save of this file holds.
    fs::path sperrdatei() const;
    // A seam for tests: called by each save under the lock, after its check and right before
    // the new content replaces the file.
    void vor_dem_ersetzen_setzen(std::function<void()> schritt) {
        vor_ersetzen_ = std::move(schritt);
    }
    // "Now" for the stamps: the clock given, else the system clock.
    Zeitpunkt jetzt() const;

    // Replaces the file with inhalt(fremd), made under the lock. Every save holds the lock file
    // ".<file>.sperre" beside it from its check to its rename, so that two programs saving at
    // once never overwrite each other unseen; after waiting sperre_warten() for it the save
    // fails and changes nothing. fremd: another program wrote the file since it was last read or
    // written here; inhalt then reads it again and applies this save's change to it. Refused
    // while a file that loading could not take over has no copy yet (each save tries that copy
    // again first) and while an overruled version cannot be copied aside. Then the backup is
    // written (its failures never stop a save) and the content written atomically: on failure
    // the file on disk keeps its previous state.
    [[nodiscard]] Status speichern(const std::function<Fassung(bool fremd)>& inhalt);
    // The same for content that never takes another program's version in: that version, if
    // any, is kept aside.
    [[nodiscard]] Status speichern(const std::function<std::string()>& inhalt);

    // A change that is saved at once: aendern, then speichern; when the save fails,
    // zuruecknehmen, so that memory always holds what the file holds.
    [[nodiscard]] Status aendern(const std::function<void()>& aendern,
                                 const std::function<void()>& zuruecknehmen,
                                 const std::function<std::string()>& inhalt);

  private:
    // Size, modification time and identity: enough to notice that someone else wrote the file
    // (every save renames a new file into place).
    struct Stand {
        std::uintmax_t groesse = 0;
        std::int64_t geaendert_ns = 0;
        std::uint64_t kennung = 0;
        bool operator==(const Stand&) const = default;
    };
    static std::optional<Stand> _stand(const fs::path& pfad);
    Status _beiseite_sichern();
    bool _fremd() const;
    Status _fremde_fassung_sichern();
    void _sichern() noexcept;

    fs::path pfad_;
    Uhr uhr_;
    std::optional<Sicherung> sicherung_;
    std::optional<Beiseite> beiseite_;
    // The file as it was last read or written here; the outer optional is empty for a file
    // that was never loaded, the inner one when there was no file.
    std::optional<std::optional<Stand>> stand_;
    std::vector<fs::path> fremd_beiseite_;
    std::chrono::milliseconds warten_ = SPERRE_WARTEN;
    std::uintmax_t hoechstens_ = LESEN_HOECHSTENS;
    std::function<void()> vor_ersetzen_;
};

}  // namespace datei
