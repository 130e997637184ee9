// The thumbnail cache: upright thumbnails kept by content, damaged entries set aside, a bound.
#include "culling/speicher/miniaturen.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "fixtures.h"
#include "temp_ordner.h"

namespace culling {
namespace {

using namespace fixtures;

std::vector<fs::path> eintraege(const fs::path& ordner) {
    std::vector<fs::path> liste;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ordner, ec)) liste.push_back(e.path());
    std::sort(liste.begin(), liste.end());
    return liste;
}

fs::path datei_mit(const std::vector<fs::path>& liste, const std::string& endung) {
    for (const fs::path& p : liste)
        if (p.string().ends_with(endung)) return p;
    return {};
}

// A solid picture that no shot of these tests could give.
void fremdes_jpeg(const fs::path& pfad, int kante) {
    cv::imwrite(pfad.string(), cv::Mat(kante, kante, CV_8UC3, cv::Scalar(0, 0, 255)));
}

TEST(Miniaturen, UprightKeptByContentAndDamagedEntriesSetAside) {
    TempOrdner tmp;
    const fs::path shooting = tmp / "shooting", cache = tmp / "daten" / MINIATUREN_ORDNER;
    fs::create_directories(shooting);
    // Stored on its side with orientation 6: the thumbnail must stand upright (portrait).
    bild_schreiben(shooting / "a.jpg", gespeichert_fuer(testbild(600, 900), 6), 6);
    const Miniaturen miniaturen(cache);

    const Ergebnis<cv::Mat> erste = miniaturen.holen(shooting / "a.jpg");
    ASSERT_TRUE(erste.ok());
    EXPECT_EQ(erste.wert().rows, MINIATUR_KANTE);
    EXPECT_LT(erste.wert().cols, erste.wert().rows);
    const std::vector<fs::path> eins = eintraege(cache);
    ASSERT_EQ(eins.size(), 1u);

    // Moved, the shot is still known: what the cache holds is what comes back.
    fs::create_directories(shooting / "aussortiert");
    fs::rename(shooting / "a.jpg", shooting / "aussortiert" / "a.jpg");
    fremdes_jpeg(eins[0], 10);
    const Ergebnis<cv::Mat> gemerkt = miniaturen.holen(shooting / "aussortiert" / "a.jpg");
    ASSERT_TRUE(gemerkt.ok());
    EXPECT_EQ(gemerkt.wert().size(), cv::Size(10, 10));

    // A damaged entry is set aside once and made anew.
    testhilfe::schreiben(eins[0], "kein Bild");
    const Ergebnis<cv::Mat> neu = miniaturen.holen(shooting / "aussortiert" / "a.jpg");
    ASSERT_TRUE(neu.ok());
    EXPECT_EQ(neu.wert().size(), erste.wert().size());
    const std::vector<fs::path> danach = eintraege(cache);
    ASSERT_EQ(danach.size(), 2u);
    EXPECT_EQ(testhilfe::lesen(datei_mit(danach, ".kaputt")), "kein Bild");

    // A shot that cannot be read has no thumbnail and leaves no entry.
    testhilfe::schreiben(shooting / "kaputt.jpg", "kein Bild");
    EXPECT_FALSE(miniaturen.holen(shooting / "kaputt.jpg").ok());
    EXPECT_EQ(eintraege(cache).size(), 2u);
}

TEST(Miniaturen, TheBoundDropsWhatWasUsedLongestAgoAndNothingElse) {
    TempOrdner tmp;
    const fs::path cache = tmp / MINIATUREN_ORDNER;
    fs::create_directories(cache);
    const auto jetzt = fs::file_time_type::clock::now();
    std::vector<fs::path> namen;
    for (int i = 0; i < 3; ++i) {
        const fs::path p = cache / ("100-" + std::to_string(i) + "-00000000000000ab.jpg");
        testhilfe::schreiben(p, std::string(1000, 'x'));
        fs::last_write_time(p, jetzt - std::chrono::hours(10 - i));
        namen.push_back(p);
    }
    for (const char* fremd : {"notiz.txt", "100-9-00000000000000ab.jpg.kaputt", "urlaub.jpg"})
        testhilfe::schreiben(cache / fremd, std::string(5000, 'y'));
    Miniaturen(cache, 2500).begrenzen();
    EXPECT_FALSE(fs::exists(namen[0])) << "used longest ago";
    EXPECT_TRUE(fs::exists(namen[1]));
    EXPECT_TRUE(fs::exists(namen[2]));
    for (const char* fremd : {"notiz.txt", "100-9-00000000000000ab.jpg.kaputt", "urlaub.jpg"})
        EXPECT_TRUE(fs::exists(cache / fremd)) << fremd;
}

}  // namespace
}  // namespace culling
