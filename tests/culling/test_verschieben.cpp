/*
 * Moves marked shots into the reject folder and takes the moves back, on real files in a temporary
 * folder. Tests lay out files, wrap them with markiert(), call verschieben() and give the log it
 * returns to zuruecknehmen(); then they compare bytes on disk, log entries, counts and problem
 * lines. Refused renames, races, kills and log failures are injected by replacing the function
 * behind _umbenenner(). That hook is shared state outliving a test, so it has to be put back, and
 * since the replacements capture nothing, what they need lies in variables at namespace level.
 */
#include "culling/ausschuss/verschieben.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "culling/ausschuss/intern/verschieben_intern.h"
#include "datei/datei.h"
#include "pruefen.h"
#include "schreibgrenze.h"
#include "temp_ordner.h"

namespace {

using namespace culling;
using json = nlohmann::ordered_json;

// The log holds paths as UTF-8 in plain strings, while u8string() gives char8_t; copying character
// by character keeps the bytes.
std::string u8(const fs::path& p) {
    const auto s = p.u8string();
    return std::string(s.begin(), s.end());
}

// Makes missing folders and replaces an existing file. The stream is a temporary, closed at the
// end of the statement, so the bytes are there for the next call; a failed write is not reported.
void schreiben(const fs::path& pfad, const std::string& inhalt) {
    fs::create_directories(pfad.parent_path());
    std::ofstream(pfad, std::ios::binary) << inhalt;
}

// A missing file reads as an empty text, so tests that expect a file to be gone ask fs::exists()
// instead.
std::string lesen(const fs::path& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>()};
}

// Throws on text that is not JSON, which fails the test. The ordered type keeps the keys as they
// stand in the file.
json log_lesen(const fs::path& pfad) { return json::parse(lesen(pfad)); }

Bewertung markiert(const fs::path& bild, std::vector<fs::path> partner = {},
                   bool aussortieren = true) {
    Bewertung b;
    b.aufnahme.bild = bild;
    b.aufnahme.partner = std::move(partner);
    b.aussortieren = aussortieren;
    return b;
}

// Declared ahead for hooks that sometimes want the real rename: going through _umbenenner() there
// would call the hook itself again.
bool umbenennen_standard_fuer_test(const fs::path& von, const fs::path& nach, std::error_code& f);

// Gives each test an empty base folder one level below the temporary one, so that neighbours of
// the base folder can be laid out too. The reject folder is not created: a run has to do that
// itself.
class Verschieben : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log's absolute paths are compared as text, so links in the temporary folder's path
        // are resolved first. canonical() needs an existing path, hence the folder name is added
        // afterwards.
        basis = fs::canonical(tmp.pfad()) / "fotos";
        fs::create_directories(basis);
        aus = basis / ORDNER_AUSSORTIERT;
    }
    // Many tests restore the hook themselves, but a failed ASSERT leaves them early; this keeps a
    // replacement out of the next test.
    void TearDown() override { _umbenenner() = standard; }
    // Appends the name to the content, so a.jpg holds "xa.jpg" by default. After a move the bytes
    // still tell which file it was, whatever its new name.
    fs::path datei(const std::string& name, const std::string& inhalt = "x") {
        schreiben(basis / name, inhalt + name);
        return basis / name;
    }
    testhilfe::TempOrdner tmp;
    fs::path basis, aus;
    Umbenenner standard = _umbenenner();
};

// Fetched before a test replaces the hook. A lambda without captures can reach this variable, but
// not the fixture's member standard.
Umbenenner urspruenglich = _umbenenner();
bool umbenennen_standard_fuer_test(const fs::path& von, const fs::path& nach, std::error_code& f) {
    return urspruenglich(von, nach, f);
}

