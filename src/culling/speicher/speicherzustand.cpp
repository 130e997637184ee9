/*
 * Chooses one text key from the store's problem, fills in the file's path and lets text_in make
 * the hint in the requested language. Keins alone skips this and gives an empty string.
 */
#include "culling/speicher/speicherzustand.h"

#include "culling/grund/sprache.h"
#include "texte/texte.h"

namespace culling {

std::string speicher_text(const Speicherzustand& z, std::string_view sprache) {
    const std::string datei = texte::pfad_text(z.datei);
    switch (z.problem) {
        case Speicherproblem::Keins:
            return {};
        case Speicherproblem::NichtOffen:
            return text_in(sprache, "c_speicher_nicht_offen", {{"datei", datei}});
        case Speicherproblem::Gesperrt:
            return text_in(sprache, "c_speicher_gesperrt", {{"datei", datei}});
        case Speicherproblem::Beschaedigt:
            // An empty beiseite means the damaged file is still in its place, so this text has one
            // path to name, not two.
            if (z.beiseite.empty())
                return text_in(sprache, "c_speicher_kaputt_bleibt", {{"datei", datei}});
            return text_in(sprache, "c_speicher_kaputt",
                           {{"datei", datei}, {"beiseite", texte::pfad_text(z.beiseite)}});
        case Speicherproblem::Voll:
            return text_in(sprache, "c_speicher_voll", {{"datei", datei}});
        case Speicherproblem::Schreibgeschuetzt:
            return text_in(sprache, "c_speicher_schreibgeschuetzt", {{"datei", datei}});
        // Leaves the switch for the ending below, which also catches a number outside the
        // enumerators and passes on grund.
        case Speicherproblem::Fehler:
            break;
    }
    return text_in(sprache, "c_speicher_fehler", {{"datei", datei}, {"grund", z.grund}});
}

}  // namespace culling
