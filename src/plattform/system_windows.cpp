/*
 * Answers the same questions from the Windows interface language and from wide environment
 * variables, which keep characters outside the ANSI code page.
 */
#include <windows.h>

#include <cstdlib>

#include "plattform/system.h"

namespace plattform {

std::string os_sprache() {
    const LANGID sprache = GetUserDefaultUILanguage();
    if (sprache == 0) return "de";
    // The region sits in the higher bits: 0x0407 (Germany) and 0x0c07 (Austria) both leave 7,
    // German.
    return (sprache & 0xff) == 7 ? "de" : "en";
}

std::optional<std::string> appdata() {
    const wchar_t* wert = _wgetenv(L"APPDATA");
    if (!wert) return std::nullopt;
    const std::u8string text = fs::path(wert).u8string();
    return std::string(text.begin(), text.end());
}

fs::path heimordner() {
    if (const wchar_t* profil = _wgetenv(L"USERPROFILE"); profil && *profil)
        return fs::path(profil);
    return {};
}

}  // namespace plattform
