#include "kadrona/anzeige.h"

#include <QtGlobal>
#include <cstdlib>

namespace kadrona {

// A display must exist unless a platform plugin without one is chosen.
bool gui_startbar(std::string* fehler) {
#if defined(Q_OS_LINUX)
    const char* plattform = std::getenv("QT_QPA_PLATFORM");
    if (plattform && *plattform) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && *x11) || (wayland && *wayland)) return true;
    if (fehler) *fehler = "keine Anzeige (weder DISPLAY noch WAYLAND_DISPLAY gesetzt)";
    return false;
#else
    (void)fehler;
    return true;
#endif
}

}  // namespace kadrona