TEST_F(Verschieben, MovesAllFilesOfMarkedShotsInOrderAndWritesTheLog) {
    const auto jpg = datei("DSC_0042.JPG"), nef = datei("DSC_0042.NEF"),
               frei = datei("DSC_0043.JPG");
    // The count is of files, not shots: one marked shot with its RAW gives 2, the unmarked one
    // nothing.
    const auto ergebnis = verschieben({markiert(jpg, {nef}), markiert(frei, {}, false)}, basis);

    EXPECT_EQ(ergebnis.anzahl, 2);
    EXPECT_TRUE(ergebnis.probleme.empty());
    EXPECT_EQ(lesen(aus / "DSC_0042.JPG"), "xDSC_0042.JPG");
    EXPECT_TRUE(fs::exists(aus / "DSC_0042.NEF"));
    EXPECT_FALSE(fs::exists(jpg));
    EXPECT_TRUE(fs::exists(frei)) << "unmarked shot must stay";
    ASSERT_EQ(ergebnis.protokoll.parent_path(), aus);

    const std::string text = lesen(ergebnis.protokoll);
    const json log = json::parse(text);
    std::vector<std::string> schluessel;
    // Iterates instead of looking keys up, because their order in the file is part of what is
    // promised.
    for (auto it = log.begin(); it != log.end(); ++it) schluessel.push_back(it.key());
    EXPECT_EQ(schluessel,
              (std::vector<std::string>{"version", "zeitpunkt", "ordner", "bewegungen"}));
    EXPECT_EQ(log["version"], 3);
    EXPECT_TRUE(std::regex_match(log["zeitpunkt"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
    EXPECT_EQ(log["ordner"], u8(basis));
    ASSERT_EQ(log["bewegungen"].size(), 2u);
    EXPECT_EQ(log["bewegungen"][0]["von"], u8(jpg));
    EXPECT_EQ(log["bewegungen"][0]["nach"], u8(aus / "DSC_0042.JPG"));
    EXPECT_EQ(log["bewegungen"][1]["von"], u8(nef));
    // The two relative paths have different starting points: von_relativ counts from the base
    // folder, nach_relativ from the folder the log lies in, hence no reject folder in front.
    EXPECT_EQ(log["bewegungen"][0]["von_relativ"], "DSC_0042.JPG");
    EXPECT_EQ(log["bewegungen"][0]["nach_relativ"], "DSC_0042.JPG");
    EXPECT_EQ(log["bewegungen"][0]["erledigt"], true);
    EXPECT_EQ(log["bewegungen"][0]["groesse"], lesen(aus / "DSC_0042.JPG").size());
    EXPECT_NE(text.find("\n  \"version\": 3"), std::string::npos) << "indent of 2";
    EXPECT_TRUE(std::regex_match(ergebnis.protokoll.filename().string(),
                                 std::regex(R"(_protokoll_\d{8}_\d{6}\.json)")));
}

TEST_F(Verschieben, AllShotsWhenNotOnlyMarkedAndNonAsciiNamesWrittenAsTheyAre) {
    const auto a = datei("Jül_1.jpg");
    const auto ergebnis = verschieben({markiert(a, {}, false)}, basis, false);
    EXPECT_EQ(ergebnis.anzahl, 1);
    // Searches the raw bytes, since a parsed log would hide whether the umlaut had been written as
    // an escape.
    EXPECT_NE(lesen(ergebnis.protokoll).find("Jül_1.jpg"), std::string::npos);
}

TEST_F(Verschieben, TakenNamesGetNumbersNeverOverwrite) {
    schreiben(aus / "a.jpg", "alt");
    const auto eins = basis / "s1" / "a.jpg", zwei = basis / "s2" / "a.jpg";
    schreiben(eins, "eins");
    schreiben(zwei, "zwei");
    // Both photos want a.jpg, which is taken. The first gets a_1.jpg; the second finds that one
    // taken as well and gets a_2.jpg.
    const auto ergebnis = verschieben({markiert(eins), markiert(zwei)}, basis);
    EXPECT_EQ(ergebnis.anzahl, 2);
    EXPECT_EQ(lesen(aus / "a.jpg"), "alt");
    EXPECT_EQ(lesen(aus / "a_1.jpg"), "eins");
    EXPECT_EQ(lesen(aus / "a_2.jpg"), "zwei");
    EXPECT_EQ(log_lesen(ergebnis.protokoll)["bewegungen"][1]["nach"], u8(aus / "a_2.jpg"));
}

TEST_F(Verschieben, FreierName) {
    EXPECT_EQ(datei::freier_name(basis / "neu.jpg"), basis / "neu.jpg");
    schreiben(basis / "DSC_0042.JPG", "");
    EXPECT_EQ(datei::freier_name(basis / "DSC_0042.JPG"), basis / "DSC_0042_1.JPG");
    schreiben(basis / "x.tar.jpg", "");
    EXPECT_EQ(datei::freier_name(basis / "x.tar.jpg"), basis / "x.tar_1.jpg")
        << "only the last extension is kept apart";
    // A dangling link still occupies the name.
    fs::create_symlink(basis / "nirgends", basis / "link.jpg");
    EXPECT_EQ(datei::freier_name(basis / "link.jpg"), basis / "link_1.jpg");

    schreiben(basis / "voll" / "b.png", "");
    // With b.png and b_1 to b_999 all taken, counting ends and a name with six digits is expected
    // instead.
    for (int n = 1; n <= 999; ++n)
        schreiben(basis / "voll" / ("b_" + std::to_string(n) + ".png"), "");
    EXPECT_TRUE(std::regex_match(datei::freier_name(basis / "voll" / "b.png").filename().string(),
                                 std::regex(R"(b_\d{6}\.png)")));
}

// A plain POSIX rename would replace b.jpg without a word. Here the call must fail with
// file_exists and leave the target's bytes, and the same source must still move to a free name.
TEST_F(Verschieben, RenameNeverReplacesAnExistingFile) {
    const auto a = datei("a.jpg"), b = datei("b.jpg");
    std::error_code fehler;
    EXPECT_FALSE(_umbenennen(a, b, fehler));
    EXPECT_EQ(fehler, std::errc::file_exists);
    EXPECT_EQ(lesen(b), "xb.jpg");
    EXPECT_TRUE(_umbenennen(a, basis / "c.jpg", fehler));
    EXPECT_EQ(lesen(basis / "c.jpg"), "xa.jpg");
}

TEST_F(Verschieben, MissingPartnerIsSkippedSilently) {
    const auto jpg = datei("a.jpg");
    // A partner that is named but not there neither holds back its shot nor gets a log entry, so
    // an undo will not look for it.
    const auto ergebnis = verschieben({markiert(jpg, {basis / "a.nef"})}, basis);
    EXPECT_EQ(ergebnis.anzahl, 1);
    EXPECT_TRUE(ergebnis.probleme.empty());
    EXPECT_EQ(log_lesen(ergebnis.protokoll)["bewegungen"].size(), 1u);
}

TEST_F(Verschieben, CopyFallbackWhenRenameFails) {
    const auto jpg = datei("a.jpg", std::string(100000, 'q')), nef = datei("a.nef");
    // A copy would carry the current time. A time a month back shows whether the fallback hands
    // the original one on.
    const auto aufnahmezeit = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    fs::last_write_time(jpg, aufnahmezeit);
    // Refuses each rename as between two drives, so the photos can arrive only by being copied and
    // then removed at the source.
    _umbenenner() = [](const fs::path&, const fs::path&, std::error_code& f) {
        f = std::make_error_code(std::errc::cross_device_link);
        return false;
    };
    const auto ergebnis = verschieben({markiert(jpg, {nef})}, basis);
    _umbenenner() = standard;
    EXPECT_EQ(ergebnis.anzahl, 2);
    EXPECT_TRUE(ergebnis.probleme.empty());
    EXPECT_FALSE(fs::exists(jpg));
    EXPECT_FALSE(fs::exists(nef));
    EXPECT_EQ(lesen(aus / "a.jpg"), std::string(100000, 'q') + "a.jpg");
    EXPECT_EQ(fs::last_write_time(aus / "a.jpg"), aufnahmezeit);
    // The log is written under a temporary name first; once the run is over that name must be
    // gone.
    EXPECT_FALSE(fs::exists(aus / (ergebnis.protokoll.filename().string() + ".tmp")));
    // The log itself also came through the no-replace path and exists in full.
    EXPECT_EQ(log_lesen(ergebnis.protokoll)["bewegungen"].size(), 2u);
}

TEST_F(Verschieben, FailedMoveIsAProblemLineAndTheRestGoesOn) {
    // Rename forced to fail, and copying refuses a folder: c.jpg cannot be moved at all.
    _umbenenner() = [](const fs::path&, const fs::path&, std::error_code& f) {
        f = std::make_error_code(std::errc::cross_device_link);
        return false;
    };
    fs::create_directories(basis / "c.jpg");
    const auto d = datei("d.jpg");
    const auto ergebnis = verschieben({markiert(basis / "c.jpg"), markiert(d)}, basis);
    _umbenenner() = standard;
    EXPECT_EQ(ergebnis.anzahl, 1);
    ASSERT_EQ(ergebnis.probleme.size(), 1u);
    // rfind() with position 0 tests for a prefix: the line has to begin with the file's name,
    // while the reason after it may vary by system.
    EXPECT_EQ(zeilen(ergebnis.probleme)[0].rfind("c.jpg: ", 0), 0u) << zeilen(ergebnis.probleme)[0];
    EXPECT_TRUE(fs::is_directory(basis / "c.jpg")) << "source stays";
    EXPECT_FALSE(fs::exists(aus / "c.jpg")) << "no partial target";
    EXPECT_TRUE(fs::exists(aus / "d.jpg"));
}

TEST_F(Verschieben, RejectFolderThatCannotBeCreatedIsAFailureAndMovesNothing) {
    const auto a = datei("a.jpg");
    // An ordinary file takes the reject folder's name, so the folder cannot be made. That fails
    // the whole run through status, unlike a single file, which gives a problem line.
    schreiben(aus, "eine Datei");
    const auto ergebnis = verschieben({markiert(a)}, basis);
    EXPECT_FALSE(ergebnis.status.ok());
    EXPECT_NE(ergebnis.status.text().find("aussortiert"), std::string::npos)
        << ergebnis.status.text();
    EXPECT_EQ(ergebnis.anzahl, 0);
    EXPECT_TRUE(fs::exists(a));
}

TEST_F(Verschieben, NothingMovedWritesNoLog) {
    const auto ergebnis =
        verschieben({markiert(datei("a.jpg"), {}, false), markiert(basis / "weg.jpg")}, basis);
    EXPECT_TRUE(ergebnis.status.ok());
    EXPECT_EQ(ergebnis.anzahl, 0);
    EXPECT_TRUE(ergebnis.protokoll.empty());
    EXPECT_TRUE(protokolle_finden(basis).empty());
}

// Set by the test below: the hook sabotages the log after the n-th move.
int sabotage_nach = 0;
// Tells the hook, which captures nothing, where to look for the log.
fs::path sabotage_basis;

TEST_F(Verschieben, LogFailureMidRunKeepsEveryMovedFileRecorded) {
    const auto a = datei("a.jpg"), b = datei("b.jpg"), c = datei("c.jpg");
    // The counter falls to 1 with a's rename and to 0 with b's, so the log breaks just when b has
    // moved but is not yet recorded as done.
    sabotage_nach = 2;
    sabotage_basis = basis;
    _umbenenner() = [](const fs::path& von, const fs::path& nach, std::error_code& f) {
        const bool ok = umbenennen_standard_fuer_test(von, nach, f);
        // Counts successful renames only. When b is put back, the counter goes on to -1, so the
        // sabotage happens once and the way back stays open.
        if (ok && --sabotage_nach == 0) {
            // The log as it is now goes aside; a folder in its place makes the next write fail.
            const auto log = protokolle_finden(sabotage_basis).front();
            fs::rename(log, sabotage_basis / "log_davor.json");
            fs::create_directory(log);
        }
        return ok;
    };
    const auto ergebnis = verschieben({markiert(a), markiert(b), markiert(c)}, basis);
    _umbenenner() = standard;

    EXPECT_FALSE(ergebnis.status.ok());
    // Only a counts: b had moved but was put back, so the count agrees with what lies in the
    // reject folder.
    EXPECT_EQ(ergebnis.anzahl, 1);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(aus / "a.jpg"));
    EXPECT_TRUE(fs::exists(b)) << "the file whose log entry failed is put back";
    EXPECT_TRUE(fs::exists(c)) << "nothing after the failure moves";
    // b was planned before its rename; only a is done.
    const json log = log_lesen(basis / "log_davor.json");
    ASSERT_EQ(log["bewegungen"].size(), 2u);
    EXPECT_EQ(log["bewegungen"][0]["nach"], u8(aus / "a.jpg"));
    EXPECT_EQ(log["bewegungen"][0]["erledigt"], true);
    EXPECT_EQ(log["bewegungen"][1]["von"], u8(b));
    EXPECT_EQ(log["bewegungen"][1]["erledigt"], false);
    // The lock file may stay. Otherwise the folder placed over the log is the one entry ending in
    // .json, and each file must be a photo.
    for (const auto& eintrag : fs::directory_iterator(aus)) {
        if (eintrag.path().filename() == LAUFSPERRE) continue;
        EXPECT_EQ(eintrag.path().extension(), eintrag.is_directory() ? ".json" : ".jpg")
            << "no temporary file left: " << eintrag.path();
    }
}

TEST_F(Verschieben, ShotMovesAllOrNone) {
    // The RAW partner cannot be moved (rename refused, and a folder cannot be copied): the
    // JPEG that already went must come back, or the RAW would be judged alone next time.
    const auto jpg = datei("a.jpg", std::string(5000, 'j'));
    fs::create_directories(basis / "a.nef");
    const auto b = datei("b.jpg");
    _umbenenner() = [](const fs::path&, const fs::path&, std::error_code& f) {
        f = std::make_error_code(std::errc::cross_device_link);
        return false;
    };
    const auto ergebnis = verschieben({markiert(jpg, {basis / "a.nef"}), markiert(b)}, basis);
    // The hook refused the way back as well, so a.jpg had to return by copy; its 5000 bytes are
    // compared below for that reason.
    _umbenenner() = standard;
    EXPECT_TRUE(ergebnis.status.ok());
    EXPECT_EQ(ergebnis.anzahl, 1);
    ASSERT_EQ(ergebnis.probleme.size(), 1u);
    EXPECT_EQ(zeilen(ergebnis.probleme)[0].rfind("a.nef: ", 0), 0u) << zeilen(ergebnis.probleme)[0];
    EXPECT_EQ(lesen(jpg), std::string(5000, 'j') + "a.jpg");
    EXPECT_FALSE(fs::exists(aus / "a.jpg"));
    EXPECT_TRUE(fs::exists(aus / "b.jpg"));
    const json log = log_lesen(ergebnis.protokoll);
    // The entry of a.jpg is gone from the log again, or an undo would look for a photo that never
    // stayed in the reject folder.
    ASSERT_EQ(log["bewegungen"].size(), 1u);
    EXPECT_EQ(log["bewegungen"][0]["von"], u8(b));
}

TEST_F(Verschieben, SidecarsOfBothNamingsTravelWithTheShotAndComeBackByteForByte) {
    // A RAW+JPEG pair with a sidecar in each naming (one in upper case); the pair's names are
    // taken in the reject folder, so the sidecars follow the photos' new names.
    const auto jpg = datei("IMG_0103.jpg"), cr2 = datei("IMG_0103.CR2");
    const auto adobe = datei("IMG_0103.xmp", "<x:xmpmeta>adobe</x:xmpmeta>");
    const auto voll_jpg = datei("IMG_0103.jpg.xmp", "<x:xmpmeta>jpg</x:xmpmeta>");
    const auto voll_raw = datei("IMG_0103.CR2.XMP", "<x:xmpmeta>raw</x:xmpmeta>");
    const auto bleibt = datei("IMG_0200.jpg");
    const auto bleibt_xmp = datei("IMG_0200.xmp");
    schreiben(aus / "IMG_0103.jpg", "alt");
    schreiben(aus / "IMG_0103.CR2", "alt");
    // Bytes of all five files before the run, used twice: under the new names after the move, and
    // under the old ones after the undo.
    std::map<fs::path, std::string> vorher;
    for (const auto& p : {jpg, cr2, adobe, voll_jpg, voll_raw}) vorher[p] = lesen(p);

    const auto lauf = verschieben({markiert(jpg, {cr2}), markiert(bleibt, {}, false)}, basis);
    ASSERT_TRUE(lauf.status.ok());
    // The text after << is evaluated only when the check fails, so indexing an empty list cannot
    // happen here.
    EXPECT_TRUE(lauf.probleme.empty()) << zeilen(lauf.probleme)[0];
    // Two photos and three sidecars. The unmarked shot and its sidecar are not in it.
    EXPECT_EQ(lauf.anzahl, 5);
    EXPECT_EQ(lesen(aus / "IMG_0103_1.jpg"), vorher[jpg]);
    EXPECT_EQ(lesen(aus / "IMG_0103_1.CR2"), vorher[cr2]);
    EXPECT_EQ(lesen(aus / "IMG_0103_1.xmp"), vorher[adobe]) << "named after the RAW";
    // The number goes into the photo's part of the name: IMG_0103.jpg.xmp becomes
    // IMG_0103_1.jpg.xmp, so it still is the whole photo name plus .xmp. The upper-case ending of
    // the other one is kept as well.
    EXPECT_EQ(lesen(aus / "IMG_0103_1.jpg.xmp"), vorher[voll_jpg]);
    EXPECT_EQ(lesen(aus / "IMG_0103_1.CR2.XMP"), vorher[voll_raw]);
    for (const auto& [p, bytes] : vorher) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(bleibt_xmp)) << "an unmarked shot's sidecar stays";

    const auto r = zuruecknehmen(lauf.protokoll);
    EXPECT_EQ(r.anzahl, 5);
    EXPECT_TRUE(r.probleme.empty());
    // Undo gives the original names back although the files carried a number in the reject folder,
    // and the older file that caused the number stays.
    for (const auto& [p, bytes] : vorher) EXPECT_EQ(lesen(p), bytes) << p;
    EXPECT_EQ(lesen(aus / "IMG_0103.jpg"), "alt");
    EXPECT_FALSE(fs::exists(aus / "IMG_0103_1.xmp"));
}

TEST_F(Verschieben, SidecarThatIsNoFileStaysWithAProblemLineAndTheShotMoves) {
    const auto a = datei("a.jpg");
    // A folder in a sidecar's place does not hold back the shot, whereas a folder in a partner's
    // place does, as the test of moving all or none shows.
    fs::create_directories(basis / "a.xmp");
    const auto lauf = verschieben({markiert(a)}, basis);
    ASSERT_TRUE(lauf.status.ok());
    EXPECT_EQ(lauf.anzahl, 1);
    EXPECT_TRUE(fs::exists(aus / "a.jpg"));
    EXPECT_TRUE(fs::is_directory(basis / "a.xmp"));
    ASSERT_EQ(lauf.probleme.size(), 1u);
    EXPECT_EQ(lauf.probleme[0].art, Problemart::XmpKeineDatei);
    EXPECT_EQ(lauf.probleme[0].datei, basis / "a.xmp");
}

#ifndef _WIN32
TEST_F(Verschieben, SidecarThatCannotMoveBringsItsPhotoBack) {
    // The sidecar must be copied (another drive) onto a full disk: the photo that went ahead
    // comes back, so photo and sidecar never part.
    const auto b = datei("b.jpg"), b_xmp = datei("b.jpg.xmp", std::string(64 << 10, 'x'));
    // Refuses the sidecar alone. The photo goes by a real rename, which needs no room, so it is
    // already in the reject folder when copying the sidecar fails.
    _umbenenner() = [](const fs::path& von, const fs::path& nach, std::error_code& f) {
        if (von.filename() == "b.jpg.xmp") {
            f = std::make_error_code(std::errc::cross_device_link);
            return false;
        }
        return urspruenglich(von, nach, f);
    };
    VerschiebeErgebnis lauf;
    {
        // The limit of 16 KiB is far below the sidecar's 64 KiB. It ends with the block, so the
        // checks run without it.
        testhilfe::Schreibgrenze voll(16 << 10);
        lauf = verschieben({markiert(b)}, basis);
    }
    _umbenenner() = standard;
    ASSERT_TRUE(lauf.status.ok()) << lauf.status.text();
    EXPECT_EQ(lauf.anzahl, 0);
    EXPECT_EQ(lesen(b), "xb.jpg");
    // The 65536 bytes written plus the 9 of the name "b.jpg.xmp" that datei() appends: the sidecar
    // is whole, not cut off at the limit.
    EXPECT_EQ(lesen(b_xmp).size(), std::size_t{64 << 10} + 9);
    EXPECT_FALSE(fs::exists(aus / "b.jpg"));
    ASSERT_EQ(lauf.probleme.size(), 1u);
    EXPECT_EQ(lauf.probleme[0].datei, b_xmp);
}
#endif

TEST_F(Verschieben, SymlinkedShotStaysInPlaceWithAProblemLine) {
    // A moved relative link would point nowhere; the whole shot stays, the rest goes.
    const auto echt = datei("echt.jpg");
    fs::create_directories(basis / "anderswo");
    schreiben(basis / "anderswo" / "ziel.nef", "raw");
    // The target is relative to the folder the link lies in; from inside the reject folder the
    // same text would lead elsewhere.
    fs::create_symlink("anderswo/ziel.nef", basis / "echt.nef");
    fs::create_symlink("echt.jpg", basis / "link.jpg");
    const auto b = datei("b.jpg");
    // The link is once the partner and once the photo itself. In the first shot the real echt.jpg
    // has to stay as well, since a shot is not split.
    const auto ergebnis = verschieben(
        {markiert(echt, {basis / "echt.nef"}), markiert(basis / "link.jpg"), markiert(b)}, basis);
    EXPECT_EQ(ergebnis.anzahl, 1);
    EXPECT_EQ(zeilen(ergebnis.probleme),
              (std::vector<std::string>{
                  "echt.nef: symbolische Verknüpfung - die Aufnahme bleibt liegen",
                  "link.jpg: symbolische Verknüpfung - die Aufnahme bleibt liegen"}));
    // symlink_status() looks at the entry itself, while status() would follow a link and could not
    // tell the two apart.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(echt)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(basis / "echt.nef")));
    EXPECT_EQ(lesen(basis / "echt.nef"), "raw") << "the link still leads to its file";
    EXPECT_TRUE(fs::exists(aus / "b.jpg"));
}

TEST_F(Verschieben, ShotOutsideTheBaseFolderStaysSoEveryMoveCanBeUndone) {
    // The folder field was changed after the check: the undo of a shot from the old folder
    // could never bring it back (it restores only into the new one), so it does not move.
    const fs::path alt = basis.parent_path() / "altes_shooting";
    schreiben(alt / "weg.jpg", "weg");
    const auto drin = datei("drin.jpg");
    const auto ergebnis = verschieben({markiert(alt / "weg.jpg"), markiert(drin)}, basis);
    EXPECT_EQ(ergebnis.anzahl, 1);
    ASSERT_EQ(ergebnis.probleme.size(), 1u);
    EXPECT_EQ(zeilen(ergebnis.probleme)[0],
              "weg.jpg: liegt nicht im Ordner " + u8(basis) + " - die Aufnahme bleibt liegen");
    EXPECT_EQ(lesen(alt / "weg.jpg"), "weg");
    // The log must hold nothing of the refused shot: undo brings back the one file and has no
    // problem to report.
    const auto zurueck = zuruecknehmen(ergebnis.protokoll);
    EXPECT_EQ(zurueck.anzahl, 1);
    EXPECT_TRUE(zurueck.probleme.empty());
    EXPECT_TRUE(fs::exists(drin));
}

// Run B's rename, with run A moving the very same file to the very same name just before it:
// B must see a vanished source, never copy, and never remove A's moved photo.
fs::path rennen_quelle;
// The second photo shows that a lost race costs just the shot concerned; the run goes on and logs
// what it moved itself.
TEST_F(Verschieben, SourceTakenByAnotherRunInBetweenIsMissingNotRemoved) {
    const auto x = datei("X.jpg", "foto");
    const auto y = datei("Y.jpg");
    rennen_quelle = x;
    _umbenenner() = [](const fs::path& von, const fs::path& nach, std::error_code& f) {
        // Run A's rename comes first, so the source is gone and the target filled when B's own
        // rename follows. How A's call ended does not matter to B, hence the separate error code.
        if (von == rennen_quelle) {
            std::error_code egal;
            umbenennen_standard_fuer_test(von, nach, egal);  // run A, in between
        }
        return umbenennen_standard_fuer_test(von, nach, f);
    };
    const auto ergebnis = verschieben({markiert(x), markiert(y)}, basis);
    _umbenenner() = standard;
    EXPECT_TRUE(ergebnis.status.ok());
    EXPECT_EQ(zeilen(ergebnis.probleme), std::vector<std::string>{"fehlt bereits: X.jpg"});
    EXPECT_EQ(lesen(aus / "X.jpg"), "fotoX.jpg") << "run A's moved photo survives";
    EXPECT_EQ(ergebnis.anzahl, 1);
    // The photo that A moved belongs in A's log. Were it in B's as well, two undos would claim the
    // same file.
    const json log = log_lesen(ergebnis.protokoll);
    ASSERT_EQ(log["bewegungen"].size(), 1u);
    EXPECT_EQ(log["bewegungen"][0]["von"], u8(y));
}

// The same race on the copy path (the reject folder on another drive): B's copy fallback must
// not touch the name A filled.
TEST_F(Verschieben, SourceTakenInBetweenOnTheCopyPathIsMissingNotRemoved) {
    const auto x = datei("X.jpg", "foto");
    rennen_quelle = x;
    _umbenenner() = [](const fs::path& von, const fs::path& nach, std::error_code& f) {
        if (von == rennen_quelle) {
            std::error_code egal;
            umbenennen_standard_fuer_test(von, nach, egal);
        }
        // The move has really happened, yet the hook reports two drives, which sends the run to
        // its copy path with the source already gone.
        f = std::make_error_code(std::errc::cross_device_link);
        return false;
    };
    const auto ergebnis = verschieben({markiert(x)}, basis);
    _umbenenner() = standard;
    EXPECT_EQ(zeilen(ergebnis.probleme), std::vector<std::string>{"fehlt bereits: X.jpg"});
    EXPECT_EQ(lesen(aus / "X.jpg"), "fotoX.jpg");
    EXPECT_TRUE(protokolle_finden(basis).empty()) << "nothing moved, no log";
}

// Another run puts a different photo at the chosen name between choosing and renaming: the
// rename must not replace it, and the next free name is taken.
TEST_F(Verschieben, NameTakenInBetweenIsChosenAgain) {
    const auto x = datei("X.jpg", "meins");
    rennen_quelle = x;
    _umbenenner() = [](const fs::path& von, const fs::path& nach, std::error_code& f) {
        if (von == rennen_quelle) {
            schreiben(nach, "fremd");
            // Cleared so that the foreign photo appears once. Otherwise each new attempt would
            // find its name taken again.
            rennen_quelle.clear();
        }
        return umbenennen_standard_fuer_test(von, nach, f);
    };
    const auto ergebnis = verschieben({markiert(x)}, basis);
    _umbenenner() = standard;
    EXPECT_TRUE(ergebnis.probleme.empty());
    EXPECT_EQ(lesen(aus / "X.jpg"), "fremd");
    // The second attempt takes the next number, and the log names this final place, not the one
    // planned first.
    EXPECT_EQ(lesen(aus / "X_1.jpg"), "meinsX.jpg");
    EXPECT_EQ(log_lesen(ergebnis.protokoll)["bewegungen"][0]["nach"], u8(aus / "X_1.jpg"));
}

// The run dies (a kill) right after its n-th rename, before the log says it is done.
struct Abbruch {};
// Counts down in the hook; the rename that brings it to 0 still takes effect before Abbruch is
// thrown.
int toedlich_nach = 0;

TEST_F(Verschieben, KillAfterAnyRenameStrandsNoPhotoAndUndoBringsAllBack) {
    // Four files move, so the loop covers a stop after each of them: n = 2 falls after a whole
    // shot, n = 1 between a.jpg and its RAW.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("killed after rename " + std::to_string(n));
        const auto a = datei("a.jpg"), a_raw = datei("a.nef"), b = datei("b.jpg"),
                   c = datei("c.jpg");
        // Another file holds c's name: c goes to c_1.jpg, and the undo must leave the other one.
        schreiben(aus / "c.jpg", "alt");
        toedlich_nach = n;
        _umbenenner() = [](const fs::path& von, const fs::path& nach, std::error_code& f) {
            const bool ok = umbenennen_standard_fuer_test(von, nach, f);
            // Thrown after the real rename, so the file has moved while its log entry still says
            // it is not done.
            if (ok && --toedlich_nach == 0) throw Abbruch{};
            return ok;
        };
        EXPECT_THROW((void)verschieben({markiert(a, {a_raw}), markiert(b), markiert(c)}, basis),
                     Abbruch);
        _umbenenner() = standard;
        const auto logs = protokolle_finden(basis);
        ASSERT_EQ(logs.size(), 1u);
        const auto r = zuruecknehmen(logs.front());
        // Undo may not rely on the done mark alone: the last file moved is merely planned in the
        // log and has to return too. With n = 1 just a.jpg comes back; the others never left and
        // raise no problem.
        EXPECT_EQ(r.anzahl, n);
        EXPECT_TRUE(r.probleme.empty()) << zeilen(r.probleme)[0];
        for (const auto& p : {a, a_raw, b, c}) EXPECT_EQ(lesen(p), "x" + p.filename().string());
        EXPECT_EQ(lesen(aus / "c.jpg"), "alt") << "another run's file stays";
        EXPECT_TRUE(protokolle_finden(basis).empty()) << "done and retired";
        // Removes the lock file, the retired log and the foreign c.jpg, so the next round starts
        // from the same state.
        fs::remove_all(aus);
    }
}

