/*
 * Converts text between stored entries and exchange formats: it escapes, splits and folds lines,
 * derives name-based ids, formats UTC stamps and turns bytes of unknown encoding into UTF-8. On
 * the reading side utf16 has to be asked first, because als_utf8 knows no UTF-16 mark and would
 * treat such input as another encoding. als_utf8 collects the lines where it put U+FFFD, and
 * ersetzte_melden turns them into messages. These messages and those from melden land in the same
 * Eingelesen and share one upper limit. The functions keep no state between calls.
 */
#include <cstdio>
#include <cstring>

#include "datei/text.h"
#include "models_db/intern/austausch_intern.h"
#include "models_db/text.h"

namespace models_db::intern {

// CR LF, a lone CR and a lone LF all become the two characters \n, so text_demaskieren gives LF
// back for each of them. The text a;b, CR LF, c comes out as a\;b\nc.
std::string text_maskieren(std::string_view text) {
    std::string aus;
    aus.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\':
                aus += "\\\\";
                break;
            case ',':
                aus += "\\,";
                break;
            case ';':
                aus += "\\;";
                break;
            case '\n':
                aus += "\\n";
                break;
            case '\r':
                aus += "\\n";
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                break;
            default:
                // Control characters are dropped, except the tab; the break leaves the switch, not
                // the loop. Without the cast, bytes from 0x80 up would be negative where char is
                // signed, and umlauts would vanish here.
                if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) break;
                aus += c;
        }
    }
    return aus;
}

// A backslash stands for the character after it, except that n and N give a line feed. An unknown
// escape such as \x therefore yields plain x.
std::string text_demaskieren(std::string_view text) {
    std::string aus;
    aus.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash as the last byte is kept as it is, since there is no byte after it to read.
        if (text[i] != '\\' || i + 1 == text.size()) {
            aus += text[i];
            continue;
        }
        const char c = text[++i];
        aus += c == 'n' || c == 'N' ? '\n' : c;
    }
    return aus;
}

// The parts are views into text, which must outlive them, and they still hold their escapes. Split
// first and unescape each part afterwards: a\,b,c split at the comma gives a\,b and c, while the
// other order would give three parts.
std::vector<std::string_view> teilen_unmaskiert(std::string_view text, char trenner) {
    std::vector<std::string_view> teile;
    std::size_t anfang = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            // Skips the escaped character, so that it cannot count as a separator.
            ++i;
        } else if (text[i] == trenner) {
            teile.push_back(text.substr(anfang, i - anfang));
            anfang = i + 1;
        }
    }
    // The rest after the last separator is added even when empty, so n separators give n + 1 parts
    // and empty text gives one empty part.
    teile.push_back(text.substr(std::min(anfang, text.size())));
    return teile;
}

// Folds one line into pieces of at most 75 octets, not counting the CR LF. 200 ASCII bytes become
// pieces of 75, 74 and 51 bytes, the last two with a space in front. An empty line still yields
// its CR LF.
void zeile_anhaengen(std::string& aus, std::string_view zeile) {
    constexpr std::size_t OKTETTE = 75;
    bool erste = true;
    while (true) {
        // A continuation line begins with a space, which counts towards its 75 octets.
        const std::size_t platz = erste ? OKTETTE : OKTETTE - 1;
        if (!erste) aus += ' ';
        if (zeile.size() <= platz) {
            aus.append(zeile);
            aus += "\r\n";
            return;
        }
        // Here zeile is longer than platz, so zeile[ende] exists. The cut moves back until a
        // character starts at it: with a two-byte character at 74 and 75, ende goes from 75 to 74
        // and the character moves whole to the next line.
        std::size_t ende = platz;
        while (ende > 0 && (static_cast<unsigned char>(zeile[ende]) & 0xc0) == 0x80) --ende;
        if (ende == 0) ende = platz;  // no character start within reach: not UTF-8 anyway
        aus.append(zeile.substr(0, ende));
        aus += "\r\n";
        zeile.remove_prefix(ende);
        erste = false;
    }
}

namespace {

// n must lie between 1 and 31, as a shift by 32 would be undefined; sha1 uses 1, 5 and 30.
std::uint32_t _links(std::uint32_t wert, int n) { return (wert << n) | (wert >> (32 - n)); }

}  // namespace

