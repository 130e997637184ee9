// How well the two checks judge as a photographer would, on a labelled set of shoots made from
// the real test portraits: precision, recall and the share rejected per kind of frame, for the
// standard check and the accurate one, and the time each takes to measure.
//
//   bench_genauigkeit [--ordner DIR] [--shootings N] [--saat N] [--tsv FILE] [--strenge S]
//                     [--threads T]
//
// The set is built once into DIR (default /tmp/kadrona_genauigkeit, or KADRONA_GENAUIGKEIT_ORDNER)
// and rebuilt when its recipe changed. It is deterministic: the same recipe gives the same files;
// another --saat gives another set of the same kinds (to check constants on frames they were not
// chosen on).
// Each shoot is a folder of camera-size JPEGs (longer side 6000) with capture times in their EXIF
// data: poses of two to four frames shot 0.4 s apart (so they form series), a pause between
// poses. About 70 % of the frames are keepers and 30 % rejects:
//   keep:   scharf (plain sharp), tiefe (shallow depth of field: all but the main face blurred),
//           iso (high-ISO noise), lowkey (exposure x0.4)
//   reject: defokus (out of focus), bewegung (motion blur of 9 px), fehlfokus (missed focus: only
//           the faces blurred), rauschen_unscharf (blurred, then noise), augen_zu (the real photo
//           with closed eyes)
// Degradations are sized in pixels of the measuring size (longer side 1600). Between the frames
// of a pose the crop moves a little and the exposure changes; poses differ by crop and some are
// mirrored. Single-person shoots use one portrait, mixed shoots several (also pictures without a
// face).
//
// Prints per kind the share rejected by each check, then precision, recall, good frames
// rejected, open eyes judged closed, whole sharp series rejected and the measuring time.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <turbojpeg.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/grund/sprache.h"
#include "culling/lauf/durchlauf.h"
#include "culling/messen/gesichtsnetz.h"
#include "culling/messen/messen.h"
#include "culling/messen/messen_genau.h"
#include "culling/urteil/urteil_genau.h"

namespace fs = std::filesystem;
using namespace culling;

namespace {

// Raise with every change to the recipe below: the set is then built again.
constexpr int REZEPT = 2;
constexpr int ARBEITSKANTE = 1600;  // degradations are sized at this scale
// Part of the text from rezept_text(), so a new value here rebuilds the set by itself.
// ARBEITSKANTE, the source tables and the kind shares are not in that text; changing one of those
// needs a higher REZEPT.
constexpr int KAMERAKANTE = 6000;
// Also the zero point of the noise seeds in set_bauen(): with this seed the offset between seeds
// is 0.
constexpr std::uint32_t STANDARD_SAAT = 20240601;

// Every random choice comes from this generator through zufall(): std::mt19937 is the same on
// every platform, the standard distributions are not.
struct Zufall {
    std::mt19937 gen;
    explicit Zufall(std::uint32_t saat) : gen(saat) {}
    // The divisor is 2^32 and the largest draw is 2^32 - 1, so the result stays below 1. ganz(n)
    // relies on that: truncating can give n - 1 at most, which makes its result usable as an
    // index.
    double zahl() { return double(gen()) / 4294967296.0; }  // [0, 1)
    double zwischen(double a, double b) { return a + (b - a) * zahl(); }
    int ganz(int n) { return int(zahl() * n); }  // [0, n)
};

// A loaded source picture with its face boxes. An empty gesicht marks a picture without a person;
// art_waehlen() and the truth file both go by that.
struct Quelle {
    std::string name;
    cv::Mat bgr;                   // upright, longer side ARBEITSKANTE
    cv::Rect2f gesicht;            // largest face at that scale; empty without one
    std::vector<cv::Rect2f> alle;  // every face
    bool augen_zu = false;         // the real photo with closed eyes
};

// The order counts: single-person shoots take their portrait by index, so inserting or moving an
// entry changes which person a shoot shows. A stem containing "eyes-closed" marks the real
// closed-eye photo; "eyes-half-closed" does not match.
const char* const QUELLEN_GESICHT[] = {
    "portraits/facerec_biden2.jpg",
    "portraits/facerec_obama.jpg",
    "portraits/facerec_obama3.jpg",
    "portraits/facerec_two_people.jpg",
    "portraits/immich_portrait_curie.jpg",
    "portraits/kodak_kodim04.png",
    "portraits/kodak_kodim15.png",
    "portraits/matplotlib_grace_hopper.jpg",
    "portraits/max_emotion_angry_eyes-closed.jpg",
    "portraits/max_emotion_group.jpg",
    "portraits/max_emotion_happy-baby_eyes-narrowed.jpg",
    "portraits/max_emotion_neutral.jpg",
    "portraits/max_emotion_sad-baby.jpg",
    "portraits/max_recognizer_Chris.jpg",
    "portraits/max_recognizer_Paul.jpg",
    "portraits/mei_Canon_EOS_D60_kayaks.jpg",
    "portraits/mei_Canon_PowerShot_A560_group.jpg",
    "portraits/mei_Issue247-2_burst_really-a-jpeg.jpg",
    "portraits/mei_Issue247-3_burst_really-a-jpeg.jpg",
    "portraits/mei_Issue247-4_burst_really-a-jpeg.jpg",
    "portraits/mei_Konica_Q-M100_1_eyes-half-closed.jpg",
    "portraits/mei_Panasonic_DMC-FZ18_eyes-downcast_orient6.jpg",
    "portraits/skimage_astronaut.png",
    "portraits/thumbor_Giunchedi_Filippo_2015.jpg",
};
// Sharp pictures without a person, for the mixed shoots.
const char* const QUELLEN_OHNE[] = {
    "portraits/sharp_webp-gallery-4_no-face.webp",
    "portraits/thumbor_no_face.jpg",
    "orientation/recurser_Landscape_1.jpg",
    "orientation/digicam_Canon_350D_MG_9381_orient8.jpg",
};

// The values index ART_NAME, and loops over the kinds run from 0 to AugenZu. A new kind therefore
// goes before AugenZu, with its name at the same position in ART_NAME.
enum class Art {
    Scharf,
    Tiefe,
    Iso,
    Lowkey,
    Defokus,
    Bewegung,
    Fehlfokus,
    RauschenUnscharf,
    AugenZu
};
// These names are written to wahrheit.tsv and matched again in wahrheit_lesen(). After renaming
// one, raise REZEPT: a stored name without a match would be read back as Scharf, the default of
// Bild.
const char* const ART_NAME[] = {"scharf",  "tiefe",    "iso",       "lowkey",
                                "defokus", "bewegung", "fehlfokus", "rauschen_unscharf",
                                "augen_zu"};
// Decides which frames count as keepers in the evaluation; a kind not listed here counts as a
// reject.
bool ist_gut(Art a) {
    return a == Art::Scharf || a == Art::Tiefe || a == Art::Iso || a == Art::Lowkey;
}

// One frame with its truth. datei, for example "s01/DSC_0001.JPG", is also the key under which
// pruefen() stores the verdict, so both must be built the same way.
struct Bild {
    std::string datei;  // relative to the set folder
    int shooting = 0, pose = 0;
    Art art = Art::Scharf;
    std::string quelle;
    bool gesicht = false;
};

// Builds the kernel of an out-of-focus blur, a filled disk. Radius 2.5 gives r = 3 and a 7 x 7
// kernel.
cv::Mat scheibe(double radius) {
    const int r = int(std::ceil(radius));
    cv::Mat k = cv::Mat::zeros(2 * r + 1, 2 * r + 1, CV_32F);
    // Supersampled disk: the edge pixels get their covered share.
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            int drin = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Sixteen sample points per pixel at offsets -0.375, -0.125, 0.125 and 0.375
                    // from its centre. With radius 2.5 the pixel at (2, 1) has 12 of them inside
                    // the disk and gets the weight 0.75.
                    const double px = x - 0.375 + 0.25 * sx, py = y - 0.375 + 0.25 * sy;
                    drin += px * px + py * py <= radius * radius;
                }
            k.at<float>(y + r, x + r) = float(drin) / 16.0f;
        }
    // Scaled to the sum 1, so that blurring leaves the mean brightness as it was and the kind
    // differs from a sharp frame in sharpness alone.
    return k / cv::sum(k)[0];
}