TEST_F(Verschieben, NextRunClearsLogTemporaryFilesOfDeadRunsOnly) {
    const std::vector<std::string> tot = {"_protokoll_20240101_120000.json.tmp",
                                          "_protokoll_20240101_120000.json.tmp.3",
                                          "_xmp_protokoll_20240101_120000.json.tmp"};
    // Close to a log's temporary name but not one: no log prefix, something after .tmp, or not
    // .json before it. Clearing must leave these alone.
    const std::vector<std::string> fremd = {"notizen.json.tmp", "_protokoll_x.json.tmp.alt",
                                            "_protokoll_x.txt.tmp"};
    for (const auto& name : tot) schreiben(aus / name, "{");
    for (const auto& name : fremd) schreiben(aus / name, "fremd");

    // Another run is working on the folder: what looks like leftovers may be its files.
    {
        // Stands for the other live run. Holding the lock does not keep a second run from moving
        // photos, as the next one does; it only keeps that run from clearing.
        datei::Fd lebt;
        ASSERT_TRUE(
            datei::sperren(aus / LAUFSPERRE, std::chrono::milliseconds(0), lebt, true).ok());
        ASSERT_EQ(verschieben({markiert(datei("a.jpg"))}, basis).anzahl, 1);
        for (const auto& name : tot) EXPECT_TRUE(fs::exists(aus / name)) << name;
    }
    // The lock ended with the block, so this run finds itself alone and clears the leftovers
    // before or while it does its own work.
    ASSERT_EQ(verschieben({markiert(datei("b.jpg"))}, basis).anzahl, 1);
    for (const auto& name : tot) EXPECT_FALSE(fs::exists(aus / name)) << name;
    for (const auto& name : fremd) EXPECT_EQ(lesen(aus / name), "fremd") << name;
}

