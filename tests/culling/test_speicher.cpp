// The measurement store: what a second check measures, what counts as the same file, and that a
// store in trouble never costs a result.
#include "culling/speicher/speicher.h"
#include "culling/speicher/wertetext.h"
#include "datei/zeit.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <random>
#include <tuple>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "culling/lauf/durchlauf.h"
#include "pruefen.h"
#include "schreibgrenze.h"
#include "temp_ordner.h"

namespace {

using namespace culling;
using testhilfe::lesen;
using testhilfe::schreiben;

// Drops the four letters of "bild" from the stem, so "bild3.jpg" gives 3. A name with no digits
// after them makes std::stoi throw, so test photos must keep this pattern, also after a move into
// another folder.
int nummer(const fs::path& bild) { return std::stoi(bild.stem().string().substr(4)); }

// Values that only an exact round trip keeps: the stored measurement must judge as the fresh one.
Messwerte werte_fuer(const fs::path& bild, bool augen) {
    const int n = nummer(bild);
    // Doubles that shortened printing would change: 0.1 + 0.2 is not the double 0.3, 1/3 has no
    // finite binary form, and 5e-324 is the smallest positive double.
    const double krumm[] = {0.1 + 0.2, 1.0 / 3.0, 5e-324, 123456.789012345678, 1e-300, 2.5};
    Messwerte w;
    w.schaerfe_gesamt = 100.0 * (n + 1) + krumm[n % 6];
    // Even numbers have faces, odd ones none. With the eye check, 0 and 4 have closed eyes and no
    // eye sharpness, while 2 has open eyes and a sharpness, so both forms pass through the store.
    if (n % 2 == 0) {
        w.schaerfe_gesicht = std::sqrt(2.0) * 40 * (n + 1);
        w.gesichter = 1 + n % 3;
        if (augen) w.augen_zu = n % 4 == 0;
        if (augen && n % 4 != 0) w.schaerfe_augen = 1.5 * w.schaerfe_gesicht.value() + krumm[n % 6];
    }
    // A high bit set, which a double could not keep, and times before 1970.
    w.bildhash = 0x8000'0000'0000'0001ull * std::uint64_t(n + 1) + 0xffff'ffffull;
    // Number 2 gives the time 0, which must stay different from the missing time of number 3; 0
    // and 1 give negative times.
    if (n != 3) w.aufnahmezeit = (n - 2) * 1'714'557'600'123ll;
    w.ueberbelichtet = n / 7.0;
    // Number 1 takes 1e-300 / 1e6 = 1e-306 here, which fixed-point printing with a handful of
    // decimals would turn into zero.
    w.unterbelichtet = krumm[(n + 3) % 6] / 1e6;
    // Replaces what was built above, so number 5 carries nothing but its error. The tests count it
    // among the stored shots: a damaged photo is not measured again either.
    if (n == 5) {
        w = Messwerte{};
        w.fehler = Messfehler::Beschaedigt;
    }
    return w;
}

// Collects the standard fields for an exact == without tolerance. The accurate check's fields
// (genau, augen_unklar, boxen, netzgesichter) are not part of it and need their own comparison.
auto werte_tupel(const Messwerte& w) {
    return std::make_tuple(w.schaerfe_gesamt, w.schaerfe_gesicht, w.gesichter, w.augen_zu,
                           w.ueberbelichtet, w.unterbelichtet, w.fehler, w.schaerfe_augen,
                           w.aufnahmezeit, w.bildhash);
}

// Leaves out aus_speicher, which is meant to differ between a fresh and a stored result. The size
// is asserted first because b is indexed by a's length; a failing ASSERT ends just this helper,
// and the calling test goes on.
void erwarte_gleich(const std::vector<Bewertung>& a, const std::vector<Bewertung>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].aufnahme.name());
        EXPECT_EQ(a[i].aufnahme.bild, b[i].aufnahme.bild);
        EXPECT_TRUE(werte_tupel(a[i].werte) == werte_tupel(b[i].werte));
        EXPECT_EQ(a[i].aussortieren, b[i].aussortieren);
        EXPECT_EQ(a[i].gruende, b[i].gruende);
        EXPECT_EQ(a[i].hinweise, b[i].hinweise);
        EXPECT_EQ(a[i].serie, b[i].serie);
        EXPECT_EQ(a[i].serie_beste, b[i].serie_beste);
    }
}

