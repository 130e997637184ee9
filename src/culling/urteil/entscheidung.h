// The photographer's own decision on a shot: keep or reject, stars and a colour label. It is
// kept per file content in the measurement store, so re-checks, strictness changes, moves and
// undo never change it, and it always wins over the automatic verdict.
#pragma once

#include <array>
#include <cstdint>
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

// A colour as a screen shows it (0 … 255 each).
struct Ton {
    int rot, gruen, blau;
};

// One colour label: everything that names it, once. The store, XMP, the keys, the filter, the
// list's chip and the tool all read this table, in its order; a new label is a row here (with
// its value in Farbe) and its texts.
struct Farbeintrag {
    Farbe farbe;
    std::string_view name;  // stored in JSON and given to --entscheiden: "rot"
    std::string_view xmp;   // xmp:Label as written: "Red"
    // Also taken for it on reading xmp:Label (German catalogues), in any case.
    std::array<std::string_view, 2> xmp_auch;
    int digikam;            // digiKam:ColorLabel
    char taste;             // the culling tab's key
    Ton ton;                // the list's chip
    std::string_view text;  // the window's text key: "f_rot"
};

inline constexpr auto FARBEN = std::to_array<Farbeintrag>({
    {Farbe::Rot, "rot", "Red", {"Rot", "Rot"}, 1, '6', {211, 47, 47}, "f_rot"},
    {Farbe::Gelb, "gelb", "Yellow", {"Gelb", "Gelb"}, 3, '7', {242, 194, 0}, "f_gelb"},
    {Farbe::Gruen, "gruen", "Green", {"Grün", "Gruen"}, 4, '8', {46, 125, 50}, "f_gruen"},
    {Farbe::Blau, "blau", "Blue", {"Blau", "Blau"}, 5, '9', {21, 101, 192}, "f_blau"},
});

// The row of a colour; none for Keine.
const Farbeintrag* farbeintrag(Farbe farbe);
// The colour of a stored value; none for a value this program does not know (0 is Keine).
std::optional<Farbe> farbe_aus_zahl(std::int64_t zahl);

// The names the tool and the JSON output use: "behalten", "aussortieren"; the colours' names.
// None for Offen and Keine.
std::optional<std::string_view> wahl_name(Wahl wahl);
std::optional<std::string_view> farbe_name(Farbe farbe);
std::optional<Wahl> wahl_aus_name(std::string_view name);    // also "offen"
std::optional<Farbe> farbe_aus_name(std::string_view name);  // also "keine"
// The label as XMP's xmp:Label writes it ("Red" …); none for Keine.
std::optional<std::string_view> farbe_xmp(Farbe farbe);

}  // namespace culling
