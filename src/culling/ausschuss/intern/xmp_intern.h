// Building blocks of XMP marking: the Exiv2 merge, the check that a file is an XMP packet at all,
// and the checksum that tells our own writing apart from someone else's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "culling/urteil/entscheidung.h"

namespace culling::detail {

enum class XmpAusgang {
    Geaendert,      // neu holds the sidecar with the marks
    SchonMarkiert,  // every mark was already there: nothing to write
    KeinXmp,        // not an XMP packet, or one the toolkit cannot read
    Namensraum,     // writing it back would change a namespace of someone else's entries
    ZuGross,        // too many entries (xmp_zu_gross): the merge would take too long
};

// The toolkit finds each entry among its siblings one by one, so merging many entries under one
// parent takes time with the square of their number (8000 take seconds); nested entries only add
// up. Counted in the text before anything is parsed: elements and attributes in all, and the
// most under one parent, where the top-level properties of every rdf:Description count together
// per namespace prefix, as the toolkit keeps them.
struct XmpKnoten {
    std::size_t gesamt = 0;
    std::size_t geschwister = 0;
};
XmpKnoten xmp_knoten(std::string_view text);
// Bounds that merge in about a tenth of a second each on a laptop (bench_xmp).
inline constexpr std::size_t XMP_GESCHWISTER_HOECHSTENS = 2000;
inline constexpr std::size_t XMP_KNOTEN_HOECHSTENS = 30000;
inline bool xmp_zu_gross(std::string_view text) {
    const XmpKnoten k = xmp_knoten(text);
    return k.gesamt > XMP_KNOTEN_HOECHSTENS || k.geschwister > XMP_GESCHWISTER_HOECHSTENS;
}

// One entry to write, as Exiv2 names it ("Xmp.xmp.Rating"). Without a value the entry is removed
// where it holds weg_wenn (a pick takes back an earlier reject) and left as it is otherwise.
struct XmpMarke {
    std::string schluessel;
    std::optional<std::string> wert;
    std::string weg_wenn;
    bool operator==(const XmpMarke&) const = default;
};
using XmpMarken = std::vector<XmpMarke>;

// What a shot hands on. A reject: xmp:Rating -1, digiKam:PickLabel 1, xmpDM:pick -1 and
// xmpDM:good False (the rating wins over stars). A pick: xmpDM:pick 1 and digiKam:PickLabel 3,
// and a reject's rating and xmpDM:good go. Stars: xmp:Rating 0 to 5. A label: xmp:Label
// ("Red" …) and digiKam:ColorLabel (digiKam's numbering), as culling::FARBEN names it.
// Empty when there is nothing to hand on.
XmpMarken xmp_marken(bool ablehnen, const Entscheidung& entscheidung);

// Merges the marks into an existing sidecar's text and keeps every other entry.
XmpAusgang xmp_uebertragen(std::string_view alt, const XmpMarken& marken, std::string& neu);
// A new sidecar holding only the marks; empty if the toolkit fails.
std::string xmp_neu(const XmpMarken& marken);

// What a sidecar says about a shot: xmp:Rating -1 is a reject, 0 to 5 are stars; the label from
// xmp:Label (culling::FARBEN: the English name, or a German one) or digiKam:ColorLabel; a pick or
// reject from xmpDM:pick or digiKam:PickLabel. None when the text is no XMP the toolkit reads or is
// too big; empty, without parsing, when it names none of those entries.
std::optional<Entscheidung> xmp_lesen(std::string_view text);

// Optional byte-order mark, XML declaration, comments and packet header, then x:xmpmeta or
// rdf:RDF: the shapes XMP sidecars take.
bool sieht_wie_xmp_aus(std::string_view text);

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string sha256_hex(std::string_view daten);

}  // namespace culling::detail
