// Figures for marking rejects in XMP sidecars: the merge of one edited sidecar, marking and
// undoing a folder of RAW+JPEG pairs of which half already carry a darktable sidecar, and reading
// a folder's sidecars as a check does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "culling/ausschuss/intern/xmp_intern.h"
#include "culling/ausschuss/xmp_markieren.h"
#include "temp_ordner.h"

namespace {

namespace fs = std::filesystem;

// Made once at start-up and shared by both merge benchmarks, so building the marks is not part of
// their time.
const culling::detail::XmpMarken ABLEHNEN = culling::detail::xmp_marken(true, {});

// A darktable sidecar with an edit history of the given length and a few keywords.
std::string darktable_begleiter(int schritte) {
    // The sidecar already has a rating and three keywords, so a merge meets existing values next
    // to a history that it has to carry along. Each history step adds about 280 bytes.
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"XMP Core 4.4.0-Exiv2\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:darktable=\"http://darktable.sf.net/\"\n"
        "   xmp:Rating=\"2\" darktable:xmp_version=\"5\" darktable:history_end=\"" +
        std::to_string(schritte) +
        "\">\n"
        "   <dc:subject><rdf:Bag><rdf:li>Portrait</rdf:li><rdf:li>Jördis Müller</rdf:li>"
        "<rdf:li>Straße</rdf:li></rdf:Bag></dc:subject>\n"
        "   <darktable:history>\n    <rdf:Seq>\n";
    // The fixed seed gives the same text for the same number of steps. The raw generator output is
    // used without a distribution, whose results may differ between standard libraries.
    std::mt19937 zufall(7);
    for (int i = 0; i < schritte; ++i) {
        std::string params;
        // 96 hexadecimal digits per step; the remainder by 16 keeps the index inside the 16
        // characters.
        for (int b = 0; b < 96; ++b) params += "0123456789abcdef"[zufall() % 16];
        text += "     <rdf:li darktable:num=\"" + std::to_string(i) +
                "\" darktable:operation=\"exposure\" darktable:enabled=\"1\" "
                "darktable:modversion=\"6\" darktable:params=\"" +
                params + "\" darktable:multi_name=\"\" darktable:multi_priority=\"0\"/>\n";
    }
    text +=
        "    </rdf:Seq>\n   </darktable:history>\n  </rdf:Description>\n </rdf:RDF>\n"
        "</x:xmpmeta>\n";
    return text;
}

// alt stays the same, so every round merges the same input. neu lives outside the loop and can
// keep its storage from one round to the next.
void BM_EinenBegleiterZusammenfuehren(benchmark::State& state) {
    const std::string alt = darktable_begleiter(static_cast<int>(state.range(0)));
    std::string neu;
    for (auto _ : state) {
        benchmark::DoNotOptimize(culling::detail::xmp_uebertragen(alt, ABLEHNEN, neu));
    }
    state.counters["bytes"] = static_cast<double>(alt.size());
}
// The three lengths give sidecars of roughly 2 KB, 15 KB and 280 KB.
BENCHMARK(BM_EinenBegleiterZusammenfuehren)
    ->Arg(5)
    ->Arg(50)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// A sidecar with n simple entries of its own namespace (about 25 bytes each): the shape whose
// merge time grows with the square of the entry count.
std::string viele_eintraege(int n) {
    std::string text =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/"
        "22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" xmlns:t=\"http://example.com/t/\">\n";
    // The names differ for every entry while the values repeat after 97. Entry 98 becomes
    // <t:p98>w1</t:p98>.
    for (int i = 0; i < n; ++i) {
        const std::string k = "p" + std::to_string(i);
        text += "<t:" + k + ">w" + std::to_string(i % 97) + "</t:" + k + ">\n";
    }
    return text + "</rdf:Description></rdf:RDF></x:xmpmeta>\n";
}

void BM_EintraegeZusammenfuehren(benchmark::State& state) {
    const std::string alt = viele_eintraege(static_cast<int>(state.range(0)));
    std::string neu;
    for (auto _ : state)
        benchmark::DoNotOptimize(culling::detail::xmp_uebertragen(alt, ABLEHNEN, neu));
    state.counters["bytes"] = static_cast<double>(alt.size());
}
// With growth by the square, the second size takes about four times as long as the first. A single
// round each keeps the run short.
BENCHMARK(BM_EintraegeZusammenfuehren)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Marking one shot with a sidecar of about 1 MB: 0 of small flat entries (refused as too large
// to mark, quickly), 1 the longest darktable edit history still marked (nested entries), the
// slowest marking there is.
void BM_MegabyteBegleiterMarkieren(benchmark::State& state) {
    const testhilfe::TempOrdner tmp;
    const bool flach = state.range(0) == 0;
    int n = 0;
    std::string begleiter;
    // The text is built anew with 5,000 more entries until it reaches 1 MiB, which happens at
    // 45,000 entries.
    if (flach) {
        while (begleiter.size() < (std::size_t{1} << 20)) begleiter = viele_eintraege(n += 5000);
    } else {
        while (!culling::detail::xmp_zu_gross(darktable_begleiter(n + 100))) n += 100;
        // The loop tests n + 100 before taking it, so n is the last multiple of 100 that
        // xmp_zu_gross still accepts. The limit is asked for and not written down here, so this
        // case follows it when it changes.
        begleiter = darktable_begleiter(n);
    }
    int lauf = 0;
    for (auto _ : state) {
        // Building the folder is kept out of the time. Each round needs a new one, because a
        // sidecar that is already marked would make the next marking a different task.
        state.PauseTiming();
        const fs::path ordner = tmp / ("lauf_" + std::to_string(++lauf));
        fs::create_directories(ordner);
        std::ofstream(ordner / "IMG_1.CR3") << "raw";
        // Written in binary so that the file has exactly the bytes reported in the counter, with
        // no line ends translated.
        std::ofstream(ordner / "IMG_1.xmp", std::ios::binary) << begleiter;
        culling::Bewertung b;
        b.aufnahme.bild = ordner / "IMG_1.CR3";
        b.aussortieren = true;
        state.ResumeTiming();
        const culling::XmpErgebnis e = culling::xmp_markieren({b}, ordner);
        benchmark::DoNotOptimize(e.geaendert);
        // Shows in the output whether the sidecar was changed, since a refusal is much quicker and
        // would otherwise look like a fast marking.
        state.counters["geaendert"] = e.geaendert;
    }
    state.counters["bytes"] = static_cast<double>(begleiter.size());
    state.counters["eintraege"] = n;
}
// Wall-clock time, because waiting for the disk does not show up in CPU time. The same holds for
// the folder benchmarks below.
BENCHMARK(BM_MegabyteBegleiterMarkieren)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Marking, then undoing, one folder: what the culling tab's button and its undo wait for.
void BM_OrdnerMarkierenUndZuruecknehmen(benchmark::State& state) {
    const int anzahl = static_cast<int>(state.range(0));
    const testhilfe::TempOrdner tmp;
    const std::string begleiter = darktable_begleiter(20);
    double markieren = 0, zuruecknehmen = 0;
    int lauf = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh folder for every round.
        const fs::path ordner = tmp / ("lauf_" + std::to_string(++lauf));
        fs::create_directories(ordner);
        std::vector<culling::Bewertung> alle;
        for (int i = 0; i < anzahl; ++i) {
            const std::string stamm = "IMG_" + std::to_string(10000 + i);
            std::ofstream(ordner / (stamm + ".JPG")) << "jpeg";
            std::ofstream(ordner / (stamm + ".CR3")) << "raw";
            // Every second shot has a sidecar: 150 of 300, so marking meets both an existing one
            // and none at all.
            if (i % 2 == 0) std::ofstream(ordner / (stamm + ".CR3.xmp")) << begleiter;
            culling::Bewertung b;
            b.aufnahme.bild = ordner / (stamm + ".JPG");
            // The RAW file is the partner of the JPEG, so a pair is one shot with one verdict and
            // alle has anzahl elements, not twice as many.
            b.aufnahme.partner = {ordner / (stamm + ".CR3")};
            b.aussortieren = true;
            alle.push_back(std::move(b));
        }
        state.ResumeTiming();
        // The library's timer gives only the sum of both steps, so these time points split it. The
        // undo works from the protocol that marking returned and can therefore only come second.
        const auto t0 = std::chrono::steady_clock::now();
        const culling::XmpErgebnis e = culling::xmp_markieren(alle, ordner);
        const auto t1 = std::chrono::steady_clock::now();
        const culling::RuecknahmeErgebnis r = culling::xmp_zuruecknehmen(e.protokoll);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(r.anzahl);
        markieren += std::chrono::duration<double>(t1 - t0).count();
        zuruecknehmen += std::chrono::duration<double>(t2 - t1).count();
    }
    // kAvgIterations divides the sum by the number of rounds: 0.4 s and 0.6 s over two rounds are
    // shown as 0.5.
    state.counters["markieren_s"] =
        benchmark::Counter(markieren, benchmark::Counter::kAvgIterations);
    state.counters["zuruecknehmen_s"] =
        benchmark::Counter(zuruecknehmen, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OrdnerMarkierenUndZuruecknehmen)
    ->Arg(300)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reading what sidecars say, as every check does after measuring: 200 RAW+JPEG pairs, none (0)
// or each (1) with a darktable sidecar of 20 edit steps.
void BM_OrdnerLesen(benchmark::State& state) {
    constexpr int ANZAHL = 200;
    const testhilfe::TempOrdner tmp;
    // One folder serves all rounds, since only reading is timed and the files are not written
    // again. It is set up before the loop, so the timer needs no pausing.
    const fs::path ordner = tmp / "shooting";
    fs::create_directories(ordner);
    const std::string begleiter = darktable_begleiter(20);
    std::vector<culling::Bewertung> alle;
    for (int i = 0; i < ANZAHL; ++i) {
        const std::string stamm = "IMG_" + std::to_string(10000 + i);
        std::ofstream(ordner / (stamm + ".JPG")) << "jpeg";
        std::ofstream(ordner / (stamm + ".CR3")) << "raw";
        // With 0 no sidecar exists, and the figure shows what merely looking for them costs.
        if (state.range(0) == 1) std::ofstream(ordner / (stamm + ".CR3.xmp")) << begleiter;
        culling::Bewertung b;
        b.aufnahme.bild = ordner / (stamm + ".JPG");
        b.aufnahme.partner = {ordner / (stamm + ".CR3")};
        alle.push_back(std::move(b));
    }
    double sekunden = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The results go into alle itself, so later rounds start with fremd already filled by the
        // first.
        culling::xmp_fremd_lesen(alle);
        sekunden += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(alle.front().fremd);
    }
    // Seconds for the whole folder turned into milliseconds per shot, then averaged over the
    // rounds: 0.05 s per round is 0.05 * 1000 / 200 = 0.25 ms. A pair counts as one shot.
    state.counters["ms_je_aufnahme"] =
        benchmark::Counter(sekunden * 1000.0 / ANZAHL, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OrdnerLesen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
