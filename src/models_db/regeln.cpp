/*
 * Applies status rules directly to the given Eintrag, in memory only; Sammlung wraps the two
 * changing ones in a save. Dates are compared as text, which matches calendar order only in ISO
 * form.
 */
#include "models_db/regeln.h"

#include <algorithm>

namespace models_db {

void anschreiben_vermerken(Eintrag& e, std::string_view verlaufstext, std::string_view heute) {
    verlauf_ergaenzen(e, verlaufstext, heute);
    if (e.status == "Idee") e.status = "Angeschrieben";
    if (e.erstkontakt.empty()) e.erstkontakt = heute;
    // A follow-up that has come due is answered by this message, as a missing one is.
    const bool faellig = !ist_erledigt(e.status) && e.wiedervorlage <= heute;
    // A follow-up due yesterday moves to a week from heute, one set for tomorrow stays. An empty
    // one is filled whatever the status.
    if (e.wiedervorlage.empty() || faellig)
        e.wiedervorlage = iso_plus_tage(heute, TAGE_BIS_NACHFASSEN);
}

void shooting_vermerken(Eintrag& e, std::string_view ordner, std::string_view verlaufstext,
                        std::string_view heute) {
    e.shooting_ordner = ordner;
    verlauf_ergaenzen(e, verlaufstext, heute);
    // Any other status stays, so "Bilder geliefert" is not set back.
    if (e.status == "Zugesagt" || e.status == "Termin steht") e.status = "Geshootet";
}

Einwilligungsluecke einwilligung_pruefen(const Eintrag& e) {
    const auto hat = [&](std::string_view bereich) {
        return std::find(e.bereiche.begin(), e.bereiche.end(), bereich) != e.bereiche.end();
    };
    if (!hat("Teilakt") && !hat("Akt")) return {};
    if (e.status != "Termin steht" && e.status != "Geshootet" && e.status != "Bilder geliefert")
        return {};
    return {!e.vertrag_ok, !e.alter_geprueft};
}

}  // namespace models_db
