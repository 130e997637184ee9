// The search text and the order keys of one entry, kept by Sammlung for every entry so that a
// keystroke only searches and sorts, without lower-casing the whole collection again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models_db/eintrag.h"

namespace models_db::intern {

struct Suchdaten {
    // Lower case of name, portalname, portal, ort, notizen, profil_url, the areas (joined by
    // single spaces) and every history text, joined by single spaces: a needle may run across
    // the border of two adjacent fields.
    std::string text;
    // Lower case of anzeigename.
    std::string name;
    // For the order: the follow-up as YYYYMMDD (99999999 without one: last), finished or not,
    // and the first eight bytes of name, big-endian, so most comparisons end on numbers.
    std::uint32_t wiedervorlage = 99999999;
    bool erledigt = false;
    std::uint64_t name_praefix = 0;
};

// eintrag must be normalised (its follow-up ISO or empty).
Suchdaten suchdaten(const Eintrag& eintrag);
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

// What the display order compares, in this order.
struct Ordnung {
    std::uint8_t gruppe = 0;         // finished * 2 + not due
    std::string_view wiedervorlage;  // "9999-99-99" when empty: entries without one come last
    std::string_view name;           // lower-cased display name
};
Ordnung ordnung(const Eintrag& eintrag, std::string_view name_klein, const Tag& stichtag);

// The positions of the keys in display order; equal keys keep their input order.
std::vector<std::uint32_t> reihenfolge(const std::vector<Ordnung>& schluessel);

}  // namespace models_db::intern
