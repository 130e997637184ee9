// The preview of the result list: any image file fitted into a box, never enlarged.
#include "culling/bild/bild.h"
#include "kratz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto pfad = fuzz::kratz() / "vorschau.jpg";
    fuzz::schreiben(pfad, daten, groesse);
    auto bild = culling::vorschau_laden(pfad, 320, 240);
    if (bild && (bild.wert().type() != CV_8UC3 || bild.wert().cols > 320 || bild.wert().rows > 240))
        fuzz::verletzt("RGB preview inside the box");
    return 0;
}
