// Merging the reject marks into a sidecar of any bytes. A sidecar that was changed must read
// back as marked: merging into it again changes nothing.
#include <string>

#include "kratz.h"
#include "xmp_intern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    using culling::detail::XmpAusgang;
    const std::string_view alt(reinterpret_cast<const char*>(daten), groesse);
    if (!culling::detail::sieht_wie_xmp_aus(alt)) return 0;
    std::string neu;
    if (culling::detail::xmp_ablehnen(alt, neu) != XmpAusgang::Geaendert) return 0;
    if (!culling::detail::sieht_wie_xmp_aus(neu)) fuzz::verletzt("the merge writes XMP");
    std::string nochmal;
    const XmpAusgang wieder = culling::detail::xmp_ablehnen(neu, nochmal);
    // The marks add entries: a sidecar just under the bound may be over it afterwards.
    const bool zu_gross = culling::detail::xmp_zu_gross(neu);
    if (wieder != XmpAusgang::SchonMarkiert && !(zu_gross && wieder == XmpAusgang::ZuGross))
        fuzz::verletzt("a merged sidecar reads back as marked");
    return 0;
}
