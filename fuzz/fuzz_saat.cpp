// Writes small seed inputs for the fuzz targets into <folder>/<target>/: images of every format
// and orientation, DNGs with each kind of preview, undo logs. Generated at each run, so nothing
// large is committed; the real photos of the test data are added by scripts/fuzz.
#include <cstdio>
#include <string>

#include "fixtures.h"

namespace fs = std::filesystem;
using namespace culling::fixtures;

namespace {

void bilder(const fs::path& ordner) {
    fs::create_directories(ordner);
    const cv::Mat klein = testbild(24, 16);
    for (int o : {0, 1, 3, 6, 8}) {
        bild_schreiben(ordner / ("o" + std::to_string(o) + ".jpg"),
                       gespeichert_fuer(klein, o ? o : 1), o);
    }
    bild_schreiben(ordner / "a.png", klein);
    bild_schreiben(ordner / "b.png", klein, 6);
    bild_schreiben(ordner / "a.webp", klein);
    bild_schreiben(ordner / "a.tif", klein);
    tiff_schreiben(ordner / "kachel.tif", testbild(32, 32), 6, true);
    tiff_schreiben(ordner / "streifen.tif", testbild(32, 32), 3, false);
    bytes_schreiben(ordner / "progressiv.jpg", jpeg_progressiv_bytes(klein));
    const fs::path mit_xmp = ordner / "xmp.jpg";
    bild_schreiben(mit_xmp, klein, 1);
    xmp_hinzufuegen(mit_xmp);
}

void raws(const fs::path& ordner) {
    fs::create_directories(ordner);
    DngOptionen jpeg;
    jpeg.vorschau = testbild(32, 24);
    jpeg.orientation = 6;
    jpeg.vorschau_exif_orientation = 3;
    dng_schreiben(ordner / "jpeg.dng", jpeg);
    DngOptionen bitmap = jpeg;
    bitmap.art = VorschauArt::Bitmap;
    bitmap.orientation = 8;
    bitmap.vorschau_exif_orientation = 0;
    dng_schreiben(ordner / "bitmap.dng", bitmap);
}

void protokolle(const fs::path& ordner) {
    fs::create_directories(ordner);
    text_schreiben(ordner / "gut.json",
                   R"({"version": 1, "zeitpunkt": "2026-01-01T12:00:00", "ordner": "%B",
 "bewegungen": [{"von": "%B/a.jpg", "nach": "%B/aussortiert/a.jpg"},
                {"von": "%B/b.nef", "nach": "%B/aussortiert/b.nef"},
                {"von": "%B/unter/tief/c.png", "nach": "%B/aussortiert/c.png"}]})");
    text_schreiben(ordner / "boese.json",
                   R"({"bewegungen": [{"von": "/tmp/weg.jpg", "nach": "%B/aussortiert/a.jpg"},
 {"von": "%B/../x.jpg", "nach": "%B/aussortiert/b.nef"}, {"von": "%B/d.jpg", "nach": "%B/d.jpg"}, 7, [], {}]})");
    text_schreiben(ordner / "leer.json", R"({"bewegungen": []})");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_saat FOLDER\n");
        return 2;
    }
    const fs::path ziel = argv[1];
    bilder(ziel / "fuzz_bild");
    bilder(ziel / "fuzz_vorschau");
    bilder(ziel / "fuzz_orientierung");
    raws(ziel / "fuzz_raw");
    protokolle(ziel / "fuzz_protokoll");
    return 0;
}
