// Damaged, foreign and absurd files give an error, never a crash, an abort or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>

#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "fixtures.h"

namespace culling {
namespace {

using namespace fixtures;
using Bytes = std::vector<unsigned char>;

Bytes abgeschnitten(Bytes b, double anteil) {
    b.resize(static_cast<std::size_t>(b.size() * anteil));
    return b;
}

Bytes kodiert(const char* endung) {
    TempOrdner tmp;
    const fs::path p = tmp / (std::string("x") + endung);
    bild_schreiben(p, testbild(320, 240));
    return bytes_lesen(p);
}

Bytes dng_bytes(VorschauArt art) {
    TempOrdner tmp;
    DngOptionen o;
    o.vorschau = testbild(320, 240);
    o.art = art;
    dng_schreiben(tmp / "x.dng", o);
    return bytes_lesen(tmp / "x.dng");
}

// A DNG cut off in the middle of its JPEG preview.
Bytes dng_vorschau_abgeschnitten() {
    Bytes b = dng_bytes(VorschauArt::Jpeg);
    const unsigned char soi[] = {0xff, 0xd8, 0xff};
    const auto anfang = std::search(b.begin(), b.end(), std::begin(soi), std::end(soi));
    b.erase(anfang + 300, b.end());
    return b;
}

// A bitmap-preview DNG missing the last 1000 bytes of its preview (and the raw data after it):
// little enough that LibRaw still hands out a preview with an undefined end.
Bytes dng_bitmap_knapp_abgeschnitten() {
    Bytes b = dng_bytes(VorschauArt::Bitmap);
    b.resize(b.size() - 64 * 48 * 2 - 1000);
    return b;
}

void be16(Bytes& b, std::size_t o, unsigned v) {
    b[o] = static_cast<unsigned char>(v >> 8);
    b[o + 1] = static_cast<unsigned char>(v & 0xff);
}

// The frame header (SOF marker rahmen: 0xc0 baseline, 0xc2 progressive) claims this size.
Bytes jpeg_mit_groesse(Bytes b, unsigned char rahmen, unsigned seite) {
    for (std::size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xff && b[i + 1] == rahmen) {
            be16(b, i + 5, seite);
            be16(b, i + 7, seite);
            break;
        }
    return b;
}

// A real JPEG whose frame header claims 65000 x 65000 pixels.
Bytes jpeg_riesig() { return jpeg_mit_groesse(kodiert(".jpg"), 0xc0, 65000); }

// The IHDR claims this size (the CRC is not fixed: the size check comes first).
Bytes png_mit_groesse(std::uint32_t breite, std::uint32_t hoehe) {
    Bytes b = kodiert(".png");
    for (auto [o, wert] : {std::pair{16u, breite}, std::pair{20u, hoehe}})
        for (int k = 0; k < 4; ++k) b[o + k] = static_cast<unsigned char>(wert >> (24 - 8 * k));
    return b;
}

Bytes png_riesig() { return png_mit_groesse(100000, 100000); }

Bytes tiff_riesig() {
    // IFD with width and height 100000 as LONG, nothing else.
    return {'I',  'I',  42, 0,    8,    0, 0, 0, 2, 0, 0x00, 0x01, 4,    0,    1, 0, 0, 0, 0xa0,
            0x86, 0x01, 0,  0x01, 0x01, 4, 0, 1, 0, 0, 0,    0xa0, 0x86, 0x01, 0, 0, 0, 0, 0};
}

Bytes webp_riesig() {
    // VP8X canvas 100000 x 100000 (stored minus one, 24-bit little endian).
    Bytes b{'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P',
            'V', 'P', '8', 'X', 10, 0, 0, 0, 0,   0,   0,   0};
    for (int i = 0; i < 2; ++i) {
        b.push_back(0x9f);
        b.push_back(0x86);
        b.push_back(0x01);
    }
    return b;
}

// A JPEG cut in the middle of its scan and closed with an end marker, as a copy that broke off
// and a tool that "repaired" it leave it: libjpeg only warns, the lower part is flat grey.
Bytes jpeg_abgeschnitten_mit_ende() {
    Bytes b = abgeschnitten(kodiert(".jpg"), 0.6);
    b.push_back(0xff);
    b.push_back(0xd9);
    return b;
}

// A progressive JPEG of a few kilobytes whose frame claims 14142 x 14142 pixels: decoding it
// needs the coefficients of the whole picture (about 600 MB) before the first scan is read.
Bytes jpeg_progressiv_riesig() {
    return jpeg_mit_groesse(jpeg_progressiv_bytes(testbild(320, 240)), 0xc2, 14142);
}

// A PNG whose header claims more than a load may take (120 megapixels, 4 bytes each while
// decoding) though it stays under the pixel limit.
Bytes png_ueber_budget() { return png_mit_groesse(12000, 10000); }

// A text chunk whose length claims 2 GB in a small PNG.
Bytes png_chunk_zu_lang() {
    Bytes b = kodiert(".png");
    const Bytes chunk{0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't', 'a', '\0', 'b', 0, 0, 0, 0};
    b.insert(b.begin() + 33, chunk.begin(), chunk.end());  // right after IHDR
    return b;
}

// Bytes that libjpeg skips with a warning ("extraneous bytes before marker"): still a picture.
Bytes jpeg_mit_fremden_bytes() {
    Bytes b = kodiert(".jpg");
    const unsigned char marke[] = {0xff, 0xdb};
    const auto dqt = std::search(b.begin() + 2, b.end(), std::begin(marke), std::end(marke));
    b.insert(dqt, {0x12, 0x34, 0x56});
    return b;
}

struct Fall {
    const char* name;
    const char* datei;
    std::function<Bytes()> inhalt;  // empty function: the file does not exist
    Messfehler erwartet;
};

void PrintTo(const Fall& f, std::ostream* aus) { *aus << f.name << " (" << f.datei << ")"; }

class KaputteDatei : public ::testing::TestWithParam<Fall> {};

TEST_P(KaputteDatei, GibtEinenFehler) {
    const Fall& f = GetParam();
    TempOrdner tmp;
    const fs::path p = tmp / f.datei;
    if (f.inhalt) bytes_schreiben(p, f.inhalt());
    auto grau = _graustufen(p);
    ASSERT_FALSE(grau.ok());
    EXPECT_EQ(grau.fehler().art, f.erwartet) << grau.fehler().detail;
    auto vorschau = vorschau_laden(p, 400, 300);
    ASSERT_FALSE(vorschau.ok());
    EXPECT_EQ(vorschau.fehler().art, f.erwartet) << vorschau.fehler().detail;
}

#ifdef KADRONA_MIT_RAW
constexpr Messfehler RAW_FEHLER = Messfehler::RawVorschau;
#else
constexpr Messfehler RAW_FEHLER = Messfehler::RawBibliothek;
#endif

INSTANTIATE_TEST_SUITE_P(
    Faelle, KaputteDatei,
    ::testing::Values(
        Fall{"fehlt", "weg.jpg", {}, Messfehler::DateiFehlt},
        Fall{"raw_fehlt", "weg.nef", {}, Messfehler::DateiFehlt},
        Fall{"leer", "leer.jpg", [] { return Bytes{}; }, Messfehler::FormatUnbekannt},
        Fall{"leer_raw", "leer.nef", [] { return Bytes{}; }, RAW_FEHLER},
        Fall{"text_als_raw", "notiz.nef", [] { return Bytes{'h', 'a', 'l', 'l', 'o', '\n'}; },
             RAW_FEHLER},
        Fall{"text_als_jpeg", "notiz.jpg", [] { return Bytes{'h', 'a', 'l', 'l', 'o', '\n'}; },
             Messfehler::FormatUnbekannt},
        Fall{"jpeg_halb", "halb.jpg", [] { return abgeschnitten(kodiert(".jpg"), 0.5); },
             Messfehler::Beschaedigt},
        Fall{"jpeg_nur_kopf", "kopf.jpg", [] { return abgeschnitten(kodiert(".jpg"), 0.1); },
             Messfehler::Beschaedigt},
        Fall{"png_halb", "halb.png", [] { return abgeschnitten(kodiert(".png"), 0.5); },
             Messfehler::Beschaedigt},
        Fall{"tiff_halb", "halb.tif", [] { return abgeschnitten(kodiert(".tiff"), 0.5); },
             Messfehler::Beschaedigt},
        Fall{"webp_halb", "halb.webp", [] { return abgeschnitten(kodiert(".webp"), 0.5); },
             Messfehler::Beschaedigt},
        Fall{"dng_halb", "halb.dng", dng_vorschau_abgeschnitten, RAW_FEHLER},
        Fall{"dng_bitmap_halb", "halb.dng",
             [] { return abgeschnitten(dng_bytes(VorschauArt::Bitmap), 0.3); }, RAW_FEHLER},
        Fall{"dng_bitmap_knapp", "knapp.dng", dng_bitmap_knapp_abgeschnitten, RAW_FEHLER},
        Fall{"jpeg_abgeschnitten_mit_ende", "ende.jpg", jpeg_abgeschnitten_mit_ende,
             Messfehler::Beschaedigt},
        Fall{"jpeg_progressiv_riesig", "progressiv.jpg", jpeg_progressiv_riesig,
             Messfehler::ZuGross},
        Fall{"png_ueber_budget", "budget.png", png_ueber_budget, Messfehler::ZuGross},
        Fall{"png_chunk_zu_lang", "chunk.png", png_chunk_zu_lang, Messfehler::Beschaedigt},
        Fall{"jpeg_riesig", "riesig.jpg", jpeg_riesig, Messfehler::ZuGross},
        Fall{"png_riesig", "riesig.png", png_riesig, Messfehler::ZuGross},
        Fall{"tiff_riesig", "riesig.tif", tiff_riesig, Messfehler::ZuGross},
        Fall{"webp_riesig", "riesig.webp", webp_riesig, Messfehler::ZuGross}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KaputteDatei, OrdnerStattDatei) {
    TempOrdner tmp;
    fs::create_directory(tmp / "ordner.jpg");
    auto grau = _graustufen(tmp / "ordner.jpg");
    ASSERT_FALSE(grau.ok());
    EXPECT_EQ(grau.fehler().art, Messfehler::NichtLesbar);
}

TEST(KaputteDatei, WarnungenVonLibjpegSindKeinFehler) {
    TempOrdner tmp;
    bytes_schreiben(tmp / "fremd.jpg", jpeg_mit_fremden_bytes());
    auto grau = _graustufen(tmp / "fremd.jpg");
    ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
    EXPECT_EQ(grau.wert().size(), cv::Size(320, 240));
}

TEST(KaputteDatei, EndungLuegtUeberDenInhalt) {
    // A PNG named .jpg is read by its content.
    TempOrdner tmp;
    bytes_schreiben(tmp / "eigentlich_png.jpg", kodiert(".png"));
    auto grau = _graustufen(tmp / "eigentlich_png.jpg");
    ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
    EXPECT_EQ(grau.wert().size(), cv::Size(320, 240));
}

// Random damage anywhere in the file, headers included: an image or an error, never a crash.
TEST(KaputteDatei, ZufaelligVerfaelschteBytes) {
    TempOrdner tmp;
    const std::pair<const char*, Bytes> vorlagen[] = {
        {"x.jpg", kodiert(".jpg")},
        {"x.png", kodiert(".png")},
        {"x.tif", kodiert(".tiff")},
        {"x.webp", kodiert(".webp")},
        {"x.dng", dng_bytes(VorschauArt::Jpeg)},
        {"y.dng", dng_bytes(VorschauArt::Bitmap)},
    };
    std::mt19937 zufall(4711);
    for (const auto& [name, original] : vorlagen) {
        for (int runde = 0; runde < 40; ++runde) {
            Bytes b = original;
            if (runde % 4 == 3) {
                b.resize(std::uniform_int_distribution<std::size_t>(0, b.size() - 1)(zufall));
            } else {
                // Mostly the first bytes, where the headers and sizes are.
                const std::size_t bereich =
                    runde % 2 ? b.size() : std::min<std::size_t>(b.size(), 400);
                for (int i = 0; i < 6; ++i)
                    b[std::uniform_int_distribution<std::size_t>(0, bereich - 1)(zufall)] =
                        static_cast<unsigned char>(zufall());
            }
            const fs::path p = tmp / name;
            bytes_schreiben(p, b);
            auto grau = _graustufen(p);
            if (grau.ok()) {
                EXPECT_FALSE(grau.wert().empty()) << name << " round " << runde;
                EXPECT_LE(std::max(grau.wert().cols, grau.wert().rows), MESSGROESSE)
                    << name << " round " << runde;
            }
            auto vorschau = vorschau_laden(p, 300, 300);
            if (vorschau.ok()) {
                EXPECT_EQ(vorschau.wert().type(), CV_8UC3) << name << " round " << runde;
            }
        }
    }
}

}  // namespace
}  // namespace culling
