// Collecting a folder's photo files and grouping them into shots.
#include <gtest/gtest.h>

#include <algorithm>

#include "culling/aufnahmen/aufnahme.h"
#include "fixtures.h"

namespace culling {
namespace {

using namespace fixtures;

// A shot written as "bild" or "bild + partner1 + partner2", file names only.
std::string kurz(const Aufnahme& a) {
    std::string s = a.bild.filename().string();
    for (const auto& p : a.partner) s += " + " + p.filename().string();
    return s;
}

// Keeps the order of the shots, so comparing with an expected list checks the sorting as well as
// the grouping.
std::vector<std::string> kurz(const std::vector<Aufnahme>& aufnahmen) {
    std::vector<std::string> aus;
    for (const auto& a : aufnahmen) aus.push_back(kurz(a));
    return aus;
}

TEST(Endungen, GrossKleinschreibungZaehltNicht) {
    // Each case is a name and the expected answers of ist_bild and ist_raw. Only the last
    // extension counts, so "x.jpg.txt" is neither, and ".jpg" is a name without an extension.
    // "x.crw" is expected to be no RAW file.
    const std::tuple<const char*, bool, bool> faelle[] = {
        {"x.jpg", true, false},  {"x.JPG", true, false},      {"x.Jpeg", true, false},
        {"x.TiFF", true, false}, {"x.webp", true, false},     {"x.png", true, false},
        {"x.NEF", false, true},  {"x.cr3", false, true},      {"x.Rw2", false, true},
        {"x.dng", false, true},  {"x.crw", false, false},     {"x.xmp", false, false},
        {"x", false, false},     {"x.jpg.txt", false, false}, {".jpg", false, false},
    };
    for (const auto& [name, bild, raw] : faelle) {
        EXPECT_EQ(ist_bild(name), bild) << name;
        EXPECT_EQ(ist_raw(name), raw) << name;
    }
}

TEST(PaareBilden, Gruppierung) {
    struct Fall {
        std::vector<fs::path> dateien;
        // One line per shot in the order expected, with the main file first and its partners
        // behind it.
        std::vector<std::string> erwartet;
    };
    // Most inputs are listed in another order than the result, so a grouping that merely kept the
    // input order would fail. "a.jpeg" comes before "a.jpg" because "e" sorts before "g".
    const Fall faelle[] = {
        {{"/f/DSC_0042.JPG", "/f/DSC_0042.NEF"}, {"DSC_0042.JPG + DSC_0042.NEF"}},
        {{"/f/img_1.NEF", "/f/IMG_1.jpg"}, {"IMG_1.jpg + img_1.NEF"}},
        {{"/f/a.png", "/f/a.jpg"}, {"a.jpg + a.png"}},
        {{"/f/a.jpg", "/f/a.jpeg"}, {"a.jpeg + a.jpg"}},
        // Images first (by name, ignoring case), then the RAW files.
        {{"/f/a.NEF", "/f/a.png", "/f/a.JPG"}, {"a.JPG + a.png + a.NEF"}},
        // RAW only: one shot per stem, the first RAW by name is the main file.
        {{"/f/b.NEF", "/f/x.dng", "/f/a.nef", "/f/x.CR2"}, {"a.nef", "b.NEF", "x.CR2 + x.dng"}},
        // Sidecars and other files belong to no shot.
        {{"/f/a.xmp", "/f/a.jpg", "/f/notizen.txt"}, {"a.jpg"}},
        // Different folders never share a shot.
        {{"/f/sub/a.nef", "/f/a.jpg"}, {"a.jpg", "a.nef"}},
        // Order by the lower-case full path, not by bytes.
        {{"/f/c.jpg", "/f/B.jpg", "/f/a.jpg"}, {"a.jpg", "B.jpg", "c.jpg"}},
        // Stems compared in Unicode lower case.
        {{"/f/ÄRGER.jpg", "/f/ärger.NEF"}, {"ÄRGER.jpg + ärger.NEF"}},
        {{}, {}},
    };
    // The first path names the failing case; the empty case has none, and dateien[0] must not be
    // read there.
    for (const auto& f : faelle)
        EXPECT_EQ(kurz(paare_bilden(f.dateien)), f.erwartet)
            << (f.dateien.empty() ? "" : f.dateien[0].string());
}

TEST(PaareBilden, AlleDateienUndName) {
    const auto aufnahmen = paare_bilden({"/f/x/DSC_1.NEF", "/f/x/DSC_1.JPG", "/f/x/dsc_1.png"});
    // Stops the test here if the count is wrong, because the lines below read the first shot.
    ASSERT_EQ(aufnahmen.size(), 1u);
    // The RAW file is passed first but comes last, behind both images. Among the images
    // "dsc_1.jpg" precedes "dsc_1.png" once case is ignored.
    const std::vector<fs::path> erwartet{"/f/x/DSC_1.JPG", "/f/x/dsc_1.png", "/f/x/DSC_1.NEF"};
    EXPECT_EQ(aufnahmen[0].alle_dateien(), erwartet);
    EXPECT_EQ(aufnahmen[0].name(), "DSC_1.JPG");
}

// A small folder tree, built anew for each test. It holds the same stem in two folders, names with
// umlauts, rejected photos on two levels and a folder called "ordner.jpg", which must not be taken
// for a photo. The files contain a single "x", so collecting has to work from names and not from
// picture content.
class Sammeln : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* d :
             {"sub", "sub/tief", "aussortiert", "sub/aussortiert", "Bücher Ordner", "ordner.jpg"})
            fs::create_directories(tmp / d);
        for (const char* f : {"DSC_0042.JPG", "DSC_0042.NEF", "DSC_0042.xmp", "b.png",
                              "sub/DSC_0042.NEF", "sub/tief/c.webp", "aussortiert/raus.jpg",
                              "sub/aussortiert/raus2.jpg", "Bücher Ordner/Größe 1.jpg"})
            text_schreiben(tmp / f, "x");
        // Linux allows names that are no UTF-8.
        text_schreiben(tmp / std::string("\xff\xfe.jpg"), "x");
    }
    // Gives only the main file of each shot, relative to the temporary folder; partners have to be
    // checked through kurz.
    std::vector<std::string> relativ(const std::vector<Aufnahme>& aufnahmen) {
        std::vector<std::string> aus;
        for (const auto& a : aufnahmen)
            aus.push_back(a.bild.lexically_relative(tmp.pfad()).string());
        return aus;
    }
    TempOrdner tmp;
};

