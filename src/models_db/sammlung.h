// All model entries and their file models.json, with backups, atomic saves and changes that
// are either saved or taken back.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datei/status.h"
#include "models_db/eintrag.h"

namespace models_db {

namespace fs = std::filesystem;

namespace intern {
struct Suchdaten;
}

inline constexpr int SICHERUNGEN_BEHALTEN = 20;

// A collection file that loading could not take over exactly as it was. It is copied aside
// before any save may replace it:
//  - unbrauchbar: unreadable, or valid JSON without a usable list of entries; the collection
//    starts empty. Copy: "<file>.kaputt_<stamp>".
//  - bereinigt: entries were read, but normalisation dropped or changed something (foreign keys,
//    a status outside the list, free-text dates, elements that are no records, …). Copy:
//    "<file>.vor_bereinigung_<stamp>".
// A file that reads back exactly as it would be written is never copied.
struct Beiseite {
    enum class Grund { unbrauchbar, bereinigt };
    Grund grund = Grund::unbrauchbar;
    fs::path datei;
    // The copy; empty while it could not be made.
    fs::path kopie;
    // Why the copy could not be made (then saving is refused until it can).
    std::string fehler;
};

class Sammlung {
  public:
    using Uhr = std::function<std::chrono::system_clock::time_point()>;

    Sammlung();
    // A collection bound to pfad with these entries, not read from anywhere (tools, tests).
    explicit Sammlung(fs::path pfad, std::vector<Eintrag> eintraege = {});
    Sammlung(Sammlung&&) noexcept;
    Sammlung& operator=(Sammlung&&) noexcept;
    ~Sammlung();

    // Never fails. What could not be taken over as it was is copied aside first (beiseite);
    // uhr gives "now" for the stamps (empty = the system clock).
    static Sammlung laden(const fs::path& pfad, Uhr uhr = {});

    const fs::path& pfad() const { return pfad_; }
    const std::vector<Eintrag>& eintraege() const { return eintraege_; }
    // What loading had to set aside, if anything (for telling the user once).
    const std::optional<Beiseite>& beiseite() const { return beiseite_; }
    // Copies of the file as another program (kadrona-models, a second window) had written it
    // since this collection last read or wrote it, made before a save replaced it:
    // "<file>.fremd_<stamp>". Only for a collection that was loaded.
    const std::vector<fs::path>& fremd_beiseite() const { return fremd_beiseite_; }
    void uhr_setzen(Uhr uhr) { uhr_ = std::move(uhr); }

    // Backup of the previous file, then an atomic replacement; the file on disk keeps its
    // previous state on failure. Refused while a file that loading could not take over as it
    // was has no copy yet (each save tries that copy again first).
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
    datei::Status _speichern_oder_zuruecknehmen(const std::function<void()>& zuruecknehmen);
    void _sichern() noexcept;
    std::chrono::system_clock::time_point _jetzt() const;
    void _neu_indizieren(std::size_t position);
    Eintrag* _holen(long long id);

    fs::path pfad_;
    std::vector<Eintrag> eintraege_;
    // Search text and order keys of each entry, at the same positions as eintraege_.
    std::vector<intern::Suchdaten> such_;
    Uhr uhr_;
    std::optional<Beiseite> beiseite_;
    // Size and modification time of the file as this collection last read or wrote it; the
    // outer optional is empty for a collection that was never loaded, the inner one when there
    // was no file.
    struct Dateistand {
        std::uintmax_t groesse = 0;
        fs::file_time_type geaendert;
        bool operator==(const Dateistand&) const = default;
    };
    static std::optional<Dateistand> _dateistand(const fs::path& pfad);
    std::optional<std::optional<Dateistand>> stand_;
    std::vector<fs::path> fremd_beiseite_;
};

}  // namespace models_db
