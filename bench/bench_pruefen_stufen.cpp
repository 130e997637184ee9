// Stages of measuring one camera-size JPEG, each timed on its own: read, decode, orientation,
// resize, Laplacian, face detection, eye detection, and the whole bild_messen for comparison; and
// what series add: the hash, the eye sharpness and the time per shot, the grouping per folder.
//
//   bench_pruefen_stufen --ordner-bauen DIR [N]   builds the benchmark folder (N camera JPEGs)
//   bench_pruefen_stufen [benchmark flags]        times the stages on files of that folder
//                                                 (KADRONA_BENCH_ORDNER, default
//                                                 /tmp/kadrona_bench_200)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/aufnahmen/aufnahmezeit.h"
#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "culling/lauf/durchlauf.h"
#include "culling/messen/intern/messen_intern.h"
#include "culling/messen/messen.h"
#include "culling/urteil/serien.h"

namespace fs = std::filesystem;
using namespace culling;

namespace {

// An EXIF block that holds only the orientation tag, as the first segment after SOI.
std::vector<unsigned char> exif_app1(int orientation) {
    // The block is 26 bytes: 8 of header, 2 for the entry count, 12 for the entry and 4 for the
    // next offset. "II" makes it little-endian, so the low byte comes first, and the two-byte
    // orientation sits at the front of its four-byte value field.
    const unsigned char tiff[] = {'I',
                                  'I',
                                  42,
                                  0,
                                  8,
                                  0,
                                  0,
                                  0,  // header, IFD at 8
                                  1,
                                  0,  // one entry
                                  0x12,
                                  0x01,
                                  3,
                                  0,
                                  1,
                                  0,
                                  0,
                                  0,  // 0x0112 SHORT x1
                                  (unsigned char)orientation,
                                  0,
                                  0,
                                  0,  // value
                                  0,
                                  0,
                                  0,
                                  0};  // no next IFD
    // Marker, two bytes kept free for the length, then the "Exif" signature with its two zero
    // bytes. The length can be filled in only once the TIFF part has been added.
    std::vector<unsigned char> seg{0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    seg.insert(seg.end(), std::begin(tiff), std::end(tiff));
    // A JPEG segment length counts its own two bytes but not the marker. Here that is 10 + 26 - 2
    // = 34, stored as 0x00 0x22: high byte first, unlike the little-endian TIFF data inside.
    const std::size_t laenge = seg.size() - 2;
    seg[2] = (unsigned char)(laenge >> 8);
    seg[3] = (unsigned char)(laenge & 0xFF);
    return seg;
}

std::vector<unsigned char> jpeg_kodieren(const cv::Mat& bgr, int orientation) {
    tjhandle tj = tjInitCompress();
    // A null buffer makes TurboJPEG allocate the output itself, which is why it must go back
    // through tjFree and not free or delete.
    unsigned char* puffer = nullptr;
    unsigned long laenge = 0;
    // The row step is passed as the pitch because a cv::Mat may have padding after each row, so
    // width times three is not enough to find the next row.
    if (tjCompress2(tj, bgr.data, bgr.cols, int(bgr.step), bgr.rows, TJPF_BGR, &puffer, &laenge,
                    TJSAMP_422, 92, TJFLAG_FASTDCT) != 0) {
        tjDestroy(tj);
        throw std::runtime_error("JPEG encoding failed");
    }
    std::vector<unsigned char> bytes(puffer, puffer + laenge);
    tjFree(puffer);
    tjDestroy(tj);
    // Orientation 1 means the picture is stored upright, which is also what a reader assumes
    // without the tag, so no block is added. Otherwise it goes in at offset 2, behind the two SOI
    // bytes FF D8.
    if (orientation > 1) {
        const auto app1 = exif_app1(orientation);
        bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
    }
    return bytes;
}

// Camera-like: 6000x4000 (upright portraits stored on their side with orientation 6), sensor
// noise so the files are as large as a camera's, every fifth one out of focus.
int ordner_bauen(const fs::path& ordner, int anzahl) {
    const fs::path quelle = fs::path(KADRONA_TESTDATEN) / "portraits";
    std::vector<cv::Mat> vorlagen;
    // A missing source folder throws here, while a folder without usable pictures leads to the
    // message and return value 1 below. The iteration order is unspecified, so the numbering of
    // the shots may differ between machines.
    for (const auto& e : fs::directory_iterator(quelle)) {
        cv::Mat bild = cv::imread(e.path().string(), cv::IMREAD_COLOR);
        // imread gives an empty Mat for a file it cannot decode, so other files in the folder are
        // passed over. Pictures with a short side under 500 pixels are left out too.
        if (!bild.empty() && std::min(bild.cols, bild.rows) >= 500) vorlagen.push_back(bild);
    }
    if (vorlagen.empty()) {
        std::cerr << "no portraits in " << quelle << "\n";
        return 1;
    }
    fs::create_directories(ordner);
    // Square, so that both the 6000x4000 and the 4000x6000 cut fit into it. The type is signed
    // because the noise has mean 0 and goes below it. It is made once and reused for every
    // picture, and takes about 216 MB.
    cv::Mat rauschen(6000, 6000, CV_16SC3);
    cv::randn(rauschen, cv::Scalar::all(0), cv::Scalar::all(5));
    const fs::path raw = fs::path(KADRONA_TESTDATEN) / "raw" / "exiftool_Nikon.nef";
    // At most 40 pictures are encoded and the rest are copies of them under new names. With i = 40
    // the source is 40 % 40 + 1 = 1, so DSC_0041.JPG repeats DSC_0001.JPG. The encoded ones come
    // first, so a source exists before it is copied.
    const int verschieden = std::min(anzahl, 40);
    for (int i = 0; i < anzahl; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DSC_%04d", i + 1);
        const fs::path ziel = ordner / (std::string(name) + ".JPG");
        if (i >= verschieden) {
            char erstes[32];
            std::snprintf(erstes, sizeof erstes, "DSC_%04d.JPG", i % verschieden + 1);
            fs::copy_file(ordner / erstes, ziel, fs::copy_options::overwrite_existing);
        } else {
            // Copying a cv::Mat shares its pixels. Without clone the in-place blur below would
            // change the template itself, and later shots that use it again would be blurred too.
            cv::Mat bild = vorlagen[std::size_t(i) % vorlagen.size()].clone();
            // The blur comes before the enlargement and grows with it: a sigma of 3 becomes 18
            // pixels when the picture is scaled up six times.
            if (i % 5 == 4) cv::GaussianBlur(bild, bild, cv::Size(0, 0), 3.0);
            const bool hoch = bild.rows > bild.cols;
            const cv::Size groesse = hoch ? cv::Size(4000, 6000) : cv::Size(6000, 4000);
            // The larger of the two ratios makes the picture cover the target on both sides. An
            // upright 1500x2000 gives 2.67 and 3, so f = 3 and the result is 4500x6000; the cut
            // below then takes 250 columns off each side. The smaller ratio would leave the cut
            // reaching outside the picture.
            const double f =
                std::max(double(groesse.width) / bild.cols, double(groesse.height) / bild.rows);
            cv::resize(bild, bild, cv::Size(), f, f, cv::INTER_LINEAR);
            bild = bild(cv::Rect((bild.cols - groesse.width) / 2, (bild.rows - groesse.height) / 2,
                                 groesse.width, groesse.height))
                       .clone();
            // The sum is formed in 16 bits and brought back to 8 at the end, where convertTo
            // clamps it: 253 + 6 becomes 255 and 2 - 5 becomes 0.
            cv::Mat tief;
            bild.convertTo(tief, CV_16SC3);
            tief += rauschen(cv::Rect(0, 0, groesse.width, groesse.height));
            tief.convertTo(bild, CV_8UC3);
            // The turn to the left makes 4000x6000 into 6000x4000. Orientation 6 tells a reader to
            // turn it right by 90 degrees again, so the two must be changed together.
            if (hoch) cv::rotate(bild, bild, cv::ROTATE_90_COUNTERCLOCKWISE);
            const auto bytes = jpeg_kodieren(bild, hoch ? 6 : 1);
            // The temporary stream closes at the end of this statement, so the file is complete
            // before a later round copies it.
            std::ofstream(ziel, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // Every tenth shot has a RAW partner (not measured, only moved).
        if (i % 10 == 9 && fs::exists(raw))
            fs::copy_file(raw, ordner / (std::string(name) + ".NEF"),
                          fs::copy_options::overwrite_existing);
        std::fprintf(stderr, "\r%d/%d", i + 1, anzahl);
    }
    std::fprintf(stderr, "\n");
    return 0;
}

fs::path bench_ordner() {
    const char* env = std::getenv("KADRONA_BENCH_ORDNER");
    return env ? fs::path(env) : fs::path("/tmp/kadrona_bench_200");
}

// A landscape and an upright (orientation 6) shot, both distinct files.
struct Probe {
    // Up to eight shots. The vectors run in parallel: index i is the same shot in each, so every
    // step of probe() must add exactly one element per shot. Each holds the input of a later
    // stage, which lets that stage be timed without the ones before it.
    std::vector<fs::path> dateien;
    std::vector<std::string> bytes;
    std::vector<cv::Mat> dekodiert;  // grey at the decoder's reduced scale, as stored
    std::vector<int> orientation;
    std::vector<cv::Mat> aufrecht;
    std::vector<cv::Mat> grau;                 // measuring size
    std::vector<cv::Rect> gesicht;             // largest face, empty if none
    std::vector<std::vector<cv::Rect>> augen;  // eye boxes in it, relative to the face
};

// Made on the first call and kept for all stages. ueber_probe calls it ahead of its loop, so none
// of this preparation is timed.
const Probe& probe() {
    static const Probe p = [] {
        Probe p;
        const fs::path ordner = bench_ordner();
        // Takes the first eight files present among numbers 1 to 40, the range in which
        // ordner_bauen writes encoded pictures and no copies. If the folder is missing, all
        // vectors stay empty.
        for (int i = 1; i <= 40 && p.dateien.size() < 8; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "DSC_%04d.JPG", i);
            if (fs::exists(ordner / name)) p.dateien.push_back(ordner / name);
        }
        for (const auto& d : p.dateien) {
            auto bytes = detail::datei_lesen(d);
            p.bytes.push_back(bytes.wert());
            auto roh = detail::jpeg_dekodieren(detail::als_bytes(p.bytes.back()), Modus::L,
                                               MESSGROESSE, MESSGROESSE);
            p.dekodiert.push_back(roh.wert());
            p.orientation.push_back(detail::exif_orientation(detail::als_bytes(p.bytes.back())));
            p.aufrecht.push_back(
                detail::orientierung_anwenden(p.dekodiert.back(), p.orientation.back()));
            p.grau.push_back(_auf_messgroesse(p.aufrecht.back(), MESSGROESSE));
        }
        for (const auto& g : p.grau) {
            const std::vector<cv::Rect> treffer = _gesichter_finden(g);
            // The result is an index into treffer, negative when no face was found. An empty
            // rectangle is then stored in its place to keep the vectors aligned.
            const int i = _groesstes_gesicht(treffer);
            p.gesicht.push_back(i < 0 ? cv::Rect() : treffer[std::size_t(i)]);
            // This reference holds only until the next push_back on gesicht, so it must not
            // outlive the round.
            const cv::Rect& f = p.gesicht.back();
            p.augen.push_back(f.empty() || !augen_pruefbar(f.width, g.cols)
                                  ? std::vector<cv::Rect>{}
                                  : _augen_finden(g, f));
        }
        return p;
    }();
    return p;
}

template <class F>
void ueber_probe(benchmark::State& state, F&& f) {
    const Probe& p = probe();
    // Leaves before the loop, which also keeps the remainder below from dividing by zero.
    if (p.dateien.empty()) {
        state.SkipWithError("benchmark folder missing: run with --ordner-bauen first");
        return;
    }
    std::size_t i = 0;
    // The rounds go through the shots in turn, so a figure is a mean over the sample and not the
    // time of one picture. The items processed add a rate in shots per second.
    for (auto _ : state) {
        f(p, i % p.dateien.size());
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(i));
}

// probe() has already read these files, so this usually times the page cache and not the disk.
void BM_1_lesen(benchmark::State& state) {
    ueber_probe(state, [](const Probe& p, std::size_t i) {
        benchmark::DoNotOptimize(detail::datei_lesen(p.dateien[i]));
    });
}
void BM_2_dekodieren(benchmark::State& state) {
    ueber_probe(state, [](const Probe& p, std::size_t i) {
        benchmark::DoNotOptimize(detail::jpeg_dekodieren(detail::als_bytes(p.bytes[i]), Modus::L,
                                                         MESSGROESSE, MESSGROESSE));
    });
}
// The tag is read again instead of taken from p.orientation, because finding it is part of this
// stage.
void BM_3_orientierung(benchmark::State& state) {
    ueber_probe(state, [](const Probe& p, std::size_t i) {
        const int o = detail::exif_orientation(detail::als_bytes(p.bytes[i]));
        benchmark::DoNotOptimize(detail::orientierung_anwenden(p.dekodiert[i], o));
    });
}
void BM_4_verkleinern(benchmark::State& state) {
    ueber_probe(state, [](const Probe& p, std::size_t i) {
        benchmark::DoNotOptimize(_auf_messgroesse(p.aufrecht[i], MESSGROESSE));
    });
}
// The face region is a view into the grey picture, not a copy. Shots without a face skip the last
// step and pull the mean down.
void BM_5_laplace(benchmark::State& state) {
    ueber_probe(state, [](const Probe& p, std::size_t i) {
        benchmark::DoNotOptimize(laplace_varianz(p.grau[i]));
        benchmark::DoNotOptimize(belichtungsanteile(p.grau[i]));
        if (!p.gesicht[i].empty())
            benchmark::DoNotOptimize(laplace_varianz(p.grau[i](p.gesicht[i])));
    });
}
void BM_6_gesichter(benchmark::State& state) {
    ueber_probe(state, [](const Probe& p, std::size_t i) {
        benchmark::DoNotOptimize(_gesichter_finden(p.grau[i]));
    });
}
// Applies the same test as probe(). Shots without a large enough face return at once but still
// count as rounds, so the figure is the mean per shot and not per detection.
void BM_7_augen(benchmark::State& state) {
    ueber_probe(state, [](const Probe& p, std::size_t i) {
        const cv::Rect& g = p.gesicht[i];
        if (g.empty() || !augen_pruefbar(g.width, p.grau[i].cols)) return;
        benchmark::DoNotOptimize(_augen_finden(p.grau[i], g));
    });
}
// Starts from the path and not from the bytes held by probe(), so reading the file is included.
void BM_8_bild_messen(benchmark::State& state) {
    ueber_probe(state, [](const Probe& p, std::size_t i) {
        benchmark::DoNotOptimize(bild_messen(p.dateien[i]));
    });
}

// What series add to measuring one shot: the hash, the sharpness in the eye boxes and the time
// from the EXIF texts (the EXIF block itself is read with the orientation, BM_3).
void BM_9_serien_je_aufnahme(benchmark::State& state) {
    // The eye boxes come ready from probe(), so finding them is not counted here. The time texts
    // are constants because the sample keeps none.
    ueber_probe(state, [](const Probe& p, std::size_t i) {
        benchmark::DoNotOptimize(bildhash(p.grau[i]));
        if (!p.gesicht[i].empty())
            benchmark::DoNotOptimize(_augen_schaerfe(p.grau[i], p.gesicht[i], p.augen[i]));
        benchmark::DoNotOptimize(zeit_aus_exif("2024:05:01 10:00:00", "45"));
    });
}

// Grouping and judging the series of a whole 200-shot check: bursts of four frames.
void BM_10_serien_200(benchmark::State& state) {
    std::vector<Bewertung> liste(200);
    for (std::size_t i = 0; i < liste.size(); ++i) {
        Messwerte& w = liste[i].werte;
        // Frames of a burst lie 300 apart and bursts start 60,000 apart. Shot 6 is frame 2 of
        // burst 1 and gets 60,000 + 600 = 60,600.
        w.aufnahmezeit = std::int64_t(i / 4) * 60'000 + std::int64_t(i % 4) * 300;
        // All four frames of a burst share one hash and the next burst gets another. The + 1 keeps
        // the first burst from having hash 0; the product may wrap, which is well defined for
        // unsigned values.
        w.bildhash = 0x9e37'79b9'7f4a'7c15ull * (i / 4 + 1);
        // The remainders by 7, 5 and 3 give the frames of a burst different values to compare.
        // Shots 4 to 7 get 104, 105, 106 and 100 here.
        w.schaerfe_gesamt = 100.0 + double(i % 7);
        w.schaerfe_gesicht = 80.0 + double(i % 5);
        w.schaerfe_augen = 120.0 + double(i % 3);
        w.augen_zu = false;
        w.gesichter = 1;
    }
    Schwellen schwellen;
    schwellen.serien_vergleichen = true;
    for (auto _ : state) {
        // Every round judges a fresh copy, so nothing from the round before carries over. Making
        // the copy is part of the time.
        std::vector<Bewertung> kopie = liste;
        serien_urteilen(kopie, schwellen);
        benchmark::DoNotOptimize(anzeige_reihenfolge(kopie));
    }
}

// Process CPU time: OpenCV's detector spreads its work over its own threads.
#define STUFE(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
STUFE(BM_1_lesen);
STUFE(BM_2_dekodieren);
STUFE(BM_3_orientierung);
STUFE(BM_4_verkleinern);
STUFE(BM_5_laplace);
STUFE(BM_6_gesichter);
STUFE(BM_7_augen);
STUFE(BM_8_bild_messen);
STUFE(BM_9_serien_je_aufnahme);
// Needs no benchmark folder, since its shots are made in memory.
BENCHMARK(BM_10_serien_200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Handled before the library sees the arguments, as it does not know this option. Without DIR
    // the test fails and the option is reported below as unrecognised, with exit code 1. A count
    // that is not a number becomes 0 through atoi and builds no pictures.
    if (argc >= 3 && std::strcmp(argv[1], "--ordner-bauen") == 0)
        return ordner_bauen(argv[2], argc >= 4 ? std::atoi(argv[3]) : 200);
    // Initialize takes the flags it knows out of argv and lowers argc, so whatever is left for the
    // next check is unknown.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
