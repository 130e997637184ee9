/*
 * Reads a file into memory, tells its format by its leading bytes, and takes the picture size
 * straight from PNG, WebP and TIFF headers without starting a decoder. The size parsers trust the
 * Format they are given and check little of the signature themselves, so format_erkennen has to
 * run before kopf_groesse. An empty size means the header gave none, and codec_dekodieren turns
 * that into Beschaedigt. For PNG it then passes the bytes through png_bereinigt before decoding.
 * Nothing here keeps state between calls.
 */
#include <cstring>
#include <string>
#include <system_error>

#include "culling/bild/intern/bild_intern.h"
#include "datei/datei.h"

namespace culling::detail {

namespace {

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

std::uint32_t le32(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
           p[0];
}

std::uint32_t le24(const unsigned char* p) {
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

cv::Size gekappt(std::uint64_t b, std::uint64_t h) {
    // Sizes beyond int are reported as a size over MAX_PIXEL so that the caller refuses them.
    constexpr std::uint64_t grenze = 1u << 30;
    // The capped sides multiply to 2^60, which still fits the caller's 64-bit pixel count and is
    // far over MAX_PIXEL.
    if (b > grenze || h > grenze) return {1 << 30, 1 << 30};
    return {static_cast<int>(b), static_cast<int>(h)};
}

cv::Size png_groesse(Bytes d) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height (big endian).
    if (d.size() < 24 || std::memcmp(d.data() + 12, "IHDR", 4) != 0) return {};
    return gekappt(be32(d.data() + 16), be32(d.data() + 20));
}

cv::Size webp_groesse(Bytes d) {
    // The furthest byte read below is at offset 29, the last one of the height in both VP8X and
    // VP8.
    if (d.size() < 30) return {};
    const unsigned char* c = d.data() + 12;
    // VP8X stores each side minus one in 24 bits: 3f 06 00 is 1599, so the width is 1600.
    if (std::memcmp(c, "VP8X", 4) == 0) return gekappt(le24(c + 12) + 1ull, le24(c + 15) + 1ull);
    if (std::memcmp(c, "VP8L", 4) == 0) {
        // Signature byte 0x2f, then 14 bits width-1 and 14 bits height-1.
        const std::uint32_t bits = le32(c + 9);
        return gekappt((bits & 0x3fff) + 1ull, ((bits >> 14) & 0x3fff) + 1ull);
    }
    if (std::memcmp(c, "VP8 ", 4) == 0) {
        // Frame tag (3 bytes), start code (3 bytes), then 14-bit width and height.
        const unsigned char* f = c + 8;
        const std::uint32_t b = (f[6] | (f[7] << 8)) & 0x3fff;
        const std::uint32_t h = (f[8] | (f[9] << 8)) & 0x3fff;
        return gekappt(b, h);
    }
    return {};
}

cv::Size tiff_groesse(Bytes d) {
    if (d.size() < 8) return {};
    const bool le = d[0] == 'I';
    auto u16 = [&](std::size_t o) -> std::uint32_t {
        return le ? (d[o] | (d[o + 1] << 8)) : ((d[o] << 8) | d[o + 1]);
    };
    auto u32 = [&](std::size_t o) -> std::uint32_t {
        return le ? le32(d.data() + o) : be32(d.data() + o);
    };
    const std::size_t ifd = u32(4);
    if (ifd + 2 > d.size()) return {};
    const std::size_t n = u16(ifd);
    std::uint64_t b = 0, h = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        // A directory running past the end stops the search; sizes found before that point still
        // count.
        if (e + 12 > d.size()) break;
        const std::uint32_t tag = u16(e), typ = u16(e + 2);
        // Type 3 is a 16-bit value at the front of the 4-byte field. Big-endian 06 40 00 00 must
        // give 1600; read as 32 bits it would be 104857600.
        const std::uint32_t wert = typ == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 256) b = wert;
        if (tag == 257) h = wert;
    }
    if (b == 0 || h == 0) return {};
    return gekappt(b, h);
}

}  // namespace

