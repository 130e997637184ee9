// TIFF through libtiff's RGBA interface, read in bands and left as stored: OpenCV's decoder turns
// tiled files by their orientation wrongly, so the orientation is applied by the caller, as for
// every other format.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <tiffio.h>

#include "culling/bild/intern/bild_intern.h"

namespace culling::detail {

namespace {

struct Speicherquelle {
    Bytes daten;
    toff_t stelle = 0;
    std::string fehler;  // the first error libtiff reported
};

tmsize_t lesen(thandle_t h, void* puffer, tmsize_t anzahl) {
    auto* q = static_cast<Speicherquelle*>(h);
    if (anzahl <= 0 || q->stelle >= q->daten.size()) return 0;
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(anzahl), q->daten.size() - q->stelle);
    std::memcpy(puffer, q->daten.data() + q->stelle, n);
    q->stelle += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t schreiben(thandle_t, void*, tmsize_t) { return 0; }

toff_t suchen(thandle_t h, toff_t versatz, int woher) {
    auto* q = static_cast<Speicherquelle*>(h);
    toff_t basis = 0;
    if (woher == SEEK_CUR) basis = q->stelle;
    if (woher == SEEK_END) basis = q->daten.size();
    if (versatz > ~toff_t{0} - basis) return static_cast<toff_t>(-1);
    q->stelle = basis + versatz;
    return q->stelle;
}

int schliessen(thandle_t) { return 0; }
toff_t groesse(thandle_t h) { return static_cast<Speicherquelle*>(h)->daten.size(); }
// The bytes are in memory already: libtiff reads them where they are.
int abbilden(thandle_t h, void** basis, toff_t* laenge) {
    auto* q = static_cast<Speicherquelle*>(h);
    *basis = const_cast<unsigned char*>(q->daten.data());
    *laenge = q->daten.size();
    return 1;
}
void nicht_freigeben(thandle_t, void*, toff_t) {}

int fehler_merken(TIFF*, void* daten, const char* modul, const char* format, va_list argumente) {
    auto* q = static_cast<Speicherquelle*>(daten);
    if (q->fehler.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, argumente);
        q->fehler = std::string(modul ? modul : "libtiff") + ": " + text;
    }
    return 1;  // handled: nothing goes to stderr
}

int warnung_schlucken(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffSchliessen {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionenFreigeben {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

struct RgbaBild {
    TIFFRGBAImage img{};
    bool begonnen = false;
    ~RgbaBild() {
        if (begonnen) TIFFRGBAImageEnd(&img);
    }
};

}  // namespace

Ergebnis<cv::Mat> tiff_dekodieren(Bytes daten, Modus modus, std::size_t verfuegbar) {
    Speicherquelle quelle;
    quelle.daten = daten;
    std::unique_ptr<TIFFOpenOptions, OptionenFreigeben> optionen(TIFFOpenOptionsAlloc());
    if (!optionen) return Fehler{Messfehler::ZuGross, "out of memory"};
    TIFFOpenOptionsSetErrorHandlerExtR(optionen.get(), fehler_merken, &quelle);
    TIFFOpenOptionsSetWarningHandlerExtR(optionen.get(), warnung_schlucken, &quelle);
    // No single buffer of libtiff's own may take the whole budget.
    TIFFOpenOptionsSetMaxSingleMemAlloc(optionen.get(), static_cast<tmsize_t>(verfuegbar / 2));
    std::unique_ptr<TIFF, TiffSchliessen> tif(
        TIFFClientOpenExt("bild", "r", &quelle, lesen, schreiben, suchen, schliessen, groesse,
                          abbilden, nicht_freigeben, optionen.get()));
    if (!tif)
        return Fehler{Messfehler::Beschaedigt,
                      quelle.fehler.empty() ? "TIFF not readable" : quelle.fehler};

    char grund[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), grund)) return Fehler{Messfehler::Beschaedigt, grund};
    RgbaBild rgba;
    if (!TIFFRGBAImageBegin(&rgba.img, tif.get(), 0, grund))
        return Fehler{Messfehler::Beschaedigt, grund};
    rgba.begonnen = true;
    const std::uint32_t breite = rgba.img.width, hoehe = rgba.img.height;
    if (breite == 0 || hoehe == 0) return Fehler{Messfehler::Beschaedigt, "TIFF without size"};
    if (static_cast<std::int64_t>(breite) * hoehe > MAX_PIXEL)
        return Fehler{Messfehler::ZuGross, std::to_string(breite) + "x" + std::to_string(hoehe)};

    // Rows in the order they are stored: asking for the file's own orientation turns nothing.
    rgba.img.req_orientation = rgba.img.orientation;

    // Bands of whole strips or tiles, so that no strip or tile is decoded twice.
    std::uint32_t einheit = 0;
    if (TIFFIsTiled(tif.get()))
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &einheit);
    else
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &einheit);
    einheit = std::clamp<std::uint32_t>(einheit, 1, hoehe);
    const std::uint32_t band = std::min(hoehe, std::max<std::uint32_t>(1, 64 / einheit) * einheit);

    const int kanaele = modus == Modus::L ? 1 : 3;
    const std::size_t ausgabe = std::size_t{breite} * hoehe * static_cast<std::size_t>(kanaele);
    const std::size_t puffer = std::size_t{breite} * band * 4;
    // Twice the picture: turning it by its orientation makes a second one.
    if (2 * ausgabe + 2 * puffer > verfuegbar)
        return Fehler{Messfehler::ZuGross, std::to_string(breite) + "x" + std::to_string(hoehe)};

    cv::Mat bild;
    std::vector<std::uint32_t> raster;
    try {
        bild.create(static_cast<int>(hoehe), static_cast<int>(breite), CV_MAKETYPE(CV_8U, kanaele));
        raster.resize(std::size_t{breite} * band);
    } catch (...) {
        return Fehler{Messfehler::ZuGross, "out of memory"};
    }
    for (std::uint32_t y = 0; y < hoehe; y += band) {
        const std::uint32_t zeilen = std::min(band, hoehe - y);
        rgba.img.row_offset = static_cast<int>(y);
        rgba.img.col_offset = 0;
        if (!TIFFRGBAImageGet(&rgba.img, raster.data(), breite, zeilen))
            return Fehler{Messfehler::Beschaedigt,
                          quelle.fehler.empty() ? "TIFF data not readable" : quelle.fehler};
        // Reading past a cut-off file reports an error but may still fill the band with zeros.
        if (!quelle.fehler.empty()) return Fehler{Messfehler::Beschaedigt, quelle.fehler};
        for (std::uint32_t z = 0; z < zeilen; ++z) {
            const std::uint32_t* s = raster.data() + std::size_t{z} * breite;
            unsigned char* d = bild.ptr<unsigned char>(static_cast<int>(y + z));
            for (std::uint32_t x = 0; x < breite; ++x) {
                const std::uint32_t p = s[x];
                const unsigned r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
                if (kanaele == 1) {
                    d[x] = zu_grau_pixel(r, g, b);
                } else {
                    d[3 * x] = static_cast<unsigned char>(r);
                    d[3 * x + 1] = static_cast<unsigned char>(g);
                    d[3 * x + 2] = static_cast<unsigned char>(b);
                }
            }
        }
    }
    return bild;
}

}  // namespace culling::detail
