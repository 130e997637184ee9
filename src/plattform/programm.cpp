#include "plattform/programm.h"

#include "datei/datei.h"
#include "plattform/system.h"

#ifndef KADRONA_QUELLORDNER
#define KADRONA_QUELLORDNER "."
#endif
#ifndef KADRONA_EINGEFROREN
#define KADRONA_EINGEFROREN 0
#endif

namespace plattform {

namespace {
fs::path aus_utf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}
}  // namespace

bool eingefroren() { return KADRONA_EINGEFROREN != 0; }

const fs::path& BASIS() {
    static const fs::path basis = aus_utf8(KADRONA_QUELLORDNER);
    return basis;
}

fs::path datenordner(bool eingefroren, const fs::path& basis,
                     const std::optional<std::string>& appdata, const fs::path& heim) {
    if (eingefroren) {
        fs::path wurzel = appdata && !appdata->empty() ? aus_utf8(*appdata) : heim;
        return wurzel / PRODUKT;
    }
    return basis / "daten";
}

const fs::path& DATEN() {
    static const fs::path daten = datenordner(eingefroren(), BASIS(), appdata(), heimordner());
    return daten;
}

fs::path programmordner() {
    if (eingefroren()) {
        const fs::path ordner = datei::programmordner();
        if (!ordner.empty()) return ordner;
    }
    return BASIS();
}

}  // namespace plattform