// Adds up the flag, true counting as 1, to tell how many results came from the store.
int aus_speicher(const std::vector<Bewertung>& liste) {
    int n = 0;
    for (const Bewertung& b : liste) n += b.aus_speicher;
    return n;
}

// Random bytes, more than both fingerprinted ends together.
std::string inhalt(unsigned saat, std::size_t laenge = 3 * ABDRUCK_JE) {
    // The generator's sequence is fixed by the C++ standard, so the same seed gives the same bytes
    // on any platform and a failing run can be repeated.
    std::mt19937 zufall(saat);
    std::string text(laenge, '\0');
    for (char& c : text) c = static_cast<char>(zufall());
    return text;
}

// Keeps photos and store in sibling folders: the check of fotos does not come across the store's
// files, and a test can delete daten without touching a photo. Tests go through mit_speicher() for
// a store opened and closed per check, or pass their own to pruefen() when they need its state,
// clock or mode.
class Speichern : public ::testing::Test {
  protected:
    void SetUp() override {
        fotos = tmp / "fotos";
        daten = tmp / "daten";
        // daten is left uncreated, so the first store opened in a test has to make its own folder
        // and still report a good state.
        fs::create_directories(fotos);
        // The photos are equally long; the number as seed gives them different bytes, so their
        // fingerprints tell them apart.
        for (int i = 0; i < ANZAHL; ++i) schreiben(bild(i), inhalt(unsigned(i)));
    }
    fs::path bild(int i) const { return fotos / ("bild" + std::to_string(i) + ".jpg"); }
    fs::path datei() const { return daten / SPEICHER_DATEI; }

    // A check of the folder through the counting seam; no store when speicher is null.
    std::vector<Bewertung> pruefen(Speicher* speicher, Schwellen schwellen = {},
                                   std::vector<Aufnahme> referenz = {}) {
        Laufoptionen o;
        // More than one worker may call messen at the same time, which is why gemessen is atomic.
        o.threads = 2;
        o.speicher = speicher;
        o.referenz = std::move(referenz);
        o.messen = [this](const fs::path& b, bool augen) {
            ++gemessen;
            return werte_fuer(b, augen);
        };
        // Reset per check, so gemessen tells about the latest pruefen() alone and has to be read
        // before the next one.
        gemessen = 0;
        return durchlauf(bilder_sammeln(fotos), schwellen, {}, {}, o);
    }
    // A check with a store opened just for it, as each new run of the program does.
    std::vector<Bewertung> mit_speicher(std::uint64_t version = 1, Schwellen schwellen = {}) {
        // The store is closed when this function returns. The next check therefore finds just what
        // reached the disk, not something kept in memory.
        Speicher speicher(datei(), version);
        // Looks at the state right after opening; trouble that arises during the check is not
        // caught here.
        EXPECT_TRUE(speicher.zustand().ok()) << speicher_text(speicher.zustand(), "de");
        return pruefen(&speicher, schwellen);
    }

    static constexpr int ANZAHL = 6;
    testhilfe::TempOrdner tmp;
    fs::path fotos, daten;
    std::atomic<int> gemessen{0};
};

TEST_F(Speichern, SecondCheckMeasuresNothingAndJudgesTheSame) {
    // The run without a store is the reference: both the filling run and the run served from the
    // store must judge exactly like it.
    const auto ohne = pruefen(nullptr);
    const auto erster = mit_speicher();
    EXPECT_EQ(gemessen.load(), ANZAHL);
    EXPECT_EQ(aus_speicher(erster), 0);
    erwarte_gleich(erster, ohne);

    const auto zweiter = mit_speicher();
    EXPECT_EQ(gemessen.load(), 0);
    EXPECT_EQ(aus_speicher(zweiter), ANZAHL);
    erwarte_gleich(zweiter, ohne);

    // The key is the content, not the place: a file moved elsewhere keeps its measurement.
    fs::create_directories(fotos / "unter");
    // A rename changes neither size nor modification time, and both are in the key beside the
    // fingerprint. The number in the name stays too, so werte_fuer() would still give the same
    // values.
    fs::rename(bild(2), fotos / "unter" / "bild2.jpg");
    Speicher speicher(datei(), 1);
    Laufoptionen o;
    o.speicher = &speicher;
    // Set up by hand because pruefen() collects without the second argument, and the moved photo
    // now lies in a subfolder.
    o.messen = [&](const fs::path& b, bool augen) {
        ++gemessen;
        return werte_fuer(b, augen);
    };
    gemessen = 0;
    const auto verschoben = durchlauf(bilder_sammeln(fotos, true), {}, {}, {}, o);
    EXPECT_EQ(gemessen.load(), 0);
    EXPECT_EQ(aus_speicher(verschoben), ANZAHL);
}

