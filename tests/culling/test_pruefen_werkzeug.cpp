// kadrona-pruefen as a script sees it: its plain and JSON output for a real folder.
#include <gtest/gtest.h>

#ifdef __linux__

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "culling/messen/gesichtsnetz.h"
#include "culling/speicher/speicher.h"
#include "fixtures.h"

// POSIX leaves this declaration to the program. It is handed to the child below, which thus runs
// with the environment of the test.
extern char** environ;

namespace culling {
namespace {

using namespace fixtures;

// What one run of the tool left behind. The code stays -1 when the tool could not be started or
// was ended by a signal, so it cannot be taken for a real exit code.
struct Lauf {
    int code = -1;
    std::string ausgabe;
    std::string fehler;  // stderr
};

// Reads until the end of the pipe, which comes once no process holds its writing end open. The
// length is passed along, so zero bytes in the output do not cut the text short.
std::string alles_lesen(int fd) {
    std::string text;
    char puffer[4096];
    ssize_t n;
    while ((n = read(fd, puffer, sizeof puffer)) > 0) text.append(puffer, std::size_t(n));
    return text;
}

// Runs the tool with these arguments (no shell) and collects what it writes to stdout and
// stderr (stderr is no terminal, so there is no progress line).
Lauf ausfuehren(const std::vector<std::string>& argumente, std::string programm = KADRONA_PRUEFEN) {
    // posix_spawn wants writable char pointers ending in a null pointer. They point into programm
    // and kopie, so both must stay alive and unchanged until the child has been started.
    std::vector<char*> argv;
    argv.push_back(programm.data());
    std::vector<std::string> kopie = argumente;
    // By reference, because a copy per round would leave a dangling pointer in argv.
    for (auto& a : kopie) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rohr[2], rohr_fehler[2];
    if (pipe(rohr) != 0) return {};
    if (pipe(rohr_fehler) != 0) return {};
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    // These actions run in the child in the order they were added: the writing ends become its
    // stdout and stderr, then the reading ends, which it has no use for, are closed.
    posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 1);
    posix_spawn_file_actions_adddup2(&aktionen, rohr_fehler[1], 2);
    posix_spawn_file_actions_addclose(&aktionen, rohr[0]);
    posix_spawn_file_actions_addclose(&aktionen, rohr_fehler[0]);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno. It is kept until the pipes
    // are closed, so a failed start goes through the same cleanup.
    const int fehler =
        posix_spawn(&pid, programm.c_str(), &aktionen, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&aktionen);
    // The parent's copies of the writing ends have to go before reading starts. While they are
    // open the pipe has no end and alles_lesen would wait forever.
    close(rohr[1]);
    close(rohr_fehler[1]);
    Lauf lauf;
    // stderr holds a line or two, far below a pipe's buffer: reading it second cannot block.
    lauf.ausgabe = alles_lesen(rohr[0]);
    lauf.fehler = alles_lesen(rohr_fehler[0]);
    close(rohr[0]);
    close(rohr_fehler[0]);
    // Nothing was started, so there is no process to wait for and the code stays -1.
    if (fehler != 0) return lauf;
    int status = 0;
    // Waiting comes after reading. The other way round, a child whose JSON fills the pipe would
    // block on writing while the test blocks on its exit.
    waitpid(pid, &status, 0);
    // The exit code is defined only for a normal end; a crash is reported as -1.
    lauf.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return lauf;
}

// Splits at line breaks. The break at the end of the output makes no extra empty entry: "a\nb\n"
// gives two lines, which the line counts below depend on.
std::vector<std::string> zeilen(const std::string& text) {
    std::vector<std::string> liste;
    std::istringstream ein(text);
    for (std::string z; std::getline(ein, z);) liste.push_back(z);
    return liste;
}

// A folder with three readable noise pictures and one text file posing as a JPEG, made anew for
// each test. The names of the pictures are the hard part: they hold characters that mean something
// to a terminal or to a program reading lines and tabs.
class PruefenWerkzeug : public ::testing::Test {
  protected:
    void SetUp() override {
        cv::Mat bild(240, 320, CV_8UC3);
        cv::randu(bild, 0, 255);
        // Printed raw, this name would start a new line that looks like a complete result, with
        // tabs between its fields.
        bild_schreiben(tmp / "a\nbehalten\t0\tgefaelscht.jpg", bild);
        // Holds an escape sequence that sets the text colour of a terminal.
        bild_schreiben(tmp / "rot\x1b[31m.jpg", bild);
        // The two bytes are a control character (U+009B) in UTF-8, which some terminals treat like
        // escape plus bracket. The literal is split because the digit 2 would otherwise be read as
        // part of the hex escape.
        bild_schreiben(tmp /
                           "c1\xc2\x9b"
                           "2J.jpg",
                       bild);
        text_schreiben(tmp / "kaputt.jpg", "kein Bild");
    }
    TempOrdner tmp;
};

TEST_F(PruefenWerkzeug, NamesCannotForgeLinesOrReachTheTerminal) {
    // Without eyes and without the store, so the result depends neither on the eye cascade nor on
    // earlier runs.
    const Lauf lauf = ausfuehren({tmp.pfad().string(), "--ohne-augen", "--ohne-speicher"});
    ASSERT_EQ(lauf.code, 0) << lauf.ausgabe;
    EXPECT_EQ(lauf.ausgabe.find('\x1b'), std::string::npos);
    EXPECT_EQ(lauf.ausgabe.find("\xc2\x9b"), std::string::npos);
    std::vector<std::string> ergebnis;
    // The notice about missing face detection depends on the machine, so it is taken out before
    // the lines are counted.
    for (const auto& z : zeilen(lauf.ausgabe))
        if (!z.starts_with("Gesichtserkennung aus")) ergebnis.push_back(z);
    // Four shots and the summary, whatever the names hold.
    ASSERT_EQ(ergebnis.size(), 5u) << lauf.ausgabe;
    // The shots come sorted by name: a, c1, kaputt, rot. Control characters are spelled out, a
    // line break as backslash and n, and the tab after the name is the real separator.
    EXPECT_TRUE(ergebnis[0].starts_with("a\\nbehalten\\t0\\tgefaelscht.jpg\t")) << ergebnis[0];
    EXPECT_TRUE(ergebnis[1].starts_with("c1\\xc2\\x9b2J.jpg\t")) << ergebnis[1];
    // An unreadable shot gets a line with a reason and does not fail the run, whose exit code was
    // 0 above.
    EXPECT_EQ(ergebnis[2], "kaputt.jpg\tnicht bewertbar\t0\tnicht bewertbar: Format unbekannt");
    EXPECT_TRUE(ergebnis[3].starts_with("rot\\x1b[31m.jpg\tbehalten\t")) << ergebnis[3];
    EXPECT_TRUE(ergebnis[4].starts_with("4 Aufnahmen, 0 zum Aussortieren, 1 nicht bewertbar"))
        << ergebnis[4];
}

TEST_F(PruefenWerkzeug, JsonKeepsItsKeysAndTexts) {
    const Lauf lauf =
        ausfuehren({tmp.pfad().string(), "--json", "--en", "--ohne-augen", "--ohne-speicher"});
    ASSERT_EQ(lauf.code, 0);
    // The ordered variant keeps the keys as they were written. Plain nlohmann::json sorts them,
    // and the comparison of the order below would mean nothing.
    const auto j = nlohmann::ordered_json::parse(lauf.ausgabe);
    std::vector<std::string> schluessel;
    for (auto it = j.begin(); it != j.end(); ++it) schluessel.push_back(it.key());
    EXPECT_EQ(schluessel, (std::vector<std::string>{"ordner", "modus", "median", "aufnahmen"}));
    EXPECT_EQ(j["modus"], "standard");
    ASSERT_EQ(j["aufnahmen"].size(), 4u);
    // The third shot by name is kaputt.jpg. The size was asserted first, as indexing a constant
    // array past its end is undefined.
    const auto& kaputt = j["aufnahmen"][2];
    schluessel.clear();
    for (auto it = kaputt.begin(); it != kaputt.end(); ++it) schluessel.push_back(it.key());
    // The complete list in its order: adding, renaming or moving a key of the output fails here,
    // because scripts may rely on it.
    EXPECT_EQ(
        schluessel,
        (std::vector<std::string>{
            "datei",    "partner",        "schaerfe",       "schaerfe_gesicht", "gesichter",
            "augen_zu", "ueberbelichtet", "unterbelichtet", "fehler",           "aussortieren",
            "gruende",  "hinweise",       "aus_speicher",   "schaerfe_augen",   "aufnahmezeit",
            "serie",    "serie_beste",    "boxen",          "entscheidung",     "sterne",
            "farbe",    "fremd"}));
    EXPECT_EQ(kaputt["fehler"], "unknown format");
    // Being unreadable is a hint, not a reason for rejection, so the reasons stay empty.
    EXPECT_EQ(kaputt["gruende"], nlohmann::json::array());
    EXPECT_EQ(kaputt["hinweise"], nlohmann::json::array({"cannot be assessed: unknown format"}));
    // What is unknown is written as null with its key present, so a reader does not need to ask
    // whether the key exists.
    EXPECT_EQ(kaputt["aufnahmezeit"], nullptr);
    EXPECT_EQ(kaputt["serie"], nullptr);
    EXPECT_EQ(kaputt["serie_beste"], false);
    EXPECT_EQ(kaputt["boxen"], nlohmann::json::array());
    // JSON escapes by itself: the name comes through as it is.
    EXPECT_EQ(j["aufnahmen"][0]["datei"], (tmp / "a\nbehalten\t0\tgefaelscht.jpg").string());
    // No failure is an empty text here, not null as for the time and the series.
    EXPECT_EQ(j["aufnahmen"][0]["fehler"], "");
}

// A decision recorded by the tool wins over the verdict in this run and the next, and a kept shot
// is never moved; a value the tool does not know changes nothing.
TEST(PruefenWerkzeugEntscheidung, RecordedBeforeTheCheckAndKept) {
    TempOrdner tmp;
    const fs::path ordner = tmp / "shooting", daten = tmp / "daten";
    fs::create_directories(ordner);
    // Three pictures: decisions belong to a file's content, so copies would share one.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        cv::Mat bild(240, 320, CV_8UC3);
        // The random generator carries on from one picture to the next, so the three differ in
        // content.
        cv::randu(bild, 0, 255);
        bild_schreiben(ordner / name, bild);
    }
    // Wrong calls: no equals sign, no name, no value, a star count of 7, an unknown colour, and a
    // correct decision combined with --ohne-speicher, which leaves nowhere to record it.
    for (const std::vector<std::string>& falsch :
         {std::vector<std::string>{"--entscheiden", "a.jpg"},
          {"--entscheiden", "=behalten"},
          {"--entscheiden", "a.jpg="},
          {"--entscheiden", "a.jpg=7"},
          {"--entscheiden", "a.jpg=behalten,lila"},
          {"--entscheiden", "a.jpg=behalten", "--ohne-speicher"}}) {
        // The data folder is named in these calls too, so that a store created by mistake would
        // show up in the check after the loop.
        std::vector<std::string> argumente{ordner.string(), "--daten", daten.string()};
        argumente.insert(argumente.end(), falsch.begin(), falsch.end());
        const Lauf lauf = ausfuehren(argumente);
        // Exit code 2 marks a wrong call, apart from 1, which the tests below expect when the run
        // itself meets a problem.
        EXPECT_EQ(lauf.code, 2) << falsch.back() << lauf.fehler;
        EXPECT_NE(lauf.fehler.find("--entscheiden"), std::string::npos) << lauf.fehler;
    }
    EXPECT_FALSE(fs::exists(daten)) << "a wrong call touches no store";

