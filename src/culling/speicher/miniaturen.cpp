/*
 * Keeps thumbnails as JPEG files in one folder, each named after the key of its shot's content.
 * holen answers from there or makes the preview and stores it; begrenzen deletes the entries used
 * longest ago. The two share nothing but the folder: a file's modification time serves as its time
 * of last use. holen never calls begrenzen, so the bound holds only if the caller does.
 */
#include "culling/speicher/miniaturen.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "culling/bild/bild.h"
#include "culling/grund/abdruck.h"
#include "datei/datei.h"

namespace culling {

namespace {

constexpr const char* ENDUNG = ".jpg";
// A thumbnail is some 20 KB; anything far larger in the cache is not one of ours.
constexpr std::size_t EINTRAG_HOECHSTENS = std::size_t{4} << 20;

// Size 5000, time 17 and fingerprint 255 give "5000-17-00000000000000ff.jpg". A changed shot gets
// a new name, and its old entry stays until begrenzen drops it. The longest name has 62
// characters, so 80 bytes suffice. ist_eintrag must accept the same pattern.
std::string eintrag_name(const Schluessel& s) {
    char name[80];
    std::snprintf(
        name, sizeof name, "%llu-%lld-%016llx%s", static_cast<unsigned long long>(s.groesse),
        static_cast<long long>(s.geaendert_ns), static_cast<unsigned long long>(s.abdruck), ENDUNG);
    return name;
}

bool ist_eintrag(const fs::path& datei) {
    const std::string name = datei.filename().string();
    if (datei.extension() != ENDUNG) return false;
    int teile = 0;
    unsigned long long a = 0, c = 0;
    long long b = 0;
    char rest = 0;
    // sscanf does not report whether text after its last conversion matched. Reading the "g" as a
    // character makes it the fourth value and proves that the ending was reached. Anything behind
    // it, as in "5-3-1.jpgx", is caught by the extension test above.
    teile = std::sscanf(name.c_str(), "%llu-%lld-%16llx.jp%c", &a, &b, &c, &rest);
    return teile == 4 && rest == 'g';
}

std::optional<cv::Mat> eintrag_lesen(const fs::path& datei) {
    std::string inhalt;
    if (!datei::lesen(datei, inhalt, EINTRAG_HOECHSTENS).ok()) return std::nullopt;
    // Only a view of the string's bytes, so inhalt must outlive the decoding. The size limit on
    // reading keeps the length within int.
    const cv::Mat roh(1, int(inhalt.size()), CV_8UC1, inhalt.data());
    cv::Mat bgr = cv::imdecode(roh, cv::IMREAD_COLOR);
    // After MINIATUR_KANTE is lowered, larger old entries are refused here as well, and holen
    // makes them anew.
    if (bgr.empty() || std::max(bgr.cols, bgr.rows) > MINIATUR_KANTE) return std::nullopt;
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

}  // namespace

Miniaturen::Miniaturen(fs::path ordner, std::uintmax_t hoechstens)
    : ordner_(std::move(ordner)), hoechstens_(hoechstens) {}

// Without a key the preview is made but not stored. Failures of the cache are not reported: the
// caller still gets the picture.
Ergebnis<cv::Mat> Miniaturen::holen(const fs::path& bild) const {
    const std::optional<Schluessel> schluessel = schluessel_bilden(bild);
    const fs::path eintrag = schluessel ? ordner_ / eintrag_name(*schluessel) : fs::path();
    if (schluessel && datei::vorhanden(eintrag)) {
        if (std::optional<cv::Mat> gelesen = eintrag_lesen(eintrag)) {
            // Used now: the bound drops what was used longest ago.
            std::error_code egal;
            // If this fails, the entry merely looks older and is dropped sooner.
            fs::last_write_time(eintrag, fs::file_time_type::clock::now(), egal);
            return *gelesen;
        }
        // Damaged: set aside once, then made anew. Where it cannot move, it is not replaced.
        if (!datei::umbenennen_ohne_ersetzen(eintrag, datei::name_plus(eintrag, ".kaputt")).ok())
            return vorschau_laden(bild, MINIATUR_KANTE, MINIATUR_KANTE);
    }
    Ergebnis<cv::Mat> neu = vorschau_laden(bild, MINIATUR_KANTE, MINIATUR_KANTE);
    // A failed preview is not stored, so the next call tries again.
    if (!neu || !schluessel) return neu;
    cv::Mat bgr;
    // Previews are RGB, while OpenCV encodes from BGR; eintrag_lesen turns the order back.
    cv::cvtColor(neu.wert(), bgr, cv::COLOR_RGB2BGR);
    std::vector<unsigned char> bytes;
    if (!cv::imencode(ENDUNG, bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, 85})) return neu;
    std::error_code egal;
    fs::create_directories(ordner_, egal);
    // Another thread or program may have made the same entry meanwhile: either is right.
    (void)datei::atomar_anlegen(
        eintrag, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return neu;
}

void Miniaturen::begrenzen() const {
    // Times are noted once, so the sort order stays consistent even if holen touches entries
    // meanwhile.
    struct Eintrag {
        fs::path pfad;
        std::uintmax_t groesse;
        fs::file_time_type benutzt;
    };
    std::vector<Eintrag> eintraege;
    std::uintmax_t summe = 0;
    std::error_code ec;
    for (fs::directory_iterator it(ordner_, ec), ende; !ec && it != ende; it.increment(ec)) {
        std::error_code f;
        // Files with other names are neither counted nor deleted.
        if (!it->is_regular_file(f) || !ist_eintrag(it->path())) continue;
        const std::uintmax_t groesse = it->file_size(f);
        if (f) continue;
        const fs::file_time_type benutzt = it->last_write_time(f);
        if (f) continue;
        eintraege.push_back({it->path(), groesse, benutzt});
        summe += groesse;
    }
    if (summe <= hoechstens_) return;
    std::sort(eintraege.begin(), eintraege.end(),
              [](const Eintrag& a, const Eintrag& b) { return a.benutzt < b.benutzt; });
    // Stops as soon as the bound is met: with a bound of 100 and entries of 50, 40 and 30 from
    // oldest to newest, only the 50 goes, leaving 70.
    for (const Eintrag& e : eintraege) {
        if (summe <= hoechstens_) break;
        std::error_code f;
        // Only the cache's own entries, which it can always make again from the shot.
        if (fs::remove(e.pfad, f)) summe -= e.groesse;
    }
}

}  // namespace culling
