// The few operating-system services that need no GUI, one implementation per platform.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace plattform {

namespace fs = std::filesystem;

// "de" when the user's interface language is German (any region), "en" for any other language,
// "de" when it cannot be found out.
std::string os_sprache();

// Linux rule, testable: LANGUAGE, LC_ALL, LC_MESSAGES, LANG in that order; the first one that
// names a language decides. "C", "POSIX" and empty values name none.
std::string sprache_aus_umgebung(
    const std::function<std::optional<std::string>(const char*)>& umgebung);

// The per-user application data folder (APPDATA on Windows; XDG_DATA_HOME or ~/.local/share on
// Linux), no value when there is none.
std::optional<std::string> appdata();
fs::path heimordner();

}  // namespace plattform
