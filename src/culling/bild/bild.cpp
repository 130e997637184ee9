/*
 * Loads a photo, turns it upright and reduces it, either to a grey measuring image or to an RGB
 * preview. RAW files and ordinary image files take separate paths, which meet again as an upright
 * cv::Mat before the final size is made. Failures travel as a Fehler inside Ergebnis, and the
 * public loaders run their decoding inside gefangen, which turns exceptions into the same kind of
 * error. The time of the shot is picked up along the way, from the same read.
 */
#include "culling/bild/bild.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <system_error>

#include <opencv2/imgproc.hpp>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/aufnahmen/aufnahmezeit.h"
#include "culling/bild/intern/bild_intern.h"

namespace culling {

using namespace detail;

int flip_zu_orientation(int flip) {
    switch (flip) {
        case 3:
            return 3;
        case 5:
            return 8;
        case 6:
            return 6;
        default:
            return 1;
    }
}

bool ist_hochformat(cv::Size groesse) { return groesse.height > groesse.width; }

namespace {

// An ordinary image file, decoded for at least wunsch_breite x wunsch_hoehe where the format
// can reduce while decoding, then turned by its EXIF orientation; exif receives the EXIF block.
Ergebnis<cv::Mat> bilddatei_laden(const fs::path& pfad, Modus modus, int wunsch_breite,
                                  int wunsch_hoehe, ExifDaten* exif = nullptr) {
    auto daten = datei_lesen(pfad);
    if (!daten) return daten.fehler();
    const Bytes bytes = als_bytes(daten.wert());
    // The content decides the format here, not the file name; callers have already sent RAW files
    // elsewhere.
    const Format format = format_erkennen(bytes);
    if (format == Format::Unbekannt)
        return Fehler{Messfehler::FormatUnbekannt, "no known image signature"};
    // The file's bytes stay in memory while it is decoded.
    const std::size_t verfuegbar =
        DEKODER_BUDGET > bytes.size() ? DEKODER_BUDGET - bytes.size() : 0;
    // verfuegbar is held at 0 because the unsigned subtraction would wrap for a file larger than
    // the budget. Only the JPEG decoder receives the wished size, so other formats may come back
    // much larger than asked.
    auto bild = format == Format::Jpeg
                    ? jpeg_dekodieren(bytes, modus, wunsch_breite, wunsch_hoehe, verfuegbar)
                    : codec_dekodieren(format, bytes, modus, verfuegbar);
    if (!bild) return bild;
    // Read only after decoding succeeded; on an error the caller's exif stays untouched.
    const ExifDaten gelesen = exif_lesen(bytes);
    if (exif) *exif = gelesen;
    return orientierung_anwenden(bild.wert(), gelesen.orientation);
}

// The loaders promise not to throw; OpenCV and the allocator may, when memory runs out.
template <class Laden>
Ergebnis<cv::Mat> gefangen(Laden&& laden) noexcept {
    // bad_alloc must be caught before std::exception, its base class, or a lack of memory would be
    // reported as a damaged file. Since the function is noexcept, an exception that escaped it
    // would end the program.
    try {
        return laden();
    } catch (const std::bad_alloc&) {
        return Fehler{Messfehler::ZuGross, "out of memory"};
    } catch (const std::exception& e) {
        return Fehler{Messfehler::Beschaedigt, e.what()};
    } catch (...) {
        return Fehler{Messfehler::Beschaedigt, "unknown failure"};
    }
}

Ergebnis<cv::Mat> raw_vorschau_laden(const fs::path& pfad, Modus modus, int kante,
                                     std::optional<std::int64_t>* zeit = nullptr) {
    auto ergebnis = raw_lesen(pfad, modus, kante);
    if (!ergebnis) return ergebnis.fehler();
    RawRoh& roh = ergebnis.wert();
    if (zeit) {
        // The preview's own EXIF block carries sub-seconds where it exists; LibRaw's record of
        // the shot is the camera's local time through mktime, so localtime gives it back.
        *zeit = zeit_aus_exif(roh.thumb_exif.zeit_original, roh.thumb_exif.subsec_original);
        // A timestamp of 0 or below counts as not recorded. Then *zeit stays empty and
        // _graustufen_mit_zeit falls back on the file's modification time.
        if (!*zeit && roh.zeitstempel > 0)
            *zeit = zeit_aus_zeitpunkt(
                std::chrono::system_clock::from_time_t(static_cast<std::time_t>(roh.zeitstempel)));
    }

    const int orientation = flip_zu_orientation(roh.flip);
    // The recorded size is the one before turning, so a quarter turn swaps its sides: 6000x4000
    // with flip 6 is expected upright as 4000x6000. If either side is 0, the comparison of
    // proportions further down is skipped.
    cv::Size aufgezeichnet(roh.breite, roh.hoehe);
    if (orientation == 6 || orientation == 8) std::swap(aufgezeichnet.width, aufgezeichnet.height);

    cv::Mat bild = roh.bild;
    // The preview's own tag takes precedence and the RAW's flip is used only without one; applying
    // both would turn the picture twice.
    if (roh.thumb_orientation != 1) {
        bild = orientierung_anwenden(bild, roh.thumb_orientation);
    } else if (orientation == 3) {
        bild = drehen_halb(bild);
    } else if (orientation == 6) {
        bild = drehen_rechts(bild);
    } else if (orientation == 8) {
        bild = drehen_links(bild);
    }

    // Previews often lack their own tag and some cameras record no flip: the RAW's own
    // proportions decide whether the preview still lies on its side.
    if (aufgezeichnet.width != 0 && aufgezeichnet.height != 0 &&
        ist_hochformat(bild.size()) != ist_hochformat(aufgezeichnet))
        bild = orientation == 8 ? drehen_links(bild) : drehen_rechts(bild);
    return bild;
}

}  // namespace

Ergebnis<cv::Mat> _raw_vorschau(const fs::path& pfad, Modus modus, int kante) {
    return gefangen([&] { return raw_vorschau_laden(pfad, modus, kante); });
}

cv::Mat _auf_messgroesse(const cv::Mat& bild, int kante) {
    cv::Mat grau = zu_grau(bild);
    const int laengste = std::max(grau.cols, grau.rows);
    // A kante of 0 or less means no limit; the picture is still converted to grey.
    if (kante <= 0 || laengste <= kante) return grau;
    // Whole part of side * kante / longest, in exact integer arithmetic, never below 1.
    const auto seite = [&](int s) {
        // The product is formed in 64 bits because side times kante can exceed an int. With kante
        // 1600, 6000x4000 becomes 1600x1066 (1066.67 cut off); a 10000x3 strip would get height 0
        // and is kept at 1.
        return std::max(1, static_cast<int>(static_cast<std::int64_t>(s) * kante / laengste));
    };
    return dreieck_verkleinern(grau, seite(grau.cols), seite(grau.rows));
}

namespace {

std::optional<std::int64_t> geaendert(const fs::path& pfad) {
    std::error_code fehler;
    const auto zeit = fs::last_write_time(pfad, fehler);
    if (fehler) return std::nullopt;
    // The file clock may have another epoch and tick than the system clock, so the time is
    // converted first and then cast to the system clock's unit.
    return zeit_aus_zeitpunkt(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(zeit)));
}

}  // namespace

