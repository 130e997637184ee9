// The check-run entry of the window and kadrona-pruefen: its settings, the whole shoot as the
// reference, the store.
#include "culling/lauf/pruefung.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "culling/ausschuss/ruecknahme.h"
#include "culling/ausschuss/verschieben.h"
#include "culling/messen/gesichtsnetz.h"
#include "culling/speicher/speicher.h"
#include "culling/urteil/urteil_genau.h"
#include "fixtures.h"
#include "temp_ordner.h"
#include "voraussetzung.h"

namespace {

using namespace culling;

// Checks the limits of strictness and thread count from both sides, then that pruefen applies the
// same check itself. Each row states the one error it expects, or none.
TEST(Pruefeinstellungen, StrictnessAndThreadsInRange) {
    // Both strictness bounds and THREADS_MAX are themselves allowed, so the failing rows lie just
    // outside them. 0 threads is a legal value, while -1 is not. NaN needs its own row: it
    // compares false with everything, so a check written as "below min or above max" would let it
    // through.
    const struct {
        double strenge;
        int threads;
        std::optional<Einstellungsfehler> fehler;
    } faelle[] = {
        {0.45, 0, std::nullopt},
        {STRENGE_MIN, 1, std::nullopt},
        {STRENGE_MAX, THREADS_MAX, std::nullopt},
        {0.1499, 0, Einstellungsfehler::Strenge},
        {0.8001, 0, Einstellungsfehler::Strenge},
        {std::nan(""), 0, Einstellungsfehler::Strenge},
        {0.45, -1, Einstellungsfehler::Threads},
        {0.45, THREADS_MAX + 1, Einstellungsfehler::Threads},
    };
    for (const auto& f : faelle) {
        Pruefeinstellungen e;
        e.schwellen.schaerfe_anteil = f.strenge;
        e.threads = f.threads;
        // The message prints both inputs because the loop shares one assertion, and a failure
        // would otherwise not show which row it came from.
        EXPECT_EQ(einstellungen_pruefen(e), f.fehler) << f.strenge << " " << f.threads;
    }
    EXPECT_EQ(einstellungen_pruefen({}), std::nullopt) << "the defaults";
    // A caller that skips einstellungen_pruefen still gets no run with bad settings: 0.9 lies
    // above STRENGE_MAX, and pruefen reports it by throwing instead of returning a result.
    Pruefauftrag auftrag;
    auftrag.einstellungen.schwellen.schaerfe_anteil = 0.9;
    auftrag.aufnahmen = {{"/x/a.jpg", {}}};
    EXPECT_THROW((void)pruefen(auftrag), std::invalid_argument);
}

// Sharpness by file name: judged against the whole shoot (median 70, limit 31.5) r1 and r2 are
// rejects; against the four left after moving them (median 105, limit 47.25) a.jpg would be one.
const std::map<std::string, double> SCHAERFE{{"a.jpg", 40},  {"b.jpg", 100}, {"c.jpg", 110},
                                             {"d.jpg", 120}, {"r1.jpg", 10}, {"r2.jpg", 12}};

// tmp/shooting with the files of SCHAERFE (each of its own content).
fs::path shooting_anlegen(const testhilfe::TempOrdner& tmp) {
    const fs::path ordner = tmp / "shooting";
    fs::create_directories(ordner);
    for (const auto& [name, wert] : SCHAERFE)
        testhilfe::schreiben(ordner / name, name + std::string(100, static_cast<char>(wert)));
    return ordner;
}

// Measures by SCHAERFE and counts the calls.
Messfunktion nach_namen(std::shared_ptr<std::atomic<int>> gemessen) {
    // The counter is atomic because a run may measure on several threads, and shared because each
    // copy of the returned function has to count into the same number. The lookup uses only the
    // file name, so a shot moved to another folder still gets its value; a name not in SCHAERFE
    // throws from at().
    return [gemessen](const fs::path& bild, bool) {
        ++*gemessen;
        Messwerte w;
        w.schaerfe_gesamt = SCHAERFE.at(bild.filename().string());
        return w;
    };
}

TEST(Pruefung, JudgesAgainstTheWholeShootAndKeepsWhatItMeasured) {
    testhilfe::TempOrdner tmp;
    const fs::path ordner = shooting_anlegen(tmp);
    auto gemessen = std::make_shared<std::atomic<int>>(0);
    // Builds a fresh order for each run, because the list of shots has to be collected again after
    // files have moved. The counter and the store path stay the same, which lets the test see what
    // a later run takes over from an earlier one.
    auto auftrag = [&] {
        Pruefauftrag a;
        a.ordner = ordner;
        a.einstellungen.threads = 2;
        a.aufnahmen = aufnahmen_sammeln(ordner, a.einstellungen);
        a.speicher = tmp / "daten" / SPEICHER_DATEI;
        a.messen = nach_namen(gemessen);
        return a;
    };
    int fortschritte = 0;
    // Sums the total passed with each progress call: six calls that each report a total of 6 give
    // 36. A missing call or a wrong total changes the sum.
    const Pruefergebnis erster =
        pruefen(auftrag(), [&](int, int gesamt, const std::string&) { fortschritte += gesamt; });
    ASSERT_EQ(erster.bewertungen.size(), 6u);
    EXPECT_EQ(fortschritte, 36);
    EXPECT_DOUBLE_EQ(erster.median, 70.0);
    EXPECT_TRUE(erster.speicher.ok());
    EXPECT_EQ(gemessen->load(), 6);
    std::vector<Bewertung> raus;
    for (const Bewertung& b : erster.bewertungen)
        if (b.aussortieren) raus.push_back(b);
    ASSERT_EQ(raus.size(), 2u);
    // From here on the folder itself holds only a to d. r1 (10) and r2 (12), the two below 31.5,
    // now lie among the moved shots.
    ASSERT_EQ(verschieben(raus, ordner).anzahl, 2);

    const Pruefergebnis zweiter = pruefen(auftrag());
    ASSERT_EQ(zweiter.bewertungen.size(), 4u);
    // The count of 6 comes from the first run alone, so neither the four shots left nor the two
    // moved ones were measured a second time.
    EXPECT_EQ(gemessen->load(), 6) << "kept and moved shots come from the store";
    // Without the moved shots the median would be 105 and the limit 47.25, and a.jpg at 40 would
    // become a reject merely because the worst shots had been cleared away.
    EXPECT_DOUBLE_EQ(zweiter.median, 70.0) << "the moved shots still count";
    for (const Bewertung& b : zweiter.bewertungen) {
        EXPECT_FALSE(b.aussortieren) << b.aufnahme.name();
        EXPECT_TRUE(b.aus_speicher) << b.aufnahme.name();
    }

    // A store that cannot be opened costs no result; the entry says so.
    testhilfe::schreiben(tmp / "keinordner", "x");
    // A plain file stands where the store's folder should be, so no store can be created below it.
    // The run then has nothing to look up and measures all six again, four in the folder and two
    // moved, which takes the counter from 6 to 12.
    Pruefauftrag ohne = auftrag();
    ohne.speicher = tmp / "keinordner" / SPEICHER_DATEI;
    const Pruefergebnis dritter = pruefen(ohne);
    EXPECT_EQ(dritter.bewertungen.size(), 4u);
    EXPECT_EQ(dritter.speicher.problem, Speicherproblem::NichtOffen);
    EXPECT_EQ(gemessen->load(), 12) << "the folder and the moved shots measured again";
}

// The photographer's decision belongs to the file's content: it wins over the verdict both ways
// and stays through re-checks, another strictness, a move and its undo; only a change forgets it.
TEST(Entscheidung, WinsOverTheVerdictAndStaysWithTheFile) {
    testhilfe::TempOrdner tmp;
    const fs::path ordner = shooting_anlegen(tmp);
    const fs::path speicher = tmp / "daten" / SPEICHER_DATEI;
    auto gemessen = std::make_shared<std::atomic<int>>(0);
    // One run over the folder as it is now, with the results keyed by file name so that the checks
    // don't depend on their order. The store path is the one entscheide writes to, which is how a
    // decision reaches the next run.
    auto pruefe = [&](double strenge = 0.45) {
        Pruefauftrag a;
        a.ordner = ordner;
        a.einstellungen.schwellen.schaerfe_anteil = strenge;
        a.aufnahmen = aufnahmen_sammeln(ordner, a.einstellungen);
        a.speicher = speicher;
        a.messen = nach_namen(gemessen);
        std::map<std::string, Bewertung> nach_name;
        for (Bewertung& b : pruefen(a).bewertungen) nach_name[b.aufnahme.name()] = b;
        return nach_name;
    };
    // Applies a change to the decision stored for the file's content and returns the new state.
    // The callback receives the decision as it stands, so it can set one field and leave the
    // others. If the change fails, the check reports the reason and an empty decision is returned,
    // so the test can go on.
    auto entscheide = [&](const std::string& name, std::function<void(Entscheidung&)> aendern) {
        Speicherzustand zustand;
        const auto neu = entscheidung_aendern(speicher, ordner / name, aendern, zustand);
        EXPECT_TRUE(neu) << name << ": " << zustand.grund;
        return neu.value_or(Entscheidung{});
    };
    // The run comes first to show that r1.jpg is a reject by its sharpness, so that the later keep
    // really overrules something.
    ASSERT_TRUE(pruefe()["r1.jpg"].aussortieren);
    entscheide("r1.jpg", [](Entscheidung& e) { e.wahl = Wahl::Behalten; });
    entscheide("r1.jpg", [](Entscheidung& e) { e.sterne = 4; });  // the keep stays
    entscheide("b.jpg", [](Entscheidung& e) {
        e.wahl = Wahl::Aussortieren;
        e.farbe = Farbe::Rot;
    });
    // The limits are 31.5 at 0.45 and 56 at 0.8, both from the median of 70. r1 (10) and r2 (12)
    // are below both and b (100) is above both, so the automatic verdict is the same in each pass
    // and only the decision can turn the final one.
    for (const double strenge : {0.45, 0.8}) {
        auto r = pruefe(strenge);
        EXPECT_FALSE(r["r1.jpg"].aussortieren) << strenge;
        // The overruled verdict stays readable beside the final one: aussortieren follows the
        // decision, automatisch_aussortieren the measurement.
        EXPECT_TRUE(r["r1.jpg"].automatisch_aussortieren) << strenge;
        EXPECT_EQ(r["r1.jpg"].entscheidung, (Entscheidung{Wahl::Behalten, 4, Farbe::Keine}));
        EXPECT_TRUE(r["b.jpg"].aussortieren) << strenge;
        EXPECT_FALSE(r["b.jpg"].automatisch_aussortieren) << strenge;
        EXPECT_TRUE(r["r2.jpg"].aussortieren) << "no decision: the verdict";
    }

    // "Move the marked ones" moves what is marked now; the kept shot stays. The decisions travel.
    std::vector<Bewertung> raus;
    // Runs at the default 0.45, where b.jpg is marked by decision and r2.jpg by verdict. r1.jpg is
    // kept by hand, which makes two shots to move.
    for (auto& [name, b] : pruefe())
        if (b.aussortieren) raus.push_back(b);
    const auto v = verschieben(raus, ordner);
    ASSERT_EQ(v.anzahl, 2);
    EXPECT_TRUE(fs::exists(ordner / "r1.jpg"));
    EXPECT_TRUE(fs::exists(ordner / ORDNER_AUSSORTIERT / "b.jpg"));
    // The undo works from the log that the move returned, and has to bring back both files before
    // the next run collects the folder.
    ASSERT_EQ(protokoll_zuruecknehmen(v.protokoll).anzahl, 2);
    const int vorher = gemessen->load();
    auto zurueck = pruefe();
    // Deciding, moving and moving back leave the content alone, so the stored measurements still
    // match and the counter must not rise.
    EXPECT_EQ(gemessen->load(), vorher) << "decisions never cost a measurement";
    EXPECT_EQ(zurueck["b.jpg"].entscheidung.wahl, Wahl::Aussortieren);
    EXPECT_EQ(zurueck["b.jpg"].entscheidung.farbe, Farbe::Rot);

    // Back to the verdict; an empty decision is forgotten.
    entscheide("r1.jpg", [](Entscheidung& e) { e.wahl = Wahl::Offen; });
    // With the choice open again the sharpness of 10 decides. The four stars are still set at this
    // point, and they do not protect the shot.
    EXPECT_TRUE(pruefe()["r1.jpg"].aussortieren);
    // A decision counts as empty only when no field is left: the choice went back to open above,
    // the colour was never set, and the stars go here.
    EXPECT_TRUE(entscheide("r1.jpg", [](Entscheidung& e) { e.sterne.reset(); }).leer());
    EXPECT_TRUE(pruefe()["r1.jpg"].entscheidung.leer());

    // A changed file is another picture: the decision stays with the old content.
    testhilfe::schreiben(ordner / "b.jpg",
                         std::string("b.jpg") + std::string(100, char(100)) + "x");
    // One byte appended to the old content is enough to make it a different picture, although name
    // and folder are unchanged.
    EXPECT_TRUE(pruefe()["b.jpg"].entscheidung.leer());

    // A file that is not there keeps nothing, and says why.
    Speicherzustand zustand;
    // The decision is tied to content, and a file that does not exist has none to tie it to. The
    // call returns an empty result and leaves the cause in zustand.
    EXPECT_FALSE(entscheidung_aendern(
        speicher, ordner / "fehlt.jpg", [](Entscheidung& e) { e.sterne = 1; }, zustand));
    EXPECT_FALSE(zustand.ok());
}

// What other programs wrote into the sidecars shows with each run, read anew each time (the store
// knows the content, not the sidecars), and never judges: only the photographer's decisions do.
TEST(Entscheidung, SidecarsAreReadEachRunAndNeverJudge) {
    testhilfe::TempOrdner tmp;
    const fs::path ordner = shooting_anlegen(tmp);
    auto gemessen = std::make_shared<std::atomic<int>>(0);
    auto pruefe = [&] {
        Pruefauftrag a;
        a.ordner = ordner;
        a.aufnahmen = aufnahmen_sammeln(ordner, a.einstellungen);
        a.speicher = tmp / "daten" / SPEICHER_DATEI;
        a.messen = nach_namen(gemessen);
        std::map<std::string, Bewertung> nach_name;
        for (Bewertung& b : pruefen(a).bewertungen) nach_name[b.aufnahme.name()] = b;
        return nach_name;
    };
    // Writes a complete sidecar with the given attributes and replaces an earlier one of that
    // name, so a field left out in a second call is gone from the file.
    auto begleiter = [&](const std::string& name, const std::string& felder) {
        testhilfe::schreiben(
            ordner / name,
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/"
            "22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/"
            "xap/1.0/\" xmlns:xmpDM=\"http://ns.adobe.com/xmp/1.0/DynamicMedia/\" " +
                felder + "/></rdf:RDF></x:xmpmeta>");
    };
    // The two sidecars use both naming forms, one replacing the extension (b.xmp) and one appended
    // to the full name (r1.jpg.xmp). Both have to find their shot.
    begleiter("b.xmp", "xmp:Rating=\"-1\" xmp:Label=\"Green\"");
    begleiter("r1.jpg.xmp", "xmp:Rating=\"5\" xmpDM:pick=\"1\"");
    auto r = pruefe();
    // A rating of -1 is read as a reject and not as a number of stars, so the stars stay empty.
    // The label Green becomes the colour.
    EXPECT_EQ(r["b.jpg"].fremd, (Entscheidung{Wahl::Aussortieren, {}, Farbe::Gruen}));
    EXPECT_FALSE(r["b.jpg"].aussortieren) << "a sidecar's reject is not a verdict";
    EXPECT_EQ(r["r1.jpg"].fremd, (Entscheidung{Wahl::Behalten, 5, Farbe::Keine}));
    EXPECT_TRUE(r["r1.jpg"].aussortieren) << "nor is its pick";
    // The foreign values stay in their own field. Were they copied into the decision, the pick
    // would keep r1.jpg from being sorted out.
    EXPECT_TRUE(r["r1.jpg"].entscheidung.leer());
    EXPECT_TRUE(r["c.jpg"].fremd.leer());

    // Only the sidecar changes, not the picture. The new rating has to show although the
    // measurements come from the store, and the label and the reject of the first version must be
    // gone.
    begleiter("b.xmp", "xmp:Rating=\"2\"");
    const int vorher = gemessen->load();
    r = pruefe();
    EXPECT_EQ(gemessen->load(), vorher);
    EXPECT_EQ(r["b.jpg"].fremd, (Entscheidung{Wahl::Offen, 2, Farbe::Keine}));
}

// Moving the strictness slider: the verdicts a new run would give, without measuring anything.
TEST(Pruefung, JudgedAgainUnderOtherThresholdsAsANewRunWouldJudge) {
    testhilfe::TempOrdner tmp;
    const fs::path ordner = shooting_anlegen(tmp);
    auto gemessen = std::make_shared<std::atomic<int>>(0);
    // A run with the given strictness, with or without comparing series. All runs share one store,
    // so from the second on they cost no measuring and differ only in how they judge.
    auto lauf = [&](double strenge, bool serien) {
        Pruefauftrag a;
        a.ordner = ordner;
        a.einstellungen.schwellen.schaerfe_anteil = strenge;
        a.einstellungen.schwellen.serien_vergleichen = serien;
        a.aufnahmen = aufnahmen_sammeln(ordner, a.einstellungen);
        a.speicher = tmp / "daten" / SPEICHER_DATEI;
        a.messen = [messen = nach_namen(gemessen)](const fs::path& bild, bool augen) {
            Messwerte w = messen(bild, augen);
            w.bildhash = 0;  // one pose throughout: a series
            // Takes the time from the first letter of the name, so a to d follow one another at
            // even steps of 1000, while r1 and r2 get the same time.
            w.aufnahmezeit = std::int64_t(bild.filename().string()[0]) * 1000;
            return w;
        };
        return pruefen(a);
    };
    // Reduces a result to what has to match between judging again and a new run: name, verdict,
    // number of reasons, series and best of series. The list keeps the order of the results, so a
    // different order counts as a difference too.
    auto urteile = [](const Pruefergebnis& e) {
        std::vector<std::tuple<std::string, bool, std::size_t, int, bool>> liste;
        for (const Bewertung& b : e.bewertungen)
            liste.emplace_back(b.aufnahme.name(), b.aussortieren, b.gruende.size(), b.serie,
                               b.serie_beste);
        return liste;
    };
    Pruefergebnis ergebnis = lauf(0.45, false);
    ASSERT_EQ(ergebnis.bewertungen.size(), 6u);
    // The reference matters: one shot moved out, then the verdicts judged again.
    ASSERT_EQ(verschieben({ergebnis.bewertungen[4]}, ordner).anzahl, 1);  // r1.jpg
    // Run again so that r1.jpg leaves the judged shots and appears in referenz. neu_urteilen has
    // to count it from there: with it the median is 70, without it 100.
    ergebnis = lauf(0.45, false);
    ASSERT_EQ(ergebnis.referenz.size(), 1u);
    Speicherzustand zustand;
    ASSERT_TRUE(entscheidung_aendern(
        tmp / "daten" / SPEICHER_DATEI, ordner / "a.jpg",
        [](Entscheidung& e) { e.wahl = Wahl::Behalten; }, zustand));
    // neu_urteilen gets only the result and the thresholds, so the result must already carry the
    // keep for a.jpg. Another run picks it up from the store.
    ergebnis = lauf(0.45, false);
    std::set<decltype(urteile(ergebnis))> verschieden;
    // The limits are 56, 10.5 and 42. At 56 a.jpg (40) and r2.jpg (12) fall below, at 10.5 neither
    // does, and at 42 the same two do again, so it is the series comparison that sets the third
    // pass apart from the first.
    for (const auto& [strenge, serien] :
         std::vector<std::pair<double, bool>>{{0.8, false}, {0.15, false}, {0.6, true}}) {
        const int vorher = gemessen->load();
        // The same result is judged again in each pass, so every call has to replace the verdicts
        // of the one before. Going from 0.8 to 0.15 would show a reject left behind.
        neu_urteilen(ergebnis, Schwellen{.schaerfe_anteil = strenge, .serien_vergleichen = serien});
        EXPECT_EQ(gemessen->load(), vorher) << "nothing measured";
        const Pruefergebnis neu = lauf(strenge, serien);
        EXPECT_EQ(urteile(ergebnis), urteile(neu)) << strenge << " " << serien;
        EXPECT_FALSE(ergebnis.bewertungen[0].aussortieren) << "kept by hand stays kept";
        verschieden.insert(urteile(ergebnis));
        if (serien) {
            EXPECT_GT(ergebnis.bewertungen[1].serie, 0) << "the shots form a series";
        }
    }
    // Guards the comparison itself: if the thresholds had no effect, both sides would agree in
    // each pass and prove nothing.
    EXPECT_EQ(verschieden.size(), 3u) << "each threshold judges differently";
}

// The accurate check needs its face model, which comes with the repository.
#define MODELL_NOETIG()                                                                     \
    do {                                                                                    \
        if (netz_status().zustand == Modellzustand::OhneErkennung)                          \
            GTEST_SKIP() << "built without face detection (KADRONA_GESICHTSERKENNUNG=OFF)"; \
        ASSERT_TRUE(genau_meldung().first)                                                  \
            << genau_meldung().second << " (modelle/ belongs to the repository)";           \
    } while (false)

// Whole-picture values a to d and one face value e, both kinds in one shoot.
const std::map<std::string, std::pair<double, bool>> GEMISCHT{{"a.jpg", {60, false}},
                                                              {"b.jpg", {100, false}},
                                                              {"c.jpg", {110, false}},
                                                              {"d.jpg", {120, false}},
                                                              {"e.jpg", {30, true}}};

TEST(PruefungGenau, JudgesEachKindOfPlaceOnItsOwn) {
    // This has to be a macro: GTEST_SKIP and the ASSERT leave the function they stand in, and from
    // a helper function they would end only the helper while the test ran on.
    MODELL_NOETIG();
    testhilfe::TempOrdner tmp;
    for (const auto& [name, wert] : GEMISCHT) testhilfe::schreiben(tmp / name, name);
    // No store is set here, so each run measures afresh with the values of GEMISCHT. The mode goes
    // both into the settings and into the measurements, which have to say how they were made.
    auto lauf = [&](Messmodus modus) {
        Pruefauftrag a;
        a.ordner = tmp.pfad();
        a.einstellungen.modus = modus;
        a.aufnahmen = aufnahmen_sammeln(a.ordner, a.einstellungen);
        a.messen = [modus](const fs::path& bild, bool) {
            const auto [wert, gesicht] = GEMISCHT.at(bild.filename().string());
            Messwerte w;
            w.genau = modus == Messmodus::Genau;
            // The face shot gets a very sharp whole picture of 200 on purpose. If the judging took
            // that value instead of the face's 30, e.jpg would pass in the standard run and the
            // test would notice.
            w.schaerfe_gesamt = gesicht ? 200.0 : wert;
            if (gesicht) w.schaerfe_gesicht = wert;
            return w;
        };
        return pruefen(a);
    };
    auto raus = [](const Pruefergebnis& e) {
        std::vector<std::string> namen;
        for (const Bewertung& b : e.bewertungen)
            if (b.aussortieren) namen.push_back(b.aufnahme.name());
        return namen;
    };
    // Standard: one median of 100 for all, so the soft face goes and a.jpg (60 > 45) stays.
    const Pruefergebnis standard = lauf(Messmodus::Standard);
    EXPECT_EQ(raus(standard), std::vector<std::string>{"e.jpg"});
    EXPECT_DOUBLE_EQ(standard.median, 100.0);
    // Accurate: the pictures against their own median of 105, the face against itself.
    const Pruefergebnis genau = lauf(Messmodus::Genau);
    // a.jpg has 60 against a median of 105. A plain share of 0.45 would put the limit at 47.25 and
    // keep it, so the accurate mode judges by a different measure than the standard one. e.jpg is
    // the only face, hence its own median, and cannot fall behind it.
    EXPECT_EQ(raus(genau), std::vector<std::string>{"a.jpg"});
    EXPECT_DOUBLE_EQ(genau.median, 105.0) << "the median of the kind most shots have";
    std::vector<Bewertung> nachgerechnet = genau.bewertungen;
    // Judges a copy once more with the default thresholds and expects the same reasons in the same
    // order. Nothing was moved out here, so the listed shots are the whole reference and the
    // direct call needs no others.
    genau_urteilen(nachgerechnet, Schwellen{});
    for (std::size_t i = 0; i < nachgerechnet.size(); ++i)
        EXPECT_EQ(genau.bewertungen[i].gruende, nachgerechnet[i].gruende) << i;
}

// The strictness slider in the accurate mode: the verdicts and the median a new run would give,
// the shots moved out earlier counting in the medians as they do in a run.
TEST(PruefungGenau, JudgedAgainAsANewRunWouldJudge) {
    MODELL_NOETIG();
    testhilfe::TempOrdner tmp;
    for (const auto& [name, wert] : GEMISCHT) testhilfe::schreiben(tmp / name, name);
    auto lauf = [&](double strenge) {
        Pruefauftrag a;
        a.ordner = tmp.pfad();
        a.einstellungen.modus = Messmodus::Genau;
        a.einstellungen.schwellen.schaerfe_anteil = strenge;
        a.aufnahmen = aufnahmen_sammeln(a.ordner, a.einstellungen);
        a.messen = [](const fs::path& bild, bool) {
            const auto [wert, gesicht] = GEMISCHT.at(bild.filename().string());
            Messwerte w;
            w.genau = true;
            w.schaerfe_gesamt = gesicht ? 200.0 : wert;
            if (gesicht) w.schaerfe_gesicht = wert;
            return w;
        };
        return pruefen(a);
    };
    // Compares the reasons themselves and not just their number, since two different reasons would
    // otherwise pass as equal.
    auto urteile = [](const Pruefergebnis& e) {
        std::vector<std::tuple<std::string, bool, std::vector<Befund>>> liste;
        for (const Bewertung& b : e.bewertungen)
            liste.emplace_back(b.aufnahme.name(), b.aussortieren, b.gruende);
        return liste;
    };
    Pruefergebnis ergebnis = lauf(0.45);
    ASSERT_EQ(ergebnis.bewertungen.at(1).aufnahme.name(), "b.jpg");
    // Moves out one of the whole pictures, because its absence would show: with b.jpg their median
    // is 105, without it 60, 110 and 120 give 110.
    ASSERT_EQ(verschieben({ergebnis.bewertungen[1]}, tmp.pfad(), false).anzahl, 1);
    // The new run puts b.jpg into referenz, from where neu_urteilen takes it into the medians.
    ergebnis = lauf(0.45);
    ASSERT_EQ(ergebnis.referenz.size(), 1u);
    std::set<std::vector<std::string>> verschieden;
    for (const double strenge : {0.8, 0.15, 0.6}) {
        neu_urteilen(ergebnis, Schwellen{.schaerfe_anteil = strenge});
        const Pruefergebnis neu = lauf(strenge);
        EXPECT_EQ(urteile(ergebnis), urteile(neu)) << strenge;
        // Exact equality is meant here: both sides take the median from the same values, so there
        // is no rounding to allow for.
        EXPECT_EQ(ergebnis.median, neu.median) << strenge;
        std::vector<std::string> raus;
        for (const Bewertung& b : ergebnis.bewertungen)
            if (b.aussortieren) raus.push_back(b.aufnahme.name());
        // Collects the names of the rejects for each strictness. Three different lists show that
        // the slider really moved the verdicts, so the agreement above is not empty.
        verschieden.insert(raus);
    }
    EXPECT_EQ(verschieden.size(), 3u) << "each threshold judges differently";
}

TEST(PruefungGenau, MeasuresAccuratelyAndTheStoreKeepsTheModesApart) {
    MODELL_NOETIG();
    TESTFOTOS_NOETIG();
    testhilfe::TempOrdner tmp;
    const fs::path ordner = tmp / "shooting";
    fs::create_directories(ordner);
    for (const char* name : {"facerec_obama.jpg", "matplotlib_grace_hopper.jpg"})
        fs::copy_file(fixtures::testdaten() / "portraits" / name, ordner / name);
    // No measuring function is set, unlike in the tests above, so the real measurement runs on the
    // two portraits. Both modes use the same store file.
    auto lauf = [&](Messmodus modus) {
        Pruefauftrag a;
        a.ordner = ordner;
        a.einstellungen.modus = modus;
        a.aufnahmen = aufnahmen_sammeln(ordner, a.einstellungen);
        a.speicher = tmp / "daten" / SPEICHER_DATEI;
        return pruefen(a).bewertungen;
    };
    struct Erwartet {
        Messmodus modus;
        bool aus_speicher;
    };
    // Each mode measures once, whichever ran before, and then finds its own measurements.
    std::map<Messmodus, std::vector<Bewertung>> zuerst;
    // The order matters. The accurate run comes second, when the store already knows both files
    // from the standard run, and must still measure. The last two runs then show that neither mode
    // overwrote the other's entries.
    for (const Erwartet& e : {Erwartet{Messmodus::Standard, false},
                              {Messmodus::Genau, false},
                              {Messmodus::Standard, true},
                              {Messmodus::Genau, true}}) {
        SCOPED_TRACE(int(e.modus));
        SCOPED_TRACE(e.aus_speicher);
        const std::vector<Bewertung> ergebnis = lauf(e.modus);
        ASSERT_EQ(ergebnis.size(), 2u);
        // Keeps the freshly measured result of each mode as the yardstick for its later run from
        // the store. The two measuring runs must therefore stand before the two reading ones.
        if (!e.aus_speicher) zuerst[e.modus] = ergebnis;
        for (std::size_t i = 0; i < 2; ++i) {
            const Bewertung& b = ergebnis[i];
            const Bewertung& frisch = zuerst[e.modus][i];
            EXPECT_EQ(b.aus_speicher, e.aus_speicher);
            EXPECT_EQ(b.werte.genau, e.modus == Messmodus::Genau);
            EXPECT_EQ(b.werte.schaerfe(), frisch.werte.schaerfe());
            EXPECT_EQ(b.werte.schaerfe_ort(), frisch.werte.schaerfe_ort());
            EXPECT_EQ(b.gruende, frisch.gruende);
            EXPECT_EQ(b.hinweise, frisch.hinweise);
            // Ends the test if the numbers of faces differ, because the box comparison below reads
            // the first face on both sides.
            ASSERT_EQ(b.werte.netzgesichter.size(), frisch.werte.netzgesichter.size());
            if (e.modus == Messmodus::Genau) {
                EXPECT_EQ(b.werte.netzgesichter.size(), 1u) << "the neural detector's faces";
                // The check above only records a failure and goes on, so an empty list has to be
                // caught before its first element is read.
                if (!b.werte.netzgesichter.empty()) {
                    EXPECT_EQ(b.werte.netzgesichter[0].box, frisch.werte.netzgesichter[0].box);
                }
            }
        }
    }
}

}  // namespace
