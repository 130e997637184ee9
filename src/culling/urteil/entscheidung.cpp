#include "culling/urteil/entscheidung.h"

#include <array>
#include <utility>

namespace culling {

namespace {

constexpr std::array<std::pair<Wahl, std::string_view>, 2> WAHLEN{
    {{Wahl::Behalten, "behalten"}, {Wahl::Aussortieren, "aussortieren"}}};
struct Farbnamen {
    Farbe farbe;
    std::string_view name, xmp;
};
constexpr std::array<Farbnamen, 4> FARBEN{{{Farbe::Rot, "rot", "Red"},
                                           {Farbe::Gelb, "gelb", "Yellow"},
                                           {Farbe::Gruen, "gruen", "Green"},
                                           {Farbe::Blau, "blau", "Blue"}}};

}  // namespace

std::optional<std::string_view> wahl_name(Wahl wahl) {
    for (const auto& [w, name] : WAHLEN)
        if (w == wahl) return name;
    return std::nullopt;
}

std::optional<std::string_view> farbe_name(Farbe farbe) {
    for (const auto& f : FARBEN)
        if (f.farbe == farbe) return f.name;
    return std::nullopt;
}

std::optional<std::string_view> farbe_xmp(Farbe farbe) {
    for (const auto& f : FARBEN)
        if (f.farbe == farbe) return f.xmp;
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
    for (const auto& f : FARBEN)
        if (f.name == name) return f.farbe;
    return std::nullopt;
}

}  // namespace culling
