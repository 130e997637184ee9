#include "culling/verschieben.h"

#include <chrono>
#include <fstream>
#include <random>
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace culling;
using json = nlohmann::ordered_json;

std::string u8(const fs::path& p) {
    const auto s = p.u8string();
    return std::string(s.begin(), s.end());
}

void schreiben(const fs::path& pfad, const std::string& inhalt) {
    fs::create_directories(pfad.parent_path());
    std::ofstream(pfad, std::ios::binary) << inhalt;
}

std::string lesen(const fs::path& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>()};
}

json log_lesen(const fs::path& pfad) { return json::parse(lesen(pfad)); }

Bewertung markiert(const fs::path& bild, std::vector<fs::path> partner = {},
                   bool aussortieren = true) {
    Bewertung b;
    b.aufnahme.bild = bild;
    b.aufnahme.partner = std::move(partner);
    b.aussortieren = aussortieren;
    return b;
}

bool umbenennen_standard_fuer_test(const fs::path& von, const fs::path& nach, std::error_code& f);

class Verschieben : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device zufall;
        basis = fs::temp_directory_path() / ("kadrona_verschieben_" + std::to_string(zufall()));
        fs::create_directories(basis);
        basis = fs::canonical(basis);
        aus = basis / ORDNER_AUSSORTIERT;
    }
    void TearDown() override {
        _umbenenner() = standard;
        std::error_code egal;
        fs::remove_all(basis, egal);
    }
    fs::path datei(const std::string& name, const std::string& inhalt = "x") {
        schreiben(basis / name, inhalt + name);
        return basis / name;
    }
    fs::path basis, aus;
    Umbenenner standard = _umbenenner();
};

Umbenenner urspruenglich = _umbenenner();
bool umbenennen_standard_fuer_test(const fs::path& von, const fs::path& nach, std::error_code& f) {
    return urspruenglich(von, nach, f);
}

