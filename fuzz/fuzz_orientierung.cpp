// The EXIF orientation read through Exiv2 from any bytes.
#include <span>

#include "culling/bild/intern/bild_intern.h"
#include "kratz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const int orientation = culling::detail::exif_orientation(std::span(daten, groesse));
    if (orientation < 1 || orientation > 8) fuzz::verletzt("orientation 1..8");
    return 0;
}
