/*
 * Derives "de" or "en" from the locale variables, which it reads through a function passed in, so
 * the rule can be run without touching the real environment.
 */
#include <cctype>

#include "plattform/system.h"

namespace plattform {

std::string sprache_aus_umgebung(
    const std::function<std::optional<std::string>(const char*)>& umgebung) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::optional<std::string> wert = umgebung(name);
        if (!wert) continue;
        // LANGUAGE may list several languages, "de_AT:de:en"; the first one counts.
        std::string erster = wert->substr(0, wert->find(':'));
        std::string primaer;
        for (char c : erster) {
            // Cuts off region, encoding and variant: "de_AT.UTF-8" becomes "de".
            if (c == '_' || c == '-' || c == '.' || c == '@') break;
            primaer += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // "C.UTF-8" has been cut to "c" by now and names no language, so the next variable is
        // asked.
        if (primaer.empty() || primaer == "c" || primaer == "posix") continue;
        return primaer == "de" ? "de" : "en";
    }
    return "de";
}

}  // namespace plattform
