/*
 * Feeds durchlauf with shots whose measurement is supplied by the test, so that order, threads,
 * cancelling and failures can be checked against known numbers without opening a picture. The
 * number in a shot's file name leads from the path back to its place in the list, and the supplied
 * function turns it into a sharpness. The verdict and its wording are then checked apart from the
 * run, with hand-made measurements passed to urteil_faellen and findings passed to befund_text.
 * Only the last test measures real photos, comparing a run on one thread with a run on three.
 */
#include "culling/lauf/durchlauf.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "culling/grund/sprache.h"
#include "culling/urteil/urteil.h"
#include "fixtures.h"
#include "pruefen.h"
#include "voraussetzung.h"

namespace {

using namespace culling;
namespace fx = culling::fixtures;

// Puts the language back to German when the scope ends. As a destructor it also runs when an
// ASSERT returns early or something throws, so a test that switched to English does not change the
// language for the tests after it.
struct SpracheZurueck {
    ~SpracheZurueck() { set_sprache("de"); }
};

// Builds shots named bild0.jpg, bild1.jpg and so on. The paths need not exist, because the tests
// that use a filled list pass their own messen. nummer relies on this naming.
std::vector<Aufnahme> aufnahmen(int anzahl) {
    std::vector<Aufnahme> liste;
    for (int i = 0; i < anzahl; ++i)
        liste.push_back({fs::path("/fotos") / ("bild" + std::to_string(i) + ".jpg"), {}});
    return liste;
}

// The findings as the user sees them.
std::vector<std::string> texte(const std::vector<Befund>& befunde,
                               std::string_view sprache = "de") {
    std::vector<std::string> aus;
    for (const Befund& b : befunde) aus.push_back(befund_text(b, sprache));
    return aus;
}

// Undoes the naming in aufnahmen: the stem of "/fotos/bild12.jpg" is "bild12", and dropping the
// four letters of "bild" leaves 12. A name without digits after the fourth letter makes std::stoi
// throw.
int nummer(const fs::path& bild) { return std::stoi(bild.stem().string().substr(4)); }

// Without a face value the shot counts as having no face, so the whole-image value is judged and
// the verdict adds the hint that no face was found. With one, the face value is judged and gesamt
// plays no part.
Messwerte mit_schaerfe(double gesamt, std::optional<double> gesicht = std::nullopt) {
    Messwerte w;
    w.schaerfe_gesamt = gesamt;
    w.schaerfe_gesicht = gesicht;
    w.gesichter = gesicht ? 1 : 0;
    return w;
}

// Half the processors, rounded down, but at least 1 and at most 8: 3 gives 1, 16 gives 8, and 32
// still gives 8. Zero is what std::thread::hardware_concurrency returns when the number is
// unknown, and it gives 2.
TEST(Durchlauf, StandardThreads) {
    const std::vector<std::pair<unsigned, int>> tabelle{{1, 1},  {2, 1},  {3, 1}, {8, 4},
                                                        {16, 8}, {32, 8}, {0, 2}};
    for (const auto& [prozessoren, threads] : tabelle)
        EXPECT_EQ(standard_threads(prozessoren), threads) << prozessoren;
}

// Zero, negative, infinite and NaN values are left out before the middle is taken, and a list with
// nothing left gives 0. For 300, 0, 100, 200 the zero drops out and the median is 200; with the
// zero counted it would be 150. An even count averages the two middle values, so 4, 1, 3, 2 gives
// 2.5. In the last case 10, 30 and 20 are compared; with 500 in place of the face value 10 the
// median would be 30.
TEST(Durchlauf, MedianOverMeasuredValuesOnly) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    EXPECT_DOUBLE_EQ(median_schaerfe(std::vector<double>{}), 0.0);
    EXPECT_DOUBLE_EQ(median_schaerfe(std::vector<double>{0.0, nan, inf, -5.0}), 0.0);
    EXPECT_DOUBLE_EQ(median_schaerfe(std::vector<double>{300, 0, 100, 200}), 200.0);
    EXPECT_DOUBLE_EQ(median_schaerfe(std::vector<double>{4, 1, 3, 2}), 2.5);
    // The face value counts where there is one.
    EXPECT_DOUBLE_EQ(median_schaerfe(std::vector<Messwerte>{mit_schaerfe(500, 10), mit_schaerfe(30),
                                                            mit_schaerfe(20)}),
                     20.0);
}