TEST_F(Speichern, EyeCheckDecidesWhichMeasurementServes) {
    Schwellen ohne_augen;
    ohne_augen.augen_pruefen = false;
    const auto ohne_speicher = pruefen(nullptr, ohne_augen);
    // Measured with the eye check: serves a run without it, with the eye verdict dropped.
    mit_speicher();
    // Photos 0, 2 and 4 were stored with eye values. If one of these came back from the store, the
    // comparison with the run that never checked eyes would fail.
    erwarte_gleich(mit_speicher(1, ohne_augen), ohne_speicher);
    EXPECT_EQ(gemessen.load(), 0);
    // Measured without it: a run that judges eyes measures again, once.
    fs::remove(datei());
    mit_speicher(1, ohne_augen);
    mit_speicher();
    // The row without eye values cannot serve here, so all six are measured; the result is stored
    // in its place, and the check after it measures none.
    EXPECT_EQ(gemessen.load(), ANZAHL);
    mit_speicher();
    EXPECT_EQ(gemessen.load(), 0);
}

TEST_F(Speichern, OtherContentOrVersionIsMeasuredAgain) {
    mit_speicher();
    // Same size, same modification time to the nanosecond: only the fingerprint tells.
    const auto zeit = fs::last_write_time(bild(1));
    // The first and the last byte, one in each fingerprinted end. A change in the middle of the
    // file is not tried here.
    for (const std::size_t stelle : {std::size_t{0}, 3 * ABDRUCK_JE - 1}) {
        SCOPED_TRACE(stelle);
        std::string text = lesen(bild(1));
        // Exclusive-or with a value other than zero changes the byte whatever it was, so the
        // content is sure to differ.
        text[stelle] = static_cast<char>(text[stelle] ^ 0x55);
        schreiben(bild(1), text);
        // Must follow the writing, which sets a new modification time; otherwise the time alone
        // would give the change away.
        fs::last_write_time(bild(1), zeit);
        const auto ergebnis = mit_speicher();
        EXPECT_EQ(gemessen.load(), 1);
        // Index 1 is bild1, as the results follow the order of the names.
        EXPECT_FALSE(ergebnis[1].aus_speicher);
    }
    // A new version makes the six stored rows useless although no photo changed, and the check
    // after it finds them renewed.
    mit_speicher(2);
    EXPECT_EQ(gemessen.load(), ANZAHL);
    mit_speicher(2);
    EXPECT_EQ(gemessen.load(), 0);
}

TEST_F(Speichern, EntriesNotSeenForAYearAreDropped) {
    const auto dann = std::chrono::system_clock::now();
    // One age on each side of a year: after 300 days the entries must still serve, after 366 they
    // must be gone and all six photos are measured again.
    for (const auto& [tage, bleibt] : {std::pair{300, true}, std::pair{366, false}}) {
        SCOPED_TRACE(tage);
        fs::remove_all(daten);
        {
            // The store takes its time from the third argument, so the test moves the clock
            // instead of waiting. The block closes this store before the later one opens the same
            // file.
            Speicher speicher(datei(), 1, dann);
            pruefen(&speicher);
        }
        Speicher spaeter(datei(), 1, dann + std::chrono::hours(24 * tage));
        pruefen(&spaeter);
        EXPECT_EQ(gemessen.load(), bleibt ? 0 : ANZAHL);
    }
}

