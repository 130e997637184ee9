#include "kadrona/konstanten.h"

namespace kadrona {

fs::path MODELS_JSON() { return DATEN() / "models.json"; }
fs::path VORLAGEN_JSON() { return DATEN() / "vorlagen.json"; }

}  // namespace kadrona