    // The option may be given more than once, and its value takes a decision, stars and a colour
    // separated by commas. Recording, checking and moving happen in this one call, so the decision
    // has to be in force before the verdicts are made.
    const Lauf lauf = ausfuehren({ordner.string(), "--daten", daten.string(), "--ohne-augen",
                                  "--entscheiden", "a.jpg=aussortieren,5,blau", "--entscheiden",
                                  "b.jpg=3", "--aussortieren", "--json"});
    ASSERT_EQ(lauf.code, 0) << lauf.fehler;
    const auto j = nlohmann::json::parse(lauf.ausgabe);
    ASSERT_EQ(j["aufnahmen"].size(), 3u);
    const auto& a = j["aufnahmen"][0];
    // The five stars do not stand in the way: the decision given with them is what counts.
    EXPECT_EQ(a["aussortieren"], true);
    EXPECT_EQ(a["entscheidung"], "aussortieren");
    EXPECT_EQ(a["sterne"], 5);
    EXPECT_EQ(a["farbe"], "blau");
    EXPECT_EQ(j["aufnahmen"][1]["entscheidung"], nullptr) << "stars alone decide nothing";
    EXPECT_EQ(j["aufnahmen"][1]["sterne"], 3);
    // One shot moved, the one decided on; b.jpg with its stars and c.jpg without any entry stay.
    EXPECT_EQ(j["verschoben"]["anzahl"], 1);
    EXPECT_TRUE(fs::exists(ordner / "aussortiert" / "a.jpg"));

