// All model entries and their file models.json, with backups, atomic saves and changes that
// are either saved or taken back.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

    // Backup of the previous file into "sicherung" (the newest SICHERUNGEN_BEHALTEN stay), then
    // an atomic replacement, as datei::Ablage::speichern.
    [[nodiscard]] datei::Status speichern();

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
    // positive and not taken, else under the next id; saved once. ids gets the ids given.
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
    std::string _dateitext() const;
    datei::Status _aendern(const std::function<void()>& aendern,
                           const std::function<void()>& zuruecknehmen);
    void _neu_indizieren(std::size_t position);
    Eintrag* _holen(long long id);

    datei::Ablage ablage_;
    std::vector<Eintrag> eintraege_;
    // Search text and order keys of each entry, at the same positions as eintraege_.
    std::vector<intern::Suchdaten> such_;
};

}  // namespace models_db
