// Merging marks into a sidecar of any bytes, and reading one. A sidecar that was changed must read
// back as marked: merging into it again changes nothing, and reading it finds what was handed on.
#include <array>
#include <string>

#include "culling/ausschuss/intern/xmp_intern.h"
#include "kratz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    using culling::detail::XmpAusgang;
    using namespace culling;
    const std::string_view alt(reinterpret_cast<const char*>(daten), groesse);
    if (!culling::detail::sieht_wie_xmp_aus(alt)) return 0;
    (void)culling::detail::xmp_lesen(alt);

    // A reject, a pick with a label, stars alone: chosen by the length, so the corpus keeps
    // working.
    const std::array<std::pair<bool, Entscheidung>, 3> faelle{{
        {true, {}},
        {false, {Wahl::Behalten, std::nullopt, Farbe::Gruen}},
        {false, {Wahl::Offen, 4, Farbe::Keine}},
    }};
    const auto& [ablehnen, entscheidung] = faelle[groesse % faelle.size()];
    const auto marken = culling::detail::xmp_marken(ablehnen, entscheidung);
    std::string neu;
    if (culling::detail::xmp_uebertragen(alt, marken, neu) != XmpAusgang::Geaendert) return 0;
    if (!culling::detail::sieht_wie_xmp_aus(neu)) fuzz::verletzt("the merge writes XMP");
    std::string nochmal;
    const XmpAusgang wieder = culling::detail::xmp_uebertragen(neu, marken, nochmal);
    // The marks add entries: a sidecar just under the bound may be over it afterwards.
    const bool zu_gross = culling::detail::xmp_zu_gross(neu);
    if (wieder != XmpAusgang::SchonMarkiert && !(zu_gross && wieder == XmpAusgang::ZuGross))
        fuzz::verletzt("a merged sidecar reads back as marked");
    if (zu_gross) return 0;
    const auto gelesen = culling::detail::xmp_lesen(neu);
    if (!gelesen) fuzz::verletzt("a merged sidecar can be read");
    const Wahl erwartet = ablehnen ? Wahl::Aussortieren : entscheidung.wahl;
    if (erwartet != Wahl::Offen && gelesen->wahl != erwartet)
        fuzz::verletzt("the pick or reject reads back");
    if (entscheidung.sterne && !ablehnen && gelesen->sterne != entscheidung.sterne)
        fuzz::verletzt("the stars read back");
    if (entscheidung.farbe != Farbe::Keine && gelesen->farbe != entscheidung.farbe)
        fuzz::verletzt("the label reads back");
    return 0;
}
