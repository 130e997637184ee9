/*
 * Works on the raw text of a sidecar without building an XML tree. One function counts elements
 * and attributes and finds the largest group that shares a parent or prefix, one tests whether the
 * text opens like an XMP packet, and one computes a checksum. They keep no state between calls and
 * do not call each other, so their order is free. The first two accept malformed text and stay
 * within its bounds.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "culling/ausschuss/intern/xmp_intern.h"

namespace culling::detail {

namespace {

// pos may equal text.size(), where substr yields an empty view; beyond that substr throws, so
// callers must keep pos within the text.
bool beginnt_mit(std::string_view text, std::size_t pos, std::string_view anfang) {
    return text.substr(pos, anfang.size()) == anfang;
}

bool ist_leer(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

XmpKnoten xmp_knoten(std::string_view text) {
    // The bottom entry of both stacks stands for the document itself and is not popped, so back()
    // is valid even before the first tag. The stacks grow and shrink together.
    XmpKnoten k;
    // Per open element: its children so far, and whether it is an rdf:Description.
    std::vector<std::size_t> kinder{0};
    std::vector<bool> beschreibung{false};
    std::map<std::string, std::size_t, std::less<>> oben;  // top-level properties per prefix
    // Raises the total and one group's counter, and updates the maximum at once, so no group has
    // to be looked at again at the end.
    auto zaehlen = [&](std::size_t& z) {
        ++k.gesamt;
        k.geschwister = std::max(k.geschwister, ++z);
    };
    // Without a colon find returns npos and the whole name is the prefix: "xmp:Rating" gives
    // "xmp", "Label" gives "Label".
    auto praefix = [](std::string_view name) { return name.substr(0, name.find(':')); };
    auto ist_name = [](char c) {
        return c != '>' && c != '/' && c != '=' && c != ' ' && c != '\t' && c != '\n' && c != '\r';
    };
    const std::size_t n = text.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (text[i] != '<') continue;
        const char c = text[i + 1];
        if (c == '?' || c == '!') continue;
        if (c == '/') {
            // A surplus closing tag is ignored, which protects the bottom entry.
            if (kinder.size() > 1) {
                kinder.pop_back();
                beschreibung.pop_back();
            }
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && ist_name(text[j])) ++j;
        const std::string_view name = text.substr(i + 1, j - i - 1);
        // Properties directly under an rdf:Description are grouped by prefix across the whole
        // text. xmp:Rating in one Description and xmp:Label in another give 2 for "xmp".
        if (beschreibung.back())
            zaehlen(oben[std::string(praefix(name))]);
        else
            zaehlen(kinder.back());
        const bool ist_beschreibung = name == "rdf:Description";
        std::size_t attribute = 0;
        std::size_t name_anfang = j;
        for (; j < n && text[j] != '>'; ++j) {
            const char z = text[j];
            // A quoted value is jumped over whole, so a '>' or '=' inside it neither ends the tag
            // nor counts as an attribute. Without a closing quote j goes to the last character and
            // the loop ends.
            if (z == '"' || z == '\'') {
                const std::size_t ende = text.find(z, j + 1);
                j = ende == std::string_view::npos ? n - 1 : ende;
                name_anfang = j + 1;
            } else if (z == '=') {
                while (name_anfang < j && !ist_name(text[name_anfang])) ++name_anfang;
                // Attributes of a Description are the short form of properties, so they share the
                // per-prefix counters with its child elements. A namespace declaration counts
                // under "xmlns".
                if (ist_beschreibung)
                    zaehlen(oben[std::string(praefix(text.substr(name_anfang, j - name_anfang)))]);
                else
                    zaehlen(attribute);
            } else if (!ist_name(z)) {
                name_anfang = j + 1;
            }
        }
        // A tag closing itself with "/>" gets no stack entry, because no closing tag will follow
        // to remove it.
        const bool leer = j < n && j > 0 && text[j - 1] == '/';
        if (!leer) {
            // For other elements, attributes and children share one counter: two attributes and
            // one child make a group of 3. A Description starts at 0, its attributes being in oben
            // already.
            kinder.push_back(ist_beschreibung ? 0 : attribute);
            beschreibung.push_back(ist_beschreibung);
        }
        // Continues behind the tag, so the scan only moves forward.
        i = j;
    }
    return k;
}

bool sieht_wie_xmp_aus(std::string_view text) {
    std::size_t pos = 0;
    if (beginnt_mit(text, 0, "\xEF\xBB\xBF")) pos = 3;
    for (;;) {
        while (pos < text.size() && ist_leer(text[pos])) ++pos;
        // XML declaration, packet header, comments: skipped up to their end.
        std::string_view ende;
        if (beginnt_mit(text, pos, "<?"))
            ende = "?>";
        else if (beginnt_mit(text, pos, "<!--"))
            ende = "-->";
        else
            break;
        // Searching from pos + 2 keeps the '?' of the opening from serving as the end too: "<?>"
        // is not closed. An unclosed section means no XMP.
        const std::size_t schluss = text.find(ende, pos + 2);
        if (schluss == std::string_view::npos) return false;
        pos = schluss + ende.size();
    }
    for (std::string_view wurzel : {"<x:xmpmeta", "<x:xapmeta", "<rdf:RDF"}) {
        if (!beginnt_mit(text, pos, wurzel)) continue;
        // The name must end here, so "<rdf:RDFx" is refused, as is a text that breaks off right
        // after the name.
        const std::size_t danach = pos + wurzel.size();
        if (danach < text.size() && (ist_leer(text[danach]) || text[danach] == '>')) return true;
    }
    return false;
}

// FIPS 180-4, written out: the engine links no crypto library for one checksum.
std::string sha256_hex(std::string_view daten) {
    static constexpr std::array<std::uint32_t, 64> K{
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    std::array<std::uint32_t, 8> h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // n must lie between 1 and 31, since a shift by 32 would be undefined; the calls below use 2
    // to 25.
    auto rechts = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };

    // Padding fills up to whole 64-byte blocks: 0x80, zeros up to 56 mod 64, then the bit length
    // in 8 bytes, highest first. 3 bytes give one block; 56 bytes no longer leave room for the
    // length and give two.
    std::string block(daten);
    const std::uint64_t bits = static_cast<std::uint64_t>(daten.size()) * 8;
    block += static_cast<char>(0x80);
    while (block.size() % 64 != 56) block += '\0';
    for (int i = 7; i >= 0; --i) block += static_cast<char>((bits >> (8 * i)) & 0xff);

    for (std::size_t anfang = 0; anfang < block.size(); anfang += 64) {
        std::array<std::uint32_t, 64> w{};
        // Bytes are read highest first. The cast to unsigned char keeps bytes from 0x80 up from
        // being sign-extended over the rest of the word.
        for (int i = 0; i < 16; ++i)
            for (int b = 0; b < 4; ++b)
                w[i] = (w[i] << 8) | static_cast<unsigned char>(block[anfang + 4 * i + b]);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 =
                rechts(w[i - 15], 7) ^ rechts(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rechts(w[i - 2], 17) ^ rechts(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::array<std::uint32_t, 8> v = h;
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t s1 = rechts(v[4], 6) ^ rechts(v[4], 11) ^ rechts(v[4], 25);
            const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const std::uint32_t t1 = v[7] + s1 + ch + K[i] + w[i];
            const std::uint32_t s0 = rechts(v[0], 2) ^ rechts(v[0], 13) ^ rechts(v[0], 22);
            const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const std::uint32_t t2 = s0 + maj;
            // The right side is built completely from the old values before v is assigned.
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        for (int i = 0; i < 8; ++i) h[i] += v[i];
    }
    static constexpr char ziffern[] = "0123456789abcdef";
    std::string hex;
    // Every word gives eight digits, leading zeros included, so the result is always 64 characters
    // long.
    for (std::uint32_t wort : h)
        for (int i = 28; i >= 0; i -= 4) hex += ziffern[(wort >> i) & 0xf];
    return hex;
}

}  // namespace culling::detail
