// RAW files through LibRaw: size record, flip and the embedded preview, never the raw data.
#include <memory>
#include <string>

#include "culling/bild/intern/bild_intern.h"

#ifdef KADRONA_MIT_RAW
#include <libraw/libraw.h>
#endif

namespace culling::detail {

#ifdef KADRONA_MIT_RAW

namespace {

// LibRaw objects are large (hundreds of KB): one on the heap per call, closed on every path.
struct RawDatei {
    std::unique_ptr<LibRaw> lr = std::make_unique<LibRaw>(0);
    ~RawDatei() { lr->recycle(); }
};

struct ThumbFreigeben {
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};

Fehler raw_fehler(const char* schritt, int code) {
    return Fehler{Messfehler::RawVorschau, std::string(schritt) + ": " + libraw_strerror(code)};
}

Ergebnis<cv::Mat> bitmap_bild(const libraw_processed_image_t& t, Modus modus) {
    if (t.width == 0 || t.height == 0 || (t.colors != 1 && t.colors != 3) ||
        (t.bits != 8 && t.bits != 16))
        return Fehler{Messfehler::RawVorschau, "unsupported bitmap preview"};
    const std::size_t noetig = std::size_t{t.width} * t.height * t.colors * (t.bits / 8);
    if (t.data_size < noetig) return Fehler{Messfehler::RawVorschau, "bitmap preview too short"};
    const int typ = CV_MAKETYPE(t.bits == 8 ? CV_8U : CV_16U, t.colors);
    const cv::Mat ansicht(t.height, t.width, typ, const_cast<unsigned char*>(t.data));
    cv::Mat bild;
    if (t.bits == 16)
        ansicht.convertTo(bild, CV_MAKETYPE(CV_8U, t.colors), 1.0 / 257.0);
    else
        bild = ansicht.clone();
    if (modus == Modus::L) return zu_grau(bild);
    if (bild.channels() == 1) cv::merge(std::vector<cv::Mat>{bild, bild, bild}, bild);
    return bild;
}

}  // namespace

Ergebnis<RawRoh> raw_lesen(const fs::path& pfad, Modus modus, int kante) {
    std::error_code ec;
    const auto status = fs::status(pfad, ec);
    if (!fs::exists(status)) return Fehler{Messfehler::DateiFehlt, "no file at the path"};
    if (!fs::is_regular_file(status)) return Fehler{Messfehler::NichtLesbar, "not a regular file"};
    RawDatei raw;
    LibRaw& lr = *raw.lr;
    // LibRaw reads through the file itself: the header and the preview, never the raw data, so
    // a 50 MB RAW costs what a small one does.
    // (A wide path on Windows, where LibRaw is built with LIBRAW_WIN32_UNICODEPATHS.)
    int rc = lr.open_file(pfad.c_str());
    if (rc != LIBRAW_SUCCESS) return raw_fehler("open", rc);
    auto* eingabe = lr.get_internal_data_pointer()->internal_data.input;
    const std::int64_t dateigroesse = eingabe ? eingabe->size() : 0;

    RawRoh roh;
    const auto& s = lr.imgdata.sizes;
    roh.flip = s.flip;
    roh.breite = s.iwidth != 0 ? s.iwidth : s.width;
    roh.hoehe = s.iheight != 0 ? s.iheight : s.height;
    roh.thumb_orientation = 1;
    roh.zeitstempel = static_cast<std::int64_t>(lr.imgdata.other.timestamp);

    const libraw_thumbnail_t& t = lr.imgdata.thumbnail;
    // The preview is read into memory whole: it must fit the budget beside its decoded image.
    if (t.tlength > DEKODER_BUDGET / 4) return Fehler{Messfehler::ZuGross, "preview too large"};
    rc = lr.unpack_thumb();
    if (rc != LIBRAW_SUCCESS) return raw_fehler("thumbnail", rc);
    // LibRaw reads a preview up to 16 KB past the end of a cut-off file and leaves the missing
    // bytes undefined; such a preview would be measured as random pixels.
    const auto anfang = lr.get_internal_data_pointer()->internal_data.toffset;
    if ((t.tformat == LIBRAW_THUMBNAIL_JPEG || t.tformat == LIBRAW_THUMBNAIL_BITMAP) &&
        (anfang < 0 ||
         static_cast<std::uint64_t>(anfang) + t.tlength > static_cast<std::uint64_t>(dateigroesse)))
        return Fehler{Messfehler::RawVorschau, "preview cut off"};
    if (t.tformat == LIBRAW_THUMBNAIL_JPEG) {
        // The JPEG straight from the file: dcraw_make_mem_thumb would put an EXIF block derived
        // from the flip in front of the preview's own, hiding the preview's own orientation.
        if (!t.thumb || t.tlength == 0) return Fehler{Messfehler::RawVorschau, "empty preview"};
        const Bytes jpeg(reinterpret_cast<const unsigned char*>(t.thumb), t.tlength);
        if (format_erkennen(jpeg) != Format::Jpeg)
            return Fehler{Messfehler::RawVorschau, "preview is no JPEG"};
        auto bild = jpeg_dekodieren(jpeg, modus, kante, kante, DEKODER_BUDGET - t.tlength);
        if (!bild) {
            Fehler f = bild.fehler();
            if (f.art != Messfehler::ZuGross) f.art = Messfehler::RawVorschau;
            return f;
        }
        roh.bild = std::move(bild.wert());
        roh.thumb_exif = exif_lesen(jpeg);
        roh.thumb_orientation = roh.thumb_exif.orientation;
        return roh;
    }

    int fehler = 0;
    std::unique_ptr<libraw_processed_image_t, ThumbFreigeben> thumb(
        lr.dcraw_make_mem_thumb(&fehler));
    if (!thumb) return raw_fehler("thumbnail", fehler);
    if (thumb->type != LIBRAW_IMAGE_BITMAP)
        return Fehler{Messfehler::RawVorschau, "unknown preview type"};
    if (static_cast<std::int64_t>(thumb->width) * thumb->height > MAX_PIXEL)
        return Fehler{Messfehler::ZuGross, "bitmap preview"};
    auto bild = bitmap_bild(*thumb, modus);
    if (!bild) return bild.fehler();
    roh.bild = std::move(bild.wert());
    return roh;
}

#else

Ergebnis<RawRoh> raw_lesen(const fs::path& pfad, Modus, int) {
    std::error_code ec;
    if (!fs::exists(fs::status(pfad, ec)))
        return Fehler{Messfehler::DateiFehlt, "no file at the path"};
    return Fehler{Messfehler::RawBibliothek, "built without LibRaw"};
}

#endif

}  // namespace culling::detail