// A stored text of a face-less measurement with its boxes replaced.
std::string boxen_ersetzt(const std::string& boxen) {
    // Starts from a text the reader accepts, so a refusal can come from the boxes alone. If the
    // writer ever spells empty boxes differently, find() gives npos and replace() throws instead
    // of quietly testing nothing.
    std::string text = werte_text(Messwerte{}, true);
    const std::string leer = R"("boxen":[])";
    text.replace(text.find(leer), leer.size(), boxen);
    return text;
}

TEST_F(Speichern, StoredValueRoundTripsAndRefusesWhatItDidNotWrite) {
    for (int n = 0; n < ANZAHL; ++n) {
        const Messwerte w = werte_fuer(bild(n), true);
        // Text and back without a database between, so a lost digit shows here apart from any
        // trouble with the store.
        const auto zurueck = werte_lesen(werte_text(w, true));
        ASSERT_TRUE(zurueck) << n;
        EXPECT_TRUE(werte_tupel(zurueck->werte) == werte_tupel(w)) << n;
        EXPECT_TRUE(zurueck->augen_geprueft);
    }
    // The accurate check's faces and keypoints come back as they were.
    Messwerte genau = werte_fuer(bild(2), true);
    genau.genau = true;
    genau.augen_unklar = true;
    NetzGesicht gesicht;
    gesicht.box = {10.25f, 20.5f, 300.125f, 310.0f};
    gesicht.wert = 0.9137f;
    // Values such as 100/3 that a float holds only rounded, different for each k, so a lost digit
    // or a swapped point is noticed.
    for (std::size_t k = 0; k < gesicht.punkte.size(); ++k)
        gesicht.punkte[k] = {100.0f / float(k + 3), 7.0f * float(k)};
    genau.netzgesichter = {gesicht, gesicht};
    // Makes the two faces differ, so a reader that returned the first one twice would fail.
    genau.netzgesichter[1].box.x = 400.0f;
    // One box with every part filled and one with the face alone: the second must come back
    // without eye boxes and not take over anything from the first.
    genau.boxen = {{.gesicht = {0.1f, 0.2f, 0.3f, 0.35f},
                    .gemessen = true,
                    .augen = Augenzustand::Zu,
                    .augenboxen = {{0.15f, 0.25f, 0.05f, 0.05f}, {0.3f, 0.25f, 0.05f, 0.05f}}},
                   {.gesicht = {0.6f, 0.2f, 0.1f, 0.1f}}};
    const auto genau_zurueck = werte_lesen(werte_text(genau, true));
    ASSERT_TRUE(genau_zurueck);
    const Messwerte& g = genau_zurueck->werte;
    EXPECT_TRUE(werte_tupel(g) == werte_tupel(genau));
    EXPECT_TRUE(g.genau);
    EXPECT_TRUE(g.augen_unklar);
    EXPECT_EQ(g.boxen, genau.boxen);
    ASSERT_EQ(g.netzgesichter.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(g.netzgesichter[i].box, genau.netzgesichter[i].box);
        EXPECT_EQ(g.netzgesichter[i].wert, genau.netzgesichter[i].wert);
        EXPECT_EQ(g.netzgesichter[i].punkte, genau.netzgesichter[i].punkte);
    }
    EXPECT_EQ(werte_text(werte_fuer(bild(2), true), true).find("genau"), std::string::npos)
        << "a standard measurement is stored as before";

    // Two measurements that must not serve later: JSON has no number for infinity, and an aborted
    // measurement says nothing about the photo.
    Messwerte unendlich, abgebrochen;
    unendlich.schaerfe_gesamt = std::numeric_limits<double>::infinity();
    abgebrochen.fehler = Messfehler::Abgebrochen;
    for (const std::string& text :
         {std::string("kein json"), std::string("[]"), std::string("{}"),
          werte_text(unendlich, true), werte_text(abgebrochen, true),
          // A box with an eye state this code does not know, or a broken eye box.
          boxen_ersetzt(R"("boxen":[[0,0,1,1,1,7]])"),
          boxen_ersetzt(R"("boxen":[[0,0,1,1,1,1,0]])"),
          std::string(R"({"schaerfe_gesamt":1,"schaerfe_gesicht":null,"gesichter":0,)"
                      R"("augen_zu":null,"augen_geprueft":true,"ueberbelichtet":0,)"
                      R"("unterbelichtet":0,"fehler":99})"),
          // Written by the code before the series values: measured again.
          std::string(R"({"schaerfe_gesamt":1,"schaerfe_gesicht":null,"gesichter":0,)"
                      R"("augen_zu":null,"augen_geprueft":true,"ueberbelichtet":0,)"
                      R"("unterbelichtet":0,"fehler":0})"),
          std::string(R"({"schaerfe_gesamt":1,"schaerfe_gesicht":null,"gesichter":0,)"
                      R"("augen_zu":null,"augen_geprueft":true,"ueberbelichtet":0,)"
                      R"("unterbelichtet":0,"fehler":0,"schaerfe_augen":null,)"
                      R"("aufnahmezeit":null,"bildhash":"0123456789ABCDEF"})")})
        EXPECT_FALSE(werte_lesen(text)) << text;
}

