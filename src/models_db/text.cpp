/*
 * Trims UTF-8 text, lower-cases it, compares it ignoring case and cuts it after a number of code
 * points. ASCII is handled directly, in blocks where possible, and utf8proc is asked only about
 * other characters. Bytes that are not valid UTF-8 are kept as they are instead of being dropped
 * or reported. The lower-casing functions share one writer, klein_schreiben, which relies on its
 * caller for enough room.
 */
#include "models_db/text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <utf8proc.h>

namespace models_db {

namespace {

// Decodes one code point at text[i]; on invalid bytes gives -1 and a length of 1.
std::int32_t _dekodieren(std::string_view text, std::size_t i, std::size_t& laenge) noexcept {
    utf8proc_int32_t cp = -1;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                              static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    // utf8proc gives a negative code for invalid bytes and 0 for no input. The length of 1 makes
    // sure that a caller stepping by it still moves on.
    if (n <= 0) {
        laenge = 1;
        return -1;
    }
    laenge = static_cast<std::size_t>(n);
    return cp;
}

bool _ist_leerraum(std::int32_t cp) noexcept {
    // The -1 for invalid bytes also ends here and matches no range, so broken bytes are never
    // trimmed.
    if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0d) || (cp >= 0x1c && cp <= 0x1f);
    // U+0085 is a control character by category, so the test for separators below would miss it.
    // The no-break space U+00A0 is a space separator and is found there.
    if (cp == 0x85) return true;
    auto kategorie = utf8proc_category(cp);
    return kategorie == UTF8PROC_CATEGORY_ZS || kategorie == UTF8PROC_CATEGORY_ZL ||
           kategorie == UTF8PROC_CATEGORY_ZP;
}

constexpr std::array<char, 256> _ascii_klein_tabelle() {
    std::array<char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return t;
}
// Computed at compile time. Bytes from 0x80 up map to themselves, so the table is of use only for
// ASCII text.
constexpr auto ASCII_KLEIN = _ascii_klein_tabelle();

}  // namespace

// The result is a view into text and valid only as long as that is; a text of nothing but white
// space gives an empty view.
std::string_view trimmen_sicht(std::string_view text) {
    // Only the ends are looked at; most texts start and end with a plain ASCII character.
    std::size_t anfang = 0, ende = text.size();
    while (anfang < ende) {
        std::size_t laenge = 1;
        auto c = static_cast<unsigned char>(text[anfang]);
        auto cp = c < 0x80 ? static_cast<std::int32_t>(c) : _dekodieren(text, anfang, laenge);
        if (!_ist_leerraum(cp)) break;
        anfang += laenge;
    }
    while (ende > anfang) {
        std::size_t start = ende - 1;
        // Steps back from the last byte over at most three continuation bytes to the start of the
        // character. For U+00A0, stored as c2 a0, it goes from a0 to c2; the decoded length of 2
        // then reaches ende exactly and the character is cut.
        while (start > anfang && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80 &&
               ende - start < 4)
            --start;
        std::size_t laenge = 1;
        auto c = static_cast<unsigned char>(text[start]);
        auto cp = c < 0x80 ? static_cast<std::int32_t>(c)
                           : _dekodieren(text.substr(0, ende), start, laenge);
        // A broken sequence at the end is not white space; keep it.
        if (start + laenge != ende || !_ist_leerraum(cp)) break;
        ende = start;
    }
    return text.substr(anfang, ende - anfang);
}

std::string trimmen(std::string_view text) { return std::string(trimmen_sicht(text)); }

namespace {

// Simple lower case grows a character by at most half its bytes (2 -> 3).
constexpr std::size_t klein_groesste_laenge(std::size_t bytes) { return bytes + bytes / 2 + 4; }

// The mask tests the top bit of eight bytes at once, so byte order does not matter. memcpy is used
// because the address need not be aligned for a 64-bit read.
bool ist_ascii(std::string_view text) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t block;
        std::memcpy(&block, p + i, 8);
        if (block & 0x8080808080808080ULL) return false;
    }
    for (; i < n; ++i)
        if (p[i] & 0x80) return false;
    return true;
}

