// All model entries and their file models.json, with backups and atomic saves.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "models_db/datei.h"
#include "models_db/eintrag.h"

namespace models_db {

inline constexpr int SICHERUNGEN_BEHALTEN = 20;

class Sammlung {
  public:
    fs::path pfad;
    // Live records in file order; holen returns pointers into this list.
    std::vector<Eintrag> eintraege;
    // Source of "now" for the save time and file-name stamps; empty = the system clock.
    std::function<std::chrono::system_clock::time_point()> uhr;

    // Never throws. A file that cannot be read is copied aside as "<file>.kaputt_<stamp>" and
    // the collection starts empty; the file itself stays until the next save.
    static Sammlung laden(const fs::path& pfad);

    // Backup of the previous file, then an atomic replacement. Throws Speicherfehler; the file
    // on disk then still holds the previous save.
    void speichern();

    long long neue_id() const;
    // A new entry from the entry keys of felder, with the next id; stored, not saved. The
    // reference stays valid until the list changes.
    Eintrag& anlegen(const Eintrag& felder = Eintrag::object());
    // The first entry with this id.
    Eintrag* holen(long long id);
    const Eintrag* holen(long long id) const;
    // Stores the normalised form in place of the first entry with the same id, else appends it.
    void ersetzen(const Eintrag& eintrag);
    // Removes every entry with this id.
    bool loeschen(long long id);

    // Entries matching the status (exactly; "" = all), the search text and the due flag, in
    // display order. Empty stichtag = today.
    std::vector<const Eintrag*> filtern(std::string_view suche, std::string_view status,
                                        bool nur_faellig, std::string_view stichtag = "") const;

    // Copies the current file into "sicherung" and keeps the newest SICHERUNGEN_BEHALTEN.
    // Failures are ignored: a save never fails because of its backup.
    void _sichern() noexcept;

  private:
    std::chrono::system_clock::time_point _jetzt() const;
};

// The id of an entry: its integer id, else 0.
long long eintrag_id(const Eintrag& eintrag) noexcept;

}  // namespace models_db
