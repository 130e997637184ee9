/*
 * Holds the label tables and the rules that work on a single entry. Entries carry canonical German
 * keys; label translates them for display, and the status, kind and area functions only choose the
 * table for it. normalisieren walks the field table FELDER and brings keys and dates into the form
 * that the other code expects, so it belongs before anything that compares keys or reads dates.
 * The remaining functions build the display name and extend the history.
 */
#include "models_db/eintrag.h"

#include <algorithm>

#include "models_db/felder.h"

namespace models_db {

// Each label table needs a "de" part: label falls back to it without checking that it was found.
const LabelTabelle STATUS_LABELS = {{"de",
                                     {{"Idee", "Idee"},
                                      {"Angeschrieben", "Angeschrieben"},
                                      {"Antwort erhalten", "Antwort erhalten"},
                                      {"Zugesagt", "Zugesagt"},
                                      {"Termin steht", "Termin steht"},
                                      {"Geshootet", "Geshootet"},
                                      {"Bilder geliefert", "Bilder geliefert"},
                                      {"Kein Interesse", "Kein Interesse"},
                                      {"Abgesagt", "Abgesagt"}}},
                                    {"en",
                                     {{"Idee", "Idea"},
                                      {"Angeschrieben", "Contacted"},
                                      {"Antwort erhalten", "Reply received"},
                                      {"Zugesagt", "Agreed"},
                                      {"Termin steht", "Date set"},
                                      {"Geshootet", "Shot"},
                                      {"Bilder geliefert", "Photos delivered"},
                                      {"Kein Interesse", "Not interested"},
                                      {"Abgesagt", "Cancelled"}}}};

const LabelTabelle ART_LABELS = {
    {"de", {{"TFP", "TFP"}, {"Pay", "Pay"}, {"TFP oder Pay", "TFP oder Pay"}, {"offen", "offen"}}},
    {"en", {{"TFP", "TFP"}, {"Pay", "Paid"}, {"TFP oder Pay", "TFP or paid"}, {"offen", "open"}}}};

// kanonisch searches these labels too, in every language, so two keys of one table must not share
// a label. "Nude" leads back to "Akt" that way.
const LabelTabelle BEREICHE_LABELS = {{"de",
                                       {{"Portrait", "Portrait"},
                                        {"Fashion", "Fashion"},
                                        {"Lifestyle", "Lifestyle"},
                                        {"Dessous", "Dessous"},
                                        {"Teilakt", "Teilakt"},
                                        {"Akt", "Akt"}}},
                                      {"en",
                                       {{"Portrait", "Portrait"},
                                        {"Fashion", "Fashion"},
                                        {"Lifestyle", "Lifestyle"},
                                        {"Dessous", "Lingerie"},
                                        {"Teilakt", "Partial nude"},
                                        {"Akt", "Nude"}}}};

namespace {

// Walks the list and not the map, because the map sorts its keys alphabetically and would break
// the match between label index and list index.
std::vector<std::string> _labels(const LabelTabelle& tabelle, const std::vector<std::string>& liste,
                                 std::string_view sprache) {
    std::vector<std::string> ergebnis;
    ergebnis.reserve(liste.size());
    for (const auto& schluessel : liste) ergebnis.push_back(label(tabelle, schluessel, sprache));
    return ergebnis;
}

// Compares exactly, including case: "idee" does not count as "Idee".
bool _enthalten(const std::vector<std::string>& liste, std::string_view wert) {
    return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

}  // namespace

std::string label(const LabelTabelle& tabelle, std::string_view schluessel,
                  std::string_view sprache) {
    auto t = tabelle.find(sprache);
    if (t == tabelle.end()) t = tabelle.find("de");
    auto l = t->second.find(schluessel);
    // An unknown key is shown as it is, so a value outside the list stays visible instead of
    // turning blank.
    return l == t->second.end() ? std::string(schluessel) : l->second;
}

std::string status_label(std::string_view schluessel, std::string_view sprache) {
    return label(STATUS_LABELS, schluessel, sprache);
}
std::string art_label(std::string_view schluessel, std::string_view sprache) {
    return label(ART_LABELS, schluessel, sprache);
}
std::string bereich_label(std::string_view schluessel, std::string_view sprache) {
    return label(BEREICHE_LABELS, schluessel, sprache);
}
std::vector<std::string> status_labels(std::string_view sprache) {
    return _labels(STATUS_LABELS, STATUS_LISTE, sprache);
}
std::vector<std::string> art_labels(std::string_view sprache) {
    return _labels(ART_LABELS, ART_LISTE, sprache);
}

// Expects the canonical key; a translated label such as "Cancelled" gives false.
bool ist_erledigt(std::string_view status) { return _enthalten(STATUS_ERLEDIGT, status); }

Eintrag leerer_eintrag(long long id) {
    Eintrag e;
    e.id = id;
    return e;
}

// Works on its own copy, so the caller's entry changes only if the result is assigned back.
Eintrag normalisieren(Eintrag e) {
    // Source of the defaults: reading the same member from a default-constructed entry keeps them
    // in one place, the initialisers of Eintrag.
    static const Eintrag standard;
    for (const Feld& feld : FELDER) {
        // The kind decides which member pointer may be used: text is set for auswahl and datum but
        // null for bereiche, id, haken and verlauf. All kinds are listed without a default branch,
        // so a compiler can warn when a new one is added.
        switch (feld.art) {
            case Feldart::auswahl:
                if (!_enthalten(*feld.liste, e.*feld.text)) e.*feld.text = standard.*feld.text;
                break;
            case Feldart::bereiche:
                // Removes unknown areas only; the order and any duplicates of the rest remain.
                std::erase_if(e.bereiche,
                              [&](const std::string& b) { return !_enthalten(*feld.liste, b); });
                break;
            case Feldart::datum:
                // "5.3.24" becomes "2024-03-05" and an ISO date keeps its value, so a second pass
                // changes nothing. The whole text must be a date: "2024-03-05T10:00" ends up
                // empty.
                if (!(e.*feld.text).empty()) e.*feld.text = deutsch_zu_iso(e.*feld.text);
                break;
            case Feldart::id:
            case Feldart::text:
            case Feldart::haken:
            case Feldart::verlauf:
                break;
        }
    }
    return e;
}

std::string anzeigename(const Eintrag& eintrag) {
    auto name = trimmen_sicht(eintrag.name);
    auto portalname = trimmen_sicht(eintrag.portalname);
    // Names that differ only in case are shown once: "Anna" with "anna" gives "Anna", while "Anna"
    // with "anna_k" gives "Anna (anna_k)".
    if (!name.empty() && !portalname.empty() && !gleich_klein(name, portalname))
        return std::string(name) + " (" + std::string(portalname) + ")";
    if (!name.empty()) return std::string(name);
    if (!portalname.empty()) return std::string(portalname);
    return std::string(OHNE_NAMEN);
}

Eintrag& verlauf_ergaenzen(Eintrag& eintrag, std::string_view text, std::string_view datum) {
    auto t = trimmen_sicht(text);
    if (t.empty()) return eintrag;
    // The front position keeps the newest line first, which ics_text relies on when it quotes the
    // latest one. Position follows the order of the calls, not the date: a line with an older
    // datum still lands in front, and datum is stored unchecked.
    eintrag.verlauf.insert(
        eintrag.verlauf.begin(),
        Verlaufszeile{datum.empty() ? heute_iso() : std::string(datum), std::string(t)});
    return eintrag;
}

}  // namespace models_db
