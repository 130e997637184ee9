/*
 * Looks up fields by key and converts their values between the stored and the shown form. The
 * functions take a Feld from the table and let its kind, list and labels steer them, so a new
 * field of an existing kind needs no change here. kanonisch leads from shown text to the key,
 * anzeige from the entry to shown text.
 */
#include "models_db/felder.h"

#include "models_db/datum.h"
#include "models_db/text.h"

namespace models_db {

const Feld* feld_von(std::string_view schluessel) noexcept {
    // The match is exact, and the pointer refers to the static table, so it stays valid.
    for (const Feld& feld : FELDER)
        if (feld.schluessel == schluessel) return &feld;
    return nullptr;
}

std::optional<std::string> kanonisch(const Feld& feld, std::string_view text) {
    if (!feld.liste) return std::nullopt;
    const std::string_view t = trimmen_sicht(text);
    for (const auto& schluessel : *feld.liste) {
        // The result is the key itself, not the text given: both "pay" and "Paid" return "Pay".
        if (gleich_klein(t, schluessel)) return schluessel;
        if (!feld.labels) continue;
        for (const auto& [sprache, tabelle] : *feld.labels)
            if (auto l = tabelle.find(schluessel); l != tabelle.end() && gleich_klein(t, l->second))
                return schluessel;
    }
    return std::nullopt;
}

std::string anzeige(const Feld& feld, const Eintrag& e, std::string_view sprache) {
    switch (feld.art) {
        case Feldart::id:
            return std::to_string(e.id);
        case Feldart::text:
            return e.*feld.text;
        case Feldart::auswahl:
            return label(*feld.labels, e.*feld.text, sprache);
        case Feldart::bereiche: {
            std::string text;
            for (const auto& bereich : e.bereiche) {
                // The separator goes in front of every area but the first, so none trails.
                if (!text.empty()) text += ", ";
                text += label(*feld.labels, bereich, sprache);
            }
            return text;
        }
        case Feldart::datum:
            return iso_zu_deutsch(e.*feld.text);
        case Feldart::haken:
            // Any language other than "en" reads as German, like the fallback in label.
            if (sprache == "en") return e.*feld.haken ? "yes" : "no";
            return e.*feld.haken ? "ja" : "nein";
        case Feldart::verlauf: {
            std::string text;
            for (const auto& zeile : e.verlauf) {
                text += iso_zu_deutsch(zeile.datum);
                text += "  ";
                text += zeile.text;
                text += '\n';
            }
            return text;
        }
    }
    return "";
}

std::string profil_adresse(std::string_view url) {
    const std::string_view adresse = trimmen_sicht(url);
    if (adresse.empty()) return "";
    if (adresse.starts_with("http://") || adresse.starts_with("https://"))
        return std::string(adresse);
    return "https://" + std::string(adresse);
}

}  // namespace models_db
