// The measurement store on its own: its size for 10,000 shots, one batch lookup of a 200-shot
// folder, one batch of results written, opening it (with the clean-up of old entries), and the
// key of one camera-size file.
//
//   bench_speicher [benchmark flags]   (KADRONA_BENCH_ORDNER: a folder of camera JPEGs for the
//                                       key timing, default /tmp/kadrona_bench_200)

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "culling/speicher/speicher.h"

namespace fs = std::filesystem;
using namespace culling;

namespace {

constexpr int EINTRAEGE = 10'000;
constexpr std::uint64_t VERSION = 42;

// A path as a photographer's would be, about 70 characters.
fs::path pfad_fuer(int i) {
    return fs::path("/home/fotografin/Bilder/2025/2025-06-14 Shooting Anna Studio") /
           ("DSC_" + std::to_string(10000 + i) + ".JPG");
}

Schluessel schluessel_fuer(int i) {
    return {std::uintmax_t(6'000'000 + i * 37), 1'750'000'000'000'000'000ll + i * 1'000'003ll,
            streuwert(std::to_string(i))};
}

// Measurements as the engine makes them: full doubles, a face on most shots.
Messwerte werte_fuer(int i) {
    std::mt19937_64 zufall{static_cast<std::uint64_t>(i)};
    std::uniform_real_distribution<double> wert(0.0, 1.0);
    Messwerte w;
    w.schaerfe_gesamt = 50 + 900 * wert(zufall);
    if (i % 5 != 0) {
        w.schaerfe_gesicht = 20 + 600 * wert(zufall);
        w.gesichter = 1 + i % 3;
        w.augen_zu = i % 11 == 0;
    }
    w.ueberbelichtet = 0.05 * wert(zufall);
    w.unterbelichtet = 0.3 * wert(zufall);
    return w;
}

const fs::path& gefuellter_speicher() {
    static const fs::path datei = [] {
        const fs::path ordner = fs::temp_directory_path() / "kadrona_bench_speicher";
        fs::remove_all(ordner);
        const fs::path d = ordner / SPEICHER_DATEI;
        Speicher speicher(d, VERSION);
        std::vector<Ablage> stapel;
        for (int i = 0; i < EINTRAEGE; ++i) {
            stapel.push_back({schluessel_fuer(i), pfad_fuer(i), werte_fuer(i), true});
            if (stapel.size() == 32) {
                speicher.ablegen(stapel);
                stapel.clear();
            }
        }
        speicher.ablegen(stapel);
        return d;
    }();
    return datei;
}

void BM_groesse_10000(benchmark::State& state) {
    const fs::path& datei = gefuellter_speicher();
    for (auto _ : state) benchmark::DoNotOptimize(fs::file_size(datei));
    state.counters["eintraege"] = EINTRAEGE;
    state.counters["bytes"] = double(fs::file_size(datei));
    state.counters["bytes_je_eintrag"] = double(fs::file_size(datei)) / EINTRAEGE;
}
BENCHMARK(BM_groesse_10000)->Iterations(1);

void BM_oeffnen_10000(benchmark::State& state) {
    const fs::path& datei = gefuellter_speicher();
    for (auto _ : state) {
        Speicher speicher(datei, VERSION);
        benchmark::DoNotOptimize(speicher.an());
    }
}
BENCHMARK(BM_oeffnen_10000)->Unit(benchmark::kMillisecond);

// The lookup of a 200-shot folder in a store of 10,000: all found, or none.
void BM_nachschlagen_200(benchmark::State& state) {
    const bool treffer = state.range(0) != 0;
    Speicher speicher(gefuellter_speicher(), VERSION);
    std::vector<std::optional<Schluessel>> schluessel;
    std::vector<fs::path> pfade;
    for (int i = 0; i < 200; ++i) {
        schluessel.push_back(schluessel_fuer(treffer ? 5000 + i : EINTRAEGE + i));
        pfade.push_back(pfad_fuer(5000 + i));
    }
    for (auto _ : state) benchmark::DoNotOptimize(speicher.nachschlagen(schluessel, pfade, true));
}
BENCHMARK(BM_nachschlagen_200)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One transaction of the check run: 32 new measurements.
void BM_ablegen_32(benchmark::State& state) {
    Speicher speicher(gefuellter_speicher(), VERSION);
    int naechster = EINTRAEGE;
    for (auto _ : state) {
        std::vector<Ablage> stapel;
        for (int i = 0; i < 32; ++i, ++naechster)
            stapel.push_back(
                {schluessel_fuer(naechster), pfad_fuer(naechster), werte_fuer(naechster), true});
        speicher.ablegen(stapel);
    }
}
BENCHMARK(BM_ablegen_32)->Unit(benchmark::kMillisecond);

// The key of a camera JPEG (file in the page cache): what every shot costs before a lookup.
void BM_schluessel_kamera_jpeg(benchmark::State& state) {
    const char* umgebung = std::getenv("KADRONA_BENCH_ORDNER");
    const fs::path datei =
        fs::path(umgebung ? umgebung : "/tmp/kadrona_bench_200") / "DSC_0001.JPG";
    if (!fs::exists(datei)) {
        state.SkipWithError("no benchmark folder (bench/pruefen_ordner.sh builds it)");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(schluessel_bilden(datei));
    state.counters["dateigroesse"] = double(fs::file_size(datei));
}
BENCHMARK(BM_schluessel_kamera_jpeg)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