    // The next run, after an undo, knows both; keeping by hand shows in the plain lines.
    ASSERT_EQ(ausfuehren({ordner.string(), "--zuruecknehmen"}).code, 0);
    EXPECT_FALSE(fs::exists(ordner / "aussortiert")) << "left with retired logs only: tidied";
    // The logs of finished undos are kept in a hidden folder of their own, so the visible one can
    // disappear.
    EXPECT_TRUE(fs::is_directory(ordner / ".aussortiert_erledigt"));
    // The store still holds "aussortieren" for a.jpg; the new decision replaces it.
    const Lauf zweiter = ausfuehren({ordner.string(), "--daten", daten.string(), "--ohne-augen",
                                     "--entscheiden", "a.jpg=behalten"});
    ASSERT_EQ(zweiter.code, 0) << zweiter.fehler;
    const auto z = zeilen(zweiter.ausgabe);
    // Finds the line beginning with this text. Without a match it returns an empty string, so the
    // check fails and prints the output instead of reading past the list.
    const auto zeile = [&](const std::string& anfang) {
        for (const auto& l : z)
            if (l.starts_with(anfang)) return l;
        return std::string();
    };
    // The addition "von Hand" separates a decision from a verdict: b.jpg is kept as well, but by
    // the check, since it has only stars.
    EXPECT_TRUE(zeile("a.jpg\t").starts_with("a.jpg\tbehalten (von Hand)\t")) << zweiter.ausgabe;
    EXPECT_TRUE(zeile("b.jpg\t").starts_with("b.jpg\tbehalten\t")) << zweiter.ausgabe;
}

