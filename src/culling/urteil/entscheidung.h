// The photographer's own decision on a shot: keep or reject, stars and a colour label. It is
// kept per file content in the measurement store, so re-checks, strictness changes, moves and
// undo never change it, and it always wins over the automatic verdict.
#pragma once

#include <optional>
#include <string_view>

namespace culling {

// The numeric values of both are stored and never change meaning.
enum class Wahl : int { Offen = 0, Behalten = 1, Aussortieren = 2 };
enum class Farbe : int { Keine = 0, Rot = 1, Gelb = 2, Gruen = 3, Blau = 4 };

struct Entscheidung {
    Wahl wahl = Wahl::Offen;
    std::optional<int> sterne;  // 0 … 5; none: not rated by hand
    Farbe farbe = Farbe::Keine;

    bool leer() const { return wahl == Wahl::Offen && !sterne && farbe == Farbe::Keine; }
    bool operator==(const Entscheidung&) const = default;
};

// The names the tool and the JSON output use: "behalten", "aussortieren"; "rot", "gelb",
// "gruen", "blau". None for Offen and Keine.
std::optional<std::string_view> wahl_name(Wahl wahl);
std::optional<std::string_view> farbe_name(Farbe farbe);
std::optional<Wahl> wahl_aus_name(std::string_view name);    // also "offen"
std::optional<Farbe> farbe_aus_name(std::string_view name);  // also "keine"
// The label as XMP's xmp:Label writes it ("Red" …); none for Keine.
std::optional<std::string_view> farbe_xmp(Farbe farbe);

}  // namespace culling
