/*
 * Builds the test pictures as byte vectors in memory and writes each to disk in one go. An RGB
 * matrix is encoded by OpenCV, metadata is added by passing the encoded bytes through Exiv2 and
 * reading them back, and the result goes to bytes_schreiben. The DNG is put together by hand from
 * lists of directory entries, whose sizes must be known before the offsets between its parts can
 * be filled in. tiff_schreiben and xmp_hinzufuegen are different: they let libtiff and Exiv2 work
 * on the file itself. Most failures to encode or write end in an exception, so that a test does
 * not go on with a broken picture.
 */
#include "fixtures.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include <tiffio.h>
#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace culling::fixtures {

fs::path testdaten() {
    // The bytes are copied into a u8string so that the path is read as UTF-8, whatever narrow
    // encoding the platform uses.
    const std::string_view ordner = KADRONA_TESTDATEN;
    return fs::path(std::u8string(ordner.begin(), ordner.end()));
}

cv::Mat testbild(int breite, int hoehe) {
    cv::Mat bild(hoehe, breite, CV_8UC3);
    // With an odd size the right and bottom quadrants take the spare pixel: a width of 5 gives 2
    // columns on the left and 3 on the right.
    const int mx = breite / 2, my = hoehe / 2;
    bild(cv::Rect(0, 0, mx, my)).setTo(cv::Scalar(200, 0, 0));
    bild(cv::Rect(mx, 0, breite - mx, my)).setTo(cv::Scalar(0, 200, 0));
    bild(cv::Rect(0, my, mx, hoehe - my)).setTo(cv::Scalar(0, 0, 200));
    bild(cv::Rect(mx, my, breite - mx, hoehe - my)).setTo(cv::Scalar(230, 230, 230));
    return bild;
}

// Goes over the stored pixels and fetches for each the upright pixel it shows, so no stored pixel
// is left unset.
cv::Mat gespeichert_fuer(const cv::Mat& u, int orientation) {
    const int w = u.cols, h = u.rows;
    // Orientations 5 to 8 swap the axes, so the stored picture has w rows and h columns.
    const bool quer = orientation >= 5 && orientation <= 8;
    cv::Mat s(quer ? w : h, quer ? h : w, u.type());
    // Copying whole elements by their byte size makes this work for grey and colour pictures of
    // any depth.
    const std::size_t groesse = u.elemSize();
    for (int j = 0; j < s.rows; ++j) {
        for (int i = 0; i < s.cols; ++i) {
            // (x, y) of the upright picture that stored pixel (i, j) shows.
            int x = i, y = j;
            switch (orientation) {
                case 2:
                    x = w - 1 - i;
                    y = j;
                    break;
                case 3:
                    x = w - 1 - i;
                    y = h - 1 - j;
                    break;
                case 4:
                    x = i;
                    y = h - 1 - j;
                    break;
                case 5:
                    x = j;
                    y = i;
                    break;
                // Stored row 0 is the right edge of the upright picture. With w = 4 and h = 3 the
                // stored picture has 4 rows of 3, and stored pixel (2, 0) comes from upright (3,
                // 2), the bottom right corner.
                case 6:
                    x = w - 1 - j;
                    y = i;
                    break;
                case 7:
                    x = w - 1 - j;
                    y = h - 1 - i;
                    break;
                case 8:
                    x = j;
                    y = h - 1 - i;
                    break;
                // 1 and values outside 1..8 keep x = i and y = j, which gives a plain copy.
                default:
                    break;
            }
            std::memcpy(s.ptr(j, i), u.ptr(y, x), groesse);
        }
    }
    return s;
}