// Builds the kernel of a straight motion blur. The extra cell in r leaves room for the right and
// lower neighbours that each point writes to: length 9 gives r = 6, a 13 x 13 kernel whose points
// lie between 2 and 10 on either axis.
cv::Mat linie(double laenge, double winkel_grad) {
    const int r = int(std::ceil(laenge / 2.0)) + 1;
    cv::Mat k = cv::Mat::zeros(2 * r + 1, 2 * r + 1, CV_32F);
    const double w = winkel_grad * CV_PI / 180.0;
    for (int i = 0; i <= 64; ++i) {
        // Walks 65 points along the line, centred on the kernel. The span is one pixel shorter
        // than the length because each point already spreads over a pixel's width: for length 9, t
        // runs from -4 to 4 in steps of 0.125.
        const double t = (i / 64.0 - 0.5) * (laenge - 1.0);
        const double x = r + t * std::cos(w), y = r + t * std::sin(w);
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        // Each point is shared among its four neighbouring cells by distance, which keeps slanted
        // lines smooth. A point at x = 6.25, y = 6 adds 0.75 to column 6 and 0.25 to column 7.
        k.at<float>(y0, x0) += float((1 - fx) * (1 - fy));
        k.at<float>(y0, x0 + 1) += float(fx * (1 - fy));
        k.at<float>(y0 + 1, x0) += float((1 - fx) * fy);
        k.at<float>(y0 + 1, x0 + 1) += float(fx * fy);
    }
    return k / cv::sum(k)[0];
}

