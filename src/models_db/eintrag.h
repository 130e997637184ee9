// The model entry: a plain record with sixteen fields (described in felder.h), the canonical
// lists and their labels.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "models_db/datum.h"
#include "models_db/text.h"

namespace models_db {

// One line of an entry's history.
struct Verlaufszeile {
    std::string datum;  // ISO date as stored; lines from hand-edited files may hold other text
    std::string text;
    bool operator==(const Verlaufszeile&) const = default;
};

// Status, kind and areas hold their canonical German keys, the form the file stores and every
// label table and filter takes; normalisieren keeps them members of their lists. Dates are ISO
// text (YYYY-MM-DD) or empty.
struct Eintrag {
    long long id = 0;
    std::string name;
    std::string portalname;
    std::string portal;
    std::string profil_url;
    std::string ort;
    std::string art = "TFP";
    std::string status = "Idee";
    std::vector<std::string> bereiche;
    std::string erstkontakt;
    std::string wiedervorlage;
    bool vertrag_ok = false;
    bool alter_geprueft = false;
    std::string shooting_ordner;
    std::string notizen;
    std::vector<Verlaufszeile> verlauf;  // newest first

    bool operator==(const Eintrag&) const = default;
};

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

// A language without a table uses German; a key without a label comes back unchanged.
std::string label(const LabelTabelle& tabelle, std::string_view schluessel,
                  std::string_view sprache = "de");
std::string status_label(std::string_view schluessel, std::string_view sprache = "de");
std::string art_label(std::string_view schluessel, std::string_view sprache = "de");
std::string bereich_label(std::string_view schluessel, std::string_view sprache = "de");
// Labels in canonical order: index i belongs to STATUS_LISTE[i] / ART_LISTE[i].
std::vector<std::string> status_labels(std::string_view sprache = "de");
std::vector<std::string> art_labels(std::string_view sprache = "de");

bool ist_erledigt(std::string_view status);

Eintrag leerer_eintrag(long long id = 0);

// The repaired record, by the kind of each field (felder.h): status and kind outside their
// lists become their defaults ("Idee", "TFP"), only canonical areas remain (in their order),
// the dates go through deutsch_zu_iso. Texts, the flags and the history are kept as they are.
Eintrag normalisieren(Eintrag eintrag);

// The display name of an entry without any name (German in both languages).
inline constexpr std::string_view OHNE_NAMEN = "(ohne Namen)";

// "Name (Portalname)", or whichever of the two exists, or OHNE_NAMEN.
std::string anzeigename(const Eintrag& eintrag);

// Puts a history line in front; a blank text changes nothing. Empty datum means today.
Eintrag& verlauf_ergaenzen(Eintrag& eintrag, std::string_view text, std::string_view datum = "");

}  // namespace models_db
