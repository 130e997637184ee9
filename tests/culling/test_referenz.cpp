// Judging against the whole shoot: the rejects moved out earlier still count in the median.
#include "culling/ausschuss/referenz.h"

#include <atomic>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "culling/ausschuss/verschieben.h"
#include "culling/lauf/durchlauf.h"
#include "culling/speicher/speicher.h"
#include "fixtures.h"
#include "pruefen.h"
#include "temp_ordner.h"
#include "voraussetzung.h"

namespace {

using namespace culling;
namespace fx = culling::fixtures;
using testhilfe::schreiben;

// Joins a picture and its partners with '+', so "A_1.jpg+A.nef" shows in one string that the RAW
// stayed with its JPEG. Folders are dropped and list order is lost, so same-named shots from two
// folders would merge.
std::set<std::string> namen(const std::vector<Aufnahme>& liste) {
    std::set<std::string> aus;
    for (const Aufnahme& a : liste) {
        std::string name = a.bild.filename().string();
        for (const fs::path& p : a.partner) {
            name += '+';
            name += p.filename().string();
        }
        aus.insert(name);
    }
    return aus;
}

Bewertung markiert(const fs::path& bild, std::vector<fs::path> partner = {}) {
    Bewertung b;
    b.aufnahme = {bild, std::move(partner)};
    b.aussortieren = true;
    return b;
}

TEST(Referenz, MovedShotsOfTheCheckedScopeAsTheirLogsNameThem) {
    testhilfe::TempOrdner tmp;
    const fs::path f = fs::canonical(tmp.pfad()), aus = f / ORDNER_AUSSORTIERT;
    for (const char* name : {"A.jpg", "A.nef", "B.jpg", "C.jpg", "unter/D.jpg", "unter/E.jpg"}) {
        fs::create_directories((f / name).parent_path());
        schreiben(f / name, name);
    }
    // A name already taken in the reject folder: the JPEG arrives as A_1.jpg, its RAW as A.nef.
    fs::create_directories(aus);
    schreiben(aus / "A.jpg", "von Hand hier");
    const auto erster =
        verschieben({markiert(f / "A.jpg", {f / "A.nef"}), markiert(f / "B.jpg")}, f);
    ASSERT_TRUE(erster.status.ok());
    // D is moved with f as the root, E below with f/unter. Both started in the subfolder, so each
    // may turn up only where both its origin and its log belong to the scope asked for.
    ASSERT_TRUE(verschieben({markiert(f / "unter/D.jpg")}, f).status.ok());
    ASSERT_TRUE(verschieben({markiert(f / "unter/E.jpg")}, f / "unter").status.ok());
    // A log is outside input: targets outside the reject folder and shots from elsewhere do not
    // count.
    schreiben(aus / "X.jpg", "x");
    // None of the four entries may count: a target not in the reject folder, a source outside f, a
    // bare string, and an object with a number as "von" and no "nach". The malformed ones must not
    // spoil the other logs either.
    schreiben(aus / "_protokoll_20000101_000000.json",
              R"({"bewegungen": [{"von": ")" + (f / "C.jpg").string() + R"(", "nach": ")" +
                  (f / "C.jpg").string() + R"("}, {"von": "/anderswo/X.jpg", "nach": ")" +
                  (aus / "X.jpg").string() + R"("}, "kaputt", {"von": 1}]})");

    EXPECT_EQ(namen(aussortierte_aufnahmen(f)), (std::set<std::string>{"A_1.jpg+A.nef", "B.jpg"}));
    EXPECT_EQ(namen(aussortierte_aufnahmen(f, true)),
              (std::set<std::string>{"A_1.jpg+A.nef", "B.jpg", "D.jpg", "E.jpg"}));
    // D also came from this subfolder, but its move is logged under f, so asking for f/unter alone
    // does not find it.
    EXPECT_EQ(namen(aussortierte_aufnahmen(f / "unter")), (std::set<std::string>{"E.jpg"}));

    // Gone from the reject folder by hand: B no longer counts, nor a RAW whose JPEG is gone.
    fs::remove(aus / "B.jpg");
    // Leaves A.nef alone in the reject folder; a partner without its picture is no shot.
    fs::remove(aus / "A_1.jpg");
    EXPECT_TRUE(aussortierte_aufnahmen(f).empty());
    // An undone run counts no more: its files are back in the folder.
    ASSERT_TRUE(verschieben({markiert(f / "C.jpg")}, f).status.ok());
    ASSERT_EQ(namen(aussortierte_aufnahmen(f)), std::set<std::string>{"C.jpg"});
    (void)zuruecknehmen(protokolle_finden(f).front());
    // Holds only when front() above was the log of the run that moved C.jpg, not an earlier one.
    EXPECT_TRUE(aussortierte_aufnahmen(f).empty());
}