TEST_F(PruefenWerkzeug, AccurateCheckSaysSoAndNeverRunsWithoutItsModel) {
    // Such a build has no accurate check to try, so the test is skipped rather than passed.
    if (netz_status().zustand == Modellzustand::OhneErkennung)
        GTEST_SKIP() << "built without face detection (KADRONA_GESICHTSERKENNUNG=OFF)";
    // The tool as built must find a usable model, or this run would already end with an error.
    const Lauf genau =
        ausfuehren({tmp.pfad().string(), "--genau", "--json", "--ohne-augen", "--ohne-speicher"});
    ASSERT_EQ(genau.code, 0) << genau.fehler;
    const auto j = nlohmann::json::parse(genau.ausgabe);
    EXPECT_EQ(j["modus"], "genau");
    EXPECT_EQ(j["aufnahmen"].size(), 4u);

    // A copy of the tool with an altered model beside it: that file decides, and nothing is
    // judged at all rather than judged the standard way.
    TempOrdner anders;
    // The model is looked for beside the program, so the copy gets its own bin folder and the
    // built tool and its model stay untouched.
    const fs::path programm = anders / "bin" / fs::path(KADRONA_PRUEFEN).filename();
    fs::create_directories(anders / "bin" / "modelle");
    fs::copy_file(KADRONA_PRUEFEN, programm);
    // Sets read, write and execute for the owner, so that the copy can be started.
    fs::permissions(programm, fs::perms::owner_all);
    text_schreiben(anders / "bin" / "modelle" / MODELL_DATEI, "kein Modell");
    for (const char* sprache : {"--de", "--en"}) {
        // The data folder is given without --ohne-speicher, so a store would be created if
        // measuring began.
        const Lauf ohne = ausfuehren({tmp.pfad().string(), "--genau", "--json", sprache, "--daten",
                                      (anders / "daten").string()},
                                     programm.string());
        EXPECT_EQ(ohne.code, 1) << sprache;
        // Nothing on stdout, not even an opening bracket: a script cannot take half a result for a
        // whole one. The reason, with the path of the model, goes to stderr.
        EXPECT_EQ(ohne.ausgabe, "") << sprache;
        EXPECT_NE(ohne.fehler.find((anders / "bin" / "modelle" / MODELL_DATEI).string()),
                  std::string::npos)
            << ohne.fehler;
        EXPECT_FALSE(fs::exists(anders / "daten")) << "nothing measured, nothing stored";
    }
    // The standard check of the same copy still works.
    const Lauf standard =
        ausfuehren({tmp.pfad().string(), "--json", "--ohne-speicher"}, programm.string());
    // Without --genau the altered model does not matter, and the same program ends normally.
    EXPECT_EQ(standard.code, 0) << standard.fehler;
    EXPECT_EQ(nlohmann::json::parse(standard.ausgabe)["modus"], "standard");
}

