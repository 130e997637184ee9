// The model entry: sixteen keys in a fixed order, canonical lists and their labels.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "models_db/datum.h"
#include "models_db/text.h"

namespace models_db {

// An entry is a JSON object so that hand-edited files with foreign or missing keys can be
// repaired by normalisieren at every boundary; ordered so the file keeps the key order.
using Eintrag = nlohmann::ordered_json;

// The sixteen keys in file order.
inline const std::vector<std::string> SCHLUESSEL = {"id",
                                                    "name",
                                                    "portalname",
                                                    "portal",
                                                    "profil_url",
                                                    "ort",
                                                    "art",
                                                    "status",
                                                    "bereiche",
                                                    "erstkontakt",
                                                    "wiedervorlage",
                                                    "vertrag_ok",
                                                    "alter_geprueft",
                                                    "shooting_ordner",
                                                    "notizen",
                                                    "verlauf"};

inline const std::vector<std::string> STATUS_LISTE = {
    "Idee",      "Angeschrieben",    "Antwort erhalten", "Zugesagt", "Termin steht",
    "Geshootet", "Bilder geliefert", "Kein Interesse",   "Abgesagt"};
inline const std::vector<std::string> STATUS_ERLEDIGT = {"Abgesagt", "Kein Interesse",
                                                         "Bilder geliefert"};
inline const std::vector<std::string> ART_LISTE = {"TFP", "Pay", "TFP oder Pay", "offen"};
inline const std::vector<std::string> BEREICHE = {"Portrait", "Fashion", "Lifestyle",
                                                  "Dessous",  "Teilakt", "Akt"};

// language -> canonical key -> label
using LabelTabelle =
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;
extern const LabelTabelle STATUS_LABELS;
extern const LabelTabelle ART_LABELS;
extern const LabelTabelle BEREICHE_LABELS;
// language -> first entry of the status filter
inline const std::map<std::string, std::string, std::less<>> ALLE_LABELS = {{"de", "(alle)"},
                                                                            {"en", "(all)"}};

// A language without a table uses German; a key without a label comes back unchanged.
std::string status_label(std::string_view schluessel, std::string_view sprache = "de");
std::string art_label(std::string_view schluessel, std::string_view sprache = "de");
std::string bereich_label(std::string_view schluessel, std::string_view sprache = "de");
// Labels in canonical order: index i belongs to STATUS_LISTE[i] / ART_LISTE[i].
std::vector<std::string> status_labels(std::string_view sprache = "de");
std::vector<std::string> art_labels(std::string_view sprache = "de");

bool ist_erledigt(std::string_view status);

Eintrag leerer_eintrag(long long id = 0);
// Any JSON value in, a full entry with the sixteen keys out.
Eintrag normalisieren(const nlohmann::ordered_json& roh);
Eintrag normalisieren(const nlohmann::json& roh);
// The same; a record that is already normal (as every record of a file we wrote) is taken over
// without copying.
Eintrag normalisieren(nlohmann::ordered_json&& roh);

// "Name (Portalname)", or whichever of the two exists, or "(ohne Namen)".
std::string anzeigename(const Eintrag& eintrag);
// Appends klein(anzeigename(eintrag)) to ziel.
void anzeigename_klein_anhaengen(std::string& ziel, const Eintrag& eintrag);

// Puts a history line in front; a blank text changes nothing. Empty datum means today.
Eintrag& verlauf_ergaenzen(Eintrag& eintrag, std::string_view text, std::string_view datum = "");

// Key positions in SCHLUESSEL; lookups by position are fast for normalised entries and
// still correct for any other object.
enum class Feld : std::size_t {
    id,
    name,
    portalname,
    portal,
    profil_url,
    ort,
    art,
    status,
    bereiche,
    erstkontakt,
    wiedervorlage,
    vertrag_ok,
    alter_geprueft,
    shooting_ordner,
    notizen,
    verlauf
};
// The member, or nullptr when eintrag is no object or lacks it.
const nlohmann::ordered_json* feld(const Eintrag& eintrag, Feld f) noexcept;
// The text of a string member, "" when missing or not a string.
std::string_view feld_text(const Eintrag& eintrag, Feld f) noexcept;

}  // namespace models_db
