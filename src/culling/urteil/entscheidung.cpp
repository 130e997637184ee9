/*
 * Translates the photographer's choices between enum values, stored numbers and names by searching
 * two small tables, WAHLEN here and FARBEN in the header. Offen and Keine have no rows, so they
 * have no name to give out, and the functions that read a name or number test for them before the
 * search.
 */
#include "culling/urteil/entscheidung.h"

#include <array>
#include <utility>

namespace culling {

namespace {

constexpr std::array<std::pair<Wahl, std::string_view>, 2> WAHLEN{
    {{Wahl::Behalten, "behalten"}, {Wahl::Aussortieren, "aussortieren"}}};

}  // namespace

// The pointer leads into the constant table, so it stays valid and must not be freed.
const Farbeintrag* farbeintrag(Farbe farbe) {
    for (const Farbeintrag& f : FARBEN)
        if (f.farbe == farbe) return &f;
    return nullptr;
}

std::optional<Farbe> farbe_aus_zahl(std::int64_t zahl) {
    if (zahl == static_cast<std::int64_t>(Farbe::Keine)) return Farbe::Keine;
    // Compared as 64-bit numbers, not cast down to the enum: 4294967297 cut to 32 bits would be 1,
    // Rot, but here it finds no row.
    for (const Farbeintrag& f : FARBEN)
        if (static_cast<std::int64_t>(f.farbe) == zahl) return f.farbe;
    return std::nullopt;
}

std::optional<std::string_view> wahl_name(Wahl wahl) {
    for (const auto& [w, name] : WAHLEN)
        if (w == wahl) return name;
    return std::nullopt;
}

std::optional<std::string_view> farbe_name(Farbe farbe) {
    if (const Farbeintrag* f = farbeintrag(farbe)) return f->name;
    return std::nullopt;
}

std::optional<std::string_view> farbe_xmp(Farbe farbe) {
    if (const Farbeintrag* f = farbeintrag(farbe)) return f->xmp;
    return std::nullopt;
}

std::optional<Wahl> wahl_aus_name(std::string_view name) {
    if (name == "offen") return Wahl::Offen;
    for (const auto& [w, n] : WAHLEN)
        if (n == name) return w;
    return std::nullopt;
}

std::optional<Farbe> farbe_aus_name(std::string_view name) {
    if (name == "keine") return Farbe::Keine;
    for (const Farbeintrag& f : FARBEN)
        if (f.name == name) return f.farbe;
    return std::nullopt;
}

}  // namespace culling