TEST(Referenz, MovedShotsCountInTheMedianButAreNotListed) {
    const std::map<std::string, double> schaerfe{{"a.jpg", 40},  {"b.jpg", 100}, {"c.jpg", 110},
                                                 {"d.jpg", 120}, {"r1.jpg", 10}, {"r2.jpg", 12}};
    Laufoptionen o;
    o.threads = 2;
    o.messen = [&](const fs::path& bild, bool) {
        Messwerte w;
        // The value comes from the table by file name, so the paths under /f need not exist; at()
        // throws for a name the table lacks.
        w.schaerfe_gesamt = schaerfe.at(bild.filename().string());
        return w;
    };
    std::vector<Aufnahme> ordner;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        ordner.push_back({fs::path("/f") / name, {}});
    // Alone the folder's median is 105 and a.jpg (40) falls below 47; the shoot's is 70.
    EXPECT_TRUE(durchlauf(ordner, {}, {}, {}, o)[0].aussortieren);
    // With both rejects the values are 10, 12, 40, 100, 110, 120 and the median is (40 + 100) / 2
    // = 70. At the same share, 47 of 105, the limit drops to about 31, so a.jpg with 40 stays.
    o.referenz = {{"/f/aussortiert/r1.jpg", {}}, {"/f/aussortiert/r2.jpg", {}}};
    // Counts only calls that report a total of 4. If the reference shots entered the total, the
    // count would stay 0; if they were reported as steps, it would pass 4.
    int fortschritte = 0;
    const auto ergebnis = durchlauf(
        ordner, {}, [&](int, int gesamt, const std::string&) { fortschritte += gesamt == 4; }, {},
        o);
    ASSERT_EQ(ergebnis.size(), 4u);
    EXPECT_EQ(fortschritte, 4);
    for (const Bewertung& b : ergebnis) EXPECT_FALSE(b.aussortieren) << b.aufnahme.name();
}

// The reproduction with real portraits: check, move the rejects, check again, undo, check again.
TEST(Referenz, MoveCheckUndoCheckOnRealPortraits) {
    TESTFOTOS_NOETIG();
    const fs::path daten = fx::testdaten();
    testhilfe::TempOrdner tmp;
    const fs::path shooting = tmp / "shooting";
    fs::create_directories(shooting);
    for (const auto& e : fs::directory_iterator(daten / "portraits"))
        fs::copy_file(e.path(), shooting / e.path().filename());

    std::atomic<int> gemessen{0};
    // Opens the store anew on the same file and rebuilds the reference list from disk each time,
    // so only files carry over between checks. gemessen restarts at 0 and counts one check alone.
    auto pruefen = [&] {
        Speicher speicher(tmp / "daten" / SPEICHER_DATEI);
        EXPECT_TRUE(speicher.zustand().ok());
        Laufoptionen o;
        o.speicher = &speicher;
        o.referenz = aussortierte_aufnahmen(shooting);
        o.messen = [&](const fs::path& bild, bool augen) {
            ++gemessen;
            return bild_messen(bild, augen);
        };
        gemessen = 0;
        return durchlauf(bilder_sammeln(shooting), {}, {}, {}, o);
    };
    const auto erster = pruefen();
    std::map<std::string, const Bewertung*> vorher;
    int raus = 0;
    for (const Bewertung& b : erster) {
        vorher[b.aufnahme.name()] = &b;
        raus += b.aussortieren;
    }
    ASSERT_GT(raus, 0);

    const auto verschoben = verschieben(erster, shooting);
    ASSERT_TRUE(verschoben.status.ok());
    ASSERT_EQ(verschoben.anzahl, raus);
    // The moved shots have left the list but come back in through o.referenz, so the median rests
    // on the same pictures as in the first check.
    const auto danach = pruefen();
    EXPECT_EQ(gemessen.load(), 0) << "kept and moved shots come from the store";
    ASSERT_EQ(danach.size(), erster.size() - std::size_t(raus));
    for (const Bewertung& b : danach) {
        SCOPED_TRACE(b.aufnahme.name());
        EXPECT_FALSE(b.aussortieren) << "kept by the first check at the same settings";
        EXPECT_EQ(b.gruende, vorher.at(b.aufnahme.name())->gruende);
        EXPECT_EQ(b.hinweise, vorher.at(b.aufnahme.name())->hinweise);
    }

    const auto zurueck = zuruecknehmen(verschoben.protokoll);
    ASSERT_TRUE(zurueck.probleme.empty());
    const auto wieder = pruefen();
    EXPECT_EQ(gemessen.load(), 0);
    ASSERT_EQ(wieder.size(), erster.size());
    for (std::size_t i = 0; i < wieder.size(); ++i) {
        SCOPED_TRACE(wieder[i].aufnahme.name());
        EXPECT_EQ(wieder[i].aufnahme.bild, erster[i].aufnahme.bild);
        // Exact comparison of doubles: the store has to give back the measured value without
        // rounding.
        EXPECT_EQ(wieder[i].werte.schaerfe(), erster[i].werte.schaerfe());
        EXPECT_EQ(wieder[i].aussortieren, erster[i].aussortieren);
        EXPECT_EQ(wieder[i].gruende, erster[i].gruende);
        EXPECT_EQ(wieder[i].hinweise, erster[i].hinweise);
    }
}

}  // namespace
