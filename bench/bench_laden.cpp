// Loading cost per photo: _graustufen against the bare TurboJPEG decode at the same DCT scale
// and against a full-size decode followed by the resize. Run:
//   build/release/bench/bench_laden --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <turbojpeg.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "culling/bild.h"
#include "culling/bild_intern.h"

#if __has_include("fixtures.h")
#include "fixtures.h"
#define MIT_DNG 1
#endif

namespace fs = std::filesystem;

namespace {

struct Daten {
    fs::path ordner;
    fs::path jpeg;  // 6000 x 4000, quality 92, 4:2:0
    fs::path dng;   // DNG with a 6000 x 4000 JPEG preview
    std::vector<unsigned char> jpeg_bytes;

    Daten() {
        ordner = fs::temp_directory_path() / "kadrona_bench_laden";
        fs::create_directories(ordner);
        jpeg = ordner / "kamera.jpg";
        dng = ordner / "kamera.dng";

        // A real photo blown up to camera size, with a little sensor-like noise so that the
        // JPEG carries as much detail as a camera's.
        cv::Mat rgb;
        const fs::path vorlage =
            fs::path(KADRONA_TESTDATEN) / "portraits" / "thumbor_Giunchedi_Filippo_2015.jpg";
        cv::Mat quelle = cv::imread(vorlage.string(), cv::IMREAD_COLOR);
        if (quelle.empty()) {
            std::fprintf(stderr, "%s not found, using a synthetic picture\n",
                         vorlage.string().c_str());
            quelle.create(400, 600, CV_8UC3);
            cv::randu(quelle, 0, 255);
            cv::GaussianBlur(quelle, quelle, {0, 0}, 4);
        }
        cv::resize(quelle, rgb, {6000, 4000}, 0, 0, cv::INTER_CUBIC);
        cv::cvtColor(rgb, rgb, cv::COLOR_BGR2RGB);
        cv::Mat rauschen(rgb.size(), CV_16SC3);
        cv::randn(rauschen, 0, 3);
        cv::Mat mit_rauschen;
        rgb.convertTo(mit_rauschen, CV_16SC3);
        mit_rauschen += rauschen;
        mit_rauschen.convertTo(rgb, CV_8UC3);

        tjhandle tj = tjInitCompress();
        unsigned char* puffer = nullptr;
        unsigned long laenge = 0;
        if (tjCompress2(tj, rgb.data, rgb.cols, static_cast<int>(rgb.step), rgb.rows, TJPF_RGB,
                        &puffer, &laenge, TJSAMP_420, 92, 0) != 0)
            throw std::runtime_error(tjGetErrorStr2(tj));
        jpeg_bytes.assign(puffer, puffer + laenge);
        tjFree(puffer);
        tjDestroy(tj);
        std::ofstream(jpeg, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg_bytes.data()),
                   static_cast<std::streamsize>(jpeg_bytes.size()));
#ifdef MIT_DNG
        culling::fixtures::DngOptionen o;
        o.vorschau = rgb;
        o.orientation = 6;
        culling::fixtures::dng_schreiben(dng, o);
#endif
        std::fprintf(stderr, "camera JPEG: %zu bytes\n", jpeg_bytes.size());
    }
    ~Daten() {
        std::error_code ec;
        fs::remove_all(ordner, ec);
    }
};

Daten& daten() {
    static Daten d;
    return d;
}

