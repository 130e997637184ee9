// JPEG decoding through libjpeg(-turbo) itself: its warning codes tell a file that ends early
// from a harmless glitch, and its memory manager can be held to a limit.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "culling/bild/intern/bild_intern.h"

namespace culling::detail {

std::string jpeg_version() {
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
    return "libjpeg-turbo " + std::to_string(LIBJPEG_TURBO_VERSION_NUMBER);
#else
    return "libjpeg " + std::to_string(JPEG_LIB_VERSION);
#endif
}

namespace {

// Crafted progressive files can hold endless scans; real ones have a dozen.
constexpr int MAX_SCANS = 500;
// Row buffers, Huffman tables and the like beside the image and the coefficients.
constexpr std::size_t KLEINKRAM = std::size_t{8} << 20;

// Strongest of 1/8, 1/4, 1/2 that keeps both sides at least as large as wanted.
int teiler_waehlen(int breite, int hoehe, int wunsch_b, int wunsch_h) {
    if (wunsch_b <= 0 || wunsch_h <= 0) return 1;
    for (int teiler : {8, 4, 2}) {
        if (static_cast<long long>(breite) >= static_cast<long long>(teiler) * wunsch_b &&
            static_cast<long long>(hoehe) >= static_cast<long long>(teiler) * wunsch_h)
            return teiler;
    }
    return 1;
}

// Photoshop writes CMYK JPEGs with inverted values: 255 means no ink.
cv::Mat cmyk_zu_rgb(const cv::Mat& cmyk) {
    cv::Mat rgb(cmyk.rows, cmyk.cols, CV_8UC3);
    for (int y = 0; y < cmyk.rows; ++y) {
        const unsigned char* s = cmyk.ptr<unsigned char>(y);
        unsigned char* d = rgb.ptr<unsigned char>(y);
        for (int x = 0; x < cmyk.cols; ++x, s += 4, d += 3) {
            const int k = s[3];
            d[0] = static_cast<unsigned char>((s[0] * k + 127) / 255);
            d[1] = static_cast<unsigned char>((s[1] * k + 127) / 255);
            d[2] = static_cast<unsigned char>((s[2] * k + 127) / 255);
        }
    }
    return rgb;
}

// libjpeg reports through these callbacks; everything in here is plain data, because a fatal
// error leaves through longjmp.
struct Meldungen {
    jpeg_error_mgr mgr;
    jpeg_progress_mgr fortschritt;
    std::jmp_buf sprung;
    bool daten_fehlen = false;  // the scan data ended early
    bool zu_viele_scans = false;
    char text[JMSG_LENGTH_MAX] = {};
};

Meldungen& meldungen(j_common_ptr cinfo) { return *reinterpret_cast<Meldungen*>(cinfo->err); }

void abbrechen(j_common_ptr cinfo) {
    Meldungen& m = meldungen(cinfo);
    (*cinfo->err->format_message)(cinfo, m.text);
    std::longjmp(m.sprung, 1);
}

void melden(j_common_ptr cinfo, int stufe) {
    if (stufe >= 0) return;  // trace output
    Meldungen& m = meldungen(cinfo);
    ++cinfo->err->num_warnings;
    // The end of the file, or a marker in the middle of a scan (a file cut and closed with an
    // end marker): the rest of the picture would be measured as flat grey. Other warnings
    // (stray bytes between markers, a damaged restart interval) still leave a usable picture.
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
        if (!m.daten_fehlen) (*cinfo->err->format_message)(cinfo, m.text);
        m.daten_fehlen = true;
    }
}

void fortschritt_pruefen(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MAX_SCANS) {
        meldungen(cinfo).zu_viele_scans = true;
        std::strcpy(meldungen(cinfo).text, "too many scans");
        std::longjmp(meldungen(cinfo).sprung, 1);
    }
}

// Memory the decoder keeps for the whole image of a progressive or multi-scan file: every
// coefficient at full resolution, whatever the output scale.
std::size_t koeffizienten_bytes(const jpeg_decompress_struct& cinfo) {
    std::size_t bloecke = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& k = cinfo.comp_info[i];
        bloecke += static_cast<std::size_t>(k.width_in_blocks) * k.height_in_blocks;
    }
    return bloecke * sizeof(JBLOCK);
}

enum class Ende { Ok, Fehler, ZuGross, Beschaedigt };

struct Auftrag {
    Bytes daten;
    Modus modus;
    int wunsch_breite, wunsch_hoehe;
    std::size_t verfuegbar;  // bytes this decode may take, image included
};

