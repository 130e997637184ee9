// The culling tab on the GUI thread: one toggle (space bar) with 2,000 results including the
// refill and repaint, a strictness step on 1,000 results until the list shows the new verdicts,
// a decision key until the next shot is selected and shown, and the preview latency from
// selecting a row to the image being shown.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "kadrona/culling_tab/bildlader.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/culling_tab/laufsteuerung.h"
#include "kadrona/culling_tab/lupe.h"
#include "kadrona/culling_tab/vergleich.h"
#include "kadrona/culling_tab/vorschau.h"
#include "kadrona/dienste.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/texte_ui.h"
#include "temp_ordner.h"
#include "texte/texte.h"
#if __has_include("fixtures.h")
#include "fixtures.h"
#define MIT_DNG 1
#endif

namespace fs = std::filesystem;
using namespace kadrona;

namespace {

// Nobody answers: no box is expected while measuring.
class StilleDienste : public Dienste {
  public:
    void information(QWidget*, const QString&, const QString&) override {}
    void warnung(QWidget*, const QString&, const QString&) override {}
    void fehler(QWidget*, const QString&, const QString&) override {}
    bool frage(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> ordner_waehlen(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    void zwischenablage_setzen(const QString&) override {}
    bool url_oeffnen(const std::string&) override { return true; }
    bool pfad_oeffnen(const std::filesystem::path&) override { return true; }
    std::string heute_iso() override { return "2026-03-10"; }
};

struct Umgebung {
    testhilfe::TempOrdner tmp;
    StilleDienste dienste;
    std::unique_ptr<Kadrona> fenster;
    CullingTab* tab = nullptr;
    Laufsteuerung* lauf = nullptr;
    QTreeView* tabelle = nullptr;
    ErgebnisModell* modell = nullptr;
    QLabel* vorschau = nullptr;

    Umgebung() {
        fenster = std::make_unique<Kadrona>(dienste, tmp / "daten");
        tab = fenster->findChild<CullingTab*>("culling_tab");
        lauf = tab->findChild<Laufsteuerung*>("laufsteuerung");
        tabelle = tab->findChild<QTreeView*>("tree_bilder");
        modell = tab->findChild<ErgebnisModell*>("ergebnis_modell");
        vorschau = tab->findChild<QLabel*>("lbl_vorschau");
        fenster->findChild<QTabWidget*>("tabs")->setCurrentWidget(tab);
        fenster->resize(1320, 860);
        fenster->show();
        QCoreApplication::processEvents();
    }
    // Lists these results as a check run over a folder of one picture ends with them.
    void setzen(std::vector<culling::Bewertung> liste) { setzen(culling::Pruefergebnis{liste}); }
    void setzen(culling::Pruefergebnis ergebnis) {
        const fs::path ordner = tmp / "ein_bild";
        fs::create_directories(ordner);
        cv::imwrite((ordner / "eins.jpg").string(), cv::Mat(16, 16, CV_8UC3, cv::Scalar(90)));
        tab->findChild<QLineEdit*>("var_ordner")
            ->setText(QString::fromStdString(texte::pfad_text(ordner)));
        lauf->laeufer_setzen([ergebnis = std::move(ergebnis)](auto&&...) { return ergebnis; });
        tab->pruefung_starten();
        if (!QTest::qWaitFor([&] { return !lauf->laeuft(); }, 60000))
            std::fprintf(stderr, "the check run did not end\n");
        lauf->laeufer_setzen({});
        QCoreApplication::processEvents();
    }
    void waehlen(int zeile) {
        tabelle->selectionModel()->select(
            modell->index(zeile, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tabelle->repaint();
        vorschau->repaint();
    }
};

culling::Bewertung ergebnis_fuer(const fs::path& bild, int i) {
    culling::Bewertung b;
    b.aufnahme.bild = bild;
    b.werte.schaerfe_gesamt = 50.0 + i % 300;
    b.werte.gesichter = i % 3;
    b.aussortieren = b.automatisch_aussortieren = i % 7 == 0;
    if (b.aussortieren)
        b.gruende = {{.art = culling::Befundart::Unscharf, .wert = 12, .grenze = 45}};
    if (i % 5 == 0) b.hinweise = {{.art = culling::Befundart::KeinGesicht}};
    return b;
}

void BM_Umschalten2000(benchmark::State& state) {
    Umgebung u;
    std::vector<culling::Bewertung> liste;
    for (int i = 0; i < 2000; ++i)
        liste.push_back(ergebnis_fuer("/f/IMG_" + std::to_string(i) + ".jpg", i));
    u.setzen(std::move(liste));
    u.tabelle->setFocus();
    u.tabelle->selectionModel()->select(
        u.modell->index(1000, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    u.tabelle->scrollTo(u.modell->index(1000, 0));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(u.tabelle, Qt::Key_Space);
        u.tabelle->viewport()->repaint();
    }
    state.counters["zeilen"] = 2000;
}
BENCHMARK(BM_Umschalten2000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A slider step re-judges the kept result from its measurements and refills the list; timed
// until the visible rows are repainted.
void BM_Strenge1000(benchmark::State& state) {
    Umgebung u;
    culling::Pruefergebnis ergebnis;
    for (int i = 0; i < 1000; ++i)
        ergebnis.bewertungen.push_back(ergebnis_fuer("/f/IMG_" + std::to_string(i) + ".jpg", i));
    ergebnis.median = ergebnis.median_ordner = 200.0;
    u.setzen(std::move(ergebnis));
    auto* regler = u.tab->findChild<QSlider*>("var_strenge");
    bool streng = false;
    for (auto _ : state) {
        streng = !streng;
        regler->setValue(streng ? regler->maximum() : regler->minimum());
        u.tabelle->viewport()->repaint();
    }
    state.counters["markiert"] = static_cast<double>(u.modell->anzahl_markiert());
}
BENCHMARK(BM_Strenge1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// P with auto-advance on 1,000 real files: the decision stored, the list refilled, the next
// row selected and its preview shown.
void BM_EntscheidungZurNaechsten(benchmark::State& state) {
    testhilfe::TempOrdner ordner;
    const cv::Mat bild(48, 64, CV_8UC3, cv::Scalar(60, 90, 120));
    culling::Pruefergebnis ergebnis;
    for (int i = 0; i < 1000; ++i) {
        const fs::path pfad = ordner / ("IMG_" + std::to_string(1000 + i) + ".jpg");
        cv::imwrite(pfad.string(), bild);
        ergebnis.bewertungen.push_back(ergebnis_fuer(pfad, i));
    }
    ergebnis.median = ergebnis.median_ordner = 200.0;
    Umgebung u;
    u.setzen(std::move(ergebnis));
    u.tab->findChild<QCheckBox*>("var_weiter")->setChecked(true);
    u.tabelle->setFocus();
    int zeile = 0;
    u.waehlen(zeile);
    for (auto _ : state) {
        QTest::keyClick(u.tabelle, Qt::Key_P);
        u.tabelle->viewport()->repaint();
        u.vorschau->repaint();
        if (++zeile >= 999) {
            state.PauseTiming();
            u.waehlen(zeile = 0);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_EntscheidungZurNaechsten)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Photo-like content: smooth shapes at several scales plus sensor grain, so the file has about
// the size of a camera JPEG of that resolution (reported as the counter "MB").
cv::Mat foto(int breite, int hoehe) {
    cv::RNG zufall(7);
    cv::Mat grob(std::max(2, hoehe / 40), std::max(2, breite / 40), CV_8UC3);
    zufall.fill(grob, cv::RNG::UNIFORM, 0, 256);
    cv::Mat bild;
    cv::resize(grob, bild, {breite, hoehe}, 0, 0, cv::INTER_CUBIC);
    cv::Mat korn(hoehe, breite, CV_8UC3);
    zufall.fill(korn, cv::RNG::NORMAL, 0, 6);
    cv::add(bild, korn, bild);
    return bild;
}

// Alternates with a tiny picture so every measured selection really loads the big one.
void vorschau_messen(benchmark::State& state, const fs::path& gross, const fs::path& klein) {
    Umgebung u;
    u.setzen({ergebnis_fuer(klein, 1), ergebnis_fuer(gross, 2)});
    auto* lader = u.tab->findChild<Vorschau*>("vorschau")->lader();
    for (auto _ : state) {
        state.PauseTiming();
        u.waehlen(0);
        QTest::qWaitFor([&] { return !u.vorschau->pixmap().isNull(); }, 10000);
        // Nothing fetched ahead: the decode itself is timed, off the GUI thread.
        lader->leeren();
        state.ResumeTiming();
        u.waehlen(1);
        QTest::qWaitFor([&] { return !u.vorschau->pixmap().isNull(); }, 10000);
        u.vorschau->repaint();
        if (u.vorschau->pixmap().isNull()) state.SkipWithError("no preview shown");
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(gross)) / 1e6;
    if (!u.vorschau->pixmap().isNull()) {
        state.counters["breite"] = u.vorschau->pixmap().width();
        state.counters["hoehe"] = u.vorschau->pixmap().height();
    }
}

struct Dateien {
    testhilfe::TempOrdner tmp;
    fs::path ordner = tmp.pfad();
    fs::path klein = ordner / "klein.jpg";
    Dateien() { cv::imwrite(klein.string(), foto(64, 48)); }
};

Dateien& dateien() {
    static Dateien d;
    return d;
}

void BM_VorschauJpeg6000x4000(benchmark::State& state) {
    const fs::path gross = dateien().ordner / "gross.jpg";
    if (!fs::exists(gross))
        cv::imwrite(gross.string(), foto(6000, 4000), {cv::IMWRITE_JPEG_QUALITY, 92});
    vorschau_messen(state, gross, dateien().klein);
}
BENCHMARK(BM_VorschauJpeg6000x4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef MIT_DNG
// A RAW without JPEG partner, shown through its embedded preview (full-size and camera-typical).
void BM_VorschauRaw(benchmark::State& state) {
    const int breite = static_cast<int>(state.range(0));
    const int hoehe = breite * 2 / 3;
    const fs::path raw = dateien().ordner / ("vorschau_" + std::to_string(breite) + ".dng");
    if (!fs::exists(raw)) {
        culling::fixtures::DngOptionen o;
        cv::Mat rgb;
        cv::cvtColor(foto(breite, hoehe), rgb, cv::COLOR_BGR2RGB);
        o.vorschau = rgb;
        culling::fixtures::dng_schreiben(raw, o);
    }
    vorschau_messen(state, raw, dateien().klein);
}
BENCHMARK(BM_VorschauRaw)->Arg(1620)->Arg(6000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

// A folder of 24-MP camera-sized JPEGs: one generated picture and hard links to it (distinct
// paths, so every one is decoded on its own; no gigabytes written). Made once per run.
struct Serie24mp {
    testhilfe::TempOrdner tmp;
    std::vector<fs::path> bilder;
    explicit Serie24mp(int anzahl) {
        const fs::path erstes = tmp / "IMG_0000.jpg";
        cv::imwrite(erstes.string(), foto(6000, 4000), {cv::IMWRITE_JPEG_QUALITY, 92});
        bilder.push_back(erstes);
        for (int i = 1; i < anzahl; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
            std::error_code fehler;
            fs::create_hard_link(erstes, tmp / name, fehler);
            if (fehler) fs::copy_file(erstes, tmp / name);
            bilder.push_back(tmp / name);
        }
    }
};

Serie24mp& serie200() {
    static Serie24mp s(200);
    return s;
}

struct Zeiten {
    std::vector<double> ms;
    void rein(double wert) { ms.push_back(wert); }
    double median() {
        if (ms.empty()) return 0;
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
    double schlimmste() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// The longest time the event loop did not come round, measured by a timer due every 2 ms.
struct StallMesser {
    QTimer uhr;
    QElapsedTimer seit;
    double laengste = 0;
    int schritt = 0, bei = 0;
    StallMesser() {
        uhr.setInterval(2);
        QObject::connect(&uhr, &QTimer::timeout, [this] {
            const double ms = static_cast<double>(seit.nsecsElapsed()) / 1e6;
            if (ms > laengste) bei = schritt;
            laengste = std::max(laengste, ms);
            seit.restart();
        });
    }
    void starten() {
        laengste = 0;
        seit.start();
        uhr.start();
    }
};

struct Lupenumgebung : Umgebung {
    Vorschau* vorschau_teil = nullptr;
    Lupe* lupe = nullptr;
    explicit Lupenumgebung(const std::vector<fs::path>& bilder) {
        std::vector<culling::Bewertung> liste;
        for (std::size_t i = 0; i < bilder.size(); ++i) {
            liste.push_back(ergebnis_fuer(bilder[i], static_cast<int>(i)));
            // Bursts of five: the compare view has a series to show.
            liste.back().serie = static_cast<int>(i / 5) + 1;
            liste.back().serie_beste = i % 5 == 2;
        }
        setzen(std::move(liste));
        vorschau_teil = tab->findChild<Vorschau*>("vorschau");
        lupe = vorschau_teil->lupe();
        tabelle->setFocus();
        tabelle->setCurrentIndex(modell->index(0, 0));
        QCoreApplication::processEvents();
    }
    // Lets the work off the GUI thread go on for a moment, as while the photographer looks.
    static void schauen(int ms) { QTest::qWait(ms); }
};

// Arrow key to the new fitted preview painted, through 200 24-MP JPEGs, after a warm-up of
// five; the next shot is fetched ahead while the photographer looks (up to 1.5 s per shot).
void BM_Blaettern24mp(benchmark::State& state) {
    const auto& bilder = serie200().bilder;
    for (auto _ : state) {
        Lupenumgebung u(bilder);
        const bool leiste = state.range(0) != 0;
        u.tab->findChild<QCheckBox*>("var_gesichter")->setChecked(leiste);
        Zeiten schritte;
        for (int i = 1; i < static_cast<int>(bilder.size()); ++i) {
            const fs::path naechstes = bilder[static_cast<std::size_t>(i)];
            QTest::qWaitFor(
                [&] {
                    return u.vorschau_teil->lader()
                        ->nehmen(naechstes, std::max(240, u.lupe->width() - 12),
                                 std::max(240, u.lupe->height() - 12))
                        .has_value();
                },
                1500);
            QElapsedTimer uhr;
            uhr.start();
            QTest::keyClick(u.tabelle, Qt::Key_Down);
            u.lupe->repaint();
            const double ms = static_cast<double>(uhr.nsecsElapsed()) / 1e6;
            if (i > 5) schritte.rein(ms);
        }
        state.counters["median_ms"] = schritte.median();
        state.counters["schlimmste_ms"] = schritte.schlimmste();
        state.counters["MB_cache"] = static_cast<double>(u.vorschau_teil->lader()->belegt()) / 1e6;
    }
}
BENCHMARK(BM_Blaettern24mp)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Z on a 24-MP JPEG until it is painted at 100 %. Arg 0: the face strip hidden and the cache
// emptied, so the full picture is decoded after the key (the worst case). Arg 1: the strip shown,
// which has the full picture decoded while the photographer looks at the fitted one (600 ms).
void BM_Zoom100Prozent24mp(benchmark::State& state) {
    const auto& bilder = serie200().bilder;
    std::vector<fs::path> zwanzig(bilder.begin(), bilder.begin() + 20);
    Lupenumgebung u(zwanzig);
    const bool leiste = state.range(0) != 0;
    u.tab->findChild<QCheckBox*>("var_gesichter")->setChecked(leiste);
    Zeiten zeiten;
    int zeile = 0;
    for (auto _ : state) {
        state.PauseTiming();
        u.lupe->ansicht_setzen({});
        if (!leiste) u.vorschau_teil->lader()->leeren();
        u.tabelle->setCurrentIndex(u.modell->index(++zeile % 20, 0));
        QTest::qWaitFor([&] { return u.vorschau_teil->bild().has_value(); }, 10000);
        Lupenumgebung::schauen(leiste ? 600 : 50);
        state.ResumeTiming();
        QElapsedTimer uhr;
        uhr.start();
        u.vorschau_teil->zoom_umschalten();
        QTest::qWaitFor([&] { return u.lupe->hat_volles_bild(); }, 10000);
        u.lupe->repaint();
        zeiten.rein(static_cast<double>(uhr.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = zeiten.median();
    state.counters["schlimmste_ms"] = zeiten.schlimmste();
}
BENCHMARK(BM_Zoom100Prozent24mp)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond);

// The longest stall of the event loop while keys come in as fast as a photographer taps:
// arrows every 80 ms through 200 24-MP JPEGs, with Z, wheel zoom, the compare view (C, arrows,
// Esc) in between. Keys are posted, so the loop takes them as it takes the user's.
void BM_StallBeimBlaettern(benchmark::State& state) {
    const auto& bilder = serie200().bilder;
    for (auto _ : state) {
        Lupenumgebung u(bilder);
        auto* vergleich = u.tab->findChild<Vergleich*>("vergleich");
        StallMesser messer;
        Lupenumgebung::schauen(300);
        messer.starten();
        auto taste = [](QWidget* ziel, int key) {
            QCoreApplication::postEvent(ziel, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(ziel,
                                        new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        };
        for (int i = 1; i < static_cast<int>(bilder.size()); ++i) {
            messer.schritt = i;
            taste(u.tabelle, Qt::Key_Down);
            if (i % 40 == 10)
                QTimer::singleShot(0, u.vorschau_teil, [&] { u.vorschau_teil->zoom_umschalten(); });
            if (i % 40 == 20)
                QTimer::singleShot(0, u.lupe, [&] { u.lupe->zoomen(1.25, QPointF(100, 100)); });
            if (i % 40 == 25)
                QTimer::singleShot(0, u.vorschau_teil, [&] { u.vorschau_teil->zoom_umschalten(); });
            if (i % 50 == 30) {
                QTimer::singleShot(0, u.tab, [&] { u.tab->vergleich_umschalten(); });
                Lupenumgebung::schauen(80);
                taste(vergleich, Qt::Key_Right);
                Lupenumgebung::schauen(80);
                taste(vergleich, Qt::Key_Right);
                Lupenumgebung::schauen(80);
                taste(vergleich, Qt::Key_Escape);
            }
            Lupenumgebung::schauen(80);
        }
        state.counters["stall_ms"] = messer.laengste;
        state.counters["bei_schritt"] = messer.bei;
    }
}
BENCHMARK(BM_StallBeimBlaettern)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    set_sprache("de");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