// What is in the base folder and the reject folder: content -> how often.
std::map<std::string, int> fotos(const fs::path& basis) {
    // Counting by content shows a lost photo as a missing key and a doubled one as a 2, under
    // whatever name it lies. Files not ending in .jpg, such as logs, are left out.
    std::map<std::string, int> inhalt;
    for (const auto& e : fs::recursive_directory_iterator(basis))
        if (e.is_regular_file() && e.path().extension() == ".jpg") ++inhalt[lesen(e.path())];
    return inhalt;
}

TEST_F(Verschieben, TwoRunsAtOnceOnOneFolderLoseNothingAndUndoBringsAllBack) {
    std::vector<Bewertung> alle;
    std::map<std::string, int> vorher;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "DSC_" + std::to_string(i) + ".jpg";
        // The name is in the content, so the forty photos differ and the count of each must stay
        // 1.
        alle.push_back(markiert(datei(name, "foto ")));
        vorher["foto " + name] = 1;
    }
    for (int runde = 0; runde < 5; ++runde) {
        // Each thread writes its own element, and both are joined before reading, so the results
        // need no lock.
        std::array<VerschiebeErgebnis, 2> ergebnisse;
        std::thread a([&] { ergebnisse[0] = verschieben(alle, basis); });
        std::thread b([&] { ergebnisse[1] = verschieben(alle, basis); });
        a.join();
        b.join();
        ASSERT_EQ(fotos(basis), vorher) << "round " << runde;
        // Which run gets which photo is left to chance. The sum must be 40: less would mean a
        // photo left behind, more one that was counted twice.
        EXPECT_EQ(ergebnisse[0].anzahl + ergebnisse[1].anzahl, 40);
        // The two undos run at the same time too, each with its own log. Their results are
        // ignored, as one run may have moved nothing; the folder's content decides.
        std::thread za([&] { (void)zuruecknehmen(ergebnisse[0].protokoll); });
        std::thread zb([&] { (void)zuruecknehmen(ergebnisse[1].protokoll); });
        za.join();
        zb.join();
        ASSERT_EQ(fotos(basis), vorher) << "round " << runde;
        // Not just the bytes but the original names must be back, since the next round moves the
        // same list again.
        for (const auto& b : alle) ASSERT_TRUE(fs::exists(b.aufnahme.bild));
        EXPECT_TRUE(protokolle_finden(basis).empty());
    }
}

