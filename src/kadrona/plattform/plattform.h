// The operating-system services of the window; the Qt-free ones live in the plattform library.
#pragma once

#include <filesystem>
#include <string>

#include "plattform/system.h"

namespace kadrona::plattform {

namespace fs = std::filesystem;

using ::plattform::appdata;
using ::plattform::heimordner;
using ::plattform::os_sprache;
using ::plattform::sprache_aus_umgebung;

// Opens an address in the default web browser. Returns false when nothing could open it.
bool url_oeffnen(const std::string& adresse);

// Shows a folder (or opens a file) as a double click in the file manager would; falls back to
// starting the file manager with the path as its only argument, never through a shell.
bool pfad_oeffnen(const fs::path& pfad);

}  // namespace kadrona::plattform