// Branch-free so that the compiler vectorises it.
void _ascii_klein(char* ziel, const char* quelle, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(quelle[i]);
        // The subtraction wraps around in an unsigned char, so one comparison covers both ends:
        // '@' gives 255 and '[' gives 26, both unchanged, while 'Z' gives 25 and gets the 32
        // added.
        ziel[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0));
    }
}

// Length of the ASCII run at the start of text.
std::size_t _ascii_lauf(std::string_view text) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t block;
        std::memcpy(&block, p + i, 8);
        // The block only shows that some byte is not ASCII; the loop below finds which one.
        if (block & 0x8080808080808080ULL) break;
    }
    while (i < n && !(p[i] & 0x80)) ++i;
    return i;
}

// Writes klein(text) to ziel, which has room for klein_groesste_laenge(text.size()) bytes;
// returns the end of what was written.
char* klein_schreiben(char* ziel, std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t lauf = _ascii_lauf(text.substr(i));
        _ascii_klein(ziel, text.data() + i, lauf);
        ziel += lauf;
        i += lauf;
        if (i == text.size()) break;
        std::size_t laenge;
        std::int32_t cp;
        auto c0 = static_cast<unsigned char>(text[i]);
        // 0xc0 and 0xc1 can only begin overlong forms, so they are left to the decoder, which
        // rejects them. For c3 84 the line below gives (3 << 6) | 4 = 0xc4.
        if (c0 >= 0xc2 && c0 <= 0xdf && i + 1 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) & 0xc0) == 0x80) {
            // Two-byte sequences (Latin, Greek, Cyrillic) are the common case; decode them inline.
            cp = ((c0 & 0x1f) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3f);
            laenge = 2;
        } else {
            cp = _dekodieren(text, i, laenge);
        }
        if (cp < 0) {
            *ziel++ = text[i];
        } else {
            // The result can be longer than the source: U+023A has two bytes, its lower case
            // U+2C65 three. That is why the target needs more room than the text.
            ziel += utf8proc_encode_char(utf8proc_tolower(cp),
                                         reinterpret_cast<utf8proc_uint8_t*>(ziel));
        }
        i += laenge;
    }
    return ziel;
}

}  // namespace

// Makes room for the longest possible result, writes straight into it and then cuts off the unused
// rest. text must not point into ziel, because the first resize may move the buffer.
void klein_anhaengen(std::string& ziel, std::string_view text) {
    auto alt = ziel.size();
    ziel.resize(alt + klein_groesste_laenge(text.size()));
    char* ende = klein_schreiben(ziel.data() + alt, text);
    ziel.resize(static_cast<std::size_t>(ende - ziel.data()));
}

std::string klein(std::string_view text) {
    std::string ergebnis;
    klein_anhaengen(ergebnis, text);
    return ergebnis;
}

bool gleich_klein(std::string_view a, std::string_view b) {
    if (ist_ascii(a) && ist_ascii(b)) {
        // Different lengths settle it only for ASCII. Elsewhere case can change the length: the
        // Kelvin sign U+212A has three bytes and its lower case is the plain k, so such pairs are
        // compared after lower-casing.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (ASCII_KLEIN[static_cast<unsigned char>(a[i])] !=
                ASCII_KLEIN[static_cast<unsigned char>(b[i])])
                return false;
        return true;
    }
    return klein(a) == klein(b);
}

// Counts lead bytes and takes their continuation bytes along, so no character is split: two
// characters of "Köln" are the three bytes of "Kö". A shorter text comes back whole.
std::string_view erste_zeichen(std::string_view text, std::size_t n) noexcept {
    std::size_t i = 0;
    for (std::size_t zeichen = 0; i < text.size() && zeichen < n; ++zeichen) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

}  // namespace models_db
