// The grey image of a RAW file through its embedded preview.
#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "kratz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto pfad = fuzz::kratz() / "bild.dng";
    fuzz::schreiben(pfad, daten, groesse);
    auto grau = culling::_graustufen(pfad);
    if (grau && (grau.wert().type() != CV_8UC1 ||
                 std::max(grau.wert().cols, grau.wert().rows) > culling::MESSGROESSE))
        fuzz::verletzt("grey image of type CV_8UC1, longer side at most 1600");
    return 0;
}