TEST_F(Verschieben, MovesAllFilesOfMarkedShotsInOrderAndWritesTheLog) {
    const auto jpg = datei("DSC_0042.JPG"), nef = datei("DSC_0042.NEF"),
               frei = datei("DSC_0043.JPG");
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
    for (auto it = log.begin(); it != log.end(); ++it) schluessel.push_back(it.key());
    EXPECT_EQ(schluessel,
              (std::vector<std::string>{"version", "zeitpunkt", "ordner", "bewegungen"}));
    EXPECT_EQ(log["version"], 1);
    EXPECT_TRUE(std::regex_match(log["zeitpunkt"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
    EXPECT_EQ(log["ordner"], u8(basis));
    ASSERT_EQ(log["bewegungen"].size(), 2u);
    EXPECT_EQ(log["bewegungen"][0]["von"], u8(jpg));
    EXPECT_EQ(log["bewegungen"][0]["nach"], u8(aus / "DSC_0042.JPG"));
    EXPECT_EQ(log["bewegungen"][1]["von"], u8(nef));
    EXPECT_NE(text.find("\n  \"version\": 1"), std::string::npos) << "indent of 2";
    EXPECT_TRUE(std::regex_match(ergebnis.protokoll.filename().string(),
                                 std::regex(R"(_protokoll_\d{8}_\d{6}\.json)")));
}

TEST_F(Verschieben, AllShotsWhenNotOnlyMarkedAndNonAsciiNamesWrittenAsTheyAre) {
    const auto a = datei("Jül_1.jpg");
    const auto ergebnis = verschieben({markiert(a, {}, false)}, basis, false);
    EXPECT_EQ(ergebnis.anzahl, 1);
    EXPECT_NE(lesen(ergebnis.protokoll).find("Jül_1.jpg"), std::string::npos);
}

TEST_F(Verschieben, TakenNamesGetNumbersNeverOverwrite) {
    schreiben(aus / "a.jpg", "alt");
    const auto eins = basis / "s1" / "a.jpg", zwei = basis / "s2" / "a.jpg";
    schreiben(eins, "eins");
    schreiben(zwei, "zwei");
    const auto ergebnis = verschieben({markiert(eins), markiert(zwei)}, basis);
    EXPECT_EQ(ergebnis.anzahl, 2);
    EXPECT_EQ(lesen(aus / "a.jpg"), "alt");
    EXPECT_EQ(lesen(aus / "a_1.jpg"), "eins");
    EXPECT_EQ(lesen(aus / "a_2.jpg"), "zwei");
    EXPECT_EQ(log_lesen(ergebnis.protokoll)["bewegungen"][1]["nach"], u8(aus / "a_2.jpg"));
}

TEST_F(Verschieben, FreierName) {
    EXPECT_EQ(_freier_name(basis / "neu.jpg"), basis / "neu.jpg");
    schreiben(basis / "DSC_0042.JPG", "");
    EXPECT_EQ(_freier_name(basis / "DSC_0042.JPG"), basis / "DSC_0042_1.JPG");
    schreiben(basis / "x.tar.jpg", "");
    EXPECT_EQ(_freier_name(basis / "x.tar.jpg"), basis / "x.tar_1.jpg")
        << "only the last extension is kept apart";
    // A dangling link still occupies the name.
    fs::create_symlink(basis / "nirgends", basis / "link.jpg");
    EXPECT_EQ(_freier_name(basis / "link.jpg"), basis / "link_1.jpg");

    schreiben(basis / "voll" / "b.png", "");
    for (int n = 1; n <= 999; ++n)
        schreiben(basis / "voll" / ("b_" + std::to_string(n) + ".png"), "");
    EXPECT_TRUE(std::regex_match(_freier_name(basis / "voll" / "b.png").filename().string(),
                                 std::regex(R"(b_\d{6}\.png)")));
}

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
    const auto ergebnis = verschieben({markiert(jpg, {basis / "a.nef"})}, basis);
    EXPECT_EQ(ergebnis.anzahl, 1);
    EXPECT_TRUE(ergebnis.probleme.empty());
    EXPECT_EQ(log_lesen(ergebnis.protokoll)["bewegungen"].size(), 1u);
}

TEST_F(Verschieben, CopyFallbackWhenRenameFails) {
    const auto jpg = datei("a.jpg", std::string(100000, 'q')), nef = datei("a.nef");
    const auto aufnahmezeit = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    fs::last_write_time(jpg, aufnahmezeit);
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
    EXPECT_EQ(ergebnis.probleme[0].rfind("c.jpg: ", 0), 0u) << ergebnis.probleme[0];
    EXPECT_TRUE(fs::is_directory(basis / "c.jpg")) << "source stays";
    EXPECT_FALSE(fs::exists(aus / "c.jpg")) << "no partial target";
    EXPECT_TRUE(fs::exists(aus / "d.jpg"));
}

TEST_F(Verschieben, RejectFolderThatCannotBeCreatedThrowsAndMovesNothing) {
    const auto a = datei("a.jpg");
    schreiben(aus, "eine Datei");
    EXPECT_ANY_THROW(verschieben({markiert(a)}, basis));
    EXPECT_TRUE(fs::exists(a));
}

// Set by the test below: the hook sabotages the log after the n-th move.
int sabotage_nach = 0;
fs::path sabotage_basis;

TEST_F(Verschieben, LogFailureMidRunKeepsEveryMovedFileRecorded) {
    const auto a = datei("a.jpg"), b = datei("b.jpg"), c = datei("c.jpg");
    sabotage_nach = 2;
    sabotage_basis = basis;
    _umbenenner() = [](const fs::path& von, const fs::path& nach, std::error_code& f) {
        const bool ok = umbenennen_standard_fuer_test(von, nach, f);
        if (ok && --sabotage_nach == 0) {
            // A folder where the log's temp file goes makes the next log write fail.
            const auto log = protokolle_finden(sabotage_basis).front();
            fs::create_directory(fs::path(log.string() + ".tmp"));
        }
        return ok;
    };
    EXPECT_THROW(verschieben({markiert(a), markiert(b), markiert(c)}, basis), std::runtime_error);
    _umbenenner() = standard;

    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(aus / "a.jpg"));
    EXPECT_TRUE(fs::exists(b)) << "the file whose log entry failed is put back";
    EXPECT_TRUE(fs::exists(c)) << "nothing after the failure moves";
    const auto logs = protokolle_finden(basis);
    ASSERT_EQ(logs.size(), 1u);
    const json log = log_lesen(logs.front());
    ASSERT_EQ(log["bewegungen"].size(), 1u);
    EXPECT_EQ(log["bewegungen"][0]["nach"], u8(aus / "a.jpg"));
}

TEST_F(Verschieben, ProtokolleFinden) {
    EXPECT_TRUE(protokolle_finden(basis).empty()) << "no reject folder";
    schreiben(aus / "_protokoll_20260101_120000.json", "{}");
    schreiben(aus / "_protokoll_20260101_120000_1.json", "{}");
    schreiben(aus / "_protokoll_20251231_235959.json", "{}");
    schreiben(aus / "_protokoll_20260101_120000.json.tmp", "{}");
    schreiben(aus / "protokoll_20270101_000000.json", "{}");
    schreiben(aus / "a.jpg", "");
    fs::create_directories(aus / "_protokoll_ordner.json");
    std::vector<std::string> namen;
    for (const auto& p : protokolle_finden(basis)) namen.push_back(p.filename().string());
    EXPECT_EQ(namen, (std::vector<std::string>{"_protokoll_20260101_120000_1.json",
                                               "_protokoll_20260101_120000.json",
                                               "_protokoll_20251231_235959.json"}));
}

TEST_F(Verschieben, TwoRunsInOneSecondGiveTwoLogsNewestFirst) {
    for (int versuch = 0; versuch < 5; ++versuch) {
        const auto erstes = verschieben({}, basis);
        const auto zweites = verschieben({}, basis);
        const std::string stamm = erstes.protokoll.stem().string();
        if (zweites.protokoll.filename().string() != stamm + "_1.json") {
            fs::remove_all(aus);  // crossed a second boundary; try again
            continue;
        }
        EXPECT_EQ(protokolle_finden(basis),
                  (std::vector<fs::path>{zweites.protokoll, erstes.protokoll}));
        return;
    }
    FAIL() << "two runs never fell into the same second";
}

TEST_F(Verschieben, UndoBringsEverythingBackAndDeletesTheLog) {
    const auto jpg = datei("DSC_0042.JPG"), nef = datei("DSC_0042.NEF"), b = datei("b.png");
    const auto lauf = verschieben({markiert(jpg, {nef}), markiert(b)}, basis);
    ASSERT_EQ(lauf.anzahl, 3);
    const auto r = zuruecknehmen(lauf.protokoll);
    EXPECT_EQ(r.anzahl, 3);
    EXPECT_TRUE(r.probleme.empty());
    EXPECT_EQ(lesen(jpg), "xDSC_0042.JPG");
    EXPECT_TRUE(fs::exists(nef));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(lauf.protokoll));
    EXPECT_TRUE(protokolle_finden(basis).empty());
}