// Measuring may finish in any order on the pool, while both callbacks must come in list order on
// the thread that called durchlauf. For shot i the interim result comes first and its progress
// call second.
TEST(Durchlauf, ResultsAndProgressInListOrderOnTheCallersThread) {
    const auto liste = aufnahmen(40);
    // Taken before the run starts, as the reference for both callbacks and for the check that the
    // caller does not measure.
    const auto aufrufer = std::this_thread::get_id();
    // Each shot's measurement before its progress, unjudged: (index, sharpness, progress so far).
    std::vector<std::tuple<std::size_t, double, std::size_t>> zwischen;
    std::vector<int> fertig;
    std::vector<std::string> namen;
    bool fremder_thread = false;
    // Guards messthreads alone. The vectors filled by the callbacks need no lock as long as the
    // callbacks stay on the calling thread, which fremder_thread checks.
    std::mutex sperre;
    std::set<std::thread::id> messthreads;
    const auto ergebnis =
        durchlauf(liste, {},
                  [&](int f, int gesamt, const std::string& name) {
                      EXPECT_EQ(gesamt, 40);
                      fertig.push_back(f);
                      namen.push_back(name);
                      // Collected with |= so that a single call from another thread is remembered
                      // to the end of the run.
                      fremder_thread |= std::this_thread::get_id() != aufrufer;
                  },
                  {},
                  {.threads = 4,
                   .messen =
                       [&](const fs::path& bild, bool) {
                           // The waiting time falls with the number: shot 0 sleeps 6 ms, shot 39
                           // only 150 microseconds.
                           const int i = nummer(bild);
                           // Later shots finish first so that out-of-order completion is exercised.
                           std::this_thread::sleep_for(std::chrono::microseconds((40 - i) * 150));
                           {
                               // The four measuring threads insert into the same set at the same
                               // time. The sleep stays outside the lock, otherwise the threads
                               // would wait for one another.
                               std::lock_guard<std::mutex> halten(sperre);
                               messthreads.insert(std::this_thread::get_id());
                           }
                           // A different value for each shot, so a result stored at the wrong
                           // index shows up as a wrong sharpness.
                           return mit_schaerfe(100.0 + i);
                       },
                   .zwischenstand =
                       [&](std::size_t i, const Bewertung& b) {
                           EXPECT_EQ(b.aufnahme.bild, liste[i].bild);
                           // The limit depends on the median of the run, which is not known until
                           // measuring has ended, so an interim result must not be a reject yet.
                           EXPECT_FALSE(b.aussortieren);
                           fremder_thread |= std::this_thread::get_id() != aufrufer;
                           // fertig.size() is the number of progress calls made before this
                           // moment. It ties the two callbacks together in one record.
                           zwischen.emplace_back(i, b.werte.schaerfe_gesamt, fertig.size());
                       }});
    ASSERT_EQ(ergebnis.size(), 40u);
    ASSERT_EQ(zwischen.size(), 40u);
    // The third entry must equal i: when shot 5 is handed over, exactly five progress calls, those
    // of shots 0 to 4, have been made.
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_EQ(zwischen[i], std::make_tuple(i, 100.0 + double(i), i));
    // Progress counts finished shots from 1, so the entry at index 0 is 1 and the last one is 40.
    // The name is the file name without its folder.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(ergebnis[std::size_t(i)].aufnahme.bild, liste[std::size_t(i)].bild);
        EXPECT_DOUBLE_EQ(ergebnis[std::size_t(i)].werte.schaerfe_gesamt, 100.0 + i);
        EXPECT_EQ(fertig[std::size_t(i)], i + 1);
        EXPECT_EQ(namen[std::size_t(i)], "bild" + std::to_string(i) + ".jpg");
    }
    EXPECT_FALSE(fremder_thread);
    // Each of the four threads must have measured at least one shot. The sleeps keep a single
    // quick thread from emptying the list before the others start.
    EXPECT_EQ(messthreads.size(), 4u);
    EXPECT_EQ(messthreads.count(aufrufer), 0u);
}

