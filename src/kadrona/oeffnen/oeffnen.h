// Handing an address to the web browser and a folder or file to the file manager, one
// implementation per platform.
#pragma once

#include <filesystem>
#include <string>

namespace kadrona::oeffnen {

namespace fs = std::filesystem;

// Opens an address in the default web browser. Returns false when nothing could open it.
bool url(const std::string& adresse);

// Shows a folder (or opens a file) as a double click in the file manager would; falls back to
// starting the file manager with the path as its only argument, never through a shell.
bool pfad(const fs::path& pfad);

}  // namespace kadrona::oeffnen
