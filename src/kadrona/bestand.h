// The window's data, one service per file: the model collection and the message templates.
// Every change saves at once; what goes wrong is told in a box over the window that asked.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "models_db/austausch.h"
#include "models_db/sammlung.h"
#include "vorlagen/vorlagen.h"

class QWidget;

namespace kadrona {

namespace fs = std::filesystem;

class Dienste;

// The model collection bound to models.json.
class Kartei {
  public:
    // Loads the file. Every action finds its entry by id, so ids a hand-edited file repeats are
    // made unique.
    Kartei(Dienste& dienste, const fs::path& datei);

    const models_db::Sammlung& sammlung() const { return sammlung_; }
    const models_db::Eintrag* holen(long long id) const { return sammlung_.holen(id); }
    const fs::path& pfad() const { return sammlung_.pfad(); }

    // Changes that save. On failure an error box over ueber names the file and the reason, and
    // memory holds what the file holds; false then. Copies of what another program wrote
    // meanwhile are named first.
    bool neu(QWidget* ueber, models_db::Eintrag felder, long long& id);
    bool entfernen(QWidget* ueber, long long id);
    bool aendern(QWidget* ueber, long long id,
                 const std::function<void(models_db::Eintrag&)>& aendern);
    bool anschreiben_vermerken(QWidget* ueber, long long id, std::string_view verlaufstext,
                               std::string_view heute);
    bool shooting_vermerken(QWidget* ueber, long long id, std::string_view ordner,
                            std::string_view verlaufstext, std::string_view heute);
    // The same change without any box (closing the window); the caller names foreign copies.
    bool still_aendern(long long id, const std::function<void(models_db::Eintrag&)>& aendern);
    // New entries from a file; the caller words a failure, which leaves memory and file as they
    // were.
    datei::Status importieren(QWidget* ueber, models_db::Format format, const fs::path& quelle,
                              models_db::Importbericht& bericht);
    // In memory only, not saved (the form as the composer takes it).
    void vorlaeufig_ersetzen(const models_db::Eintrag& eintrag) { sammlung_.ersetzen(eintrag); }

    // Reads the file again (another program saved it); what could not be taken over as it was
    // is named in a box over ueber.
    void neu_laden(QWidget* ueber);

    // Names, once each, the copies of what another program (kadrona-models, a second window)
    // had written and a save had to replace.
    void fremde_fassungen_melden(QWidget* ueber);

  private:
    bool _gesichert(QWidget* ueber, const datei::Status& status);

    Dienste& dienste_;
    models_db::Sammlung sammlung_;
    std::size_t fremd_gemeldet_ = 0;
};

// The message templates bound to vorlagen.json.
class Vorlagenmappe {
  public:
    Vorlagenmappe(Dienste& dienste, const fs::path& datei);

    const ::vorlagen::Vorlagen& vorlagen() const { return datei_.vorlagen(); }
    const ::vorlagen::Vorlagendatei& datei() const { return datei_; }
    // Saves the text of one template; false (after an error box over ueber) when it failed,
    // the map then holds what the file holds.
    bool setzen(QWidget* ueber, const std::string& name, std::string text);

  private:
    Dienste& dienste_;
    ::vorlagen::Vorlagendatei datei_;
};

}  // namespace kadrona