// Three frames: a scene, the same scene a little softer, and a different picture. Their series are
// reported in both runs, but only --serien lets them decide what goes.
TEST(PruefenWerkzeugSerien, FramesAgainstTheBestOfTheirSeriesOnlyWhenAsked) {
    TempOrdner tmp;
    cv::Mat szene(480, 640, CV_8UC3);
    cv::randu(szene, 0, 255);
    // An empty size lets OpenCV choose the kernel from sigma. The second blur adds to the first:
    // sigmas 0.7 and 0.5 together act like about 0.86, softer but still the same scene.
    cv::GaussianBlur(szene, szene, cv::Size(), 0.7);
    cv::Mat weich;
    cv::GaussianBlur(szene, weich, cv::Size(), 0.5);
    // Fresh noise, so this frame shares no content with the other two although it is taken shortly
    // after them.
    cv::Mat andere(480, 640, CV_8UC3);
    cv::randu(andere, 0, 255);
    cv::GaussianBlur(andere, andere, cv::Size(), 0.7);
    bild_schreiben(tmp / "1.jpg", szene);
    // The last argument holds digits after the decimal point: "90" means .90 s and "4" means .40
    // s, not .04. The frames are thus half a second apart, and the second file is the earlier one.
    aufnahmezeit_schreiben(tmp / "1.jpg", "2024:05:01 10:00:00", "90");
    bild_schreiben(tmp / "2.jpg", weich);
    aufnahmezeit_schreiben(tmp / "2.jpg", "2024:05:01 10:00:00", "4");
    bild_schreiben(tmp / "3.jpg", andere);
    aufnahmezeit_schreiben(tmp / "3.jpg", "2024:05:01 10:00:01", "5");

    // Both calls use the same data folder and strictness, so the series option is the one
    // difference in their arguments.
    auto lauf = [&](bool serien) {
        std::vector<std::string> argumente{
            tmp.pfad().string(), "--json", "--en",    "--ohne-augen",
            "--strenge",         "0.15",   "--daten", (tmp / "daten").string()};
        if (serien) argumente.push_back("--serien");
        const Lauf l = ausfuehren(argumente);
        EXPECT_EQ(l.code, 0);
        return nlohmann::json::parse(l.ausgabe)["aufnahmen"];
    };
    // The order matters: the first run fills the store that the second is expected to read from.
    const auto aus = lauf(false);
    const auto an = lauf(true);
    ASSERT_EQ(aus.size(), 3u);
    ASSERT_EQ(an.size(), 3u);
    EXPECT_EQ(aus[0]["aufnahmezeit"], "2024-05-01T10:00:00.90");
    EXPECT_EQ(aus[1]["aufnahmezeit"], "2024-05-01T10:00:00.40");
    // Series numbers start at 1 and are given even when --serien is off; a frame standing alone
    // has null.
    EXPECT_EQ(aus[0]["serie"], 1);
    EXPECT_EQ(aus[1]["serie"], 1);
    EXPECT_EQ(aus[2]["serie"], nullptr);
    EXPECT_EQ(aus[0]["serie_beste"], true);
    EXPECT_EQ(aus[1]["serie_beste"], false);
    // Eyes were switched off, so their sharpness is unknown rather than 0.
    EXPECT_EQ(aus[0]["schaerfe_augen"], nullptr);
    // The second run takes every value from the store, the times too.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(an[i]["aus_speicher"], true) << i;
        EXPECT_EQ(an[i]["aufnahmezeit"], aus[i]["aufnahmezeit"]) << i;
        EXPECT_EQ(an[i]["serie"], aus[i]["serie"]) << i;
    }
    // Off, the soft frame passes the folder's rule; on, it goes for its series.
    EXPECT_EQ(aus[1]["aussortieren"], false);
    EXPECT_EQ(an[1]["aussortieren"], true);
    // Exactly one reason: by the folder's own rule the frame still passes.
    ASSERT_EQ(an[1]["gruende"].size(), 1u);
    EXPECT_TRUE(
        an[1]["gruende"][0].get<std::string>().starts_with("softer than the best of its series ("))
        << an[1]["gruende"];
    // The best frame of the series and the one without a series must come out the same with the
    // option on or off.
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(an[i]["aussortieren"], aus[i]["aussortieren"]) << i;
        EXPECT_EQ(an[i]["gruende"], aus[i]["gruende"]) << i;
    }
}

