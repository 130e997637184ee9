#include "culling/grund/abdruck.h"

#include "datei/datei.h"

namespace culling {

std::uint64_t streuwert(std::string_view daten, std::uint64_t wert) {
    for (const char c : daten) {
        wert ^= static_cast<unsigned char>(c);
        wert *= 0x100000001b3ull;
    }
    return wert;
}

std::optional<Schluessel> schluessel_bilden(const fs::path& pfad) {
    datei::Enden enden;
    if (!datei::enden_lesen(pfad, ABDRUCK_JE, enden).ok()) return std::nullopt;
    Schluessel s;
    s.groesse = enden.groesse;
    s.geaendert_ns = enden.geaendert_ns;
    // The split between the two parts follows from the size, which is part of the key.
    s.abdruck = streuwert(enden.ende, streuwert(enden.anfang));
    return s;
}

}  // namespace culling
