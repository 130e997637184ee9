// Reading a CSV file or a vCard file of any bytes (the first byte chooses), then writing what was
// read as vCard and iCalendar: whatever came in, what goes out is UTF-8 with folded lines of at
// most 75 octets.
#include <string>
#include <string_view>

#include "datei/text.h"
#include "kratz.h"
#include "models_db/austausch.h"

namespace {

void pruefen(const std::string& text) {
    if (!datei::ist_utf8(text)) fuzz::verletzt("an export is UTF-8");
    std::size_t anfang = 0;
    while (anfang < text.size()) {
        std::size_t ende = text.find("\r\n", anfang);
        if (ende == std::string::npos) ende = text.size();
        if (ende - anfang > 75) fuzz::verletzt("export lines are folded at 75 octets");
        anfang = ende + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(daten) + 1, groesse - 1);
    const models_db::Eingelesen gelesen =
        daten[0] % 2 ? models_db::vcard_lesen(text) : models_db::csv_lesen(text);
    std::vector<models_db::Eintrag> eintraege;
    // As an import stores them.
    for (const auto& [zeile, eintrag] : gelesen.eintraege)
        eintraege.push_back(models_db::normalisieren(eintrag));
    models_db::Exportkopf kopf;
    kopf.kennung = "fuzz";
    kopf.sprache = "de";
    pruefen(models_db::vcard_text(eintraege, kopf));
    pruefen(models_db::ics_text(eintraege, kopf));
    (void)models_db::csv_text(eintraege);
    return 0;
}
