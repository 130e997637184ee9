// Moving the strictness slider: judging 1,000 measured shots again, with series (one pose per
// ten frames) and the series comparison on, as the tab does on every slider step.
#include <benchmark/benchmark.h>

#include <random>

#include "culling/lauf/pruefung.h"

namespace {

using namespace culling;

Pruefergebnis ergebnis_mit(int n) {
    Pruefergebnis e;
    std::mt19937 zufall(7);
    std::uniform_real_distribution<double> schaerfe(20, 400);
    for (int i = 0; i < n; ++i) {
        Bewertung b;
        b.aufnahme.bild = "IMG_" + std::to_string(i) + ".jpg";
        b.werte.schaerfe_gesamt = schaerfe(zufall);
        if (i % 3 == 0) b.werte.schaerfe_gesicht = schaerfe(zufall);
        b.werte.aufnahmezeit = std::int64_t(i) * 500;
        b.werte.bildhash = std::uint64_t(i / 10) * 0x9e3779b97f4a7c15ull;
        e.bewertungen.push_back(b);
    }
    e.median_ordner = e.median = 200;
    return e;
}

void BM_NeuUrteilen(benchmark::State& state) {
    Pruefergebnis e = ergebnis_mit(int(state.range(0)));
    double strenge = 0.3;
    for (auto _ : state) {
        strenge = strenge > 0.7 ? 0.3 : strenge + 0.05;
        neu_urteilen(e, Schwellen{.schaerfe_anteil = strenge, .serien_vergleichen = true});
        benchmark::DoNotOptimize(e.bewertungen.data());
    }
}
BENCHMARK(BM_NeuUrteilen)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
