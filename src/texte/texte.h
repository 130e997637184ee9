// Text lookup and formatting shared by the interface's and the engine's text tables.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace texte {

// A value for a named placeholder: whole numbers and texts are inserted as they are,
// reals only through a format spec (.0f, .2f, .0%, .1%) or in their shortest form.
using Wert = std::variant<long long, double, std::string>;
using Werte = std::vector<std::pair<std::string, Wert>>;

// language code -> key -> text
using Tabelle = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;

// The text for the key in the language; German when the language or the key is missing there;
// the key itself when German lacks it too.
std::string nachschlagen(const Tabelle& tabelle, std::string_view sprache,
                         std::string_view schluessel);

// How a language writes numbers in its texts: German "0,45" and "46 %", English "0.45" and
// "46%". The default is the point, for texts that programs read.
struct Zahlform {
    char komma = '.';
    bool abstand_vor_prozent = false;
};
Zahlform zahlform(std::string_view sprache);

// Substitutes {name} and {name:spec} and turns {{ and }} into single braces; reals in the
// number form given. A placeholder without a value stays as written.
std::string formatieren(std::string_view text, const Werte& werte, Zahlform form = {});

// Fixed-point text of a real: exact value of the double, ties to even (printf semantics).
std::string fest(double wert, int nachkommastellen);

// UTF-8 text of a path and back (C++20's u8string is a char8_t string).
std::string pfad_text(const std::filesystem::path& pfad);
std::filesystem::path pfad_aus(std::string_view utf8);

}  // namespace texte
