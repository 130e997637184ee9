// Whether a window can open here, asked before Qt is started (which would abort without one).
#pragma once

#include <string>

namespace kadrona {

// A display, or a platform plugin that needs none. fehler gets the reason when not.
bool gui_startbar(std::string* fehler = nullptr);

}  // namespace kadrona
