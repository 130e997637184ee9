// RAW previews: LibRaw's flip, the preview's own EXIF orientation and the cross-check.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "fixtures.h"
#include "pruefen.h"
#include "voraussetzung.h"

namespace culling {
namespace {

using namespace fixtures;

TEST(FlipZuOrientation, NachTabelle) {
    const std::pair<int, int> faelle[] = {{0, 1}, {3, 3}, {5, 8}, {6, 6},  {1, 1},
                                          {2, 1}, {4, 1}, {7, 1}, {-1, 1}, {90, 1}};
    for (auto [flip, orientation] : faelle)
        EXPECT_EQ(flip_zu_orientation(flip), orientation) << "flip " << flip;
}

TEST(Hochformat, QuadratIstQuer) {
    EXPECT_TRUE(ist_hochformat({1080, 1620}));
    EXPECT_FALSE(ist_hochformat({6000, 4000}));
    EXPECT_FALSE(ist_hochformat({500, 500}));
}

#ifdef KADRONA_MIT_RAW

struct RawFall {
    const char* name;
    VorschauArt art;
    int tag;              // TIFF Orientation of the DNG -> LibRaw flip
    int gespeichert_als;  // how the preview pixels lie: gespeichert_fuer(upright, this)
    bool hochkant;        // the upright picture is portrait
    int vorschau_exif;    // the JPEG preview's own orientation tag, 0 = none
};

void PrintTo(const RawFall& f, std::ostream* aus) {
    *aus << f.name << " (flip tag " << f.tag << ", preview stored as " << f.gespeichert_als
         << ", preview EXIF " << f.vorschau_exif << ")";
}

class RawAusrichtung : public ::testing::TestWithParam<RawFall> {};

// Raw image 64x48 (landscape sensor). Every case must come out as the upright picture.
TEST_P(RawAusrichtung, VorschauKommtAufrecht) {
    const RawFall& f = GetParam();
    TempOrdner tmp;
    const cv::Mat aufrecht = f.hochkant ? testbild(200, 300) : testbild(300, 200);
    DngOptionen o;
    o.vorschau = gespeichert_fuer(aufrecht, f.gespeichert_als);
    o.art = f.art;
    o.orientation = f.tag;
    o.vorschau_exif_orientation = f.vorschau_exif;
    dng_schreiben(tmp / "bild.dng", o);

    auto rgb = _raw_vorschau(tmp / "bild.dng");
    ASSERT_TRUE(rgb.ok()) << rgb.fehler().detail;
    EXPECT_EQ(rgb.wert().size(), aufrecht.size());
    erwarte_aufrecht_rgb(rgb.wert());

    auto grau = _raw_vorschau(tmp / "bild.dng", Modus::L);
    ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
    erwarte_aufrecht_grau(grau.wert());
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, RawAusrichtung,
    ::testing::Values(
        RawFall{"flip6_jpeg", VorschauArt::Jpeg, 6, 6, true, 0},
        RawFall{"flip6_bitmap", VorschauArt::Bitmap, 6, 6, true, 0},
        RawFall{"flip8_jpeg", VorschauArt::Jpeg, 8, 8, true, 0},
        RawFall{"flip8_bitmap", VorschauArt::Bitmap, 8, 8, true, 0},
        RawFall{"flip3_bitmap", VorschauArt::Bitmap, 3, 3, false, 0},
        RawFall{"upright_jpeg", VorschauArt::Jpeg, 1, 1, false, 0},
        // No flip, but the preview lies portrait in a landscape RAW: the cross-check turns it.
        RawFall{"crosscheck_jpeg", VorschauArt::Jpeg, 0, 6, false, 0},
        RawFall{"crosscheck_bitmap", VorschauArt::Bitmap, 1, 6, false, 0},
        // The preview's own tag wins over an empty flip, mirrored ones included.
        RawFall{"preview_exif3", VorschauArt::Jpeg, 1, 3, false, 3},
        RawFall{"preview_exif2", VorschauArt::Jpeg, 1, 2, false, 2},
        // Tag and flip say the same: turned once, not twice.
        RawFall{"preview_exif6_flip6", VorschauArt::Jpeg, 6, 6, true, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RawVorschau, KanteLaesstDenJpegDecoderVerkleinern) {
    TempOrdner tmp;
    DngOptionen o;
    o.vorschau = testbild(1200, 800);
    dng_schreiben(tmp / "gross.dng", o);
    auto voll = _raw_vorschau(tmp / "gross.dng", Modus::L, 0);
    auto viertel = _raw_vorschau(tmp / "gross.dng", Modus::L, 200);
    ASSERT_TRUE(voll.ok() && viertel.ok());
    EXPECT_EQ(voll.wert().size(), cv::Size(1200, 800));
    EXPECT_EQ(viertel.wert().size(), cv::Size(300, 200));
}

TEST(RawVorschau, GraustufenNimmtDieVorschauEinerRawOhnePartner) {
    TempOrdner tmp;
    DngOptionen o;
    o.vorschau = gespeichert_fuer(testbild(2400, 3600), 6);
    o.orientation = 6;
    dng_schreiben(tmp / "DSC_0001.DNG", o);
    auto grau = _graustufen(tmp / "DSC_0001.DNG");
    ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
    EXPECT_EQ(grau.wert().size(), cv::Size(1066, 1600));
    erwarte_aufrecht_grau(grau.wert());
}

#ifdef __linux__
// Bytes this process has read from files so far.
long long gelesene_bytes() {
    std::ifstream io("/proc/self/io");
    std::string schluessel;
    long long wert = 0;
    while (io >> schluessel >> wert)
        if (schluessel == "rchar:") return wert;
    return -1;
}

TEST(RawVorschau, LiestNurWasDieVorschauBraucht) {
    // A RAW is mostly its raw data; the preview sits near the start. Reading the whole file for
    // every measurement and every preview click made large RAWs many times slower.
    TempOrdner tmp;
    DngOptionen o;
    o.vorschau = testbild(600, 400);
    dng_schreiben(tmp / "gross.dng", o);
    {
        std::ofstream anhang(tmp / "gross.dng", std::ios::binary | std::ios::app);
        const std::string block(1 << 20, '\x5a');
        for (int i = 0; i < 40; ++i) anhang << block;
    }
    ASSERT_GT(fs::file_size(tmp / "gross.dng"), 40u << 20);
    const long long vorher = gelesene_bytes();
    ASSERT_GE(vorher, 0);
    auto grau = _graustufen(tmp / "gross.dng");
    auto rgb = vorschau_laden(tmp / "gross.dng", 400, 300);
    const long long gelesen = gelesene_bytes() - vorher;
    ASSERT_TRUE(grau.ok()) << grau.fehler().detail;
    ASSERT_TRUE(rgb.ok()) << rgb.fehler().detail;
    erwarte_aufrecht_grau(grau.wert());
    EXPECT_LT(gelesen, 4 << 20) << "bytes read for two loads of a 40 MB RAW";
}
#endif

// Real camera files, mostly cut down to their headers.
TEST(RawVorschau, EchteDateien) {
    TESTFOTOS_NOETIG();
    const fs::path ordner = testdaten() / "raw";
    auto raf = _raw_vorschau(ordner / "exiftool_FujiFilm.raf");
    ASSERT_TRUE(raf.ok()) << raf.fehler().detail;
    EXPECT_EQ(raf.wert().size(), cv::Size(160, 120));
    auto crw = _raw_vorschau(ordner / "digicam_Canon_PowerShot_G2_CRW_0305.crw", Modus::L);
    ASSERT_TRUE(crw.ok()) << crw.fehler().detail;
    EXPECT_EQ(crw.wert().size(), cv::Size(640, 480));

    for (const char* name :
         {"exiftool_CanonRaw.cr2", "exiftool_CanonRaw.cr3", "exiftool_DNG.dng",
          "exiftool_Nikon.nef", "exiv2_Canon-R6-pruned.cr3", "exiv2_IMG_1361.dng",
          "filetype_fixture-Leica-M10.dng", "filetype_fixture-sony-zv-e10.arw",
          "filetype_fixture.orf", "mei_Issue247-1_really-a-jpeg.nef", "nomexif_canon-r6.cr3",
          "tracker_raw-cr2.cr2"}) {
        auto grau = _graustufen(ordner / name);
        ASSERT_FALSE(grau.ok()) << name;
        EXPECT_EQ(grau.fehler().art, Messfehler::RawVorschau)
            << name << ": " << grau.fehler().detail;
    }
}

#else

TEST(RawVorschau, OhneLibRawEinKlarerFehler) {
    TempOrdner tmp;
    text_schreiben(tmp / "a.nef", "x");
    auto bild = _raw_vorschau(tmp / "a.nef");
    ASSERT_FALSE(bild.ok());
    EXPECT_EQ(bild.fehler().art, Messfehler::RawBibliothek);
}

#endif

}  // namespace
}  // namespace culling