// One flag serves both functions, so it stays false only if neither the measurement nor the
// progress is called for an empty list. The result is then an empty list as well.
TEST(Durchlauf, EmptyListMeasuresNothing) {
    bool gerufen = false;
    EXPECT_TRUE(durchlauf({}, {}, [&](int, int, const std::string&) { gerufen = true; }, {},
                          {.threads = 2,
                           .messen =
                               [&](const fs::path&, bool) {
                                   gerufen = true;
                                   return Messwerte{};
                               }})
                    .empty());
    EXPECT_FALSE(gerufen);
}

// The result keeps its full length after a cancel, with the shots that were not measured marked
// Abgebrochen instead of being dropped. They carry a hint and are not rejected.
TEST(Durchlauf, CancelStillReturnsEveryShot) {
    // One thread makes "after 10 shots" exact; the same holds with four threads for whatever ran.
    for (const int threads : {1, 4}) {
        // fetch_add returns the value before adding, so the first ten questions (0 to 9) let the
        // run go on and the eleventh stops it. gemessen is atomic because the measuring function
        // runs on several threads when threads is 4.
        std::atomic<int> fragen{0}, gemessen{0};
        const auto ergebnis =
            durchlauf(aufnahmen(100), {}, {}, [&] { return fragen.fetch_add(1) >= 10; },
                      {.threads = threads, .messen = [&](const fs::path& bild, bool) {
                           ++gemessen;
                           // The measured ones are all blurry except one, so the median is theirs
                           // alone.
                           return mit_schaerfe(nummer(bild) == 0 ? 1000.0 : 100.0);
                       }});
        ASSERT_EQ(ergebnis.size(), 100u);
        int abgebrochen = 0;
        for (const Bewertung& b : ergebnis) {
            // A cancelled shot has exactly one finding, the reason it could not be assessed. No
            // hint about a face is added, since nothing was measured.
            if (b.werte.fehler == Messfehler::Abgebrochen) {
                ++abgebrochen;
                EXPECT_FALSE(b.aussortieren);
                const Befund abgebrochen_befund{.art = Befundart::NichtBewertbar,
                                                .fehler = Messfehler::Abgebrochen};
                EXPECT_EQ(b.hinweise, std::vector<Befund>{abgebrochen_befund});
                EXPECT_EQ(texte(b.hinweise),
                          std::vector<std::string>{"nicht bewertbar: abgebrochen"});
            } else {
                EXPECT_TRUE(b.gruende.empty())
                    << "judged against the median of the measured shots only";
            }
        }
        // Each shot is either measured or cancelled: a measurement that has begun is kept, and no
        // shot is lost or counted twice.
        EXPECT_EQ(abgebrochen, 100 - gemessen.load());
        // With one thread there is one question for each shot, so ten are measured. With four
        // threads the split depends on timing and only the sum above is certain.
        if (threads == 1) {
            EXPECT_EQ(gemessen.load(), 10);
        }
    }
}

// Shots 1 and 3 fail, the other three measure 200. An error turns into a hint, and the failed
// shots do not pull down the median by which the good ones are judged.
TEST(Durchlauf, FailingImagesAreHintsNeverRejects) {
    const auto ergebnis = durchlauf(aufnahmen(5), {}, {}, {},
                                    {.threads = 2, .messen = [](const fs::path& bild, bool) {
                                         if (nummer(bild) % 2 == 1) {
                                             Messwerte w;
                                             w.fehler = Messfehler::Beschaedigt;
                                             return w;
                                         }
                                         return mit_schaerfe(200.0, 200.0);
                                     }});
    for (const Bewertung& b : ergebnis) {
        EXPECT_FALSE(b.aussortieren);
        EXPECT_TRUE(b.gruende.empty());
        if (b.werte.hat_fehler()) {
            EXPECT_EQ(texte(b.hinweise),
                      std::vector<std::string>{"nicht bewertbar: Datei beschädigt"});
        }
    }
}