#ifndef _WIN32
TEST_F(Verschieben, FullDiskSplitsNoShotAndLeavesNoTemporaryFile) {
    // The copy path (another drive) needs room for each photo, the log for each entry.
    for (const rlim_t grenze : {rlim_t{60}, rlim_t{300}, rlim_t{600}, rlim_t{3000}}) {
        SCOPED_TRACE("limit " + std::to_string(grenze));
        fs::remove_all(aus);
        std::vector<Bewertung> aufnahmen;
        std::map<std::string, int> vorher;
        for (int i = 0; i < 4; ++i) {
            const std::string stamm = std::string(1, 'S').append(std::to_string(i));
            // The RAW is larger than the JPEG: on a full disk it is the one that fails.
            const auto jpg = datei(stamm + ".jpg", std::string(100, 'j'));
            const auto nef = datei(stamm + ".nef", std::string(900, 'r'));
            aufnahmen.push_back(markiert(jpg, {nef}));
            // JPEGs only, because fotos() counts no other ending; the RAWs are covered by the
            // check that no shot is split.
            ++vorher[lesen(jpg)];
        }
        _umbenenner() = [](const fs::path&, const fs::path&, std::error_code& f) {
            f = std::make_error_code(std::errc::cross_device_link);
            return false;
        };
        VerschiebeErgebnis ergebnis;
        {
            // Set for the run alone, so the undo below has the room it needs to bring the photos
            // back.
            testhilfe::Schreibgrenze grenze_setzen(grenze);
            ergebnis = verschieben(aufnahmen, basis);
        }
        _umbenenner() = standard;
        EXPECT_EQ(fotos(basis), vorher);
        for (const auto& b : aufnahmen)
            EXPECT_EQ(fs::exists(b.aufnahme.bild), fs::exists(b.aufnahme.partner[0]))
                << b.aufnahme.name() << " is split";
        // Three views of the same moves: entries in the log, entries marked done, and files really
        // there. Done must be part of there, and there must be part of the log.
        std::set<std::string> im_log, erledigt, im_ordner;
        if (!ergebnis.protokoll.empty()) {
            const json log = log_lesen(ergebnis.protokoll);
            for (const auto& e : log["bewegungen"]) {
                im_log.insert(e["nach"].get<std::string>());
                if (e["erledigt"] == true) erledigt.insert(e["nach"].get<std::string>());
            }
        }
        if (fs::exists(aus))
            for (const auto& e : fs::directory_iterator(aus)) {
                const std::string name = e.path().filename().string();
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
                // Logs and the lock file belong to the program, so they are not counted as moved.
                if (!name.starts_with(PROTOKOLL_PRAEFIX) && name != LAUFSPERRE)
                    im_ordner.insert(u8(e.path()));
            }
        // Planned items whose file never went may stay in the log; the undo leaves them.
        for (const auto& datei : im_ordner)
            EXPECT_TRUE(im_log.contains(datei)) << datei << " moved but not in the log";
        for (const auto& datei : erledigt)
            EXPECT_TRUE(im_ordner.contains(datei)) << datei << " done but not there";
        EXPECT_EQ(ergebnis.anzahl, static_cast<int>(im_ordner.size()));
        // Put everything back for the next limit.
        if (!ergebnis.protokoll.empty()) (void)zuruecknehmen(ergebnis.protokoll);
        // Both files of each shot are removed so the next limit starts from new ones; the
        // assertion before shows that the undo brought the photo back first.
        for (const auto& b : aufnahmen) {
            ASSERT_TRUE(fs::exists(b.aufnahme.bild));
            fs::remove(b.aufnahme.bild);
            fs::remove(b.aufnahme.partner[0]);
        }
    }
}

