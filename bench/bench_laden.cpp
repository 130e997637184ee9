// Loading cost per photo: _graustufen against the bare TurboJPEG decode at the same DCT scale
// and against a full-size decode followed by the resize; a RAW-only folder of large against
// small RAWs; the peak memory of one load. Run:
//   build/release/bench/bench_laden --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
//   build/release/bench/bench_laden --benchmark_filter="raw_ordner|speicher"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <turbojpeg.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "temp_ordner.h"

#if __has_include("fixtures.h")
#include "fixtures.h"
#define MIT_DNG 1
#endif

namespace fs = std::filesystem;

namespace {

struct Daten {
    testhilfe::TempOrdner ordner;
    fs::path jpeg;  // 6000 x 4000, quality 92, 4:2:0
    fs::path dng;   // DNG with a 6000 x 4000 JPEG preview
    std::vector<unsigned char> jpeg_bytes;

    Daten() {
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

// Benchmarks run on Linux only (thread CPU time, /proc and fork below).
double thread_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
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

// A folder of 16 RAW files without JPEG partners, once as small files (about 40 KB: header,
// preview and a little raw data) and once the same files filled up to 50 MB of raw data, as a
// camera writes them. Measuring and previewing read the preview only, so both should cost the
// same; reading whole files made the large ones many times slower.
struct RawOrdner {
    static constexpr int ANZAHL = 16;
    testhilfe::TempOrdner ordner;
    std::vector<fs::path> klein, gross;
    RawOrdner() {
        const cv::Mat vorschau = culling::fixtures::testbild(1620, 1080);
        const std::string fuellung(1 << 20, '\x33');
        for (int i = 0; i < ANZAHL; ++i) {
            culling::fixtures::DngOptionen o;
            o.vorschau = vorschau;
            const fs::path k = ordner / ("klein_" + std::to_string(i) + ".dng");
            const fs::path g = ordner / ("gross_" + std::to_string(i) + ".dng");
            culling::fixtures::dng_schreiben(k, o);
            fs::copy_file(k, g, fs::copy_options::overwrite_existing);
            std::ofstream anhang(g, std::ios::binary | std::ios::app);
            for (int mb = 0; mb < 50; ++mb) anhang << fuellung;
            klein.push_back(k);
            gross.push_back(g);
        }
        std::fprintf(stderr, "RAW folder: %d files of %ju bytes and of %ju bytes\n", ANZAHL,
                     fs::file_size(klein[0]), fs::file_size(gross[0]));
    }
};

void BM_raw_ordner(benchmark::State& state) {
    static RawOrdner r;
    std::vector<double> klein_mess, gross_mess, klein_vorschau, gross_vorschau;
    auto wand_ms = [] {
        return std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    auto messen = [&](std::vector<double>& ziel, const std::vector<fs::path>& dateien,
                      bool vorschau) {
        const double a = wand_ms();
        for (const auto& d : dateien) {
            auto bild = vorschau ? culling::vorschau_laden(d, 800, 600) : culling::_graustufen(d);
            if (!bild.ok()) state.SkipWithError(bild.fehler().detail.c_str());
            benchmark::DoNotOptimize(bild);
        }
        ziel.push_back(wand_ms() - a);
    };
    for (auto _ : state) {
        // Taking turns, so that a busy phase of the shared machine hits both alike.
        messen(klein_mess, r.klein, false);
        messen(gross_mess, r.gross, false);
        messen(klein_vorschau, r.klein, true);
        messen(gross_vorschau, r.gross, true);
    }
    state.counters["klein_messen_ms"] = median(klein_mess);
    state.counters["gross_messen_ms"] = median(gross_mess);
    state.counters["gross/klein_messen"] = median(gross_mess) / median(klein_mess);
    state.counters["klein_vorschau_ms"] = median(klein_vorschau);
    state.counters["gross_vorschau_ms"] = median(gross_vorschau);
    state.counters["gross/klein_vorschau"] = median(gross_vorschau) / median(klein_vorschau);
}
BENCHMARK(BM_raw_ordner)->Unit(benchmark::kMillisecond)->Iterations(9);

// Peak resident memory of one load in a fresh child process (MB above the child's start), for
// a camera JPEG and for small files that claim huge pictures.
struct Spitze {
    long mb = -1;
    bool ok = false;
};

// VmRSS or VmHWM of this process in kilobytes.
long status_kb(const char* feld) {
    std::ifstream status("/proc/self/status");
    std::string schluessel;
    long wert = -1;
    while (status >> schluessel) {
        if (schluessel == feld) {
            status >> wert;
            return wert;
        }
        status.ignore(1 << 10, '\n');
    }
    return -1;
}

Spitze spitze(const fs::path& datei, bool vorschau) {
    const pid_t kind = fork();
    if (kind == 0) {
        // The peak starts again from what the child holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long vorher = status_kb("VmRSS:");
        auto bild =
            vorschau ? culling::vorschau_laden(datei, 800, 600) : culling::_graustufen(datei);
        const long mb = (status_kb("VmHWM:") - vorher) / 1024;
        // The figure travels as the exit code (in 4 MB steps), with the outcome in the lowest bit.
        _exit(static_cast<int>(std::clamp<long>(mb / 4, 0, 126)) * 2 + (bild.ok() ? 1 : 0));
    }
    int status = 0;
    waitpid(kind, &status, 0);
    if (!WIFEXITED(status)) return {};
    return {WEXITSTATUS(status) / 2 * 4, WEXITSTATUS(status) % 2 == 1};
}

void BM_speicher_spitze(benchmark::State& state) {
    const testhilfe::TempOrdner ordner;
    // A progressive JPEG of a few KB claiming 14142 x 14142 pixels.
    std::vector<unsigned char> riesig =
        culling::fixtures::jpeg_progressiv_bytes(culling::fixtures::testbild(320, 240));
    for (std::size_t i = 2; i + 9 < riesig.size(); ++i)
        if (riesig[i] == 0xff && riesig[i + 1] == 0xc2) {
            for (std::size_t o : {i + 5, i + 7}) {
                riesig[o] = 14142 >> 8;
                riesig[o + 1] = 14142 & 0xff;
            }
            break;
        }
    culling::fixtures::bytes_schreiben(ordner / "progressiv_riesig.jpg", riesig);
    // A PNG with a text chunk claiming 2 GB.
    cv::Mat bild(480, 640, CV_8UC3);
    cv::randu(bild, 0, 255);
    culling::fixtures::bild_schreiben(ordner / "klein.png", bild);
    auto png = culling::fixtures::bytes_lesen(ordner / "klein.png");
    const std::vector<unsigned char> chunk{0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't', 'a', 0};
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    culling::fixtures::bytes_schreiben(ordner / "chunk_2gb.png", png);
    // Near the budget: a 56-megapixel PNG (4 bytes a pixel while decoding), and a tiled TIFF of
    // 25 megapixels stored uncompressed (75 MB of file in memory beside the picture).
    {
        cv::Mat gross(7500, 7500, CV_8UC3, cv::Scalar(90, 120, 150));
        cv::circle(gross, {3750, 3750}, 2000, cv::Scalar(250, 250, 250), -1);
        culling::fixtures::bild_schreiben(ordner / "gross.png", gross);
        culling::fixtures::tiff_schreiben(ordner / "gross.tif", gross(cv::Rect(0, 0, 5000, 5000)),
                                          6, true);
    }
    const std::pair<const char*, fs::path> faelle[] = {
        {"png_56mp", ordner / "gross.png"},
        {"tiff_25mp", ordner / "gross.tif"},
        {"kamera_jpeg", daten().jpeg},
        {"kamera_dng", daten().dng},
        {"progressiv_14142", ordner / "progressiv_riesig.jpg"},
        {"png_chunk_2gb", ordner / "chunk_2gb.png"},
    };
    for (auto _ : state) {
        for (const auto& [name, pfad] : faelle) {
            const Spitze m = spitze(pfad, false), v = spitze(pfad, true);
            state.counters[std::string(name) + "_messen_MB"] = static_cast<double>(m.mb);
            state.counters[std::string(name) + "_vorschau_MB"] = static_cast<double>(v.mb);
            state.counters[std::string(name) + "_geladen"] = m.ok ? 1 : 0;
        }
    }
}
BENCHMARK(BM_speicher_spitze)->Iterations(1);
#endif

BENCHMARK(BM_graustufen_jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_turbojpeg_halbe_groesse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_turbojpeg_volle_groesse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_volle_groesse_dann_verkleinern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_auf_messgroesse_3000x2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_exif_orientation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