TEST_F(Speichern, EachModeKeepsItsOwnRowAndAnOlderStoreIsTakenOver) {
    // A store of the program before the modes, holding bild0 as the standard check measured it.
    fs::create_directories(daten);
    // The key is formed by the program's own function, so the row written by hand below is found
    // for bild0 if the store takes it over.
    const std::optional<Schluessel> schluessel = schluessel_bilden(bild(0));
    ASSERT_TRUE(schluessel);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(datei().c_str(), &db), SQLITE_OK);
        // The result is not looked at here; without the table the INSERT below would fail its
        // assertion.
        sqlite3_exec(
            db,
            "PRAGMA application_id=1264874061; PRAGMA user_version=1;"
            " CREATE TABLE messungen (groesse INTEGER NOT NULL, geaendert INTEGER NOT NULL,"
            " abdruck INTEGER NOT NULL, version INTEGER NOT NULL, werte TEXT NOT NULL,"
            " pfad TEXT NOT NULL, gesehen INTEGER NOT NULL,"
            " PRIMARY KEY (groesse, geaendert, abdruck)) WITHOUT ROWID",
            nullptr, nullptr, nullptr);
        // SQLite integers are signed 64-bit, hence the cast of the fingerprint. The path 'x' fits
        // no photo and must not matter, and the current time in seconds keeps the row from being
        // dropped as a year old.
        const std::string einfuegen =
            "INSERT INTO messungen VALUES (" + std::to_string(schluessel->groesse) + ", " +
            std::to_string(schluessel->geaendert_ns) + ", " +
            std::to_string(static_cast<std::int64_t>(schluessel->abdruck)) + ", 1, '" +
            werte_text(werte_fuer(bild(0), true), true) + "', 'x', " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count()) +
            ")";
        ASSERT_EQ(sqlite3_exec(db, einfuegen.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the store opens the same file, so that no second connection is in the way.
        sqlite3_close(db);
    }
    const auto ohne = pruefen(nullptr);
    erwarte_gleich(mit_speicher(), ohne);
    EXPECT_EQ(gemessen.load(), ANZAHL - 1) << "the older store's measurement still serves";

    // The same version number, the other mode: nothing is handed over, and neither mode's rows
    // replace the other's.
    auto genau = [&] {
        // Same file and same version, only the mode differs. The first such run measures all six,
        // then both modes must find their six rows side by side.
        Speicher speicher(datei(), 1, std::chrono::system_clock::now(), Messmodus::Genau);
        EXPECT_TRUE(speicher.zustand().ok()) << speicher_text(speicher.zustand(), "de");
        return pruefen(&speicher);
    };
    EXPECT_EQ(aus_speicher(genau()), 0);
    EXPECT_EQ(gemessen.load(), ANZAHL);
    EXPECT_EQ(aus_speicher(mit_speicher()), ANZAHL);
    EXPECT_EQ(aus_speicher(genau()), ANZAHL);
    EXPECT_EQ(gemessen.load(), 0);
}

#ifdef __linux__