TEST_F(Sammeln, NurDerOrdnerSelbst) {
    const auto aufnahmen = bilder_sammeln(tmp.pfad());
    // Ignoring case puts "b.png" before "DSC_0042.JPG", where a comparison by bytes would put it
    // after. The name that is no UTF-8 is kept and comes last.
    EXPECT_EQ(relativ(aufnahmen),
              (std::vector<std::string>{"b.png", "DSC_0042.JPG", "\xff\xfe.jpg"}));
    EXPECT_EQ(kurz(aufnahmen[1]), "DSC_0042.JPG + DSC_0042.NEF");
}

TEST_F(Sammeln, RekursivOhneAussortiert) {
    // The NEF in "sub" stays a shot of its own, although the top folder holds the same stem.
    const auto aufnahmen = bilder_sammeln(tmp.pfad(), true);
    EXPECT_EQ(relativ(aufnahmen),
              (std::vector<std::string>{"b.png", "Bücher Ordner/Größe 1.jpg", "DSC_0042.JPG",
                                        "sub/DSC_0042.NEF", "sub/tief/c.webp", "\xff\xfe.jpg"}));
}

TEST_F(Sammeln, OrdnerInnerhalbVonAussortiertGibtNichts) {
    // The exclusion also applies when the folder asked for is itself the excluded one, at the top
    // or further down.
    EXPECT_TRUE(bilder_sammeln(tmp / "aussortiert").empty());
    EXPECT_TRUE(bilder_sammeln(tmp / "sub" / "aussortiert", true).empty());
}

TEST_F(Sammeln, LeerFehlendUnlesbar) {
    fs::create_directory(tmp / "leer");
    EXPECT_TRUE(bilder_sammeln(tmp / "leer", true).empty());
    EXPECT_TRUE(bilder_sammeln(tmp / "gibt_es_nicht").empty());
    // A path to a file instead of a folder gives an empty result too.
    EXPECT_TRUE(bilder_sammeln(tmp / "b.png").empty());
    // A subfolder that cannot be read costs its files, not the rest.
    fs::permissions(tmp / "sub", fs::perms::none);
    const auto aufnahmen = bilder_sammeln(tmp.pfad(), true);
    // Restored before the checks, so that the temporary folder can be removed even when one of
    // them fails.
    fs::permissions(tmp / "sub", fs::perms::owner_all);
    const auto namen = relativ(aufnahmen);
    // Checks only that these files are present, not the exact list: a user whom permissions do not
    // stop, such as root, still gets the photos in "sub".
    for (const char* erwartet : {"b.png", "DSC_0042.JPG", "Bücher Ordner/Größe 1.jpg"})
        EXPECT_NE(std::find(namen.begin(), namen.end(), erwartet), namen.end()) << erwartet;
}

}  // namespace
}  // namespace culling