TEST_F(Verschieben, UndoBesideANewFileAtTheFormerPlace) {
    const auto a = datei("a.jpg");
    const auto lauf = verschieben({markiert(a)}, basis);
    schreiben(a, "neu");
    const auto r = zuruecknehmen(lauf.protokoll);
    EXPECT_EQ(r.anzahl, 1);
    EXPECT_EQ(lesen(a), "neu");
    EXPECT_EQ(lesen(basis / "a_1.jpg"), "xa.jpg");
    EXPECT_FALSE(fs::exists(lauf.protokoll));
}

TEST_F(Verschieben, UndoWithAFileGoneFromTheRejectFolderKeepsTheLog) {
    const auto a = datei("a.jpg"), b = datei("b.jpg");
    const auto lauf = verschieben({markiert(a), markiert(b)}, basis);
    fs::remove(aus / "a.jpg");
    const auto r = zuruecknehmen(lauf.protokoll);
    EXPECT_EQ(r.anzahl, 1);
    EXPECT_EQ(r.probleme, std::vector<std::string>{"fehlt bereits: a.jpg"});
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(protokolle_finden(basis), std::vector<fs::path>{lauf.protokoll})
        << "the log stays the newest";
}

TEST_F(Verschieben, UndoOfAnEmptyRunChangesNothing) {
    const auto lauf = verschieben({markiert(datei("a.jpg"), {}, false)}, basis);
    EXPECT_EQ(lauf.anzahl, 0);
    ASSERT_TRUE(fs::exists(lauf.protokoll)) << "a log is written on every call";
    const auto r = zuruecknehmen(lauf.protokoll);
    EXPECT_EQ(r.anzahl, 0);
    EXPECT_TRUE(r.probleme.empty());
    EXPECT_TRUE(fs::exists(lauf.protokoll));
}