Ergebnis<Graubild> _graustufen_mit_zeit(const fs::path& pfad, int kante) {
    Graubild ergebnis;
    auto grau = gefangen([&]() -> Ergebnis<cv::Mat> {
        // Only a starting value; both branches replace it.
        Ergebnis<cv::Mat> bild = Fehler{Messfehler::Beschaedigt, ""};
        if (ist_raw(pfad)) {
            // The time is written straight into ergebnis through the pointer, while the picture
            // comes back as the return value.
            bild = raw_vorschau_laden(pfad, Modus::L, kante, &ergebnis.aufnahmezeit);
        } else {
            ExifDaten exif;
            bild = bilddatei_laden(pfad, Modus::L, kante, kante, &exif);
            ergebnis.aufnahmezeit = zeit_aus_exif(exif.zeit_original, exif.subsec_original);
        }
        if (!bild) return bild;
        // kante was only a hint to the decoder, which may deliver more; the exact size is made
        // here.
        return _auf_messgroesse(bild.wert(), kante);
    });
    if (!grau) return grau.fehler();
    ergebnis.grau = std::move(grau.wert());
    // Asked only once the picture has loaded and the photo itself named no time.
    if (!ergebnis.aufnahmezeit) ergebnis.aufnahmezeit = geaendert(pfad);
    return ergebnis;
}

Ergebnis<cv::Mat> _graustufen(const fs::path& pfad, int kante) {
    // Same load with the time dropped, so both functions give identical pixels for the same file
    // and kante.
    auto ergebnis = _graustufen_mit_zeit(pfad, kante);
    if (!ergebnis) return ergebnis.fehler();
    return std::move(ergebnis.wert().grau);
}

namespace {

Ergebnis<cv::Mat> vorschau_bauen(const fs::path& pfad, int box_breite, int box_hoehe) {
    // An empty or negative box counts as one pixel, which keeps the target sizes below positive.
    box_breite = std::max(1, box_breite);
    box_hoehe = std::max(1, box_hoehe);
    auto ergebnis = ist_raw(pfad)
                        ? raw_vorschau_laden(pfad, Modus::RGB, std::max(box_breite, box_hoehe))
                        : bilddatei_laden(pfad, Modus::RGB, box_breite, box_hoehe);
    if (!ergebnis) return ergebnis;
    cv::Mat bild = ergebnis.wert();
    // Greyscale results are widened to three channels, so callers get RGB layout either way.
    if (bild.channels() == 1) cv::cvtColor(bild, bild, cv::COLOR_GRAY2RGB);
    if (bild.cols <= box_breite && bild.rows <= box_hoehe) return bild;
    // The limiting side fills the box exactly; the other keeps the proportions, rounded.
    cv::Size neu;
    // Compares cols / box_breite with rows / box_hoehe by cross-multiplying, which avoids division
    // and rounding; 64 bits hold the products.
    if (static_cast<std::int64_t>(bild.cols) * box_hoehe >=
        static_cast<std::int64_t>(bild.rows) * box_breite) {
        // Doubling and adding bild.cols before dividing rounds to the nearest whole number:
        // 1000x668 in a 200x200 box gives 268200 / 2000, so height 134 for an exact 133.6.
        neu.width = box_breite;
        neu.height = static_cast<int>(
            (static_cast<std::int64_t>(bild.rows) * box_breite * 2 + bild.cols) / (2 * bild.cols));
    } else {
        neu.height = box_hoehe;
        neu.width = static_cast<int>(
            (static_cast<std::int64_t>(bild.cols) * box_hoehe * 2 + bild.rows) / (2 * bild.rows));
    }
    // A very narrow strip can round to 0, which resize would refuse: 10000x10 in a 100x100 box
    // gives height 0, raised to 1.
    neu.width = std::max(1, neu.width);
    neu.height = std::max(1, neu.height);
    cv::Mat aus;
    cv::resize(bild, aus, neu, 0, 0, cv::INTER_LANCZOS4);
    return aus;
}

}  // namespace

Ergebnis<cv::Mat> vorschau_laden(const fs::path& pfad, int box_breite, int box_hoehe) {
    return gefangen([&] { return vorschau_bauen(pfad, box_breite, box_hoehe); });
}

}  // namespace culling