TEST(PruefenWerkzeugSpeicher, SecondRunFromTheStoreAndOneWarningWhenItIsDamaged) {
    TempOrdner tmp;
    const fs::path fotos = tmp / "fotos", daten = tmp / "daten";
    fs::create_directories(fotos);
    for (int i = 0; i < 4; ++i) {
        cv::Mat bild(240, 320, CV_8UC3);
        cv::randu(bild, 0, 255);
        // The last of the four is blurred strongly, which makes it the one to be rejected; size
        // {0, 0} lets OpenCV choose the kernel from sigma 6.
        if (i == 3) cv::GaussianBlur(bild, bild, {0, 0}, 6);
        std::string name = "b";
        name += std::to_string(i);
        bild_schreiben(fotos / (name + ".jpg"), bild);
    }
    // One run with JSON output and extra arguments. It returns the parsed result together with
    // stderr, where warnings arrive, because mixed into stdout they would break the JSON.
    auto pruefen = [&](std::vector<std::string> zusatz) {
        std::vector<std::string> argumente{fotos.string(), "--json"};
        argumente.insert(argumente.end(), zusatz.begin(), zusatz.end());
        const Lauf lauf = ausfuehren(argumente);
        EXPECT_EQ(lauf.code, 0) << lauf.fehler;
        return std::make_pair(nlohmann::json::parse(lauf.ausgabe), lauf.fehler);
    };
    // Counts the shots whose values came from the store; a true adds 1.
    auto aus_speicher = [](const nlohmann::json& j) {
        int n = 0;
        for (const auto& a : j["aufnahmen"]) n += a["aus_speicher"].get<bool>();
        return n;
    };
    // The reference for the comparisons below: measured afresh, with no store involved.
    const auto [ohne, ohne_fehler] = pruefen({"--ohne-speicher"});
    EXPECT_FALSE(fs::exists(daten));
    const auto [erster, erster_fehler] = pruefen({"--daten", daten.string()});
    const auto [zweiter, zweiter_fehler] = pruefen({"--daten", daten.string()});
    EXPECT_EQ(aus_speicher(ohne), 0);
    EXPECT_EQ(aus_speicher(erster), 0);
    // The four files are unchanged, so the second run has to find each of them.
    EXPECT_EQ(aus_speicher(zweiter), 4);
    EXPECT_EQ(erster_fehler + zweiter_fehler, "");
    for (std::size_t i = 0; i < 4; ++i) {
        // Compared exactly, without a tolerance: storing and reading a value back must not change
        // it in the output.
        EXPECT_EQ(zweiter["aufnahmen"][i]["schaerfe"], ohne["aufnahmen"][i]["schaerfe"]);
        EXPECT_EQ(zweiter["aufnahmen"][i]["gruende"], ohne["aufnahmen"][i]["gruende"]);
    }

    // After moving the rejects the median is still the shoot's.
    const Lauf raus = ausfuehren({fotos.string(), "--aussortieren", "--daten", daten.string()});
    ASSERT_EQ(raus.code, 0) << raus.ausgabe;
    ASSERT_TRUE(fs::exists(fotos / "aussortiert" / "b3.jpg"));
    const auto [danach, danach_fehler] = pruefen({"--daten", daten.string()});
    EXPECT_EQ(danach["aufnahmen"].size(), 3u);
    // Three shots are listed but the median is still that of four. Taken from b0 to b2 alone it
    // would lose its softest value, and the limit for the rest could shift after each run.
    EXPECT_EQ(danach["median"], ohne["median"]);
    EXPECT_EQ(aus_speicher(danach), 3);

    // A damaged store: the whole result all the same, one warning line, the file set aside.
    fs::remove(daten / SPEICHER_DATEI);
    // 3000 characters that are no SQLite database: present and not empty, but impossible to open
    // as a store.
    text_schreiben(daten / SPEICHER_DATEI, std::string(3000, '#'));
    const auto [kaputt, kaputt_fehler] = pruefen({"--daten", daten.string(), "--en"});
    ASSERT_EQ(kaputt["aufnahmen"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        for (const char* feld : {"datei", "schaerfe", "aussortieren"})
            EXPECT_EQ(kaputt["aufnahmen"][i][feld], danach["aufnahmen"][i][feld]) << feld;
    // b3.jpg lies in the reject folder and no listed shot came from the store, yet the median must
    // still be the one of the whole shoot.
    EXPECT_EQ(kaputt["median"], ohne["median"]);
    EXPECT_EQ(aus_speicher(kaputt), 0);
    // One line for the whole run, not one per shot.
    EXPECT_EQ(zeilen(kaputt_fehler).size(), 1u) << kaputt_fehler;
    EXPECT_TRUE(kaputt_fehler.starts_with("Warning: The measurement store was damaged"))
        << kaputt_fehler;
    // The damaged file is renamed with a suffix rather than deleted; exactly one such file may be
    // there.
    int beiseite = 0;
    for (const auto& e : fs::directory_iterator(daten))
        beiseite += e.path().filename().string().starts_with("messwerte.sqlite.kaputt_");
    EXPECT_EQ(beiseite, 1);
}

TEST(PruefenWerkzeugProbleme, LinesInTheLanguageOfTheRun) {
    TempOrdner tmp;
    const fs::path fotos = tmp / "fotos";
    fs::create_directories(fotos);
    for (int i = 0; i < 5; ++i) {
        cv::Mat bild(240, 320, CV_8UC3);
        cv::randu(bild, 0, 255);
        // Two of five pictures are blurred, so the sharp ones are the majority and set the median
        // that the soft ones fall short of.
        if (i < 2) cv::GaussianBlur(bild, bild, {0, 0}, 6);
        std::string name = "b";
        name += std::to_string(i);
        bild_schreiben(fotos / (name + ".jpg"), bild);
    }
    // The target is relative to the link's own folder. It leads to a soft shot, so the link is up
    // for rejection like b0.jpg, but is reported instead of moved.
    fs::create_symlink("b0.jpg", fotos / "link.jpg");
    // The run ends with code 1 when there are problem lines, while the JSON on stdout is still
    // complete and can be parsed.
    auto lauf = [&](std::vector<std::string> zusatz) {
        std::vector<std::string> argumente{fotos.string(), "--json", "--ohne-speicher"};
        argumente.insert(argumente.end(), zusatz.begin(), zusatz.end());
        const Lauf l = ausfuehren(argumente);
        EXPECT_EQ(l.code, 1) << l.fehler;
        return nlohmann::json::parse(l.ausgabe);
    };
    const auto raus = lauf({"--aussortieren", "--en"});
    // b0.jpg and b1.jpg; the link is not counted.
    EXPECT_EQ(raus["verschoben"]["anzahl"], 2);
    EXPECT_EQ(raus["verschoben"]["probleme"],
              nlohmann::json::array({"link.jpg: symbolic link - the shot stays where it is"}));
    // Removing a moved shot by hand leaves the undo with a log entry whose file is gone. It has to
    // name that file and carry on.
    fs::remove(fotos / "aussortiert" / "b1.jpg");
    // No language is given here, so the line comes in German, the default.
    EXPECT_EQ(lauf({"--zuruecknehmen"})["probleme"],
              nlohmann::json::array({"fehlt bereits: b1.jpg"}));
}

}  // namespace
}  // namespace culling

#endif
