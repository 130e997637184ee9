// The rename under moving and restoring, replaceable so that tests can stage cross-device
// failures and races.
#pragma once

#include <filesystem>
#include <system_error>

namespace culling {

namespace fs = std::filesystem;

// Renames without ever replacing an existing target (error file_exists when taken); returns
// false and sets fehler on failure.
using Umbenenner = bool (*)(const fs::path& von, const fs::path& nach, std::error_code& fehler);
Umbenenner& _umbenenner();
bool _umbenennen(const fs::path& von, const fs::path& nach, std::error_code& fehler);

}  // namespace culling
