// All model entries and their file models.json, with backups, atomic saves and changes that
// are either saved or taken back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datei/ablage.h"
#include "datei/status.h"
#include "models_db/eintrag.h"

namespace models_db {

namespace fs = std::filesystem;

namespace intern {
struct Suchdaten;
}

inline constexpr int SICHERUNGEN_BEHALTEN = 20;

// The collection file's name in the data folder.
inline constexpr const char* SAMMLUNG_DATEI = "models.json";
// The folder beside it that holds the backups of earlier versions.
inline constexpr const char* SICHERUNG_ORDNER = "sicherung";

class Sammlung {
  public:
    using Uhr = datei::Uhr;

    Sammlung();
    // A collection bound to pfad with these entries, not read from anywhere (tools, tests).
    explicit Sammlung(fs::path pfad, std::vector<Eintrag> eintraege = {});
    Sammlung(Sammlung&&) noexcept;
    Sammlung& operator=(Sammlung&&) noexcept;
    ~Sammlung();

    // Never fails. What could not be taken over as it was is copied aside first (beiseite): a
    // collection file that is unreadable, or valid JSON without a usable list of entries, gives
    // an empty collection; one whose entries normalisation changed gives the normalised entries.
    // uhr gives "now" for the stamps (empty = the system clock).
    static Sammlung laden(const fs::path& pfad, Uhr uhr = {});

    const fs::path& pfad() const { return ablage_.pfad(); }
    const std::vector<Eintrag>& eintraege() const { return eintraege_; }
    // What loading had to set aside, if anything (for telling the user once).
    const std::optional<datei::Beiseite>& beiseite() const { return ablage_.beiseite(); }
    // Copies of what another program (kadrona-models, a second window) had written since this
    // collection last read or wrote the file, made before a save replaced it (see datei::Ablage).
    const std::vector<fs::path>& fremd_beiseite() const { return ablage_.fremd_beiseite(); }
    void uhr_setzen(Uhr uhr) { ablage_.uhr_setzen(std::move(uhr)); }
    // Another program (kadrona-models, a second window) saved the file since this collection
    // last read or wrote it.
    bool fremd_geschrieben() const { return ablage_.fremd_geschrieben(); }

    // Backup of the previous file into "sicherung" (the newest SICHERUNGEN_BEHALTEN stay), then
    // an atomic replacement under the lock, as datei::Ablage::speichern. When another program
    // saved the file since it was read here, its version is read again and what changed here
    // since is applied to it: entries added here are added (under a new id when theirs took
    // the id), entries changed or removed here replace theirs, the rest is theirs. Only where
    // both changed the same entry does this side win, and their whole file is kept aside
    // (fremd_beiseite). The entries in memory are then the merged ones.
    [[nodiscard]] datei::Status speichern();
    // How long a save waits for another program's save (datei::SPERRE_WARTEN).
    void sperre_warten_setzen(std::chrono::milliseconds warten) {
        ablage_.sperre_warten_setzen(warten);
    }
    // Larger files are never written (datei::LESEN_HOECHSTENS: the program could not read them).
    void hoechstens_setzen(std::uintmax_t hoechstens) { ablage_.hoechstens_setzen(hoechstens); }
    // A seam for tests (datei::Ablage::vor_dem_ersetzen_setzen).
    void vor_dem_ersetzen_setzen(std::function<void()> schritt) {
        ablage_.vor_dem_ersetzen_setzen(std::move(schritt));
    }

    long long neue_id() const;
    // The first entry with this id.
    const Eintrag* holen(long long id) const;

    // In memory only, not saved:
    // A new entry from felder (its id is ignored) with the next id.
    const Eintrag& anlegen(Eintrag felder = {});
    // Stores the normalised form in place of the first entry with the same id, else appends it.
    void ersetzen(const Eintrag& eintrag);
    // Removes every entry with this id.
    bool loeschen(long long id);
    // Gives every entry whose id repeats an earlier entry's id a fresh id: a hand-edited file
    // may repeat one, and every action finds its entry by id. The number of entries changed.
    std::size_t ids_eindeutig_machen();

    // Changes that save, and that are taken back in memory when the save fails, so memory
    // always holds what the file holds:
    // A new entry from felder; id gets its id.
    [[nodiscard]] datei::Status neu(Eintrag felder, long long& id);
    [[nodiscard]] datei::Status entfernen(long long id);
    // Appends the entries in their order, each normalised and under its own id when that id is
    // positive and not taken, else under the next id; saved once. ids gets the ids given (after
    // a merge with another program's save, the ids the entries have in the file).
    [[nodiscard]] datei::Status aufnehmen(std::vector<Eintrag> neue, std::vector<long long>& ids);
    // aendern works on the stored entry, which is then normalised (its id stays). Fails without
    // saving when no entry has this id.
    [[nodiscard]] datei::Status eintrag_aendern(long long id,
                                                const std::function<void(Eintrag&)>& aendern);
    // The status rules of regeln.h on the stored entry, saved.
    [[nodiscard]] datei::Status anschreiben_vermerken(long long id, std::string_view verlaufstext,
                                                      std::string_view heute);
    [[nodiscard]] datei::Status shooting_vermerken(long long id, std::string_view ordner,
                                                   std::string_view verlaufstext,
                                                   std::string_view heute);

    // Entries matching the status (exactly; "" = all), the search text (trimmed, any case) and
    // the due flag, in display order. Empty stichtag = today.
    std::vector<const Eintrag*> filtern(std::string_view suche, std::string_view status,
                                        bool nur_faellig, std::string_view stichtag = "") const;
    // How many entries are due.
    std::size_t faellige(std::string_view stichtag = "") const;

  private:
    datei::Status _speichern();
    void _basis_merken();
    long long _nach_zusammenfuehrung(long long id) const;
    datei::Status _aendern(const std::function<void()>& aendern,
                           const std::function<void()>& zuruecknehmen);
    void _neu_indizieren(std::size_t position);
    Eintrag* _holen(long long id);

    datei::Ablage ablage_;
    std::vector<Eintrag> eintraege_;
    // Search text and order keys of each entry, at the same positions as eintraege_.
    std::vector<intern::Suchdaten> such_;
    // A checksum per id of each entry as the file held it when last read or written here: what
    // changed here since, for a merge with another program's save. Empty for a collection that
    // was not loaded or whose file repeats an id (then another version is kept aside whole).
    std::unordered_map<long long, std::uint64_t> basis_;
    bool basis_gueltig_ = false;
    // Entries added here that a merge gave a new id because the other program took theirs.
    std::unordered_map<long long, long long> umnummeriert_;
};

}  // namespace models_db
