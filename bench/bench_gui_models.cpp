// The Models tab with 10,000 entries: one search keystroke (refill, selection, form reload,
// repaint) and one language switch. Typing must never stutter: a keystroke should stay
// under 30 ms.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "kadrona/dienste.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/models_tab/models_tab.h"
#include "kadrona/texte_ui.h"
#include "models_db/eintrag.h"
#include "temp_ordner.h"

namespace {

using kadrona::Dienste;

// Times a complete main window that runs without a user. The first benchmark to call umgebung()
// writes a generated models.json into a temporary folder, opens the window on it and keeps that
// window for the later ones. Since the window is shared, a benchmark that changes the search text
// or the language sets it again at its end. The services class answers at once in place of
// dialogs, so nothing waits for a click in the middle of a measurement.
class StilleDienste : public Dienste {
  public:
    void information(QWidget*, const QString&, const QString&) override {}
    void warnung(QWidget*, const QString&, const QString&) override {}
    void fehler(QWidget*, const QString&, const QString&) override {}
    bool frage(QWidget*, const QString&, const QString&) override { return true; }
    std::optional<QString> ordner_waehlen(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    void zwischenablage_setzen(const QString&) override {}
    bool url_oeffnen(const std::string&) override { return true; }
    bool pfad_oeffnen(const std::filesystem::path&) override { return true; }
    // A fixed day, the same one BM_Filtern passes, keeps date-dependent results equal from run to
    // run.
    std::string heute_iso() override { return "2026-03-10"; }
};

constexpr int ANZAHL = 10000;

void sammlung_schreiben(const std::filesystem::path& daten) {
    const char* vornamen[] = {"Anna",   "Berta", "Clara", "Dora", "Erika",
                              "Jürgen", "Özlem", "Lea",   "Mia",  "Sofia"};
    const char* orte[] = {"Köln", "Berlin", "Hamburg", "München", "Leipzig"};
    nlohmann::ordered_json models = nlohmann::ordered_json::array();
    for (int i = 0; i < ANZAHL; ++i) {
        // The fields derive from i, so each run gets the same data. For i = 4 the follow-up date
        // is "2026-05-14" (month 1 + 4 % 9, day "1" and 4 % 10); every third entry, from i = 0,
        // has none. Months stay within 1 to 9 and days within 10 to 19, so each date is valid.
        // Portal names repeat after 977 entries.
        nlohmann::ordered_json e = {
            {"id", i + 1},
            {"name", std::string(vornamen[i % 10]) + " " + std::to_string(i)},
            {"portalname", "portal_" + std::to_string(i % 977)},
            {"portal", i % 2 ? "Model-Kartei" : "Instagram"},
            {"ort", orte[i % 5]},
            {"status",
             models_db::STATUS_LISTE[static_cast<std::size_t>(i) % models_db::STATUS_LISTE.size()]},
            {"bereiche", nlohmann::ordered_json::array({"Portrait", "Akt"})},
            {"wiedervorlage",
             i % 3 ? "2026-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) : ""},
            {"notizen",
             "Erstes Treffen im Cafe, mag Low-Key und Outdoor. Nummer " + std::to_string(i)},
            {"verlauf", nlohmann::ordered_json::array(
                            {{{"datum", "2026-01-02"},
                              {"text", "Anschreiben kopiert (1 Erstanfrage kurz)"}}})},
        };
        models.push_back(e);
    }
    std::filesystem::create_directories(daten);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // window is created.
    std::ofstream(daten / "models.json")
        << nlohmann::ordered_json{{"version", 1}, {"models", models}}.dump(2);
}

// Member order matters: the window is destroyed first, then the services it was given, and the
// folder last.
struct Umgebung {
    testhilfe::TempOrdner tmp;
    StilleDienste dienste;
    std::unique_ptr<kadrona::Kadrona> fenster;
    QLineEdit* suche = nullptr;

    Umgebung() {
        const std::filesystem::path daten = tmp / "daten";
        sammlung_schreiben(daten);
        fenster = std::make_unique<kadrona::Kadrona>(dienste, daten);
        fenster->show();
        // Handles the events pending from show() here, so that they don't count towards the first
        // measurement.
        QApplication::processEvents();
        suche = fenster->findChild<QLineEdit*>("feld_suche");
    }
    kadrona::ModelsTab* models() { return fenster->findChild<kadrona::ModelsTab*>("models_tab"); }
};

// Built on the first call, which must come after main has created the QApplication, because
// widgets need one.
Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

// Alternately types a letter and takes it back: each is one keystroke with a full refill.
void BM_Tastendruck(benchmark::State& state, const char* vorher) {
    auto& u = umgebung();
    // Each repetition starts from the same text. With "ann", the first pass types "anna" and the
    // second goes back to "ann".
    u.suche->setText(vorher);
    QApplication::processEvents();
    bool tippen = true;
    for (auto _ : state) {
        QTest::keyClick(u.suche, tippen ? Qt::Key_A : Qt::Key_Backspace);
        // Repaints are queued as events; without this call they would fall outside the measured
        // time.
        QApplication::processEvents();
        tippen = !tippen;
    }
    // Counts the rows for the text the last pass left: vorher after an even number of passes, one
    // letter more after an odd number.
    state.counters["zeilen"] =
        static_cast<double>(u.fenster->findChild<QTreeView*>("tree")->model()->rowCount());
    u.suche->clear();
}
BENCHMARK_CAPTURE(BM_Tastendruck, leer_zu_a, "")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_Tastendruck, ann_zu_anna, "ann")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// The parts of one keystroke: the search alone, and the refill without painting.
void BM_Filtern(benchmark::State& state) {
    auto& u = umgebung();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            u.fenster->kartei().sammlung().filtern("a", "", false, "2026-03-10"));
}
BENCHMARK(BM_Filtern)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_ListeFuellen(benchmark::State& state) {
    auto& u = umgebung();
    // Events aren't processed here, so queued repaints stay out of the figure.
    for (auto _ : state) u.models()->liste_fuellen();
}
BENCHMARK(BM_ListeFuellen)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Sprachwechsel(benchmark::State& state) {
    auto& u = umgebung();
    for (auto _ : state) {
        u.fenster->sprache_umschalten();
        QApplication::processEvents();
    }
    // The number of passes isn't fixed, so the language is set by name instead of by one more
    // switch.
    kadrona::set_sprache("de");
}
BENCHMARK(BM_Sprachwechsel)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform when constructed. A value already
    // set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt has already removed its own options from argc and argv by now.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