// Checks what passes through the run unchanged: the eye setting on its way to the measurement, and
// exceptions on their way back to the caller with their type kept.
TEST(Durchlauf, EyeSettingReachesTheMeasurementAndFailuresPropagate) {
    std::atomic<int> mit_augen{0};
    Schwellen ohne;
    ohne.augen_pruefen = false;
    durchlauf(aufnahmen(3), ohne, {}, {},
              {.threads = 2, .messen = [&](const fs::path&, bool augen) {
                   // The bool adds 1 for each call that is asked to check the eyes, so a total of
                   // 0 means the switched-off setting reached all three calls.
                   mit_augen += augen;
                   return Messwerte{};
               }});
    EXPECT_EQ(mit_augen.load(), 0);

    // An unexpected failure inside the run reaches the caller, and the pool is joined (no hang).
    EXPECT_THROW(durchlauf(aufnahmen(50), {}, {}, {},
                           {.threads = 3,
                            .messen = [](const fs::path& bild, bool) -> Messwerte {
                                // Thrown on a measuring thread, where an exception that escapes
                                // would end the process. The run has to catch it there and throw
                                // it again on the calling thread.
                                if (nummer(bild) == 7) throw std::runtime_error("kaputt");
                                return Messwerte{};
                            }}),
                 std::runtime_error);
    EXPECT_THROW(
        durchlauf(aufnahmen(50), {},
                  [](int f, int, const std::string&) {
                      // Thrown by the progress callback, thus on the calling thread and while the
                      // other threads may still be measuring. They have to be joined before the
                      // exception leaves durchlauf, because destroying a joinable std::thread ends
                      // the process.
                      if (f == 3) throw std::logic_error("x");
                  },
                  {}, {.threads = 3, .messen = [](const fs::path&, bool) { return Messwerte{}; }}),
        std::logic_error);
}

// One row of the verdict table: what goes into urteil_faellen and what must come out. The median
// is given directly, so a row needs no folder of other shots.
struct Fall {
    const char* name;
    Messwerte werte;
    Schwellen schwellen;
    double median;
    bool aussortieren;
    std::vector<Befund> gruende;
    std::vector<Befund> hinweise;
};

// Exposure is not judged by default, so the rows on highlights and shadows have to switch it on.
Schwellen mit_belichtung() {
    Schwellen s;
    s.belichtung_pruefen = true;
    return s;
}

// The whole-image sharpness of 500 is well above the limit on purpose: a row can then fail only
// through its face value or its eyes. An empty zu means the eyes were not judged, which differs
// from open.
Messwerte gesicht_mit_augen(double schaerfe, std::optional<bool> zu) {
    Messwerte w = mit_schaerfe(500, schaerfe);
    w.augen_zu = zu;
    return w;
}

// Sharpness is 500 in both places, far above the limit of 90 that the table's median of 200 gives,
// so exposure alone decides these rows.
Messwerte belichtet(double ueber, double unter) {
    Messwerte w = mit_schaerfe(500, 500);
    w.ueberbelichtet = ueber;
    w.unterbelichtet = unter;
    return w;
}

// A face value of 1 and closed eyes would each be a reason to reject. The error has to come before
// both, so no reason may appear.
Messwerte fehlerhaft() {
    Messwerte w = gesicht_mit_augen(1.0, true);
    w.fehler = Messfehler::FormatUnbekannt;
    return w;
}

Schwellen ohne_schaerfe() {
    Schwellen s;
    s.schaerfe_pruefen = false;
    return s;
}

Schwellen ohne_augen() {
    Schwellen s;
    s.augen_pruefen = false;
    return s;
}

