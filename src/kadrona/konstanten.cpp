#include "kadrona/konstanten.h"

#include "kadrona/plattform/plattform.h"
#include "texte/texte.h"

#ifndef KADRONA_QUELLORDNER
#define KADRONA_QUELLORDNER "."
#endif
#ifndef KADRONA_EINGEFROREN
#define KADRONA_EINGEFROREN 0
#endif

namespace kadrona {

bool eingefroren() { return KADRONA_EINGEFROREN != 0; }

const fs::path& BASIS() {
    static const fs::path basis = texte::pfad_aus(KADRONA_QUELLORDNER);
    return basis;
}

fs::path datenordner(bool eingefroren, const fs::path& basis,
                     const std::optional<std::string>& appdata, const fs::path& heim) {
    if (eingefroren) {
        fs::path wurzel = appdata && !appdata->empty() ? texte::pfad_aus(*appdata) : heim;
        return wurzel / PRODUKT;
    }
    return basis / "daten";
}

const fs::path& DATEN() {
    static const fs::path daten =
        datenordner(eingefroren(), BASIS(), plattform::appdata(), plattform::heimordner());
    return daten;
}

fs::path MODELS_JSON() { return DATEN() / "models.json"; }
fs::path VORLAGEN_JSON() { return DATEN() / "vorlagen.json"; }

fs::path programmordner() {
    if (eingefroren()) {
        fs::path exe = plattform::programmdatei();
        if (!exe.empty()) return exe.parent_path();
    }
    return BASIS();
}

}  // namespace kadrona
