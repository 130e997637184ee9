/*
 * Places the two JSON files in the data folder, which is asked for anew on each call.
 */
#include "kadrona/konstanten.h"

namespace kadrona {

fs::path MODELS_JSON() { return datenordner() / "models.json"; }
fs::path VORLAGEN_JSON() { return datenordner() / "vorlagen.json"; }

}  // namespace kadrona