cv::Mat falten(const cv::Mat& bild, const cv::Mat& kern) {
    cv::Mat aus;
    // filter2D correlates and does not flip the kernel; that makes no difference here because the
    // disk and the line are symmetric about their centre. The reflected border keeps the picture
    // edges from darkening.
    cv::filter2D(bild, aus, -1, kern, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
    return aus;
}

// A soft ellipse over the head around the face box: 1 inside, 0 outside.
cv::Mat kopfmaske(cv::Size groesse, const cv::Rect2f& gesicht) {
    cv::Mat maske = cv::Mat::zeros(groesse, CV_32F);
    // The centre lies above the middle of the box and the half axes are larger than half the box,
    // so hair and chin are covered too. A box 200 wide and 250 high starting at y = 200 gets its
    // centre at y = 305 and reaches from about 93 to 517.
    const cv::Point2f mitte(gesicht.x + gesicht.width / 2, gesicht.y + gesicht.height * 0.42f);
    cv::ellipse(maske, mitte, cv::Size2f(gesicht.width * 0.72f, gesicht.height * 0.85f) * 1.0f, 0,
                0, 360, cv::Scalar(1.0), -1, cv::LINE_AA);
    // The soft edge grows with the face, with a sigma of 8 % of its width but at least 2 pixels:
    // 16 for a width of 200, 2 for a width of 20. A hard edge would itself be a sharp contour in
    // the picture.
    cv::GaussianBlur(maske, maske, cv::Size(0, 0), std::max(2.0, gesicht.width * 0.08));
    return maske;
}

// Blends two pictures of the same size: innen where the mask is 1, aussen where it is 0, a
// weighted mix between.
cv::Mat mischen(const cv::Mat& innen, const cv::Mat& aussen, const cv::Mat& maske) {
    cv::Mat a, b, m3;
    innen.convertTo(a, CV_32FC3);
    aussen.convertTo(b, CV_32FC3);
    // Mat::mul multiplies element by element and needs equal types, so the single-channel mask is
    // repeated for the three colour channels.
    cv::Mat kanaele[] = {maske, maske, maske};
    cv::merge(kanaele, 3, m3);
    cv::Mat aus = a.mul(m3) + b.mul(cv::Scalar::all(1.0) - m3);
    aus.convertTo(aus, CV_8UC3);
    return aus;
}

// Adds normally distributed noise in float, so that values below 0 or above 255 are clipped just
// once, in the conversion back to 8 bits.
cv::Mat rauschen(const cv::Mat& bild, double sigma, std::uint32_t saat) {
    cv::Mat f;
    bild.convertTo(f, CV_32FC3);
    // A generator of its own, seeded per frame: the noise depends on saat and the picture size
    // alone, not on how many numbers were drawn from Zufall before. The two fills below share it,
    // so swapping them would change the files.
    cv::RNG rng(saat);
    // Mostly luminance noise, a little colour noise, as a camera's high ISO looks.
    cv::Mat hell(bild.size(), CV_32F), farbe(bild.size(), CV_32FC3);
    rng.fill(hell, cv::RNG::NORMAL, 0.0, sigma);
    rng.fill(farbe, cv::RNG::NORMAL, 0.0, sigma * 0.35);
    cv::Mat hell3;
    // The same brightness noise goes into all three channels and leaves the colour balance alone;
    // farbe differs per channel and is weaker, 2.8 against 8 for sigma 8.
    cv::Mat kanaele[] = {hell, hell, hell};
    cv::merge(kanaele, 3, hell3);
    f += hell3 + farbe;
    cv::Mat aus;
    f.convertTo(aus, CV_8UC3);
    return aus;
}

// The EXIF block of a camera: DateTimeOriginal and SubSecTimeOriginal in the Exif IFD.
std::vector<unsigned char> exif_zeit(const std::string& datum_zeit, const std::string& subsec) {
    // Offsets inside the block count from the "II" mark, the first byte of t. The APP1 header is
    // therefore put in front at the very end, when the offsets are already written.
    std::vector<unsigned char> t;
    auto u16 = [&](unsigned v) {
        t.push_back(v & 0xFF);
        t.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](unsigned v) {
        for (int i = 0; i < 4; ++i) t.push_back((v >> (8 * i)) & 0xFF);
    };
    // "II" announces little-endian numbers, 42 is the fixed TIFF mark, and the next value says
    // that the first directory starts at byte 8.
    t = {'I', 'I', 42, 0};
    u32(8);
    // IFD0 at 8: one entry, the Exif IFD pointer; next IFD none. 8 + 2 + 12 + 4 = 26.
    u16(1);
    // Each entry has 12 bytes: tag, type, count, and the value or its offset. Here it is type 4 (a
    // 32-bit number), count 1, pointing at the Exif directory at byte 26.
    u16(0x8769), u16(4), u32(1), u32(26);
    u32(0);
    // Exif IFD at 26: two entries; the date text after it at 26 + 2 + 24 + 4 = 56.
    u16(2);
    // Text type with 20 bytes, 19 characters and the closing zero. That is more than the four
    // value bytes of an entry, so the entry holds the offset 56 instead.
    u16(0x9003), u16(2), u32(20), u32(56);
    // Three digits and a closing zero just fit into the four value bytes, so this text needs no
    // offset. A longer text would have to be stored outside the entry and would break the layout
    // computed here.
    std::string sub = subsec.substr(0, 3);
    u16(0x9291), u16(2), u32(unsigned(sub.size() + 1));
    // Writes four bytes in each case, filled up with zeros, so the entry keeps its 12 bytes and
    // the date text stays at offset 56 even for a shorter fraction.
    for (std::size_t i = 0; i < 4; ++i) t.push_back(i < sub.size() ? (unsigned char)sub[i] : 0);
    u32(0);
    // The count above is fixed at 20, so datum_zeit must have at least 19 characters, as in
    // "2024:06:01 10:15:30"; longer text is cut.
    for (char c : datum_zeit.substr(0, 19)) t.push_back((unsigned char)c);
    t.push_back(0);
    // The segment length counts its own two bytes and the six of "Exif" with two zeros, but not
    // the marker FF E1. With 76 bytes in t it is 84. JPEG wants it high byte first, unlike the
    // little-endian numbers inside the block.
    const std::size_t laenge = t.size() + 8;
    const unsigned char kopf[] = {0xFF,
                                  0xE1,
                                  (unsigned char)(laenge >> 8),
                                  (unsigned char)(laenge & 0xFF),
                                  'E',
                                  'x',
                                  'i',
                                  'f',
                                  0,
                                  0};
    t.insert(t.begin(), std::begin(kopf), std::end(kopf));
    return t;
}

// Encodes the picture with TurboJPEG and splices the finished EXIF segment into the bytes before
// writing them, as the encoder call itself takes no metadata.
void jpeg_schreiben(const fs::path& ziel, const cv::Mat& bgr,
                    const std::vector<unsigned char>& exif) {
    tjhandle tj = tjInitCompress();
    unsigned char* puffer = nullptr;
    unsigned long laenge = 0;
    // With puffer null and no flags, TurboJPEG allocates the output itself; it has to be released
    // with tjFree, which happens after the bytes are copied. bgr.step is passed as the row length,
    // so rows with padding are read correctly too.
    if (tjCompress2(tj, bgr.data, bgr.cols, int(bgr.step), bgr.rows, TJPF_BGR, &puffer, &laenge,
                    TJSAMP_422, 92, 0) != 0) {
        tjDestroy(tj);
        throw std::runtime_error("JPEG encoding failed");
    }
    std::vector<unsigned char> bytes(puffer, puffer + laenge);
    tjFree(puffer);
    tjDestroy(tj);
    // The first two bytes are the start-of-image marker. The EXIF segment goes directly behind it,
    // where the Exif standard expects it.
    bytes.insert(bytes.begin() + 2, exif.begin(), exif.end());
    std::ofstream(ziel, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Scales the longer side to kante and keeps the aspect ratio: 1600 x 1067 to 6000 has the factor
// 3.75 and gives 6000 x 4001. The lower limit of 1 keeps a very narrow picture from rounding to an
// empty size, which resize rejects.
cv::Mat auf_kante(const cv::Mat& bild, int kante) {
    const double f = double(kante) / std::max(bild.cols, bild.rows);
    cv::Mat aus;
    cv::resize(bild, aus,
               cv::Size(std::max(1, int(std::lround(bild.cols * f))),
                        std::max(1, int(std::lround(bild.rows * f)))),
               0, 0, f < 1.0 ? cv::INTER_AREA : cv::INTER_CUBIC);
    return aus;
}

// Loads one of the two source lists at ARBEITSKANTE. Sources that cannot be used are left out
// without a message, so the result may be shorter than the table and the caller must handle an
// empty one.
std::vector<Quelle> quellen_laden(const fs::path& testdaten, bool mit_gesicht) {
    std::vector<Quelle> quellen;
    auto laden = [&](const char* rel, bool gesicht) {
        Quelle q;
        q.name = fs::path(rel).stem().string();
        const cv::Mat bild = cv::imread((testdaten / rel).string(), cv::IMREAD_COLOR);
        // Leaves just the lambda: this source is skipped and the loop goes on with the next.
        if (bild.empty()) return;
        q.bgr = auf_kante(bild, ARBEITSKANTE);
        q.augen_zu = q.name.find("eyes-closed") != std::string::npos;
        if (gesicht) {
            // Detection runs on the scaled picture, so the boxes are already in the pixels that
            // kopfmaske() draws in.
            const std::vector<NetzGesicht> g = gesichter_netz(q.bgr);
            const int i = _groesstes_netzgesicht(g);
            // No face was found. Such a picture is no use as a portrait, since Tiefe and Fehlfokus
            // need a face box.
            if (i < 0) return;
            q.gesicht = g[std::size_t(i)].box;
            for (const NetzGesicht& f : g) q.alle.push_back(f.box);
        }
        quellen.push_back(std::move(q));
    };
    if (mit_gesicht)
        for (const char* rel : QUELLEN_GESICHT) laden(rel, true);
    else
        for (const char* rel : QUELLEN_OHNE) laden(rel, false);
    return quellen;
}

// One draw is compared with rising limits, so each kind's share is the distance to the limit
// before: 40, 10, 10 and 10 % for the keepers, then 9, 8, 7 and 6 % for the rejects. The
// closed-eye photo returns before the draw, as its kind is given by the picture.
Art art_waehlen(Zufall& z, const Quelle& q) {
    if (q.augen_zu) return Art::AugenZu;
    const double w = z.zahl();
    const bool gesicht = !q.gesicht.empty();
    if (w < 0.40) return Art::Scharf;
    // Without a face there is nothing to keep sharp or to miss, so the two face kinds fall back to
    // one with the same verdict: a draw of 0.45 becomes Scharf, one of 0.90 Defokus. The ratio of
    // keepers to rejects stays the same.
    if (w < 0.50) return gesicht ? Art::Tiefe : Art::Scharf;
    if (w < 0.60) return Art::Iso;
    if (w < 0.70) return Art::Lowkey;
    if (w < 0.79) return Art::Defokus;
    if (w < 0.87) return Art::Bewegung;
    if (w < 0.94) return gesicht ? Art::Fehlfokus : Art::Defokus;
    return Art::RauschenUnscharf;
}

// Applies the damage of a kind at ARBEITSKANTE, before crop, exposure and enlargement. z gives the
// strengths, saat the noise pattern.
cv::Mat verderben(const Quelle& q, Art art, Zufall& z, std::uint32_t saat) {
    const cv::Mat& b = q.bgr;
    switch (art) {
        case Art::Scharf:
        case Art::AugenZu:
            // Copying a cv::Mat shares its pixels. The source is used for many frames, so the
            // caller gets a picture of its own.
            return b.clone();
        case Art::Tiefe: {
            const cv::Mat hinten = falten(b, scheibe(z.zwischen(4.0, 8.0)));
            // The original inside the mask of the largest face, the blurred copy elsewhere; other
            // people in the picture become soft as well.
            return mischen(b, hinten, kopfmaske(b.size(), q.gesicht));
        }
        case Art::Iso:
            return rauschen(b, z.zwischen(5.0, 9.0), saat);
        case Art::Lowkey: {
            cv::Mat dunkel;
            b.convertTo(dunkel, CV_8UC3, 0.4);
            return dunkel;
        }
        case Art::Defokus:
            return falten(b, scheibe(z.zwischen(2.5, 4.5)));
        case Art::Bewegung:
            return falten(b, linie(9.0, z.zwischen(0.0, 180.0)));
        case Art::Fehlfokus: {
            // Focus behind the people: every face is soft, the background sharp.
            const cv::Mat weich = falten(b, scheibe(z.zwischen(3.0, 4.5)));
            cv::Mat maske = cv::Mat::zeros(b.size(), CV_32F);
            // The maximum joins the head masks without exceeding 1. Where two soft edges of 0.6
            // and 0.7 overlap, a sum would give 1.3 and overdrive the blend; this gives 0.7.
            for (const cv::Rect2f& g : q.alle) maske = cv::max(maske, kopfmaske(b.size(), g));
            return mischen(weich, b, maske);
        }
        case Art::RauschenUnscharf:
            // Blur first, noise second: the grain stays crisp over a soft picture. In the other
            // order the disk would smooth the noise away.
            return rauschen(falten(b, scheibe(z.zwischen(2.5, 3.5))), z.zwischen(5.0, 9.0), saat);
    }
    return b.clone();
}

// The text that identifies a set. set_bauen() compares it as a whole, so any difference in it
// leads to a rebuild.
std::string rezept_text(int shootings, std::uint32_t saat) {
    return "rezept " + std::to_string(REZEPT) + " shootings " + std::to_string(shootings) +
           " saat " + std::to_string(saat) + " kamera " + std::to_string(KAMERAKANTE) + "\n";
}

// Reads what set_bauen() wrote, in the same column order. Fields are split at white space, so file
// and source names must not contain spaces; lines that do not parse are skipped.
std::vector<Bild> wahrheit_lesen(const fs::path& ordner) {
    std::vector<Bild> bilder;
    std::ifstream ein(ordner / "wahrheit.tsv");
    std::string zeile;
    while (std::getline(ein, zeile)) {
        std::istringstream s(zeile);
        Bild b;
        std::string art;
        int gesicht = 0;
        if (!(s >> b.datei >> b.shooting >> b.pose >> art >> b.quelle >> gesicht)) continue;
        b.gesicht = gesicht != 0;
        for (int a = 0; a <= int(Art::AugenZu); ++a)
            if (art == ART_NAME[a]) b.art = Art(a);
        bilder.push_back(b);
    }
    return bilder;
}

// Builds the set when the recipe file differs; returns the frames with their truth.
std::vector<Bild> set_bauen(const fs::path& ordner, int shootings, std::uint32_t saat) {
    const fs::path rezept = ordner / "rezept.txt";
    {
        std::ifstream ein(rezept);
        std::stringstream da;
        da << ein.rdbuf();
        // Without a recipe file the stream stays empty and cannot equal the text, so a first run
        // takes the build path too.
        if (da.str() == rezept_text(shootings, saat)) return wahrheit_lesen(ordner);
    }
    const fs::path testdaten = KADRONA_TESTDATEN;
    std::vector<Quelle> personen = quellen_laden(testdaten, true);
    std::vector<Quelle> ohne = quellen_laden(testdaten, false);
    if (personen.empty()) throw std::runtime_error("no test portraits in " + testdaten.string());
    // Only files this program wrote are replaced: the shoot folders and the truth.
    fs::create_directories(ordner);
    // Removed before anything else changes and written again as the last step. A build that is
    // interrupted leaves no recipe behind, and the next run starts over instead of using half a
    // set.
    fs::remove(rezept);
    std::vector<Bild> bilder;
    Zufall z(saat);
    for (int s = 0; s < shootings; ++s) {
        char name[16];
        std::snprintf(name, sizeof name, "s%02d", s + 1);
        const fs::path shoot = ordner / name;
        // Emptied first, because a former recipe may have put more frames into this folder, and
        // pruefen() judges whatever pictures it finds there.
        fs::remove_all(shoot);
        fs::create_directories(shoot);
        // Two of three shoots are one person, the others mixed.
        const bool gemischt = s % 3 == 2;
        const int posen = gemischt ? 4 : 3;
        // Start time in seconds of the day, between 10:00:00 and 10:59:59.
        std::int64_t sekunde = 10 * 3600 + z.ganz(3600);
        int nummer = 0;
        for (int p = 0; p < posen; ++p) {
            // Numbers the single-person shoots without gaps: s = 0, 1, 3, 4, 6 give the portraits
            // 0, 1, 2, 3, 4, starting again at the end of the list. For mixed shoots the choice is
            // replaced below.
            const Quelle* q = &personen[std::size_t(s / 3 * 2 + s % 3) % personen.size()];
            if (gemischt) {
                // The fourth pose of a mixed shoot shows a picture without a person, if one was
                // loaded; the other poses draw a portrait each.
                q = !ohne.empty() && p == 3 ? &ohne[std::size_t(z.ganz(int(ohne.size())))]
                                            : &personen[std::size_t(z.ganz(int(personen.size())))];
            }
            const bool spiegeln = z.zahl() < 0.3;
            // Drawn once per pose, so its frames share nearly the same crop. The initialisers of a
            // braced list run from left to right, which fixes the order of the draws.
            const double rand[4] = {z.zwischen(0, 0.06), z.zwischen(0, 0.06), z.zwischen(0, 0.06),
                                    z.zwischen(0, 0.06)};
            const int frames = 2 + z.ganz(3);
            for (int f = 0; f < frames; ++f) {
                const Art art = art_waehlen(z, *q);
                // Gives each frame its own noise. With the standard seed, s = 3 and nummer = 5
                // give 3005; the next higher seed gives 103005. A seed below the standard one
                // wraps around, which is well defined for unsigned numbers.
                const std::uint32_t rausch_saat =
                    (saat - STANDARD_SAAT) * 100'000u + std::uint32_t(s * 1000 + nummer);
                cv::Mat bild = verderben(*q, art, z, rausch_saat);
                // The frame: crop of the pose, moved a little; exposure; mirror of the pose.
                const double l = rand[0] + z.zwischen(-0.01, 0.01),
                             o = rand[1] + z.zwischen(-0.01, 0.01);
                const double r = rand[2] + z.zwischen(-0.01, 0.01),
                             u = rand[3] + z.zwischen(-0.01, 0.01);
                // Negative margins count as 0, and the intersection keeps the crop inside the
                // picture. With a width of 1600, l = 0.0625 and r = 0.03125 give x = 100 and a
                // width of 1450.
                const cv::Rect feld =
                    cv::Rect(int(std::max(0.0, l) * bild.cols), int(std::max(0.0, o) * bild.rows),
                             int((1 - std::max(0.0, l) - std::max(0.0, r)) * bild.cols),
                             int((1 - std::max(0.0, o) - std::max(0.0, u)) * bild.rows)) &
                    cv::Rect(0, 0, bild.cols, bild.rows);
                bild = bild(feld).clone();
                // Comes on top of the kind's own change: a lowkey frame ends up between 0.34 and
                // 0.46 of the source brightness.
                const double belichtung = z.zwischen(0.85, 1.15);
                bild.convertTo(bild, CV_8UC3, belichtung);
                if (spiegeln) cv::flip(bild, bild, 1);
                // The enlargement carries the damage along: from a crop 1450 wide, a blur of 9
                // pixels becomes about 37 in the camera file.
                cv::Mat kamera = auf_kante(bild, KAMERAKANTE);
                char datei[32];
                std::snprintf(datei, sizeof datei, "DSC_%04d.JPG", nummer + 1);
                // Tenths of a second, because the frames are 0.4 s apart. For sekunde = 36000 and
                // f = 3 this is 360012, which the lines below split into 10:00:01 and the fraction
                // "200".
                const std::int64_t zehntel = sekunde * 10 + f * 4;
                char zeit[32], subsec[8];
                std::snprintf(zeit, sizeof zeit, "2024:06:%02d %02d:%02d:%02d", 1 + s % 28,
                              int(zehntel / 36000 % 24), int(zehntel / 600 % 60),
                              int(zehntel / 10 % 60));
                std::snprintf(subsec, sizeof subsec, "%d00", int(zehntel % 10));
                jpeg_schreiben(shoot / datei, kamera, exif_zeit(zeit, subsec));
                Bild b;
                b.datei = std::string(name) + "/" + datei;
                b.shooting = s + 1;
                b.pose = p + 1;
                b.art = art;
                b.quelle = q->name;
                b.gesicht = !q->gesicht.empty();
                bilder.push_back(b);
                ++nummer;
            }
            // Counted from the start of the pose. Its last frame comes at most 1.2 s later, so at
            // least 18.8 s lie between two poses.
            sekunde += 20 + z.ganz(70);
        }
        std::fprintf(stderr, "\rbuilding the set: shoot %d/%d", s + 1, shootings);
    }
    std::fprintf(stderr, "\n");
    std::ofstream aus(ordner / "wahrheit.tsv");
    for (const Bild& b : bilder)
        aus << b.datei << '\t' << b.shooting << '\t' << b.pose << '\t' << ART_NAME[int(b.art)]
            << '\t' << b.quelle << '\t' << (b.gesicht ? 1 : 0) << '\n';
    // Closed before the recipe is written, so the truth is handed to the file system before the
    // set is marked as complete.
    aus.close();
    std::ofstream(rezept) << rezept_text(shootings, saat);
    return bilder;
}

// The part of a verdict that the tables and the TSV need, in the same form for both checks.
struct Urteilsdaten {
    bool raus = false;
    bool augen_zu_grund = false;
    bool unscharf = false;
    double wert = 0.0;
    Ort wo = Ort::Bild;
    int serie = 0;
    bool beste = false;
    bool augen_unklar = false;
};

struct Lauf {
    std::map<std::string, Urteilsdaten> je_datei;
    double sekunden = 0.0;
};

// Runs one check over the set, shoot by shoot, since each folder is judged as a shoot of its own.
// Going by the shoot numbers in bilder leaves out folders that an earlier, larger set left behind.
Lauf pruefen(const fs::path& ordner, const std::vector<Bild>& bilder, bool genau,
             const Schwellen& schwellen, int threads) {
    Lauf lauf;
    std::set<int> shootings;
    for (const Bild& b : bilder) shootings.insert(b.shooting);
    for (int s : shootings) {
        char name[16];
        std::snprintf(name, sizeof name, "s%02d", s);
        const std::vector<Aufnahme> aufnahmen = bilder_sammeln(ordner / name);
        Laufoptionen optionen;
        optionen.threads = threads;
        // For the standard check the option keeps its default; for the accurate one this function
        // measures each picture instead.
        if (genau)
            optionen.messen = [](const fs::path& p, bool augen) {
                return bild_messen_genau(p, augen);
            };
        // The clock starts after the folder has been listed, so that work does not count for
        // either check.
        const auto start = std::chrono::steady_clock::now();
        std::vector<Bewertung> bewertungen = durchlauf(aufnahmen, schwellen, {}, {}, optionen);
        lauf.sekunden +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Has to come before the loop below, which copies the verdicts out of bewertungen.
        if (genau) genau_urteilen(bewertungen, schwellen);
        for (const Bewertung& b : bewertungen) {
            Urteilsdaten e;
            e.raus = b.aussortieren;
            // A frame can have several reasons, so both flags may be set for the same frame.
            for (const Befund& g : b.gruende) {
                if (g.art == Befundart::AugenZu) e.augen_zu_grund = true;
                if (g.art == Befundart::Unscharf || g.art == Befundart::SerieUnschaerfer)
                    e.unscharf = true;
            }
            e.wert = b.werte.schaerfe();
            e.wo = b.werte.schaerfe_ort();
            e.serie = b.serie;
            e.beste = b.serie_beste;
            e.augen_unklar = b.werte.augen_unklar;
            // The same form as Bild::datei; a different separator or folder name would make the
            // lookups with at() throw.
            lauf.je_datei[std::string(name) + "/" + b.aufnahme.name()] = e;
        }
    }
    return lauf;
}

// "Positive" means rejected: tp are bad frames rejected, fp good frames rejected, fn bad frames
// kept, tn good frames kept.
struct Kennzahlen {
    int tp = 0, fp = 0, fn = 0, tn = 0;
    int augen_falsch = 0, augen_offen = 0;
    int augen_zu_erkannt = 0, augen_zu = 0;
    int serien = 0, serien_ganz_raus = 0;
};

Kennzahlen auswerten(const std::vector<Bild>& bilder, const Lauf& lauf) {
    Kennzahlen k;
    std::map<std::pair<int, int>, std::pair<int, int>> pose_gut;  // (good frames, rejected)
    for (const Bild& b : bilder) {
        // at() throws if a frame of the set got no verdict, so a gap ends the run instead of
        // shifting the figures.
        const Urteilsdaten& e = lauf.je_datei.at(b.datei);
        const bool schlecht = !ist_gut(b.art);
        if (schlecht && e.raus) ++k.tp;
        if (schlecht && !e.raus) ++k.fn;
        if (!schlecht && e.raus) ++k.fp;
        if (!schlecht && !e.raus) ++k.tn;
        if (b.art == Art::AugenZu) {
            ++k.augen_zu;
            // Adds 0 or 1. What counts is the reason "eyes closed"; a closed-eye frame rejected
            // for blur alone is a hit in tp but not here.
            k.augen_zu_erkannt += e.augen_zu_grund;
        } else if (b.gesicht) {
            ++k.augen_offen;
            k.augen_falsch += e.augen_zu_grund;
        }
        if (!schlecht) {
            auto& p = pose_gut[{b.shooting, b.pose}];
            ++p.first;
            p.second += e.raus;
        }
    }
    // Poses with a single keeper are passed over. A pose of scharf, iso and defokus with both
    // keepers rejected is stored as (2, 2) and counts as lost, whatever happened to the defokus
    // frame.
    for (const auto& [pose, zahl] : pose_gut)
        if (zahl.first >= 2) {
            ++k.serien;
            k.serien_ganz_raus += zahl.second == zahl.first;
        }
    return k;
}

// A dash stands for a share of nothing, for example precision when no frame was rejected; 3 of 8
// gives " 37.5 %".
std::string prozent(int teil, int ganz) {
    if (ganz == 0) return "    -";
    char t[32];
    std::snprintf(t, sizeof t, "%5.1f %%", ganz ? 100.0 * teil / ganz : 0.0);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path ordner = std::getenv("KADRONA_GENAUIGKEIT_ORDNER")
                          ? fs::path(std::getenv("KADRONA_GENAUIGKEIT_ORDNER"))
                          : fs::path("/tmp/kadrona_genauigkeit");
    int shootings = 24, threads = 0;
    std::uint32_t saat = STANDARD_SAAT;
    double strenge = Schwellen{}.schaerfe_anteil;
    std::string tsv;
    // Options come in pairs of name and value, hence the step of 2.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--ordner")
            ordner = argv[i + 1];
        else if (a == "--shootings")
            shootings = std::atoi(argv[i + 1]);
        else if (a == "--tsv")
            tsv = argv[i + 1];
        else if (a == "--strenge")
            strenge = std::atof(argv[i + 1]);
        else if (a == "--threads")
            threads = std::atoi(argv[i + 1]);
        else if (a == "--saat")
            saat = std::uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
        else {
            std::cerr << "unknown option " << a << "\n";
            return 2;
        }
    }
    set_sprache("de");
    // Checked before the set is built, because quellen_laden() needs the same network to find the
    // face boxes.
    if (netz_status().zustand != Modellzustand::Da) {
        std::cerr << "the face model is not usable; the accurate check cannot be measured\n";
        return 1;
    }
    const std::vector<Bild> bilder = set_bauen(ordner, shootings, saat);
    Schwellen schwellen;
    schwellen.schaerfe_anteil = strenge;
    // Both checks get the same files, thresholds and thread count, so differences in the tables
    // come from the checks themselves.
    const Lauf standard = pruefen(ordner, bilder, false, schwellen, threads);
    const Lauf genau = pruefen(ordner, bilder, true, schwellen, threads);

    std::printf("%zu frames in %d shoots (%s), strictness %.2f\n", bilder.size(), shootings,
                ordner.string().c_str(), strenge);
    std::printf("\n%-18s %5s  %-14s %-14s\n", "kind", "n", "standard", "genau");
    for (int a = 0; a <= int(Art::AugenZu); ++a) {
        int n = 0, s = 0, g = 0;
        for (const Bild& b : bilder)
            if (int(b.art) == a) {
                ++n;
                s += standard.je_datei.at(b.datei).raus;
                g += genau.je_datei.at(b.datei).raus;
            }
        // A small set may lack a kind; its row is left out.
        if (n == 0) continue;
        std::printf("%-18s %5d  %s rej.  %s rej.  (%s)\n", ART_NAME[a], n, prozent(s, n).c_str(),
                    prozent(g, n).c_str(), ist_gut(Art(a)) ? "keep" : "reject");
    }
    const Kennzahlen ks = auswerten(bilder, standard), kg = auswerten(bilder, genau);
    auto zeile = [](const char* was, const std::string& s, const std::string& g) {
        std::printf("%-34s %-12s %-12s\n", was, s.c_str(), g.c_str());
    };
    std::printf("\n%-34s %-12s %-12s\n", "", "standard", "genau");
    // The denominators differ: precision divides by the frames rejected, recall by the bad frames.
    // With 30 bad frames, 20 of them rejected and 5 good ones rejected too, precision is 80.0 %
    // and recall 66.7 %.
    zeile("precision of reject", prozent(ks.tp, ks.tp + ks.fp), prozent(kg.tp, kg.tp + kg.fp));
    zeile("recall (bad frames rejected)", prozent(ks.tp, ks.tp + ks.fn),
          prozent(kg.tp, kg.tp + kg.fn));
    zeile("good frames rejected", prozent(ks.fp, ks.fp + ks.tn), prozent(kg.fp, kg.fp + kg.tn));
    zeile("open eyes judged closed", prozent(ks.augen_falsch, ks.augen_offen),
          prozent(kg.augen_falsch, kg.augen_offen));
    zeile("closed-eye photo: eyes closed", prozent(ks.augen_zu_erkannt, ks.augen_zu),
          prozent(kg.augen_zu_erkannt, kg.augen_zu));
    zeile("sharp poses (>=2 keepers) all out",
          std::to_string(ks.serien_ganz_raus) + " of " + std::to_string(ks.serien),
          std::to_string(kg.serien_ganz_raus) + " of " + std::to_string(kg.serien));
    char zeit_s[32], zeit_g[32];
    std::snprintf(zeit_s, sizeof zeit_s, "%.1f s", standard.sekunden);
    std::snprintf(zeit_g, sizeof zeit_g, "%.1f s", genau.sekunden);
    zeile("measuring and judging, wall time", zeit_s, zeit_g);
    std::printf("accurate check faster by %.2fx\n",
                genau.sekunden > 0 ? standard.sekunden / genau.sekunden : 0.0);

    if (!tsv.empty()) {
        std::ofstream aus(tsv);
        // The column names must stay in the order of the values written below. The std_ columns
        // come from the standard check, the gen_ columns from the accurate one; the places std_wo
        // and gen_wo are written as the numbers of the enum Ort.
        aus << "datei\tshooting\tpose\tart\tquelle\tgesicht\tstd_raus\tstd_wert\tstd_wo\tgen_raus"
               "\tgen_wert\tgen_wo\tgen_serie\tgen_beste\tgen_augen_zu\tgen_augen_unklar\n";
        for (const Bild& b : bilder) {
            const Urteilsdaten& s = standard.je_datei.at(b.datei);
            const Urteilsdaten& g = genau.je_datei.at(b.datei);
            aus << b.datei << '\t' << b.shooting << '\t' << b.pose << '\t' << ART_NAME[int(b.art)]
                << '\t' << b.quelle << '\t' << b.gesicht << '\t' << s.raus << '\t' << s.wert << '\t'
                << int(s.wo) << '\t' << g.raus << '\t' << g.wert << '\t' << int(g.wo) << '\t'
                << g.serie << '\t' << g.beste << '\t' << g.augen_zu_grund << '\t' << g.augen_unklar
                << '\n';
        }
    }
    return 0;
}
