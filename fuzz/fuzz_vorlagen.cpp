// Loading a templates file of any bytes, saving it and loading it again: an original that
// could not be taken over must survive in a copy, and a saved file must load unchanged.
#include <chrono>
#include <string>

#include "kratz.h"
#include "vorlagen/vorlagen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    namespace fs = fuzz::fs;
    const fs::path ordner = fuzz::kratz() / "daten";
    std::error_code ec;
    fs::remove_all(ordner, ec);
    fs::create_directories(ordner);
    const fs::path pfad = ordner / "vorlagen.json";
    fuzz::schreiben(pfad, daten, groesse);
    const std::string original(reinterpret_cast<const char*>(daten), groesse);

    vorlagen::Vorlagendatei v = vorlagen::Vorlagendatei::laden(pfad, fuzz::feste_uhr);
    if (fuzz::inhalt(pfad) != original) fuzz::verletzt("loading leaves the file as it was");
    if (v.beiseite() && !v.beiseite()->kopie.empty() &&
        fuzz::inhalt(v.beiseite()->kopie) != original)
        fuzz::verletzt("the copy aside holds the original bytes");

    if (!v.speichern().ok()) return 0;
    const std::string geschrieben = fuzz::inhalt(pfad);
    vorlagen::Vorlagendatei wieder = vorlagen::Vorlagendatei::laden(pfad, fuzz::feste_uhr);
    if (wieder.beiseite()) fuzz::verletzt("a saved file loads as it is");
    if (wieder.vorlagen() != v.vorlagen()) fuzz::verletzt("a saved file loads the same templates");
    if (!wieder.speichern().ok()) fuzz::verletzt("a loaded saved file saves again");
    if (fuzz::inhalt(pfad) != geschrieben) fuzz::verletzt("saving again writes the same bytes");
    return 0;
}
