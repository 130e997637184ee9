// Reading and checking an undo log, and undoing it, in a folder of its own. "%B" in the input
// stands for that folder, so seeds can name real files whatever the scratch path is.
#include <string>

#include "culling/ausschuss/verschieben.h"
#include "kratz.h"

namespace {

std::size_t dateien_zaehlen(const fuzz::fs::path& ordner) {
    std::size_t n = 0;
    std::error_code ec;
    for (fuzz::fs::recursive_directory_iterator it(ordner, ec), ende; !ec && it != ende;
         it.increment(ec))
        if (it->is_regular_file(ec) || it->is_symlink(ec)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    namespace fs = fuzz::fs;
    const fs::path basis = fuzz::kratz() / "basis";
    std::error_code ec;
    fs::remove_all(basis, ec);
    fs::create_directories(basis / "aussortiert");
    fs::create_directories(basis / "unter");
    for (const char* name :
         {"aussortiert/a.jpg", "aussortiert/b.nef", "aussortiert/c.png", "d.jpg", "unter/e.jpg"}) {
        const std::string inhalt = name;
        fuzz::schreiben(basis / name, reinterpret_cast<const std::uint8_t*>(inhalt.data()),
                        inhalt.size());
    }

    std::string text(reinterpret_cast<const char*>(daten), groesse);
    const std::string ersatz = basis.string();
    for (std::size_t pos = 0; (pos = text.find("%B", pos)) != std::string::npos;
         pos += ersatz.size())
        text.replace(pos, 2, ersatz);
    const fs::path protokoll = basis / "aussortiert" / "_protokoll_20260101_120000.json";
    fuzz::schreiben(protokoll, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());

    const std::size_t vorher = dateien_zaehlen(basis);
    const auto ergebnis = culling::zuruecknehmen(protokoll);
    (void)ergebnis;
    // Undo only renames inside the folder: nothing is lost, nothing appears outside it.
    if (dateien_zaehlen(basis) != vorher) fuzz::verletzt("as many files as before");
    for (const auto& eintrag : fs::directory_iterator(fuzz::kratz()))
        if (eintrag.path().filename() != "basis") fuzz::verletzt("nothing outside the folder");
    return 0;
}
