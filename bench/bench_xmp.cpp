// Figures for marking rejects in XMP sidecars: the merge of one edited sidecar, and marking and
// undoing a folder of RAW+JPEG pairs of which half already carry a darktable sidecar.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "culling/xmp_markieren.h"
#include "xmp_intern.h"

namespace {

namespace fs = std::filesystem;

// A darktable sidecar with an edit history of the given length and a few keywords.
std::string darktable_begleiter(int schritte) {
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
    std::mt19937 zufall(7);
    for (int i = 0; i < schritte; ++i) {
        std::string params;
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

void BM_EinenBegleiterZusammenfuehren(benchmark::State& state) {
    const std::string alt = darktable_begleiter(static_cast<int>(state.range(0)));
    std::string neu;
    for (auto _ : state) {
        benchmark::DoNotOptimize(culling::detail::xmp_ablehnen(alt, neu));
    }
    state.counters["bytes"] = static_cast<double>(alt.size());
}
BENCHMARK(BM_EinenBegleiterZusammenfuehren)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// Marking, then undoing, one folder: what the culling tab's button and its undo wait for.
void BM_OrdnerMarkierenUndZuruecknehmen(benchmark::State& state) {
    const int anzahl = static_cast<int>(state.range(0));
    const fs::path ordner = fs::temp_directory_path() / "kadrona_bench_xmp";
    const std::string begleiter = darktable_begleiter(20);
    double markieren = 0, zuruecknehmen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(ordner);
        fs::create_directories(ordner);
        std::vector<culling::Bewertung> alle;
        for (int i = 0; i < anzahl; ++i) {
            const std::string stamm = "IMG_" + std::to_string(10000 + i);
            std::ofstream(ordner / (stamm + ".JPG")) << "jpeg";
            std::ofstream(ordner / (stamm + ".CR3")) << "raw";
            if (i % 2 == 0) std::ofstream(ordner / (stamm + ".CR3.xmp")) << begleiter;
            culling::Bewertung b;
            b.aufnahme.bild = ordner / (stamm + ".JPG");
            b.aufnahme.partner = {ordner / (stamm + ".CR3")};
            b.aussortieren = true;
            alle.push_back(std::move(b));
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const culling::XmpErgebnis e = culling::xmp_markieren(alle, ordner);
        const auto t1 = std::chrono::steady_clock::now();
        const culling::RuecknahmeErgebnis r = culling::xmp_zuruecknehmen(e.protokoll);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(r.anzahl);
        markieren += std::chrono::duration<double>(t1 - t0).count();
        zuruecknehmen += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["markieren_s"] =
        benchmark::Counter(markieren, benchmark::Counter::kAvgIterations);
    state.counters["zuruecknehmen_s"] =
        benchmark::Counter(zuruecknehmen, benchmark::Counter::kAvgIterations);
    fs::remove_all(ordner);
}
BENCHMARK(BM_OrdnerMarkierenUndZuruecknehmen)
    ->Arg(300)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