TEST_F(Verschieben, UnreadableLogRestoresNothing) {
    for (const std::string inhalt : {"{kaputt", "[1, 2]", R"({"bewegungen": 5})"}) {
        schreiben(aus / "_protokoll_x.json", inhalt);
        const auto r = zuruecknehmen(aus / "_protokoll_x.json");
        EXPECT_EQ(r.anzahl, 0);
        ASSERT_EQ(r.probleme.size(), 1u) << inhalt;
        EXPECT_EQ(r.probleme[0].rfind("Protokoll nicht lesbar: ", 0), 0u) << r.probleme[0];
        EXPECT_TRUE(fs::exists(aus / "_protokoll_x.json"));
    }
    const auto r = zuruecknehmen(aus / "_protokoll_gibtsnicht.json");
    ASSERT_EQ(r.probleme.size(), 1u);
    EXPECT_EQ(r.probleme[0].rfind("Protokoll nicht lesbar: ", 0), 0u);
}

TEST_F(Verschieben, CraftedLogCannotMoveFilesOutsideItsFolder) {
    schreiben(basis / "geheim" / "notiz.txt", "geheim");
    schreiben(basis / "anderswo" / "x.jpg", "x");
    schreiben(aus / "y.jpg", "y");
    schreiben(aus / "z.txt", "z");
    fs::create_directories(aus / "ordner.jpg");
    const std::vector<std::pair<std::string, std::string>> eintraege{
        {u8(basis / "x.jpg"), u8(basis / "anderswo" / "x.jpg")},  // nach outside the log's folder
        {u8(basis / "x.jpg"), u8(aus / ".." / "anderswo" / "x.jpg")},  // climbing out with ..
        {u8(basis / "leck.txt"), u8(aus / "y.jpg")},                   // von is not a photo
        {u8(basis / "z.jpg"), u8(aus / "z.txt")},                      // nach is not a photo
        {"relativ.jpg", u8(aus / "y.jpg")},                            // relative target
        {u8(basis / "w.jpg"), "y.jpg"},                                // relative source
        {u8(basis / "o.jpg"), u8(aus / "ordner.jpg")},                 // a folder, not a file
    };
    json log = {{"version", 1}, {"bewegungen", json::array()}};
    for (const auto& [von, nach] : eintraege)
        log["bewegungen"].push_back({{"von", von}, {"nach", nach}});
    log["bewegungen"].push_back({{"von", 5}});
    schreiben(aus / "_protokoll_boese.json", log.dump());

    const auto r = zuruecknehmen(aus / "_protokoll_boese.json");
    EXPECT_EQ(r.anzahl, 0);
    EXPECT_EQ(r.probleme.size(), eintraege.size() + 1);
    for (const auto& p : r.probleme) EXPECT_EQ(p.rfind("ungueltiger Eintrag: ", 0), 0u) << p;
    EXPECT_TRUE(fs::exists(basis / "anderswo" / "x.jpg"));
    EXPECT_TRUE(fs::exists(aus / "y.jpg"));
    EXPECT_TRUE(fs::exists(aus / "z.txt"));
    EXPECT_FALSE(fs::exists(basis / "x.jpg"));
    EXPECT_FALSE(fs::exists(basis / "leck.txt"));
    EXPECT_TRUE(fs::exists(aus / "_protokoll_boese.json"));
}

TEST_F(Verschieben, LogWithRelativeBaseFolderStaysValidFromAnotherWorkingFolder) {
    const auto alt = fs::current_path();
    fs::current_path(basis.parent_path());
    const auto a = datei("a.jpg");
    const auto lauf = verschieben({markiert(fs::relative(a))}, fs::relative(basis));
    fs::current_path("/");
    const auto r = zuruecknehmen(basis / ORDNER_AUSSORTIERT / lauf.protokoll.filename());
    fs::current_path(alt);
    EXPECT_EQ(r.anzahl, 1);
    EXPECT_TRUE(fs::exists(a));
}

}  // namespace