// Another program holding the store: a connection in exclusive locking mode keeps every other
// connection out, readers included, until it closes.
class Sperre {
  public:
    explicit Sperre(const fs::path& datei) {
        sqlite3_open(datei.c_str(), &db_);
        // Setting gesehen to itself makes the transaction a writing one without changing a value.
        // It is never committed; closing the connection rolls it back and frees the store.
        sqlite3_exec(db_,
                     "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                     " UPDATE messungen SET gesehen = gesehen;",
                     nullptr, nullptr, nullptr);
    }
    ~Sperre() { sqlite3_close(db_); }

  private:
    sqlite3* db_ = nullptr;
};

void datenbank_anlegen(const fs::path& datei, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(datei.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(Speichern, LockedDamagedOrFullStoreStillGivesTheWholeResult) {
    // One shot more than the store holds, so that the run has something to keep.
    schreiben(bild(ANZAHL), inhalt(99));
    // Measured without a store and with the seventh photo present, as in the runs of the cases
    // below.
    const auto richtig = pruefen(nullptr);
    struct Fall {
        const char* name;
        std::function<void()> vorbereiten;  // with a store of every shot in place
        Speicherproblem problem;
        bool beiseite;
        bool gelesen = false;  // what is stored is still used
    };
    // Held outside the cases, because the lock or the write limit set up by a case must last
    // through the check and be lifted afterwards.
    std::unique_ptr<Sperre> sperre;
    std::unique_ptr<testhilfe::Schreibgrenze> grenze;
    const std::string muell(5000, '#');
    const std::vector<Fall> faelle{
        {"locked by another program", [&] { sperre = std::make_unique<Sperre>(datei()); },
         Speicherproblem::Gesperrt, false},
        {"no database, with a wal file beside it",
         [&] {
             schreiben(datei(), muell);
             schreiben(datei().string() + "-wal", "wal " + muell);
         },
         Speicherproblem::Beschaedigt, true},
        {"pages overwritten",
         [&] {
             // Overwrites the bytes 4096 to 8191 and leaves the file's header whole, so the file
             // still looks like a database and the damage shows only on reading further.
             std::string text = lesen(datei());
             ASSERT_GE(text.size(), 2 * 4096u);
             text.replace(4096, 4096, std::string(4096, '\xab'));
             schreiben(datei(), text);
         },
         Speicherproblem::Beschaedigt, true},
        {"someone else's database",
         [&] {
             // Without the removal the table would be added to the existing store, and no foreign
             // database would arise.
             fs::remove(datei());
             datenbank_anlegen(datei(), "CREATE TABLE fremd (x); INSERT INTO fremd VALUES (1)");
         },
         Speicherproblem::Beschaedigt, true},
        {"disk full", [&] { grenze = std::make_unique<testhilfe::Schreibgrenze>(16); },
         Speicherproblem::Voll, false, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fs::remove_all(daten);
        // The seventh photo is away while the store is filled with six. Back again, it is the one
        // shot the run has to measure and write.
        fs::rename(bild(ANZAHL), tmp / "neu");
        mit_speicher();
        fs::rename(tmp / "neu", bild(ANZAHL));
        // The bytes before the case interferes; a locked or full store must still have exactly
        // these afterwards.
        const std::string vorher = fs::exists(datei()) ? lesen(datei()) : "";
        f.vorbereiten();
        const std::string bytes = lesen(datei());
        std::vector<Bewertung> ergebnis;
        Speicherzustand zustand;
        // The store's own clock names a file it sets aside.
        const auto jetzt = std::chrono::system_clock::now() - std::chrono::hours(1);
        {
            Speicher speicher(datei(), 1, jetzt);
            ergebnis = pruefen(&speicher);
            zustand = speicher.zustand();
        }
        // Both are lifted before the checks: the lock so that the file is free again, the limit
        // because it would hinder later writing too.
        sperre.reset();
        grenze.reset();
        erwarte_gleich(ergebnis, richtig);
        EXPECT_EQ(zustand.problem, f.problem) << speicher_text(zustand, "de");
        EXPECT_FALSE(speicher_text(zustand, "en").empty());
        if (f.gelesen) {
            EXPECT_EQ(aus_speicher(ergebnis), ANZAHL) << "only the new shot measured";
        }
        if (f.beiseite) {
            // Set aside with its companion, byte for byte; a new store took its place.
            ASSERT_FALSE(zustand.beiseite.empty());
            EXPECT_EQ(zustand.beiseite.filename(),
                      "messwerte.sqlite.kaputt_" + datei::zeit_stempel(jetzt));
            EXPECT_EQ(lesen(zustand.beiseite), bytes);
            // Compares pointers, not text. That works because f refers to the element of faelle
            // itself.
            if (f.name == faelle[1].name) {
                EXPECT_EQ(lesen(zustand.beiseite.string() + "-wal"), "wal " + muell);
            }
            EXPECT_NE(speicher_text(zustand, "de").find(zustand.beiseite.filename().string()),
                      std::string::npos);
            // Setting the old file aside must not cost the new measurements: the replacement store
            // serves all seven photos.
            mit_speicher();
            EXPECT_EQ(gemessen.load(), 0) << "the new store kept what the run measured";
        } else {
            EXPECT_TRUE(zustand.beiseite.empty());
            EXPECT_EQ(lesen(datei()), vorher) << "a store in use by others is left alone";
        }
    }
}

// Read-only even for root: the immutable flag where the file system has one.
class Schreibschutz {
  public:
    explicit Schreibschutz(const fs::path& pfad) : pfad_(pfad) {
        // Permission bits do not stop root, so they serve other users only; root takes the way
        // through the file system flag.
        if (geteuid() != 0) {
            alt_ = fs::status(pfad_).permissions();
            fs::permissions(pfad_, fs::perms::owner_read | fs::perms::owner_exec);
            wirkt_ = true;
            return;
        }
        const int fd = ::open(pfad_.c_str(), O_RDONLY | O_CLOEXEC);
        int flaggen = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flaggen) == 0) {
            // Adds the one flag to those read before, so the file's other flags stay. If either
            // call fails, wirkt_ stays false and the test is skipped.
            flaggen |= FS_IMMUTABLE_FL;
            wirkt_ = unveraenderlich_ = ioctl(fd, FS_IOC_SETFLAGS, &flaggen) == 0;
        }
        if (fd >= 0) ::close(fd);
    }
    // Takes back exactly what the constructor did, by the same way; otherwise the folder could not
    // be emptied for the next round.
    ~Schreibschutz() {
        if (!wirkt_) return;
        if (!unveraenderlich_) {
            fs::permissions(pfad_, alt_);
            return;
        }
        const int fd = ::open(pfad_.c_str(), O_RDONLY | O_CLOEXEC);
        int flaggen = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flaggen) == 0) {
            flaggen &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flaggen);
        }
        if (fd >= 0) ::close(fd);
    }
    bool wirkt() const { return wirkt_; }

  private:
    fs::path pfad_;
    fs::perms alt_{};
    bool wirkt_ = false, unveraenderlich_ = false;
};

