// The search text and the order keys of one entry, kept by Sammlung for every entry so that a
// keystroke only searches and sorts, without lower-casing the whole collection again.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models_db/eintrag.h"

namespace models_db::intern {

// Where the order puts an entry without a follow-up: after every date.
inline constexpr std::string_view OHNE_WIEDERVORLAGE = "9999-99-99";

// The display order's keys of one entry, compared in this order: the group (finished * 2 + not
// due), the follow-up text (OHNE_WIEDERVORLAGE when empty), the lower-cased display name. The
// texts are held as their first bytes, big-endian and zero-padded, so that most comparisons end
// on numbers; the texts themselves decide only ties.
struct Ordnung {
    std::uint64_t wiedervorlage = 0;
    std::uint64_t wiedervorlage2 = 0;  // bytes 8 to 15
    std::uint64_t name = 0;
    std::uint32_t position = 0;  // the caller's, handed back to it for the texts
    // The follow-up's length, up to 17 (longer ones: the prefixes never decide).
    std::uint8_t wiedervorlage_laenge = 0;
    std::uint8_t gruppe = 0;
};

struct Suchdaten {
    // Lower case (umschrift_falten) of name, portalname, portal, ort, notizen, profil_url, the
    // areas (joined by single spaces) and every history text, joined by single spaces: a needle may
    // run across the border of two adjacent fields.
    std::string text;
    // Lower case of anzeigename.
    std::string name;
    // For the due check: the follow-up as YYYYMMDD (99999999 without one), finished or not.
    std::uint32_t wiedervorlage = 99999999;
    bool erledigt = false;
    // The text parts of the display order.
    Ordnung ordnung;
};

// Lower-case text with ä, ö, ü and ß written as ae, oe, ue and ss, as the German keyboard-less
// spelling has them: "koeln" finds "Köln" and "köln" finds "Koeln". In place: each is two
// bytes either way.
void umschrift_falten(std::string& text);

// eintrag must be normalised (its follow-up ISO or empty).
Suchdaten suchdaten(const Eintrag& eintrag);
// Appends klein(anzeigename(eintrag)) without a temporary string.
void anzeigename_klein_anhaengen(std::string& ziel, const Eintrag& eintrag);
// The needle in the search text (a plain byte search).
bool enthaelt(std::string_view text, std::string_view nadel);

// The needle occurs in the entry's search text (the needle trimmed and lower-cased here).
bool _passt(const Eintrag& eintrag, std::string_view suche);

using Tag = std::optional<std::chrono::sys_days>;
// The day of the first 10 characters of iso; no value when they are no date.
Tag tag(std::string_view iso);
// The reference day: today for an empty stichtag.
Tag stichtag_lesen(std::string_view stichtag);
bool faellig(const Eintrag& eintrag, const Tag& stichtag);

// The text parts of an Ordnung (gruppe and position are the caller's).
Ordnung ordnung(std::string_view wiedervorlage, std::string_view name_klein);

struct Ordnungstexte {
    std::string_view wiedervorlage;
    std::string_view name;
};

// The one implementation of the display order, for sortieren and Sammlung::filtern: a stable
// sort; texte(position) gives the texts of a key, read only when its prefixes tie.
template <class Texte>
void ordnen(std::vector<Ordnung>& schluessel, const Texte& texte) {
    std::stable_sort(schluessel.begin(), schluessel.end(), [&](const Ordnung& a, const Ordnung& b) {
        if (a.gruppe != b.gruppe) return a.gruppe < b.gruppe;
        if (a.wiedervorlage != b.wiedervorlage) return a.wiedervorlage < b.wiedervorlage;
        if (a.wiedervorlage2 != b.wiedervorlage2) return a.wiedervorlage2 < b.wiedervorlage2;
        // Zero padding keeps the text order of the prefixes; a NUL inside a text only makes
        // them tie, and the full comparison decides.
        if (a.wiedervorlage_laenge != b.wiedervorlage_laenge || a.wiedervorlage_laenge > 16)
            if (int v = texte(a.position).wiedervorlage.compare(texte(b.position).wiedervorlage);
                v != 0)
                return v < 0;
        if (a.name != b.name) return a.name < b.name;
        return texte(a.position).name < texte(b.position).name;
    });
}

}  // namespace models_db::intern
