#include "datei/json.h"

#include "datei/text.h"

namespace datei {

namespace {

// Counts nesting outside strings; the parser itself never sees a deeper document.
bool tiefe_ok(std::string_view text) {
    int tiefe = 0;
    bool in_text = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_text) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_text = false;
        } else if (c == '"') {
            in_text = true;
        } else if (c == '[' || c == '{') {
            if (++tiefe > JSON_TIEFE_MAX) return false;
        } else if (c == ']' || c == '}') {
            --tiefe;
        }
    }
    return true;
}

}  // namespace

bool json_pruefen(std::string_view text, std::string* fehler) {
    auto nein = [&](const char* grund) {
        if (fehler) *fehler = grund;
        return false;
    };
    // The parser would skip a byte-order mark; a file with one was not written by us.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return nein("UTF-8-Byte-Order-Mark am Anfang");
    if (!ist_utf8(text)) return nein("kein gueltiges UTF-8");
    if (!tiefe_ok(text)) return nein("zu tief verschachtelt");
    return true;
}

std::optional<nlohmann::ordered_json> json_lesen(std::string_view text, std::string* fehler) {
    if (!json_pruefen(text, fehler)) return std::nullopt;
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const std::exception& e) {
        if (fehler) *fehler = e.what();
        return std::nullopt;
    }
}

}  // namespace datei
