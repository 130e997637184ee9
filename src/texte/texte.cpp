/*
 * Looks up texts by language and key, and fills their placeholders with values. formatieren walks
 * through the text and hands each value it finds by name to einsetzen, which writes numbers
 * through kurz or fest and then applies the decimal sign of the Zahlform. A placeholder that
 * cannot be filled stays in the text as written, so a mistake in a text shows up in the output
 * instead of stopping the program.
 */
#include "texte/texte.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace texte {

// Tries the wanted language, then German, then returns the key itself, so a missing text stays
// recognisable. An unknown language is treated as German from the start.
std::string nachschlagen(const Tabelle& tabelle, std::string_view sprache,
                         std::string_view schluessel) {
    auto de = tabelle.find("de");
    auto sp = tabelle.find(sprache);
    if (sp == tabelle.end()) sp = de;
    if (sp != tabelle.end()) {
        if (auto it = sp->second.find(schluessel); it != sp->second.end()) return it->second;
    }
    if (de != tabelle.end()) {
        if (auto it = de->second.find(schluessel); it != de->second.end()) return it->second;
    }
    return std::string(schluessel);
}

std::string fest(double wert, int nachkommastellen) {
    if (std::isnan(wert)) return "nan";
    if (std::isinf(wert)) return wert < 0 ? "-inf" : "inf";
    // to_chars ignores the C locale: a German locale set by Qt must not turn 0.45 into "0,45".
    char puffer[400];
    // The largest double has 309 digits before the point, so with sign and point 400 bytes hold
    // any value with up to 89 decimals. Only longer requests reach the larger buffer below.
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert,
                                        std::chars_format::fixed, nachkommastellen);
    if (fehler == std::errc{}) return std::string(puffer, ende);
    std::string gross(static_cast<size_t>(nachkommastellen) + 400, '\0');
    auto [ende2, fehler2] = std::to_chars(gross.data(), gross.data() + gross.size(), wert,
                                          std::chars_format::fixed, nachkommastellen);
    if (fehler2 != std::errc{}) return {};
    gross.resize(static_cast<size_t>(ende2 - gross.data()));
    return gross;
}

namespace {

// Shortest text that reads back as the same double, independent of the locale.
std::string kurz(double wert) {
    char puffer[64];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    if (fehler != std::errc{}) return {};
    return std::string(puffer, ende);
}

// Replacing every point is enough, because to_chars writes no thousands separators; the only point
// is the decimal one.
std::string mit_komma(std::string text, char komma) {
    if (komma != '.')
        for (char& c : text)
            if (c == '.') c = komma;
    return text;
}

// ok tells an empty text value, which is a valid result, from a spec that does not fit. A string
// value accepts only an empty spec, and integers with a spec are converted to double first.
std::string einsetzen(const Wert& wert, std::string_view spec, Zahlform form, bool& ok) {
    ok = true;
    double zahl = 0.0;
    bool ist_zahl = true;
    if (auto* g = std::get_if<long long>(&wert)) {
        if (spec.empty()) return std::to_string(*g);
        zahl = static_cast<double>(*g);
    } else if (auto* d = std::get_if<double>(&wert)) {
        if (spec.empty()) return mit_komma(kurz(*d), form.komma);
        zahl = *d;
    } else {
        ist_zahl = false;
        if (spec.empty()) return std::get<std::string>(wert);
    }
    // Supported specs: .Nf and .N%
    if (ist_zahl && spec.size() >= 3 && spec[0] == '.') {
        int stellen = 0;
        size_t i = 1;
        while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9') {
            stellen = stellen * 10 + (spec[i] - '0');
            ++i;
        }
        // The digits must be followed by exactly one last character: in ".2f" they end at i = 2,
        // the last position, while ".2fx" is refused.
        if (i == spec.size() - 1 && i > 1) {
            if (spec[i] == 'f') return mit_komma(fest(zahl, stellen), form.komma);
            // The value is a fraction: 0.456 with ".1%" gives "45,6 %" in the German form.
            if (spec[i] == '%')
                return mit_komma(fest(zahl * 100.0, stellen), form.komma) +
                       (form.abstand_vor_prozent ? " %" : "%");
        }
    }
    ok = false;
    return {};
}

}  // namespace

Zahlform zahlform(std::string_view sprache) {
    if (sprache == "de") return {',', true};
    return {};
}

std::string formatieren(std::string_view text, const Werte& werte, Zahlform form) {
    std::string aus;
    aus.reserve(text.size() + 16);
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // Doubled braces are checked before placeholders, so "{{name}}" comes out as "{name}" and
        // is not filled.
        if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            aus += '{';
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
            aus += '}';
            i += 2;
            continue;
        }
        if (c == '{') {
            size_t ende = text.find('}', i + 1);
            if (ende != std::string_view::npos) {
                std::string_view innen = text.substr(i + 1, ende - i - 1);
                std::string_view name = innen, spec;
                // Only the first colon separates name and spec: "{anteil:.1%}" gives "anteil" and
                // ".1%".
                if (size_t doppelpunkt = innen.find(':'); doppelpunkt != std::string_view::npos) {
                    name = innen.substr(0, doppelpunkt);
                    spec = innen.substr(doppelpunkt + 1);
                }
                for (const auto& [n, w] : werte) {
                    if (n == name) {
                        bool ok = false;
                        std::string teil = einsetzen(w, spec, form, ok);
                        if (ok) {
                            aus += teil;
                            i = ende + 1;
                            // Leaves the search loop and also skips the copying of "{" below.
                            goto weiter;
                        }
                        // The first value with this name decides; after a refused spec no later
                        // one of the same name is tried.
                        break;
                    }
                }
            }
        }
        // An unfilled "{" is copied alone and the scan goes on right behind it, so "{unbekannt}"
        // passes through unchanged.
        aus += c;
        ++i;
    weiter:;
    }
    return aus;
}

// The result is UTF-8 on every platform, whereas path::string() would use the code page on
// Windows; pfad_aus is the way back.
std::string pfad_text(const std::filesystem::path& pfad) {
    std::u8string text = pfad.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path pfad_aus(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace texte