Befund unscharf(double wert, double grenze, Ort wo) {
    return {.art = Befundart::Unscharf, .wert = wert, .grenze = grenze, .wo = wo};
}
Befund anteil(Befundart art, double wert) { return {.art = art, .anteil = wert}; }
// Fields that are not named keep their defaults, and the comparison covers them too. A finding
// that carried a stray number would not equal this one.
const Befund AUGEN_ZU{.art = Befundart::AugenZu};
const Befund KEIN_GESICHT{.art = Befundart::KeinGesicht};

TEST(UrteilFaellen, VerdictTable) {
    // The limit is 0.45 of the median but at least 12: a median of 200 gives 90, while a median of
    // 20 would give 9, so 12 holds. Values on a limit pass, for sharpness as for exposure (0.12,
    // 0.85) and the white hint (0.25). The comparison uses the unrounded number, which is why 89.6
    // against 90 is a reject.
    const std::vector<Fall> faelle{
        {"face below limit 90",
         mit_schaerfe(500, 75),
         {},
         200,
         true,
         {unscharf(75, 90, Ort::Gesicht)},
         {}},
        {"floor 12 for a shaky folder",
         mit_schaerfe(11.0),
         {},
         20,
         true,
         {unscharf(11, 12, Ort::Bild)},
         {KEIN_GESICHT}},
        {"89.6 against 90",
         mit_schaerfe(500, 89.6),
         {},
         200,
         true,
         {unscharf(89.6, 90, Ort::Gesicht)},
         {}},
        {"exactly at the limit passes", mit_schaerfe(500, 90.0), {}, 200, false, {}, {}},
        {"exactly at the floor passes", mit_schaerfe(12.0), {}, 0, false, {}, {KEIN_GESICHT}},
        {"sharpness not judged", mit_schaerfe(500, 1.0), ohne_schaerfe(), 200, false, {}, {}},
        {"eyes closed", gesicht_mit_augen(500, true), {}, 200, true, {AUGEN_ZU}, {}},
        {"eyes open", gesicht_mit_augen(500, false), {}, 200, false, {}, {}},
        {"eyes not judged", gesicht_mit_augen(500, std::nullopt), {}, 200, false, {}, {}},
        {"eyes check off", gesicht_mit_augen(500, true), ohne_augen(), 200, false, {}, {}},
        {"blurry and eyes closed",
         gesicht_mit_augen(10, true),
         {},
         200,
         true,
         {unscharf(10, 90, Ort::Gesicht), AUGEN_ZU},
         {}},
        {"highlights at 0.12 pass", belichtet(0.12, 0), mit_belichtung(), 200, false, {}, {}},
        {"highlights at 0.13",
         belichtet(0.13, 0),
         mit_belichtung(),
         200,
         true,
         {anteil(Befundart::Lichter, 0.13)},
         {}},
        {"shadows at 0.85 pass", belichtet(0, 0.85), mit_belichtung(), 200, false, {}, {}},
        {"shadows at 0.86",
         belichtet(0, 0.86),
         mit_belichtung(),
         200,
         true,
         {anteil(Befundart::Tiefen, 0.86)},
         {}},
        {"much white only a hint when exposure is off",
         belichtet(0.30, 0.95),
         {},
         200,
         false,
         {},
         {anteil(Befundart::VielWeiss, 0.30)}},
        {"0.25 white is no hint", belichtet(0.25, 0), {}, 200, false, {}, {}},
        {"not assessable: nothing else judged",
         fehlerhaft(),
         mit_belichtung(),
         200,
         false,
         {},
         {{.art = Befundart::NichtBewertbar, .fehler = Messfehler::FormatUnbekannt}}},
        {"flat image of an unmeasurable folder",
         mit_schaerfe(0.0),
         {},
         0.0,
         true,
         {unscharf(0, 12, Ort::Bild)},
         {KEIN_GESICHT}},
    };
    // The loop uses EXPECT with the row's name, so one failing row does not hide the rows after
    // it.
    for (const Fall& f : faelle) {
        const Urteil u = urteil_faellen(f.werte, f.schwellen, f.median);
        EXPECT_EQ(u.aussortieren, f.aussortieren) << f.name;
        EXPECT_EQ(u.gruende, f.gruende) << f.name;
        EXPECT_EQ(u.hinweise, f.hinweise) << f.name;
    }
}