#endif

TEST_F(Verschieben, ProtokolleFinden) {
    EXPECT_TRUE(protokolle_finden(basis).empty()) << "no reject folder";
    schreiben(aus / "_protokoll_20260101_120000.json", "{}");
    schreiben(aus / "_protokoll_20260101_120000_1.json", "{}");
    schreiben(aus / "_protokoll_20251231_235959.json", "{}");
    // From here on names and entries that must not be offered: a temporary file, a retired log,
    // one without the leading underscore, a photo, a folder and a link.
    schreiben(aus / "_protokoll_20260101_120000.json.tmp", "{}");
    schreiben(aus / "_erledigt_protokoll_20270101_000000.json", "{}");
    schreiben(aus / "protokoll_20270101_000000.json", "{}");
    schreiben(aus / "a.jpg", "");
    fs::create_directories(aus / "_protokoll_ordner.json");
    fs::create_symlink(aus / "_protokoll_20251231_235959.json", aus / "_protokoll_link.json");
    std::vector<std::string> namen;
    for (const auto& p : protokolle_finden(basis)) namen.push_back(p.filename().string());
    // Newest first. Within the same second the log with _1 was written later, so it stands before
    // the one without a number.
    EXPECT_EQ(namen, (std::vector<std::string>{"_protokoll_20260101_120000_1.json",
                                               "_protokoll_20260101_120000.json",
                                               "_protokoll_20251231_235959.json"}));
}

TEST_F(Verschieben, TwoRunsInOneSecondGiveTwoLogsNewestFirst) {
    // The two runs must fall into the same second to compete for one log name. If they straddle a
    // second, everything is cleared and tried again, five times at most.
    for (int versuch = 0; versuch < 5; ++versuch) {
        const auto erstes = verschieben({markiert(datei("a.jpg"))}, basis);
        const auto zweites = verschieben({markiert(datei("b.jpg"))}, basis);
        const std::string stamm = erstes.protokoll.stem().string();
        if (zweites.protokoll.filename().string() != stamm + "_1.json") {
            fs::remove_all(aus);  // crossed a second boundary; try again
            continue;
        }
        EXPECT_EQ(protokolle_finden(basis),
                  (std::vector<fs::path>{zweites.protokoll, erstes.protokoll}));
        return;
    }
    // Reached only when no attempt hit a single second; the test then fails instead of passing
    // without having checked anything.
    FAIL() << "two runs never fell into the same second";
}

TEST_F(Verschieben, UndoBringsEverythingBackAndRetiresTheLog) {
    const auto jpg = datei("DSC_0042.JPG"), nef = datei("DSC_0042.NEF"), b = datei("b.png");
    const auto lauf = verschieben({markiert(jpg, {nef}), markiert(b)}, basis);
    ASSERT_EQ(lauf.anzahl, 3);
    // Read before the undo, because the log changes its name there and its bytes must not change
    // with it.
    const std::string log_text = lesen(lauf.protokoll);
    const auto r = zuruecknehmen(lauf.protokoll);
    EXPECT_EQ(r.anzahl, 3);
    EXPECT_TRUE(r.probleme.empty());
    EXPECT_EQ(lesen(jpg), "xDSC_0042.JPG");
    EXPECT_TRUE(fs::exists(nef));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(lauf.protokoll));
    EXPECT_TRUE(protokolle_finden(basis).empty());
    // The prefix turns _protokoll_... into _erledigt_protokoll_..., a name the search for logs
    // does not take.
    EXPECT_EQ(r.erledigt, aus / ("_erledigt" + lauf.protokoll.filename().string()));
    EXPECT_EQ(lesen(r.erledigt), log_text) << "kept, never deleted";
}

TEST_F(Verschieben, UndoBesideANewFileAtTheFormerPlace) {
    const auto a = datei("a.jpg");
    const auto lauf = verschieben({markiert(a)}, basis);
    // The place has been taken since the move. Undo treats it as the move does: the new file
    // stays, and the old photo returns as a_1.jpg.
    schreiben(a, "neu");
    const auto r = zuruecknehmen(lauf.protokoll);
    EXPECT_EQ(r.anzahl, 1);
    EXPECT_EQ(lesen(a), "neu");
    EXPECT_EQ(lesen(basis / "a_1.jpg"), "xa.jpg");
    EXPECT_FALSE(fs::exists(lauf.protokoll));
}

TEST_F(Verschieben, UndoAcrossDrivesCopiesBack) {
    const auto a = datei("a.jpg", std::string(70000, 'a'));
    const auto aufnahmezeit = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(a, aufnahmezeit);
    const auto lauf = verschieben({markiert(a)}, basis);
    // Set after the move, which went by a real rename, so only the way back has to copy and to
    // keep the modification time.
    _umbenenner() = [](const fs::path&, const fs::path&, std::error_code& f) {
        f = std::make_error_code(std::errc::cross_device_link);
        return false;
    };
    const auto r = zuruecknehmen(lauf.protokoll);
    _umbenenner() = standard;
    EXPECT_EQ(r.anzahl, 1);
    EXPECT_TRUE(r.probleme.empty());
    EXPECT_EQ(lesen(a), std::string(70000, 'a') + "a.jpg");
    EXPECT_EQ(fs::last_write_time(a), aufnahmezeit);
    EXPECT_FALSE(fs::exists(aus / "a.jpg"));
}