// Works on a padded copy of the whole input, so it needs about as much memory again. The five
// words in h carry the state from one 64-byte block to the next.
std::array<std::uint8_t, 20> sha1(std::string_view daten) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string nachricht(daten);
    // Taken before the padding, because the trailer states the length of the input alone.
    const std::uint64_t bits = static_cast<std::uint64_t>(daten.size()) * 8;
    // The padding fills the last block exactly: 3 bytes plus 0x80 plus 52 zeros make 56, and the 8
    // length bytes make 64. An input of 56 bytes has no room left for the length and grows to 128.
    nachricht += static_cast<char>(0x80);
    while (nachricht.size() % 64 != 56) nachricht += '\0';
    for (int i = 7; i >= 0; --i) nachricht += static_cast<char>((bits >> (i * 8)) & 0xff);
    for (std::size_t block = 0; block < nachricht.size(); block += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            // Read as unsigned, so that bytes from 0x80 up do not spread their sign into the
            // higher bits of the word.
            const auto* p =
                reinterpret_cast<const unsigned char*>(nachricht.data() + block + i * 4);
            w[i] = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                   (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
        }
        for (int i = 16; i < 80; ++i) w[i] = _links(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t t = _links(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = _links(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<std::uint8_t, 20> ergebnis{};
    for (int i = 0; i < 20; ++i)
        ergebnis[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return ergebnis;
}

// Hashes the 16 raw namespace bytes followed by the name and uses the first 16 of the 20 hash
// bytes. The same namespace and name give the same id on every call.
std::string uuid_v5(const std::array<std::uint8_t, 16>& namensraum, std::string_view name) {
    std::string eingabe(reinterpret_cast<const char*>(namensraum.data()), namensraum.size());
    eingabe.append(name);
    auto h = sha1(eingabe);
    // The upper half of byte 6 becomes the version 5, and the top two bits of byte 8 become 10, so
    // the 17th hex digit is 8, 9, a or b.
    h[6] = static_cast<std::uint8_t>((h[6] & 0x0f) | 0x50);
    h[8] = static_cast<std::uint8_t>((h[8] & 0x3f) | 0x80);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string aus;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) aus += '-';
        aus += HEX[h[i] >> 4];
        aus += HEX[h[i] & 15];
    }
    return aus;
}

// floor rounds towards the past, which keeps the time of day from going negative before 1970: half
// a second before the epoch gives 19691231T235959Z.
std::string utc_stempel(std::chrono::system_clock::time_point zeitpunkt) {
    using namespace std::chrono;
    const auto sekunden = floor<seconds>(zeitpunkt);
    const auto tag = floor<days>(sekunden);
    const year_month_day datum{tag};
    const hh_mm_ss zeit{sekunden - tag};
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%04d%02u%02uT%02d%02d%02dZ",
                  static_cast<int>(datum.year()), static_cast<unsigned>(datum.month()),
                  static_cast<unsigned>(datum.day()), static_cast<int>(zeit.hours().count()),
                  static_cast<int>(zeit.minutes().count()),
                  static_cast<int>(zeit.seconds().count()));
    return puffer;
}

namespace {

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t CP1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, so cp must stay below 0x10000; the callers pass single bytes, CP1252
// entries or U+FFFD. 0x20AC becomes e2 82 ac.
void _utf8_anhaengen(std::string& aus, char32_t cp) {
    if (cp < 0x80) {
        aus += static_cast<char>(cp);
    } else if (cp < 0x800) {
        aus += static_cast<char>(0xc0 | (cp >> 6));
        aus += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        aus += static_cast<char>(0xe0 | (cp >> 12));
        aus += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        aus += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

}  // namespace

namespace {

// Length of the valid UTF-8 sequence at text[i] (1 for ASCII), 0 when none starts there.
std::size_t _folge(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return 1;
    // 0xc0, 0xc1 and everything above 0xf4 cannot start a valid sequence, and neither can a
    // continuation byte.
    const std::size_t n = b >= 0xc2 && b <= 0xdf   ? 2
                          : b >= 0xe0 && b <= 0xef ? 3
                          : b >= 0xf0 && b <= 0xf4 ? 4
                                                   : 0;
    if (n == 0 || i + n > text.size()) return 0;
    return datei::ist_utf8(text.substr(i, n)) ? n : 0;
}

// Notes the line of a U+FFFD, once per line.
void _zeile_merken(std::vector<std::size_t>* ersetzt, std::size_t zeile) {
    // Comparing with the last entry is enough, because the callers go through the text with rising
    // line numbers. ersetzt may be null when nobody wants the lines.
    if (ersetzt && (ersetzt->empty() || ersetzt->back() != zeile)) ersetzt->push_back(zeile);
}

// UTF-8 with U+FFFD for each byte that starts no valid sequence.
std::string _utf8_ersetzt(std::string_view text, std::vector<std::size_t>* ersetzt) {
    std::string aus;
    aus.reserve(text.size() + 16);
    std::size_t zeile = 1;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = _folge(text, i);
        if (text[i] == '\n') ++zeile;
        if (n == 0) {
            _zeile_merken(ersetzt, zeile);
            aus += "\xef\xbf\xbd";
            // Moves on by one byte, so a three-byte character cut off after two bytes leaves two
            // U+FFFD.
            ++i;
        } else {
            aus.append(text, i, n);
            i += n;
        }
    }
    return aus;
}

}  // namespace

// Recognises UTF-16 by its byte-order mark alone, in either byte order.
bool utf16(std::string_view text) {
    return text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff");
}

std::string als_utf8(std::string_view text, std::vector<std::size_t>* ersetzt) {
    // A byte-order mark means UTF-8, whatever follows.
    if (text.starts_with("\xef\xbb\xbf")) return _utf8_ersetzt(text.substr(3), ersetzt);
    if (datei::ist_utf8(text)) return std::string(text);
    // One stray byte does not make a UTF-8 file Windows-1252: the file is UTF-8 when its valid
    // multi-byte sequences outnumber the bytes that fit none.
    std::size_t gueltig = 0, ungueltig = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = _folge(text, i);
        gueltig += n > 1;
        ungueltig += n == 0;
        i += n == 0 ? 1 : n;
    }
    // With two intact umlauts and one stray byte, 2 > 1 keeps the file UTF-8. A tie goes to
    // Windows-1252.
    if (gueltig > ungueltig) return _utf8_ersetzt(text, ersetzt);
    // Spreadsheets on Windows save "CSV" in the ANSI code page unless told UTF-8.
    std::string aus;
    aus.reserve(text.size() + text.size() / 4);
    std::size_t zeile = 1;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\n') ++zeile;
        // Outside 0x80 to 0x9f a Windows-1252 byte equals its code point: 0xE4 is U+00E4 and
        // becomes c3 a4.
        if (b >= 0x80 && b < 0xa0) {
            if (!CP1252[b - 0x80]) _zeile_merken(ersetzt, zeile);
            _utf8_anhaengen(aus, CP1252[b - 0x80] ? CP1252[b - 0x80] : char32_t{0xFFFD});
        } else {
            _utf8_anhaengen(aus, b);
        }
    }
    return aus;
}