// Every kind of finding as the user reads it, with the numbers rounded as shown.
struct Textfall {
    Befund befund;
    const char* text;
};

// The language is handed over explicitly, so the outcome does not depend on what set_sprache was
// last given.
void texte_pruefen(const std::vector<Textfall>& faelle, std::string_view sprache) {
    for (const Textfall& f : faelle) EXPECT_EQ(befund_text(f.befund, sprache), f.text);
}

// Numbers are rounded to whole ones for display only. The finding holds 89.6 and stays below 90,
// yet reads "90 < 90". Shares are shown as per cent, with a space before the sign in German and
// none in English.
TEST(BefundText, Deutsch) {
    texte_pruefen(
        {
            {unscharf(75, 90, Ort::Gesicht), "unscharf (Gesicht: 75 < 90)"},
            {unscharf(89.6, 90, Ort::Gesicht), "unscharf (Gesicht: 90 < 90)"},
            {unscharf(11, 12, Ort::Bild), "unscharf (Bild: 11 < 12)"},
            {AUGEN_ZU, "Augen vermutlich geschlossen"},
            {anteil(Befundart::Lichter, 0.13), "Lichter ausgefressen (13 %)"},
            {anteil(Befundart::Tiefen, 0.86), "Tiefen abgesoffen (86 %)"},
            {anteil(Befundart::VielWeiss, 0.30), "viel Weiß ohne Zeichnung (30 %)"},
            {KEIN_GESICHT, "kein Gesicht gefunden - ganzes Bild gemessen"},
            {{.art = Befundart::NichtBewertbar, .fehler = Messfehler::FormatUnbekannt},
             "nicht bewertbar: Format unbekannt"},
            {{.art = Befundart::NichtBewertbar, .fehler = Messfehler::Abgebrochen},
             "nicht bewertbar: abgebrochen"},
        },
        "de");
}

TEST(BefundText, Englisch) {
    texte_pruefen(
        {
            {unscharf(75, 90, Ort::Gesicht), "blurry (face: 75 < 90)"},
            {unscharf(11, 12, Ort::Bild), "blurry (image: 11 < 12)"},
            {AUGEN_ZU, "eyes probably closed"},
            {anteil(Befundart::Lichter, 0.13), "highlights clipped (13%)"},
            {anteil(Befundart::Tiefen, 0.86), "shadows crushed (86%)"},
            {anteil(Befundart::VielWeiss, 0.30), "a lot of white without detail (30%)"},
            {KEIN_GESICHT, "no face found - whole image measured"},
            {{.art = Befundart::NichtBewertbar, .fehler = Messfehler::NichtGemessen},
             "cannot be assessed: not measured"},
        },
        "en");
}

// Sharpness 500 against 0.45 of 2000, which is 900, gives the first reason. The comparison is by
// position, so the order sharpness, highlights, shadows is part of what is checked.
TEST(UrteilFaellen, FindingsAreDataWithTheirNumbers) {
    const Urteil u = urteil_faellen(belichtet(0.2, 0.9), mit_belichtung(), 2000);
    EXPECT_EQ(u.gruende,
              (std::vector<Befund>{
                  {.art = Befundart::Unscharf, .wert = 500, .grenze = 900, .wo = Ort::Gesicht},
                  {.art = Befundart::Lichter, .anteil = 0.2},
                  {.art = Befundart::Tiefen, .anteil = 0.9},
              }));
    // The numbers are what the next runs store; they never change meaning.
    EXPECT_EQ(static_cast<int>(Befundart::Unscharf), 1);
    // Pinning both the first and the last kind means that a new kind put in between shifts this
    // number and fails here; it has to be added at the end.
    EXPECT_EQ(static_cast<int>(Befundart::NichtBewertbar), 7);
    EXPECT_EQ(static_cast<int>(Messfehler::Abgebrochen), 8);
    EXPECT_EQ(static_cast<int>(Messfehler::NichtGemessen), 9);
}

