// The check-run entry of the window and kadrona-pruefen: its settings, the whole shoot as the
// reference, the store.
#include "culling/pruefung.h"

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "culling/speicher.h"
#include "culling/verschieben.h"
#include "temp_ordner.h"

namespace {

using namespace culling;

TEST(Pruefeinstellungen, StrictnessAndThreadsInRange) {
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
        EXPECT_EQ(einstellungen_pruefen(e), f.fehler) << f.strenge << " " << f.threads;
    }
    EXPECT_EQ(einstellungen_pruefen({}), std::nullopt) << "the defaults";
    Pruefauftrag auftrag;
    auftrag.einstellungen.schwellen.schaerfe_anteil = 0.9;
    auftrag.aufnahmen = {{"/x/a.jpg", {}}};
    EXPECT_THROW((void)pruefen(auftrag), std::invalid_argument);
}

// Sharpness by file name: judged against the whole shoot (median 70, limit 31.5) r1 and r2 are
// rejects; against the four left after moving them (median 105, limit 47.25) a.jpg would be one.
const std::map<std::string, double> SCHAERFE{{"a.jpg", 40},  {"b.jpg", 100}, {"c.jpg", 110},
                                             {"d.jpg", 120}, {"r1.jpg", 10}, {"r2.jpg", 12}};

TEST(Pruefung, JudgesAgainstTheWholeShootAndKeepsWhatItMeasured) {
    testhilfe::TempOrdner tmp;
    const fs::path ordner = tmp / "shooting";
    fs::create_directories(ordner);
    for (const auto& [name, wert] : SCHAERFE)
        testhilfe::schreiben(ordner / name, name + std::string(100, static_cast<char>(wert)));
    auto gemessen = std::make_shared<std::atomic<int>>(0);
    auto auftrag = [&] {
        Pruefauftrag a;
        a.ordner = ordner;
        a.einstellungen.threads = 2;
        a.aufnahmen = aufnahmen_sammeln(ordner, a.einstellungen);
        a.speicher = tmp / "daten" / SPEICHER_DATEI;
        a.messen = [gemessen](const fs::path& bild, bool) {
            ++*gemessen;
            Messwerte w;
            w.schaerfe_gesamt = SCHAERFE.at(bild.filename().string());
            return w;
        };
        return a;
    };
    int fortschritte = 0;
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
    ASSERT_EQ(verschieben(raus, ordner).anzahl, 2);

    const Pruefergebnis zweiter = pruefen(auftrag());
    ASSERT_EQ(zweiter.bewertungen.size(), 4u);
    EXPECT_EQ(gemessen->load(), 6) << "kept and moved shots come from the store";
    EXPECT_DOUBLE_EQ(zweiter.median, 70.0) << "the moved shots still count";
    for (const Bewertung& b : zweiter.bewertungen) {
        EXPECT_FALSE(b.aussortieren) << b.aufnahme.name();
        EXPECT_TRUE(b.aus_speicher) << b.aufnahme.name();
    }

    // A store that cannot be opened costs no result; the entry says so.
    testhilfe::schreiben(tmp / "keinordner", "x");
    Pruefauftrag ohne = auftrag();
    ohne.speicher = tmp / "keinordner" / SPEICHER_DATEI;
    const Pruefergebnis dritter = pruefen(ohne);
    EXPECT_EQ(dritter.bewertungen.size(), 4u);
    EXPECT_EQ(dritter.speicher.problem, Speicherproblem::NichtOffen);
    EXPECT_EQ(gemessen->load(), 12) << "the folder and the moved shots measured again";
}

}  // namespace