// Leaves fehlerhaft alone, unlike melden, because a replaced character does not cost the row.
void ersetzte_melden(Eingelesen& ergebnis, const std::vector<std::size_t>& zeilen) {
    for (const std::size_t zeile : zeilen) {
        if (ergebnis.meldungen.size() >= MELDUNGEN_HOECHSTENS) break;
        ergebnis.meldungen.push_back(meldung(Importmeldung::Art::nicht_utf8, zeile));
    }
}

std::string kurz(std::string_view wert) {
    constexpr std::size_t ZEICHEN = 60;
    const std::string_view anfang = erste_zeichen(wert, ZEICHEN);
    std::string aus(anfang);
    for (char& c : aus)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    // A shorter byte length than the original shows that something was cut; the ellipsis comes on
    // top of the 60 characters.
    if (anfang.size() < wert.size()) aus += "\xe2\x80\xa6";
    return aus;
}

Importmeldung meldung(Importmeldung::Art art, std::size_t zeile, std::string spalte,
                      std::string wert) {
    Importmeldung m;
    m.art = art;
    m.zeile = zeile;
    m.spalte = std::move(spalte);
    m.wert = std::move(wert);
    return m;
}

// Counts past the limit for messages too, so fehlerhaft can be larger than the number of messages
// kept.
void melden(Eingelesen& ergebnis, Importmeldung meldung) {
    ++ergebnis.fehlerhaft;
    if (ergebnis.meldungen.size() < MELDUNGEN_HOECHSTENS)
        ergebnis.meldungen.push_back(std::move(meldung));
}

}  // namespace models_db::intern