namespace {

// OpenCV's encoders expect BGR. Pictures without exactly three channels pass through as they are.
cv::Mat fuer_opencv(const cv::Mat& bild) {
    if (bild.channels() != 3) return bild;
    cv::Mat bgr;
    cv::cvtColor(bild, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// The extension selects the encoder and must come in the form endung_von returns, with its dot and
// in lower case. The quality counts for JPEG alone.
std::vector<unsigned char> kodieren(const std::string& endung, const cv::Mat& bild, int qualitaet) {
    std::vector<int> parameter;
    if (endung == ".jpg") parameter = {cv::IMWRITE_JPEG_QUALITY, qualitaet};
    // OpenCV switches to lossless WebP only above 100; 100 itself is still lossy.
    if (endung == ".webp") parameter = {cv::IMWRITE_WEBP_QUALITY, 101};  // lossless
    std::vector<unsigned char> bytes;
    if (!cv::imencode(endung, fuer_opencv(bild), bytes, parameter))
        throw std::runtime_error("imencode " + endung);
    return bytes;
}

std::vector<unsigned char> mit_orientation(const std::vector<unsigned char>& bytes,
                                           int orientation) {
    auto bild = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
    // Reading first keeps the metadata already present, because writeMetadata writes back what the
    // image object holds. That lets mit_orientation and mit_zeit be applied one after the other.
    bild->readMetadata();
    // The cast selects Exiv2's unsigned SHORT type, which EXIF requires for this tag; a plain int
    // would be stored as a LONG.
    bild->exifData()["Exif.Image.Orientation"] = static_cast<std::uint16_t>(orientation);
    bild->writeMetadata();
    Exiv2::BasicIo& io = bild->io();
    // read starts at the current position, so it has to go back to the start to return the whole
    // file.
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf puffer = io.read(static_cast<long>(io.size()));
    return std::vector<unsigned char>(puffer.pData_, puffer.pData_ + puffer.size_);
}

std::vector<unsigned char> mit_zeit(const std::vector<unsigned char>& bytes,
                                    const std::string& datum_zeit, const std::string& subsec) {
    auto bild = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
    bild->readMetadata();
    bild->exifData()["Exif.Photo.DateTimeOriginal"] = datum_zeit;
    // An empty subsec writes nothing, and a sub-second tag already in the picture stays.
    if (!subsec.empty()) bild->exifData()["Exif.Photo.SubSecTimeOriginal"] = subsec;
    bild->writeMetadata();
    Exiv2::BasicIo& io = bild->io();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf puffer = io.read(static_cast<long>(io.size()));
    return std::vector<unsigned char>(puffer.pData_, puffer.pData_ + puffer.size_);
}

// Reduces the spellings of an extension to the one kodieren compares with: "A.JPEG" gives ".jpg"
// and "b.TIF" gives ".tiff".
std::string endung_von(const fs::path& pfad) {
    std::string e = pfad.extension().string();
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char.
    for (auto& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e == ".jpeg") return ".jpg";
    if (e == ".tif") return ".tiff";
    return e;
}

// Little-endian TIFF writer, just enough for a DNG.
struct Eintrag {
    std::uint16_t tag;
    std::uint16_t typ;  // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG
    // Counts values, not bytes: three SHORTs have anzahl 3 and 6 bytes in wert.
    std::uint32_t anzahl;
    // The value already in little-endian bytes; its length must agree with typ and anzahl, as
    // ifd_schreiben does not check it.
    std::vector<unsigned char> wert;
};

void anhaengen16(std::vector<unsigned char>& v, std::uint32_t x) {
    v.push_back(static_cast<unsigned char>(x & 0xff));
    v.push_back(static_cast<unsigned char>((x >> 8) & 0xff));
}
// Low half first: 0x01020304 becomes 04 03 02 01.
void anhaengen32(std::vector<unsigned char>& v, std::uint32_t x) {
    anhaengen16(v, x & 0xffff);
    anhaengen16(v, x >> 16);
}

Eintrag kurz(std::uint16_t tag, std::vector<std::uint32_t> werte) {
    Eintrag e{tag, 3, static_cast<std::uint32_t>(werte.size()), {}};
    for (auto w : werte) anhaengen16(e.wert, w);
    return e;
}
// A LONG fills exactly the four value bytes inside its entry. Offsets can therefore start as 0 and
// be replaced later without changing the size of the directory.
Eintrag lang(std::uint16_t tag, std::uint32_t wert) {
    Eintrag e{tag, 4, 1, {}};
    anhaengen32(e.wert, wert);
    return e;
}
Eintrag bytes_eintrag(std::uint16_t tag, std::vector<unsigned char> werte) {
    return Eintrag{tag, 1, static_cast<std::uint32_t>(werte.size()), std::move(werte)};
}
Eintrag text(std::uint16_t tag, const std::string& s) {
    // The count includes the closing zero byte, so "Kadrona" counts 8.
    Eintrag e{tag, 2, static_cast<std::uint32_t>(s.size() + 1), {}};
    e.wert.assign(s.begin(), s.end());
    e.wert.push_back(0);
    return e;
}

// Must give exactly the number of bytes ifd_schreiben appends, since dng_schreiben computes its
// offsets from it before anything is written.
std::size_t ifd_groesse(const std::vector<Eintrag>& eintraege) {
    // Two bytes for the entry count, 12 per entry and four for the next directory's offset. The 14
    // entries of the raw directory all fit inline, which makes 2 + 168 + 4 = 174. Longer values
    // are added rounded up to an even length, so 11 bytes take 12.
    std::size_t n = 2 + 12 * eintraege.size() + 4;
    for (const auto& e : eintraege)
        if (e.wert.size() > 4) n += (e.wert.size() + 1) & ~std::size_t{1};
    return n;
}

// Offsets are counted from the start of aus, so aus must hold the file from its first byte.
void ifd_schreiben(std::vector<unsigned char>& aus, const std::vector<Eintrag>& eintraege) {
    const std::size_t anfang = aus.size();
    // Longer values follow directly behind the directory, after its closing four bytes.
    std::size_t extern_ab = anfang + 2 + 12 * eintraege.size() + 4;
    std::vector<unsigned char> extern_daten;
    anhaengen16(aus, static_cast<std::uint32_t>(eintraege.size()));
    for (const auto& e : eintraege) {
        anhaengen16(aus, e.tag);
        anhaengen16(aus, e.typ);
        anhaengen32(aus, e.anzahl);
        if (e.wert.size() <= 4) {
            std::vector<unsigned char> feld = e.wert;
            // Short values sit at the front of the field and the rest is zero: a single SHORT 8 is
            // written as 08 00 00 00.
            feld.resize(4, 0);
            aus.insert(aus.end(), feld.begin(), feld.end());
        } else {
            anhaengen32(aus, static_cast<std::uint32_t>(extern_ab + extern_daten.size()));
            extern_daten.insert(extern_daten.end(), e.wert.begin(), e.wert.end());
            // Keeps the next value at an even offset, as TIFF requires, and matches the rounding
            // in ifd_groesse.
            if (extern_daten.size() % 2) extern_daten.push_back(0);
        }
    }
    anhaengen32(aus, 0);  // no next IFD
    aus.insert(aus.end(), extern_daten.begin(), extern_daten.end());
}

}  // namespace

std::vector<unsigned char> jpeg_bytes(const cv::Mat& bild, int qualitaet) {
    return kodieren(".jpg", bild, qualitaet);
}

void bytes_schreiben(const fs::path& pfad, const std::vector<unsigned char>& bytes) {
    std::ofstream f(pfad, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // A failed open also makes the write fail, so this one check covers both.
    if (!f) throw std::runtime_error("cannot write " + pfad.string());
}

void text_schreiben(const fs::path& pfad, const std::string& text) {
    bytes_schreiben(pfad, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<unsigned char> bytes_lesen(const fs::path& pfad) {
    std::ifstream f(pfad, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an exception.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

void bild_schreiben(const fs::path& pfad, const cv::Mat& bild, int orientation, int qualitaet) {
    auto bytes = kodieren(endung_von(pfad), bild, qualitaet);
    // With orientation 0 Exiv2 is not involved, so the encoder's bytes reach the file unchanged.
    if (orientation != 0) bytes = mit_orientation(bytes, orientation);
    bytes_schreiben(pfad, bytes);
}

void xmp_hinzufuegen(const fs::path& pfad) {
    auto bild = Exiv2::ImageFactory::open(pfad.string());
    bild->readMetadata();
    bild->xmpData()["Xmp.dc.title"] = "Probe";
    bild->xmpData()["Xmp.xmp.Rating"] = 3;
    bild->writeMetadata();
}

void aufnahmezeit_schreiben(const fs::path& pfad, const std::string& datum_zeit,
                            const std::string& subsec) {
    // Reads the whole file and then replaces it, so the pixel data is not encoded again.
    bytes_schreiben(pfad, mit_zeit(bytes_lesen(pfad), datum_zeit, subsec));
}

// The file is laid out as header, preview directory, raw directory, preview data and raw data. The
// data is made first, then the sizes give the offsets, and only then are the bytes joined in that
// order.
void dng_schreiben(const fs::path& pfad, const DngOptionen& o) {
    const cv::Mat& v = o.vorschau;
    const bool jpeg = o.art == VorschauArt::Jpeg;
    std::vector<unsigned char> vorschau;
    if (jpeg) {
        vorschau = jpeg_bytes(v, 90);
        if (o.vorschau_exif_orientation != 0)
            vorschau = mit_orientation(vorschau, o.vorschau_exif_orientation);
        // The sub-seconds are written only together with a date; vorschau_subsec alone has no
        // effect.
        if (!o.vorschau_datum_zeit.empty())
            vorschau = mit_zeit(vorschau, o.vorschau_datum_zeit, o.vorschau_subsec);
    } else {
        // A cut-out of a larger picture has gaps between its rows; clone packs them together, as
        // an uncompressed strip needs.
        cv::Mat stetig = v.isContinuous() ? v : v.clone();
        vorschau.assign(stetig.datastart, stetig.dataend);
    }
    std::vector<unsigned char> roh;
    // A diagonal ramp from 400 to 400 + 8 * 63 = 904 that repeats every 64 steps, well below the
    // 4095 given in the raw directory.
    for (int y = 0; y < o.raw_hoehe; ++y)
        for (int x = 0; x < o.raw_breite; ++x) anhaengen16(roh, 400 + 8 * ((x + y) % 64));

    // Compression and colour model depend on the preview: 7 and 6 (JPEG, YCbCr) or 1 and 2
    // (uncompressed, RGB).
    std::vector<Eintrag> ifd0{
        lang(254, 1),
        lang(256, static_cast<std::uint32_t>(v.cols)),
        lang(257, static_cast<std::uint32_t>(v.rows)),
        kurz(258, {8, 8, 8}),
        kurz(259, {jpeg ? 7u : 1u}),
        kurz(262, {jpeg ? 6u : 2u}),
        text(271, "Kadrona"),
        text(272, "Testkamera"),
        lang(273, 0),  // preview offset, set below
    };
    if (o.orientation != 0) ifd0.push_back(kurz(274, {static_cast<std::uint32_t>(o.orientation)}));
    for (auto& e : std::vector<Eintrag>{
             kurz(277, {3}), lang(278, static_cast<std::uint32_t>(v.rows)),
             lang(279, static_cast<std::uint32_t>(vorschau.size())), kurz(284, {1}),
             lang(330, 0),  // SubIFD offset, set below
             bytes_eintrag(50706, {1, 4, 0, 0}), bytes_eintrag(50707, {1, 1, 0, 0}),
             text(50708, "Kadrona Testkamera")})
        ifd0.push_back(std::move(e));
    if (!o.datum_zeit.empty()) ifd0.push_back(text(306, o.datum_zeit));
    // TIFF wants the entries in ascending tag order, but the optional tags were appended where
    // convenient: 306 comes after 50708.
    std::stable_sort(ifd0.begin(), ifd0.end(),
                     [](const Eintrag& a, const Eintrag& b) { return a.tag < b.tag; });

    // This list is not sorted afterwards, so a new entry has to be put in its place by tag number.
    std::vector<Eintrag> sub{
        lang(254, 0),
        lang(256, static_cast<std::uint32_t>(o.raw_breite)),
        lang(257, static_cast<std::uint32_t>(o.raw_hoehe)),
        kurz(258, {16}),
        kurz(259, {1}),
        kurz(262, {32803}),
        lang(273, 0),  // raw offset, set below
        kurz(277, {1}),
        lang(278, static_cast<std::uint32_t>(o.raw_hoehe)),
        lang(279, static_cast<std::uint32_t>(roh.size())),
        kurz(284, {1}),
        kurz(33421, {2, 2}),
        bytes_eintrag(33422, {0, 1, 1, 2}),
        lang(50717, 4095),
    };

    // The header takes 8 bytes. The offsets still being 0 does not matter here, because their
    // entries already have their final size.
    const std::size_t sub_ab = 8 + ifd_groesse(ifd0);
    const std::size_t vorschau_ab = sub_ab + ifd_groesse(sub);
    // An odd preview is followed by one filler byte: 1501 bytes put the raw data 1502 after the
    // preview's start. The same byte is appended below.
    const std::size_t roh_ab = vorschau_ab + vorschau.size() + (vorschau.size() % 2);
    auto setzen = [](std::vector<Eintrag>& ifd, std::uint16_t tag, std::size_t wert) {
        for (auto& e : ifd)
            if (e.tag == tag) {
                e.wert.clear();
                anhaengen32(e.wert, static_cast<std::uint32_t>(wert));
            }
    };
    // The offsets have to be in place before ifd_schreiben copies the values out.
    setzen(ifd0, 273, vorschau_ab);
    setzen(ifd0, 330, sub_ab);
    setzen(sub, 273, roh_ab);

    // Little-endian mark and the TIFF number 42, followed by the offset of the first directory,
    // right behind these 8 bytes.
    std::vector<unsigned char> aus{'I', 'I', 42, 0};
    anhaengen32(aus, 8);
    ifd_schreiben(aus, ifd0);
    ifd_schreiben(aus, sub);
    aus.insert(aus.end(), vorschau.begin(), vorschau.end());
    if (vorschau.size() % 2) aus.push_back(0);
    aus.insert(aus.end(), roh.begin(), roh.end());
    bytes_schreiben(pfad, aus);
}

}  // namespace culling::fixtures

namespace culling::fixtures {

void tiff_schreiben(const fs::path& pfad, const cv::Mat& rgb, int orientation, bool gekachelt) {
    // The copying below takes three bytes per pixel and reads them as Vec3b, which holds for this
    // type only.
    if (rgb.type() != CV_8UC3) throw std::invalid_argument("tiff_schreiben: RGB expected");
    TIFF* tif = TIFFOpen(pfad.c_str(), "w");
    if (!tif) throw std::runtime_error("tiff_schreiben: cannot create " + pfad.string());
    const auto breite = static_cast<std::uint32_t>(rgb.cols),
               hoehe = static_cast<std::uint32_t>(rgb.rows);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, breite);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, hoehe);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (orientation > 0) TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    bool ok = true;
    if (gekachelt) {
        // TIFF tile sides must be multiples of 16.
        constexpr std::uint32_t KACHEL = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, KACHEL);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, KACHEL);
        std::vector<unsigned char> kachel(KACHEL * KACHEL * 3);
        for (std::uint32_t y = 0; y < hoehe; y += KACHEL)
            for (std::uint32_t x = 0; x < breite; x += KACHEL) {
                // Tiles at the right and bottom edge are only partly covered: at width 20 the
                // second tile has 4 picture columns. Without clearing, the rest would show pixels
                // of the tile before.
                std::fill(kachel.begin(), kachel.end(), 0);
                for (std::uint32_t ty = 0; ty < KACHEL && y + ty < hoehe; ++ty)
                    for (std::uint32_t tx = 0; tx < KACHEL && x + tx < breite; ++tx) {
                        const auto& p =
                            rgb.at<cv::Vec3b>(static_cast<int>(y + ty), static_cast<int>(x + tx));
                        std::memcpy(&kachel[(ty * KACHEL + tx) * 3], &p[0], 3);
                    }
                // After a first failure ok stays false and no further tile is written.
                ok = ok && TIFFWriteTile(tif, kachel.data(), x, y, 0, 0) >= 0;
            }
    } else {
        // Strips of 8 rows; a height of 20 gives strips of 8, 8 and 4.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
        for (std::uint32_t y = 0; y < hoehe; ++y)
            ok =
                ok && TIFFWriteScanline(
                          tif, const_cast<unsigned char*>(rgb.ptr(static_cast<int>(y))), y, 0) >= 0;
    }
    // Closing writes the directory and frees the handle, so it comes before the exception.
    TIFFClose(tif);
    if (!ok) throw std::runtime_error("tiff_schreiben: write failed for " + pfad.string());
}

// Takes three channels only, as the colour conversion rejects grey, and leaves the quality at
// OpenCV's default.
std::vector<unsigned char> jpeg_progressiv_bytes(const cv::Mat& bild) {
    cv::Mat bgr;
    cv::cvtColor(bild, bgr, cv::COLOR_RGB2BGR);
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", bgr, bytes, {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
    return bytes;
}

}  // namespace culling::fixtures