Ergebnis<std::string> datei_lesen(const fs::path& pfad, std::uintmax_t hoechstens) {
    std::string daten;
    const datei::Status s = datei::lesen(pfad, daten, hoechstens);
    if (s.ok()) return daten;
    const std::error_code grund = s.code();
    if (grund == std::errc::no_such_file_or_directory)
        return Fehler{Messfehler::DateiFehlt, s.text()};
    if (grund == std::errc::file_too_large) return Fehler{Messfehler::ZuGross, s.text()};
    return Fehler{Messfehler::NichtLesbar, s.text()};
}

// Three outcomes: nullopt for a broken chunk structure, an empty vector when nothing had to go and
// the caller keeps using its own bytes, otherwise the shortened copy.
std::optional<std::vector<unsigned char>> png_bereinigt(Bytes d) {
    constexpr std::size_t SIGNATUR = 8;
    if (d.size() < SIGNATUR) return std::nullopt;
    std::vector<unsigned char> aus;
    bool weggelassen = false;
    bool erster = true;
    std::size_t stelle = SIGNATUR;
    while (stelle < d.size()) {
        // Length, type and checksum take 12 bytes even in an empty chunk; this check also keeps
        // the subtraction below from wrapping.
        if (d.size() - stelle < 12) return std::nullopt;
        const std::uint32_t laenge = be32(d.data() + stelle);
        // A length beyond the file (or beyond PNG's own limit) is what makes decoders allocate
        // gigabytes for a small file.
        if (laenge > 0x7fffffffu || laenge > d.size() - stelle - 12) return std::nullopt;
        const unsigned char* typ = d.data() + stelle + 4;
        if (erster && std::memcmp(typ, "IHDR", 4) != 0) return std::nullopt;
        erster = false;
        const std::size_t ende = stelle + 12 + laenge;
        // Critical chunks (upper-case first letter) and transparency; text, profiles and the
        // like only cost memory here.
        const bool behalten = (typ[0] & 0x20) == 0 || std::memcmp(typ, "tRNS", 4) == 0;
        if (behalten) {
            if (weggelassen) aus.insert(aus.end(), d.begin() + stelle, d.begin() + ende);
        } else if (!weggelassen) {
            weggelassen = true;
            // The copy starts only at the first dropped chunk and takes over everything before it,
            // signature included, so a file with nothing to drop costs no second buffer.
            aus.assign(d.begin(), d.begin() + stelle);
        }
        stelle = ende;
        if (std::memcmp(typ, "IEND", 4) == 0) break;
    }
    if (!weggelassen) return std::vector<unsigned char>{};
    return aus;
}

Format format_erkennen(Bytes d) {
    if (d.size() >= 3 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff) return Format::Jpeg;
    if (d.size() >= 8 && std::memcmp(d.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return Format::Png;
    // Compared by length, since both TIFF marks contain a zero byte that would end a string
    // comparison.
    if (d.size() >= 4 &&
        (std::memcmp(d.data(), "II*\0", 4) == 0 || std::memcmp(d.data(), "MM\0*", 4) == 0))
        return Format::Tiff;
    if (d.size() >= 12 && std::memcmp(d.data(), "RIFF", 4) == 0 &&
        std::memcmp(d.data() + 8, "WEBP", 4) == 0)
        return Format::Webp;
    return Format::Unbekannt;
}

cv::Size kopf_groesse(Format format, Bytes daten) {
    switch (format) {
        case Format::Png:
            return png_groesse(daten);
        case Format::Webp:
            return webp_groesse(daten);
        case Format::Tiff:
            return tiff_groesse(daten);
        // JPEG gets no size here; jpeg_dekodieren reads and checks its own header.
        default:
            return {};
    }
}

}  // namespace culling::detail