TEST_F(Speichern, ReadOnlyStoreStillGivesTheWholeResult) {
    const auto richtig = pruefen(nullptr);
    for (const bool ganzer_ordner : {false, true}) {
        SCOPED_TRACE(ganzer_ordner ? "read-only folder" : "read-only file");
        fs::remove_all(daten);
        mit_speicher();
        const std::string vorher = lesen(datei());
        // Applied after the store was filled and closed, and undone at the end of each round
        // before remove_all() runs again.
        Schreibschutz schutz(ganzer_ordner ? daten : datei());
        if (!schutz.wirkt()) GTEST_SKIP() << "no way to make a file read-only here";
        Speicherzustand zustand;
        std::vector<Bewertung> ergebnis;
        {
            Speicher speicher(datei(), 1);
            ergebnis = pruefen(&speicher);
            zustand = speicher.zustand();
        }
        erwarte_gleich(ergebnis, richtig);
        EXPECT_FALSE(zustand.ok());
        // In a read-only folder the database itself stays writable, but SQLite cannot create its
        // companion files there. Which problem is reported then is left open; that there is one is
        // not.
        if (!ganzer_ordner) {
            EXPECT_EQ(zustand.problem, Speicherproblem::Schreibgeschuetzt);
        }
        EXPECT_EQ(aus_speicher(ergebnis), ANZAHL) << "what is stored is still read";
        EXPECT_EQ(lesen(datei()), vorher);
    }
}

#endif

}  // namespace