TEST_F(Verschieben, LogWithNothingLeftToRestoreIsRetiredAndTheOlderOneOffered) {
    const auto alt = verschieben({markiert(datei("alt.jpg"))}, basis);
    ASSERT_EQ(alt.anzahl, 1);
    // A newer run whose file was then taken out of the reject folder by hand.
    const auto a = datei("a.jpg"), b = datei("b.jpg");
    schreiben(aus / "_protokoll_29991231_235959.json", "");  // sorts first whatever the clock
    fs::remove(aus / "_protokoll_29991231_235959.json");
    auto neu = verschieben({markiert(a), markiert(b)}, basis);
    // With this name the log sorts before the older run's even if both ran in the same second, and
    // undo has to work from a log that was renamed.
    fs::rename(neu.protokoll, aus / "_protokoll_29991231_235959.json");
    fs::remove(aus / "a.jpg");
    const auto r = zuruecknehmen(aus / "_protokoll_29991231_235959.json");
    EXPECT_EQ(r.anzahl, 1);
    // A photo missing from the reject folder is reported, but the log is retired all the same, as
    // trying again could not bring it back.
    EXPECT_EQ(zeilen(r.probleme), std::vector<std::string>{"fehlt bereits: a.jpg"});
    EXPECT_TRUE(fs::exists(b));
    EXPECT_TRUE(fs::exists(r.erledigt));
    EXPECT_EQ(protokolle_finden(basis), std::vector<fs::path>{alt.protokoll})
        << "the older run is offered next";
}

TEST_F(Verschieben, FailedRestoreKeepsTheLogOffered) {
    const auto a = datei("a.jpg");
    const auto lauf = verschieben({markiert(a)}, basis);
    // The former place is blocked by a file where its folder should be.
    fs::remove_all(basis / "sub");
    const auto sub = basis / "sub" / "b.jpg";
    schreiben(sub, "b");
    const auto lauf2 = verschieben({markiert(sub)}, basis);
    fs::remove_all(basis / "sub");
    // A file now has the name of the folder b.jpg came from, so that folder cannot be made again
    // and the photo has to stay where it is.
    schreiben(basis / "sub", "eine Datei");
    const auto r = zuruecknehmen(lauf2.protokoll);
    EXPECT_EQ(r.anzahl, 0);
    ASSERT_EQ(r.probleme.size(), 1u);
    EXPECT_EQ(zeilen(r.probleme)[0].rfind("b.jpg: ", 0), 0u) << zeilen(r.probleme)[0];
    // Unlike a missing photo, this one still lies in the reject folder. Keeping the log under its
    // name lets a later undo succeed once the place is free.
    EXPECT_TRUE(r.erledigt.empty());
    EXPECT_EQ(protokolle_finden(basis).front(), lauf2.protokoll) << "can be tried again";
    EXPECT_TRUE(fs::exists(lauf.protokoll));
}

TEST_F(Verschieben, UnreadableLogRestoresNothing) {
    // Together with the closing brackets 80000 nested arrays: the reader has to refuse such a log
    // with one problem line and without exhausting the stack.
    const std::string tief(80000, '[');
    for (const std::string& inhalt :
         {std::string("{kaputt"), std::string("[1, 2]"), std::string(R"({"bewegungen": 5})"),
          "{\"bewegungen\": " + tief + std::string(80000, ']') + "}",
          std::string("\xEF\xBB\xBF{}")}) {
        schreiben(aus / "_protokoll_x.json", inhalt);
        const auto r = zuruecknehmen(aus / "_protokoll_x.json");
        EXPECT_EQ(r.anzahl, 0);
        ASSERT_EQ(r.probleme.size(), 1u) << inhalt.substr(0, 20);
        EXPECT_EQ(zeilen(r.probleme)[0].rfind("Protokoll nicht lesbar: ", 0), 0u)
            << zeilen(r.probleme)[0];
        // Its content can never restore anything: set aside so it hides no older log.
        EXPECT_TRUE(protokolle_finden(basis).empty());
        // Setting aside is a rename, so the unreadable text is still there to look at.
        EXPECT_EQ(lesen(r.erledigt), inhalt);
        fs::remove(r.erledigt);
    }
    // Too large to be a log, or not there: left exactly as it is.
    schreiben(aus / "_protokoll_gross.json", std::string(17 << 20, ' '));
    const auto gross = zuruecknehmen(aus / "_protokoll_gross.json");
    ASSERT_EQ(gross.probleme.size(), 1u);
    EXPECT_EQ(zeilen(gross.probleme)[0].rfind("Protokoll nicht lesbar: ", 0), 0u);
    EXPECT_TRUE(fs::exists(aus / "_protokoll_gross.json"));
    // A log that does not exist gives the same kind of problem line, and the attempt must not
    // leave a file of that name.
    const auto r = zuruecknehmen(aus / "_protokoll_gibtsnicht.json");
    ASSERT_EQ(r.probleme.size(), 1u);
    EXPECT_EQ(zeilen(r.probleme)[0].rfind("Protokoll nicht lesbar: ", 0), 0u);
    EXPECT_FALSE(fs::exists(aus / "_protokoll_gibtsnicht.json"));
}

TEST_F(Verschieben, UnreadableNewestLogIsPassedOverAndTheNextOffered) {
    const auto a = datei("a.jpg");
    const auto lauf = verschieben({markiert(a)}, basis);
    // The nines sort before the log of the real run, so both unreadable ones are met first and
    // have to be skipped.
    const fs::path gross = aus / "_protokoll_99999999_999999.json";
    const fs::path xmp_gross = aus / "_xmp_protokoll_99999999_999998.json";
    schreiben(gross, std::string(17 << 20, ' '));
    schreiben(xmp_gross, "{}");
    // One byte over the limit for this kind of log, so the boundary itself is tested.
    fs::resize_file(xmp_gross, XMP_PROTOKOLL_HOECHSTENS + 1);  // sparse
    const Angebot angebot = protokoll_anbieten(basis);
    ASSERT_EQ(angebot.protokoll, lauf.protokoll);
    EXPECT_EQ(zeilen(angebot.uebersprungen),
              (std::vector<std::string>{
                  "Protokoll _protokoll_99999999_999999.json übersprungen, nicht lesbar: "
                  "Datei zu groß",
                  "Protokoll _xmp_protokoll_99999999_999998.json übersprungen, nicht lesbar: "
                  "Datei zu groß"}));
    const auto r = zuruecknehmen(*angebot.protokoll);
    EXPECT_EQ(r.anzahl, 1);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(gross) && fs::exists(xmp_gross)) << "left as they are";
    // The run's log is retired and nothing else can be offered, but the two skipped ones are still
    // named, so the user learns why.
    const Angebot danach = protokoll_anbieten(basis);
    EXPECT_FALSE(danach.protokoll);
    EXPECT_EQ(danach.uebersprungen.size(), 2u);
}