// Each result notes the language that was set during its run. The face values 10, 200 and 200 have
// the median 200, so shot 0 falls below 90 and gets a reason to read.
TEST(UrteilFaellen, FindingsKeepTheLanguageOfTheirRun) {
    SpracheZurueck zurueck;
    set_sprache("en");
    const auto ergebnis =
        durchlauf(aufnahmen(3), {}, {}, {},
                  {.threads = 1, .messen = [](const fs::path& bild, bool) {
                       return nummer(bild) == 0 ? mit_schaerfe(500, 10) : mit_schaerfe(500, 200);
                   }});
    // Switched before the text is made: the English wording below can then come only from the
    // language stored in the result.
    set_sprache("de");
    ASSERT_EQ(ergebnis[0].sprache, "en");
    EXPECT_EQ(texte(ergebnis[0].gruende, ergebnis[0].sprache),
              std::vector<std::string>{"blurry (face: 10 < 90)"});
}

// No measuring function is passed, so both runs use the real one. A difference between them would
// mean that threads share state while measuring.
TEST(Durchlauf, RealFolderGivesTheSameResultWithOneOrManyThreads) {
    TESTFOTOS_NOETIG();
    const fs::path daten = fx::testdaten();
    // A handful of portraits keeps the test quick; two of them are rejects.
    const std::set<std::string> auswahl{"facerec_obama.jpg",
                                        "max_emotion_angry_eyes-closed.jpg",
                                        "mei_Canon_IXUS_v2_blurred.jpg",
                                        "kodak_kodim04.png",
                                        "matplotlib_grace_hopper.jpg",
                                        "max_recognizer_Chris.jpg",
                                        "max_emotion_neutral.jpg",
                                        "immich_portrait_curie.jpg"};
    std::vector<Aufnahme> liste;
    for (const Aufnahme& a : bilder_sammeln(daten / "portraits"))
        if (auswahl.count(a.name())) liste.push_back(a);
    // Stops the test if a chosen photo is not in the folder. With fewer pictures the median, and
    // with it the verdicts, would shift.
    ASSERT_EQ(liste.size(), auswahl.size());
    const auto eins = durchlauf(liste, {}, {}, {}, {.threads = 1});
    const auto vier = durchlauf(liste, {}, {}, {}, {.threads = 3});
    ASSERT_EQ(eins.size(), vier.size());
    int aussortiert = 0;
    for (std::size_t i = 0; i < eins.size(); ++i) {
        // Compared exactly, without a tolerance: the same picture has to go through the same
        // arithmetic whichever thread takes it.
        EXPECT_EQ(eins[i].werte.schaerfe(), vier[i].werte.schaerfe()) << eins[i].aufnahme.name();
        EXPECT_EQ(eins[i].werte.gesichter, vier[i].werte.gesichter) << eins[i].aufnahme.name();
        EXPECT_EQ(eins[i].werte.augen_zu, vier[i].werte.augen_zu) << eins[i].aufnahme.name();
        EXPECT_EQ(eins[i].gruende, vier[i].gruende);
        aussortiert += eins[i].aussortieren;
        // The verdict on closed eyes needs face detection, so it is checked only where detection
        // reports that it is available.
        if (erkennung_meldung().first &&
            eins[i].aufnahme.name() == "max_emotion_angry_eyes-closed.jpg") {
            // Eyes are judged after sharpness, so their reason is the last one even if the photo
            // is blurry too.
            EXPECT_EQ(eins[i].gruende.back().art, Befundart::AugenZu);
        }
    }
    // With no reject the comparison of reasons would only compare empty lists, and with nothing
    // but rejects the limits would be useless. Both ends are ruled out.
    EXPECT_GE(aussortiert, 1);
    EXPECT_LT(aussortiert, int(eins.size()));
}

}  // namespace
