/*
 * Answers the language and folder questions from environment variables, handing its own reader to
 * the shared rule sprache_aus_umgebung.
 */
#include <cstdlib>

#include "plattform/system.h"

namespace plattform {

namespace {
// Keeps unset (no value) apart from set but empty; the callers below treat both as missing.
std::optional<std::string> umgebung(const char* name) {
    const char* wert = std::getenv(name);
    if (!wert) return std::nullopt;
    return std::string(wert);
}
}  // namespace

std::string os_sprache() { return sprache_aus_umgebung(umgebung); }

std::optional<std::string> appdata() {
    if (auto xdg = umgebung("XDG_DATA_HOME"); xdg && !xdg->empty()) return xdg;
    const fs::path heim = heimordner();
    // Without this check the result would be the relative path ".local/share", which depends on
    // the working folder.
    if (heim.empty()) return std::nullopt;
    const std::u8string text = (heim / ".local" / "share").u8string();
    return std::string(text.begin(), text.end());
}

fs::path heimordner() {
    if (auto heim = umgebung("HOME"); heim && !heim->empty())
        return fs::path(std::u8string(heim->begin(), heim->end()));
    return {};
}

}  // namespace plattform