std::vector<unsigned char> lesen(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

// Bare TurboJPEG: read the file, header, decode to grey at scale 1/teiler.
cv::Mat tj_grau(const fs::path& pfad, int teiler) {
    const auto bytes = lesen(pfad);
    tjhandle tj = tjInitDecompress();
    int b = 0, h = 0, s = 0, c = 0;
    tjDecompressHeader3(tj, bytes.data(), bytes.size(), &b, &h, &s, &c);
    const tjscalingfactor f{1, teiler};
    cv::Mat grau(TJSCALED(h, f), TJSCALED(b, f), CV_8UC1);
    tjDecompress2(tj, bytes.data(), bytes.size(), grau.data, grau.cols, 0, grau.rows, TJPF_GRAY,
                  TJFLAG_LIMITSCANS);
    tjDestroy(tj);
    return grau;
}

// What a plain image library does: full-size RGB decode, then grey and resize.
cv::Mat tj_rgb_voll(const fs::path& pfad) {
    const auto bytes = lesen(pfad);
    tjhandle tj = tjInitDecompress();
    int b = 0, h = 0, s = 0, c = 0;
    tjDecompressHeader3(tj, bytes.data(), bytes.size(), &b, &h, &s, &c);
    cv::Mat rgb(h, b, CV_8UC3);
    tjDecompress2(tj, bytes.data(), bytes.size(), rgb.data, b, 0, h, TJPF_RGB, TJFLAG_LIMITSCANS);
    tjDestroy(tj);
    return rgb;
}

void BM_graustufen_jpeg(benchmark::State& state) {
    const fs::path p = daten().jpeg;
    for (auto _ : state) benchmark::DoNotOptimize(culling::_graustufen(p).wert().data);
}

void BM_turbojpeg_halbe_groesse(benchmark::State& state) {
    const fs::path p = daten().jpeg;
    for (auto _ : state) benchmark::DoNotOptimize(tj_grau(p, 2).data);
}

void BM_turbojpeg_volle_groesse(benchmark::State& state) {
    const fs::path p = daten().jpeg;
    for (auto _ : state) benchmark::DoNotOptimize(tj_grau(p, 1).data);
}

void BM_volle_groesse_dann_verkleinern(benchmark::State& state) {
    const fs::path p = daten().jpeg;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            culling::_auf_messgroesse(tj_grau(p, 1), culling::MESSGROESSE).data);
}

void BM_auf_messgroesse_3000x2000(benchmark::State& state) {
    const cv::Mat grau = tj_grau(daten().jpeg, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(culling::_auf_messgroesse(grau, culling::MESSGROESSE).data);
}

void BM_exif_orientation(benchmark::State& state) {
    const auto& bytes = daten().jpeg_bytes;
    for (auto _ : state) benchmark::DoNotOptimize(culling::detail::exif_orientation(bytes));
}

double thread_ms() {
#ifdef _WIN32
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
#else
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
#endif
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The machine is shared: the variants take turns within each iteration, so that a busy phase
// hits all of them alike. Per-call thread CPU time, medians as counters (milliseconds).
void BM_im_wechsel(benchmark::State& state) {
    const fs::path p = daten().jpeg;
    std::vector<double> grau, halb, voll, voll_klein, rgb_klein, raw;
    auto messen = [](std::vector<double>& ziel, auto&& f) {
        const double a = thread_ms();
        f();
        ziel.push_back(thread_ms() - a);
    };
    for (auto _ : state) {
        messen(grau, [&] { benchmark::DoNotOptimize(culling::_graustufen(p).wert().data); });
        messen(halb, [&] { benchmark::DoNotOptimize(tj_grau(p, 2).data); });
        messen(voll, [&] { benchmark::DoNotOptimize(tj_grau(p, 1).data); });
        messen(voll_klein, [&] {
            benchmark::DoNotOptimize(
                culling::_auf_messgroesse(tj_grau(p, 1), culling::MESSGROESSE).data);
        });
#ifdef MIT_DNG
        messen(raw, [&] { benchmark::DoNotOptimize(culling::_graustufen(daten().dng).ok()); });
#endif
        messen(rgb_klein, [&] {
            benchmark::DoNotOptimize(
                culling::_auf_messgroesse(tj_rgb_voll(p), culling::MESSGROESSE).data);
        });
    }
    state.counters["graustufen_ms"] = median(grau);
    state.counters["tj_halb_ms"] = median(halb);
    state.counters["tj_voll_ms"] = median(voll);
    state.counters["voll+resize_ms"] = median(voll_klein);
    state.counters["graustufen/tj_halb"] = median(grau) / median(halb);
    state.counters["voll+resize/graustufen"] = median(voll_klein) / median(grau);
    state.counters["rgb_voll+grau+resize_ms"] = median(rgb_klein);
    if (!raw.empty()) state.counters["raw_graustufen_ms"] = median(raw);
    state.counters["rgb_voll+grau+resize/graustufen"] = median(rgb_klein) / median(grau);
}
BENCHMARK(BM_im_wechsel)->Unit(benchmark::kMillisecond)->Iterations(21);

#ifdef MIT_DNG
void BM_graustufen_raw_vorschau(benchmark::State& state) {
    const fs::path p = daten().dng;
    for (auto _ : state) {
        auto grau = culling::_graustufen(p);
        if (!grau.ok()) state.SkipWithError(grau.fehler().detail.c_str());
        benchmark::DoNotOptimize(grau);
    }
}
BENCHMARK(BM_graustufen_raw_vorschau)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_graustufen_jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_turbojpeg_halbe_groesse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_turbojpeg_volle_groesse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_volle_groesse_dann_verkleinern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_auf_messgroesse_3000x2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_exif_orientation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
