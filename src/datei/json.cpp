#include "datei/json.h"

#include <cstring>

#include "datei/text.h"

namespace datei {

namespace {

// Counts nesting outside strings; the parser itself never sees a deeper document.
bool tiefe_ok(std::string_view text) {
    int tiefe = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // Most bytes of a data file lie inside strings: jump to the closing quote, one that
            // follows an even number of backslashes.
            for (;;) {
                const void* fund = std::memchr(text.data() + i + 1, '"', text.size() - i - 1);
                if (!fund) return true;
                const std::size_t ende =
                    static_cast<std::size_t>(static_cast<const char*>(fund) - text.data());
                std::size_t striche = 0;
                while (ende - striche > i + 1 && text[ende - striche - 1] == '\\') ++striche;
                i = ende;
                if (striche % 2 == 0) break;
            }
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
    if (!ist_utf8(text)) return nein("kein gültiges UTF-8");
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
