// The status steps that follow an action elsewhere in the program. The history texts come from
// the caller, in the interface language of the moment.
#pragma once

#include <string_view>

#include "models_db/eintrag.h"

namespace models_db {

// Days from a copied first message to its follow-up.
inline constexpr int TAGE_BIS_NACHFASSEN = 7;

// A message to the model was copied: the history line on top, "Idee" becomes "Angeschrieben",
// an empty first contact becomes heute, an empty follow-up or one due by heute (of an entry not
// finished) heute plus seven days.
void anschreiben_vermerken(Eintrag& eintrag, std::string_view verlaufstext, std::string_view heute);

// A shoot folder is noted on the model: the folder replaces the earlier one, the history line
// goes on top, "Zugesagt" and "Termin steht" become "Geshootet".
void shooting_vermerken(Eintrag& eintrag, std::string_view ordner, std::string_view verlaufstext,
                        std::string_view heute);

// What is missing for a nude shoot: an entry with the agreed area Teilakt or Akt whose shoot is set
// or done ("Termin steht", "Geshootet", "Bilder geliefert") needs the signed contract and the
// verified age. Nothing is blocked by it; the interface warns.
struct Einwilligungsluecke {
    bool vertrag = false;  // vertrag_ok is not ticked
    bool alter = false;    // alter_geprueft is not ticked
    explicit operator bool() const { return vertrag || alter; }
    bool operator==(const Einwilligungsluecke&) const = default;
};
Einwilligungsluecke einwilligung_pruefen(const Eintrag& eintrag);

}  // namespace models_db