// The decode proper. Only plain data lives in this frame besides what the caller owns, so a
// longjmp out of libjpeg skips no destructor.
Ende dekodieren(jpeg_decompress_struct& cinfo, Meldungen& m, const Auftrag& a, cv::Mat& bild,
                bool& cmyk, std::string& grund) {
    if (setjmp(m.sprung)) {
        grund = m.text;
        return m.zu_viele_scans ? Ende::Beschaedigt : Ende::Fehler;
    }
    jpeg_mem_src(&cinfo, a.daten.data(), static_cast<unsigned long>(a.daten.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        grund = "JPEG without image";
        return Ende::Beschaedigt;
    }
    if (cinfo.image_width == 0 || cinfo.image_height == 0) {
        grund = "JPEG without size";
        return Ende::Beschaedigt;
    }
    const std::int64_t pixel = static_cast<std::int64_t>(cinfo.image_width) * cinfo.image_height;
    if (pixel > MAX_PIXEL) {
        grund = std::to_string(cinfo.image_width) + "x" + std::to_string(cinfo.image_height);
        return Ende::ZuGross;
    }

    const int teiler =
        teiler_waehlen(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height),
                       a.wunsch_breite, a.wunsch_hoehe);
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(teiler);
    cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg cannot turn CMYK into RGB or grey; it hands out CMYK and we convert.
    cinfo.out_color_space = cmyk ? JCS_CMYK : a.modus == Modus::L ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_calc_output_dimensions(&cinfo);

    // Everything counted before a byte is decoded: a few kilobytes can claim gigabytes.
    const std::size_t ausgabe = static_cast<std::size_t>(cinfo.output_width) * cinfo.output_height *
                                static_cast<std::size_t>(cinfo.out_color_components);
    const std::size_t koeffizienten =
        jpeg_has_multiple_scans(&cinfo) ? koeffizienten_bytes(cinfo) : 0;
    // Twice the picture: turning it by its orientation makes a second one.
    if (2 * ausgabe + koeffizienten + KLEINKRAM > a.verfuegbar) {
        grund = std::to_string(cinfo.image_width) + "x" + std::to_string(cinfo.image_height) +
                " needs " + std::to_string((ausgabe + koeffizienten) >> 20) + " MB";
        return Ende::ZuGross;
    }
    // The decoder's own allocations stay within what is left; beyond it, it fails.
    cinfo.mem->max_memory_to_use = static_cast<long>(a.verfuegbar - 2 * ausgabe);

    jpeg_start_decompress(&cinfo);
    bild.create(static_cast<int>(cinfo.output_height), static_cast<int>(cinfo.output_width),
                CV_MAKETYPE(CV_8U, cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW zeile = bild.ptr<unsigned char>(static_cast<int>(cinfo.output_scanline));
        if (jpeg_read_scanlines(&cinfo, &zeile, 1) != 1) break;
    }
    if (cinfo.output_scanline < cinfo.output_height) {
        grund = "JPEG ends early";
        return Ende::Beschaedigt;
    }
    jpeg_finish_decompress(&cinfo);
    if (m.daten_fehlen) {
        grund = m.text;
        return Ende::Beschaedigt;
    }
    return Ende::Ok;
}

struct Dekompression {
    jpeg_decompress_struct cinfo{};
    Meldungen m;
    bool angelegt = false;
    ~Dekompression() {
        if (angelegt) jpeg_destroy_decompress(&cinfo);
    }
};

}  // namespace

Ergebnis<cv::Mat> jpeg_dekodieren(Bytes daten, Modus modus, int wunsch_breite, int wunsch_hoehe,
                                  std::size_t verfuegbar) {
    if (daten.empty()) return Fehler{Messfehler::Beschaedigt, "empty JPEG"};
    Dekompression d;
    d.cinfo.err = jpeg_std_error(&d.m.mgr);
    d.m.mgr.error_exit = abbrechen;
    d.m.mgr.emit_message = melden;
    d.m.fortschritt.progress_monitor = fortschritt_pruefen;
    if (setjmp(d.m.sprung)) return Fehler{Messfehler::NichtLesbar, d.m.text};
    jpeg_create_decompress(&d.cinfo);
    d.angelegt = true;
    d.cinfo.progress = &d.m.fortschritt;

    cv::Mat bild;
    bool cmyk = false;
    std::string grund;
    Ende ende = Ende::Fehler;
    try {
        ende = dekodieren(d.cinfo, d.m, {daten, modus, wunsch_breite, wunsch_hoehe, verfuegbar},
                          bild, cmyk, grund);
    } catch (const std::bad_alloc&) {
        return Fehler{Messfehler::ZuGross, "out of memory"};
    } catch (const cv::Exception& e) {
        return Fehler{Messfehler::ZuGross, e.what()};
    }
    switch (ende) {
        case Ende::Ok:
            break;
        case Ende::ZuGross:
            return Fehler{Messfehler::ZuGross, grund};
        case Ende::Beschaedigt:
        case Ende::Fehler:
            // Out of the memory limit is the decoder's JERR_OUT_OF_MEMORY or, for the whole-image
            // buffers, its refusal to use a temporary file.
            if (d.cinfo.err->msg_code == JERR_OUT_OF_MEMORY ||
                d.cinfo.err->msg_code == JERR_NO_BACKING_STORE)
                return Fehler{Messfehler::ZuGross, grund};
            return Fehler{Messfehler::Beschaedigt, grund};
    }
    if (cmyk) {
        bild = cmyk_zu_rgb(bild);
        if (modus == Modus::L) bild = zu_grau(bild);
    }
    return bild;
}

}  // namespace culling::detail
