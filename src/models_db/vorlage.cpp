/*
 * Fills message templates for an entry and reports the bracketed texts still open in a message. A
 * value missing in vorlage_fuellen leaves one of the PLATZHALTER texts behind, and
 * platzhalter_offen can find it later because each has between 2 and 40 characters inside its
 * brackets. Nothing is kept between calls.
 */
#include "models_db/vorlage.h"

#include <algorithm>
#include <string>

#include "models_db/text.h"

namespace models_db {

namespace {

// One pass from left to right: the search resumes behind the replaced text, so an inserted neu is
// not searched again, even if it contains alt. alt must not be empty, since an empty match would
// never move pos forward.
std::string _ersetzen(std::string_view text, std::string_view alt, std::string_view neu) {
    std::string ergebnis;
    ergebnis.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t fund; (fund = text.find(alt, pos)) != std::string_view::npos;
         pos = fund + alt.size()) {
        ergebnis.append(text, pos, fund - pos);
        ergebnis.append(neu);
    }
    ergebnis.append(text, pos);
    return ergebnis;
}

}  // namespace

std::string vorlage_sprache(std::string_view name) {
    const std::string klein_name = klein(name);
    return klein_name.find("english") != std::string::npos ||
                   klein_name.find("englisch") != std::string::npos
               ? "en"
               : "de";
}

std::string vorlage_fuellen(std::string_view vorlage, const Eintrag& eintrag,
                            std::string_view bezug, std::string_view sprache) {
    // People are greeted by their first name; the handle only stands in for a missing name.
    std::string_view name = trimmen_sicht(eintrag.name);
    // Without a blank find_first_of gives npos and substr keeps the whole name; "Anna Berg"
    // becomes "Anna".
    name = name.substr(0, name.find_first_of(" \t"));
    if (name.empty()) name = trimmen_sicht(eintrag.portalname);
    std::string_view b = trimmen_sicht(bezug);
    if (b.empty()) b = sprache == "en" ? PLATZHALTER_BEZUG_EN : PLATZHALTER_BEZUG;
    std::string text = _ersetzen(vorlage, "{name}", name.empty() ? PLATZHALTER_NAME : name);
    return _ersetzen(text, "{bezug}", b);
}

std::vector<std::string> platzhalter_offen(std::string_view text) {
    std::vector<std::string> funde;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '[') {
            ++i;
            continue;
        }
        // Count characters up to the first "]" or line break; at most 41 are needed.
        std::size_t j = i + 1, zeichen = 0;
        while (j < text.size() && text[j] != ']' && text[j] != '\n' && text[j] != '\r' &&
               zeichen <= 40) {
            // Steps over the UTF-8 continuation bytes as well, so that "ü" counts as one
            // character, not two.
            ++j;
            while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xc0) == 0x80) ++j;
            ++zeichen;
        }
        if (j < text.size() && text[j] == ']' && zeichen >= 2 && zeichen <= 40) {
            funde.emplace_back(text.substr(i, j + 1 - i));
            i = j + 1;
        } else {
            // Moves on by one byte only, so a "[" inside the rejected stretch still gets its own
            // try.
            ++i;
        }
    }
    // unique removes only neighbouring duplicates, hence the sort before it.
    std::sort(funde.begin(), funde.end());
    funde.erase(std::unique(funde.begin(), funde.end()), funde.end());
    return funde;
}

}  // namespace models_db
