/*
 * Checks how a program is judged to lie inside a build folder and which program and data folders
 * follow from that. The first tests call the functions directly, with paths in a temporary folder
 * or for the running test binary itself. The last one, built on Linux when KADRONA_PROGRAMM is
 * defined, starts a real executable twice, where it was built and as a copy elsewhere, and
 * compares the folders cut from its self-test output.
 */
#include "plattform/programm.h"

#include <gtest/gtest.h>

#include <string>

#include "ausfuehren.h"
#include "temp_ordner.h"

namespace {

namespace fs = std::filesystem;

TEST(ImBauordner, OnlyWhatLiesInsideTheFolderItself) {
    testhilfe::TempOrdner tmp;
    const fs::path bau = tmp / "bau";
    // Only folders are created, never the program files, so the rows that expect true also show
    // that the executable itself need not exist.
    fs::create_directories(bau / "src" / "kadrona");
    fs::create_directories(tmp / "bau2");
    fs::create_directories(tmp / "anders");
    struct Fall {
        fs::path programm, bauordner;
        bool erwartet;
    };
    // The third row goes through ".." and still counts, since src/.. leads back to the build
    // folder. An empty path on either side gives false.
    const Fall faelle[] = {
        {bau / "src" / "kadrona" / "kadrona", bau, true},
        {bau / "kadrona-models", bau, true},
        {bau / "src" / ".." / "kadrona", bau, true},
        // A folder whose name only begins like the build folder's is not inside it.
        {tmp / "bau2" / "kadrona", bau, false},
        {tmp / "anders" / "kadrona", bau, false},
        {fs::path("/usr/bin/kadrona"), bau, false},
        // A build folder that is gone (the installed program on another machine).
        {bau / "kadrona", tmp / "geloescht", false},
        {fs::path(), bau, false},
        {bau / "kadrona", fs::path(), false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(plattform::im_bauordner(f.programm, f.bauordner), f.erwartet)
            << f.programm << " in " << f.bauordner;
}

TEST(ImBauordner, ThroughASymbolicLinkEitherWay) {
    testhilfe::TempOrdner tmp;
    const fs::path bau = tmp / "bau";
    fs::create_directories(bau / "src" / "kadrona");
    std::error_code fehler;
    // With an error_code the call reports a failure instead of throwing, so the test can be
    // skipped.
    fs::create_directory_symlink(bau, tmp / "verweis", fehler);
    // Looking for src through the link also catches a call that reports success but leaves no
    // usable link.
    if (fehler || !fs::is_directory(tmp / "verweis" / "src"))
        GTEST_SKIP() << "no symbolic link to a folder can be made here (" << fehler.message()
                     << "): MinGW's std::filesystem makes none on Windows, and Wine's "
                        "CreateSymbolicLinkW creates nothing";
    // One call has the link in the program path, the other in the build folder. The two spellings
    // share no common text after the temporary folder, so comparing the paths as written would
    // fail.
    EXPECT_TRUE(plattform::im_bauordner(tmp / "verweis" / "src" / "kadrona" / "kadrona", bau));
    EXPECT_TRUE(plattform::im_bauordner(bau / "src" / "kadrona" / "kadrona", tmp / "verweis"));
}

TEST(ImBauordner, TheTestsRunAsADevelopmentBuild) {
    // None of these calls takes a path: they answer for the running test binary, and the folders
    // expected are those of the source tree, not of the build folder.
    EXPECT_FALSE(plattform::als_paket_installiert());
    EXPECT_EQ(plattform::datenordner(), fs::path(KADRONA_QUELLORDNER) / "daten");
    EXPECT_EQ(plattform::programmordner(), fs::path(KADRONA_QUELLORDNER));
}

#if defined(KADRONA_PROGRAMM) && defined(__linux__)

struct Bericht {
    std::string programmordner, datenordner, erkennung;
    int code = -1;
};

// The self-test of a program, without a window; HOME and XDG_DATA_HOME below heim.
Bericht selbsttest(const fs::path& programm, const fs::path& heim) {
    const testhilfe::Ausgang a = testhilfe::ausfuehren(
        "env",
        {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", "HOME=" + heim.string(),
         "XDG_DATA_HOME=" + (heim / "xdg").string(), programm.string(), "--selbsttest"});
    Bericht b;
    b.code = a.code;
    // Returns the rest of the line behind a label. The label must match with its padding, and a
    // label that is absent shows up as "(missing)" in the failed comparison.
    auto wert = [&](const std::string& bezeichnung) {
        const std::size_t stelle = a.ausgabe.find(bezeichnung);
        if (stelle == std::string::npos) return std::string("(missing)");
        const std::size_t anfang = stelle + bezeichnung.size();
        // On a last line without a line break find gives npos, and the length is then still larger
        // than the rest, so substr stops at the end of the text.
        return a.ausgabe.substr(anfang, a.ausgabe.find('\n', anfang) - anfang);
    };
    b.programmordner = wert("  Programmordner   : ");
    b.datenordner = wert("  Datenordner      : ");
    b.erkennung = wert("  Gesichtserkennung: ");
    return b;
}

// The expected exit code depends on the build: 0 and "aktiv" with recognition compiled in,
// otherwise 1, which is then the normal result.
void erwarte_erkennung(const Bericht& b) {
#ifdef KADRONA_MIT_ERKENNUNG
    EXPECT_EQ(b.erkennung, "aktiv");
    EXPECT_EQ(b.code, 0);
#else
    EXPECT_EQ(b.code, 1) << b.erkennung;
#endif
}

// One build: the same executable is a development build in its build folder and the installed
// program anywhere else, where it still finds the cascades.
TEST(AlsPaketInstalliert, DecidedByWhereTheExecutableLies) {
    testhilfe::TempOrdner tmp;
    const fs::path quelle = KADRONA_QUELLORDNER;
    const Bericht gebaut = selbsttest(KADRONA_PROGRAMM, tmp / "heim");
    EXPECT_EQ(gebaut.programmordner, quelle.string());
    EXPECT_EQ(gebaut.datenordner, (quelle / "daten").string());
    erwarte_erkennung(gebaut);

    // The copy lies outside the build folder, and that alone changes the answer: it names its own
    // folder as program folder, and its data folder moves below XDG_DATA_HOME.
    const fs::path bin = tmp / "usr" / "bin";
    fs::create_directories(bin);
    fs::copy_file(KADRONA_PROGRAMM, bin / "kadrona");
    const Bericht installiert = selbsttest(bin / "kadrona", tmp / "heim");
    EXPECT_EQ(installiert.programmordner, bin.string());
    EXPECT_EQ(installiert.datenordner, (tmp / "heim" / "xdg" / "Ovrenta Kadrona").string());
    erwarte_erkennung(installiert);
    EXPECT_NE(testhilfe::lesen(bin / "selbsttest.txt").find("Programmordner   : " + bin.string()),
              std::string::npos)
        << "the report lies in the installed program's own folder";
}

#endif

}  // namespace