TEST_F(Verschieben, CraftedLogCannotPutFilesAnywhere) {
    // The name begins with the base folder's own, fotos and fotos_draussen. A comparison of paths
    // as mere text would take it for a place inside.
    const auto draussen = basis.parent_path() / (basis.filename().string() + "_draussen");
    schreiben(basis / "anderswo" / "x.jpg", "x");
    schreiben(aus / "y.jpg", "y");
    schreiben(aus / "z.txt", "z");
    fs::create_directories(aus / "ordner.jpg");
    // Leads to a folder that does not exist yet. Following it while creating folders would make
    // it, which the check further down would show.
    fs::create_symlink(draussen, basis / "hinaus");
    fs::create_symlink(basis / "anderswo" / "x.jpg", aus / "link.jpg");
    const std::vector<std::pair<std::string, std::string>> eintraege{
        {u8(basis / "x.jpg"), u8(basis / "anderswo" / "x.jpg")},  // nach outside the log's folder
        {u8(basis / "x.jpg"), u8(aus / ".." / "anderswo" / "x.jpg")},  // climbing out with ..
        {u8(basis / "leck.txt"), u8(aus / "y.jpg")},                   // von is not a photo
        {u8(basis / "z.jpg"), u8(aus / "z.txt")},                      // nach is not a photo
        {"relativ.jpg", u8(aus / "y.jpg")},                            // relative target
        {u8(basis / "w.jpg"), "y.jpg"},                                // relative source
        {u8(basis / "o.jpg"), u8(aus / "ordner.jpg")},                 // a folder, not a file
        {u8(basis / "l.jpg"), u8(aus / "link.jpg")},                   // a link, not a file
        {u8(draussen / "neu" / "y.jpg"), u8(aus / "y.jpg")},           // von outside the base
        {u8(basis / ".." / "y.jpg"), u8(aus / "y.jpg")},               // climbing out of it
        {u8(basis / "hinaus" / "neu" / "y.jpg"), u8(aus / "y.jpg")},   // out through a link
        {"/y.jpg", u8(aus / "y.jpg")},                                 // the root
        {u8(aus / "y2.jpg"), u8(aus / "y.jpg")},                       // into the reject folder
    };
    json log = {{"version", 1}, {"bewegungen", json::array()}};
    for (const auto& [von, nach] : eintraege)
        log["bewegungen"].push_back({{"von", von}, {"nach", nach}});
    // A number where a path belongs, and no nach at all: an entry of the wrong shape must give a
    // problem line like the others and not end the undo.
    log["bewegungen"].push_back({{"von", 5}});
    // Named to sort before every real log.
    schreiben(aus / "_protokoll_99999999_999999.json", log.dump());
    const auto echt = verschieben({markiert(datei("echt.jpg"))}, basis);

    ASSERT_EQ(protokolle_finden(basis).front(), aus / "_protokoll_99999999_999999.json");
    const auto r = zuruecknehmen(aus / "_protokoll_99999999_999999.json");
    EXPECT_EQ(r.anzahl, 0);
    // One line for each of the 13 pairs and one for the malformed entry, 14 in all: each entry is
    // judged by itself.
    EXPECT_EQ(r.probleme.size(), eintraege.size() + 1);
    for (const auto& p : zeilen(r.probleme)) EXPECT_EQ(p.rfind("ungültiger Eintrag: ", 0), 0u) << p;
    EXPECT_TRUE(fs::exists(basis / "anderswo" / "x.jpg"));
    EXPECT_TRUE(fs::exists(aus / "y.jpg"));
    EXPECT_TRUE(fs::exists(aus / "z.txt"));
    EXPECT_FALSE(fs::exists(basis / "x.jpg"));
    EXPECT_FALSE(fs::exists(basis / "leck.txt"));
    // Also shows that no folder was prepared for a target before the target was refused.
    EXPECT_FALSE(fs::exists(draussen)) << "nothing created outside the base folder";
    EXPECT_FALSE(fs::exists(basis.parent_path() / "y.jpg"));
    // Refused entirely; it stays offered while it names photos lying in the reject folder.
    EXPECT_EQ(protokolle_finden(basis),
              (std::vector<fs::path>{aus / "_protokoll_99999999_999999.json", echt.protokoll}));
    // y.jpg was the last real photo the log named. ordner.jpg and link.jpg still lie there, but a
    // folder and a link do not keep the log on offer.
    fs::remove(aus / "y.jpg");
    const auto danach = zuruecknehmen(aus / "_protokoll_99999999_999999.json");
    EXPECT_EQ(danach.anzahl, 0);
    EXPECT_EQ(protokolle_finden(basis), std::vector<fs::path>{echt.protokoll})
        << "naming nothing that lies there any more, it no longer hides the real log";
}

// Undo follows the log: a shoot folder renamed, reached by another path or with a reject folder
// that is a link, and logs written with absolute paths only.
TEST_F(Verschieben, UndoFindsTheFilesWhereTheLogLiesNow) {
    struct Fall {
        const char* name;
        bool nur_absolut;  // the log as written before it kept relative paths
        bool link_ausschuss;
    };
    for (const Fall& f : {Fall{"umbenannt", false, false}, Fall{"alt_umbenannt", true, false},
                          Fall{"verlinkt", false, true}}) {
        SCOPED_TRACE(f.name);
        const fs::path shooting = basis / f.name;
        fs::create_directories(shooting / "sub");
        if (f.link_ausschuss) {
            fs::create_directories(basis / "woanders");
            // The link holds an absolute target, so it still leads to the real reject folder after
            // the shoot folder has been renamed.
            fs::create_symlink(basis / "woanders", shooting / ORDNER_AUSSORTIERT);
        }
        schreiben(shooting / "a.jpg", "a");
        schreiben(shooting / "sub" / "b.nef", "b");
        const auto lauf = verschieben(
            {markiert(shooting / "a.jpg"), markiert(shooting / "sub" / "b.nef")}, shooting);
        ASSERT_EQ(lauf.anzahl, 2);
        // Turns the new log into one with absolute paths alone. These name the folder before its
        // renaming, so undo has to work out the present place from where the log lies.
        if (f.nur_absolut) {
            json log = log_lesen(lauf.protokoll);
            for (json& b : log["bewegungen"]) {
                b.erase("von_relativ");
                b.erase("nach_relativ");
            }
            log["version"] = 1;
            schreiben(lauf.protokoll, log.dump(2));
        }
        // Renamed, and reached through a link as another mount path would be.
        const fs::path neu = basis / (std::string("2024-05 ") + f.name);
        fs::rename(shooting, neu);
        fs::create_symlink(neu, basis / (std::string("mnt_") + f.name));
        // The log is reached through the link, a third path to the same folder, which appears
        // nowhere in the log itself.
        const fs::path ueber = basis / (std::string("mnt_") + f.name);
        const auto protokolle = protokolle_finden(ueber);
        ASSERT_EQ(protokolle.size(), 1u);
        const auto r = zuruecknehmen(protokolle.front());
        EXPECT_EQ(r.anzahl, 2);
        EXPECT_TRUE(r.probleme.empty()) << zeilen(r.probleme)[0];
        // Looked for under the new name: the files return into the renamed folder, and the old one
        // is not created again.
        EXPECT_EQ(lesen(neu / "a.jpg"), "a");
        EXPECT_EQ(lesen(neu / "sub" / "b.nef"), "b");
        EXPECT_TRUE(protokolle_finden(ueber).empty());
    }
}

TEST_F(Verschieben, LogWithRelativeBaseFolderStaysValidFromAnotherWorkingFolder) {
    // The working folder belongs to the whole process. It is kept here and set back before the
    // checks, so later tests are not affected.
    const auto alt = fs::current_path();
    fs::current_path(basis.parent_path());
    const auto a = datei("a.jpg");
    // Photo and base folder are both given relative to the present working folder; the log has to
    // store them in a form that does not depend on it.
    const auto lauf = verschieben({markiert(fs::relative(a))}, fs::relative(basis));
    fs::current_path("/");
    // The path is built anew from the absolute base folder, as the returned one may be relative
    // and would not hold from the root.
    const auto r = zuruecknehmen(basis / ORDNER_AUSSORTIERT / lauf.protokoll.filename());
    fs::current_path(alt);
    EXPECT_EQ(r.anzahl, 1);
    EXPECT_TRUE(fs::exists(a));
}

}  // namespace
