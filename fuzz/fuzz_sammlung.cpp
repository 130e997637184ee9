// Loading a collection file of any bytes, saving it and loading it again. What loading could
// not take over as it was must sit in a copy with the original bytes; what a save wrote must
// read back unchanged and be written again byte for byte.
#include <chrono>
#include <string>

#include "kratz.h"
#include "models_db/sammlung.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    namespace fs = fuzz::fs;
    const fs::path ordner = fuzz::kratz() / "daten";
    std::error_code ec;
    fs::remove_all(ordner, ec);
    fs::create_directories(ordner);
    const fs::path pfad = ordner / "models.json";
    fuzz::schreiben(pfad, daten, groesse);
    const std::string original(reinterpret_cast<const char*>(daten), groesse);

    models_db::Sammlung s = models_db::Sammlung::laden(pfad, fuzz::feste_uhr);
    if (fuzz::inhalt(pfad) != original) fuzz::verletzt("loading leaves the file as it was");
    if (s.beiseite() && !s.beiseite()->kopie.empty() &&
        fuzz::inhalt(s.beiseite()->kopie) != original)
        fuzz::verletzt("the copy aside holds the original bytes");
    (void)s.filtern("a", "", false, "2026-06-01");
    (void)s.faellige("2026-06-01");

    if (!s.speichern().ok()) return 0;
    const std::string geschrieben = fuzz::inhalt(pfad);
    models_db::Sammlung wieder = models_db::Sammlung::laden(pfad, fuzz::feste_uhr);
    if (wieder.beiseite()) fuzz::verletzt("a saved file loads as it is");
    if (wieder.eintraege() != s.eintraege()) fuzz::verletzt("a saved file loads the same entries");
    if (!wieder.speichern().ok()) fuzz::verletzt("a loaded saved file saves again");
    if (fuzz::inhalt(pfad) != geschrieben) fuzz::verletzt("saving again writes the same bytes");
    return 0;
}
