// The sixteen fields of the model entry, each described once: its key, its kind (which decides
// how it is read, repaired and written), its canonical list and labels, and how it is shown.
// The collection file, the CSV, the vCard, the JSON list of kadrona-models and the form walk
// this table; none of them names a field by its position. A field's default is what a
// default-constructed Eintrag holds (leerer_eintrag).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models_db/eintrag.h"

namespace models_db {

enum class Feldart {
    id,        // Eintrag::id, an integer
    text,      // free text, kept as it is
    auswahl,   // one key of the field's canonical list; anything else becomes the default
    bereiche,  // Eintrag::bereiche: keys of the list, in their given order; others are dropped
    datum,     // an ISO date YYYY-MM-DD or empty; German dates become ISO, anything else empty
    haken,     // a truth value
    verlauf,   // Eintrag::verlauf: dated history lines, newest first
};

struct Feld {
    std::string_view schluessel;
    Feldart art;
    // The member of the kinds text, auswahl and datum, and of haken.
    std::string Eintrag::*text = nullptr;
    bool Eintrag::*haken = nullptr;
    // auswahl and bereiche: the canonical keys and their labels per language.
    const std::vector<std::string>* liste = nullptr;
    const LabelTabelle* labels = nullptr;
    // The vCard property that carries the field, if any.
    std::string_view vcard = {};
    // Text that is shown over several lines (the notes).
    bool mehrzeilig = false;
};

// In file order, which is also the order of the CSV columns.
inline constexpr std::array<Feld, 16> FELDER = {{
    {"id", Feldart::id},
    {"name", Feldart::text, &Eintrag::name, nullptr, nullptr, nullptr, "N"},
    {"portalname", Feldart::text, &Eintrag::portalname, nullptr, nullptr, nullptr, "NICKNAME"},
    {"portal", Feldart::text, &Eintrag::portal},
    {"profil_url", Feldart::text, &Eintrag::profil_url, nullptr, nullptr, nullptr, "URL"},
    {"ort", Feldart::text, &Eintrag::ort, nullptr, nullptr, nullptr, "ADR"},
    {"art", Feldart::auswahl, &Eintrag::art, nullptr, &ART_LISTE, &ART_LABELS},
    {"status", Feldart::auswahl, &Eintrag::status, nullptr, &STATUS_LISTE, &STATUS_LABELS,
     "CATEGORIES"},
    {"bereiche", Feldart::bereiche, nullptr, nullptr, &BEREICHE, &BEREICHE_LABELS, "CATEGORIES"},
    {"erstkontakt", Feldart::datum, &Eintrag::erstkontakt},
    {"wiedervorlage", Feldart::datum, &Eintrag::wiedervorlage},
    {"vertrag_ok", Feldart::haken, nullptr, &Eintrag::vertrag_ok},
    {"alter_geprueft", Feldart::haken, nullptr, &Eintrag::alter_geprueft},
    {"shooting_ordner", Feldart::text, &Eintrag::shooting_ordner},
    {"notizen", Feldart::text, &Eintrag::notizen, nullptr, nullptr, nullptr, "NOTE", true},
    {"verlauf", Feldart::verlauf},
}};

// The field with this key, found while compiling: a key that is no field does not compile.
consteval const Feld& feld(std::string_view schluessel) {
    for (const Feld& f : FELDER)
        if (f.schluessel == schluessel) return f;
    throw "no field with this key";
}

// The field with this key (text from outside, a CSV header); nullptr for any other text.
const Feld* feld_von(std::string_view schluessel) noexcept;

// The canonical key of an auswahl or bereiche field for a key or a label of any language
// (trimmed, any case); no value for anything else.
std::optional<std::string> kanonisch(const Feld& feld, std::string_view text);

// The value as the interface shows it in the language: texts as they are, keys by their
// labels (areas joined by ", "), dates as dd.mm.yyyy, the flags as ja/nein (yes/no), the
// history one line per item ("dd.mm.yyyy  text", each ended by a line break).
std::string anzeige(const Feld& feld, const Eintrag& eintrag, std::string_view sprache = "de");

// The profile address as it is opened: trimmed, "https://" in front unless it begins with
// "http://" or "https://" (compared exactly); empty stays empty.
std::string profil_adresse(std::string_view url);

}  // namespace models_db
