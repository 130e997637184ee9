/*
 * Checks the way from picture files to judged series: capture times and picture hashes, the
 * grouping of frames by both, the choice of the best frame, and the rule that rejects frames much
 * softer than it. The earlier grouping and judging tests feed hand-made Messwerte to serien_bilden
 * and serien_urteilen, so each limit can be hit exactly. The SerienOrdner tests write altered
 * portraits with EXIF times to a temporary folder and send them through bilder_sammeln and
 * durchlauf, with bild_messen doing the measuring. There the series rule is compared on and off,
 * and fresh values with stored ones.
 */
#include "culling/urteil/serien.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "culling/aufnahmen/aufnahmezeit.h"
#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "culling/grund/sprache.h"
#include "culling/lauf/durchlauf.h"
#include "culling/messen/intern/messen_intern.h"
#include "culling/speicher/speicher.h"
#include "culling/urteil/urteil.h"
#include "fixtures.h"
#include "voraussetzung.h"

namespace {

using namespace culling;
namespace fx = culling::fixtures;

// 2024-05-01 10:00:00 on the camera's clock, plus ms.
std::int64_t um(double sekunden) {
    // Adds 0.5 before the cast because the cast cuts: a product just below a whole number would
    // lose a millisecond, enough to turn the 1.501 s gap tested below into one of 1.5 s. Meant for
    // seconds of 0 or more.
    return *zeit_aus_exif("2024:05:01 10:00:00", "") + std::int64_t(sekunden * 1000 + 0.5);
}

// Builds the values of one measured frame without a file. A face value also sets the face count to
// 1, and an eye value marks the eyes as open; without one, augen_zu stays unset, which differs
// from false.
Messwerte aufnahme(double sekunden, std::uint64_t hash, double bild = 100,
                   std::optional<double> gesicht = {}, std::optional<double> augen = {}) {
    Messwerte w;
    w.aufnahmezeit = um(sekunden);
    w.bildhash = hash;
    w.schaerfe_gesamt = bild;
    w.schaerfe_gesicht = gesicht;
    w.gesichter = gesicht ? 1 : 0;
    w.schaerfe_augen = augen;
    if (augen) w.augen_zu = false;
    return w;
}

// Works on its own copy. Closed eyes carry no eye sharpness, just as bild_messen reports them for
// the closed-eyes portrait further down, so such a frame can only be compared by face or image.
Messwerte geschlossen(Messwerte w) {
    w.augen_zu = true;
    w.schaerfe_augen.reset();
    return w;
}

constexpr std::uint64_t SZENE_A = 0x0f0f'3c3c'5a5a'9696ull;
// The complement differs in all 64 bits, so the two scenes can never be taken for one, however
// close in time.
constexpr std::uint64_t SZENE_B = ~SZENE_A;
// SZENE_A with as many bits changed as series may differ in.
constexpr std::uint64_t SZENE_A_NAH = SZENE_A ^ 0xfffull;

// Keeps the order of the series and of the shots inside each, so the comparisons below check both.
std::vector<std::vector<std::size_t>> gruppen(const std::vector<Serie>& serien) {
    std::vector<std::vector<std::size_t>> aus;
    for (const Serie& s : serien) aus.push_back(s.aufnahmen);
    return aus;
}

TEST(Aufnahmezeit, ExifTextsToTimesAndBack) {
    struct Fall {
        const char* datum;
        const char* subsec;
        const char* text;  // nullptr: no time
    };
    // Sub-second digits are a decimal fraction and the text cuts to hundredths: "034" is 0.034 s
    // and shows as .03. Unusable digits such as "12a" cost only the fraction, not the time, while
    // an impossible date, hour 24 or a missing clock time gives no time at all. The 1969 row
    // covers a time before the Unix epoch that has a fraction.
    const Fall faelle[] = {
        {"2024:05:01 14:03:12", "34", "2024-05-01T14:03:12.34"},
        {"2024:05:01 14:03:12", "5", "2024-05-01T14:03:12.50"},  // a fraction, not a count
        {"2024:05:01 14:03:12", "034", "2024-05-01T14:03:12.03"},
        {"2024:05:01 14:03:12", "999999", "2024-05-01T14:03:12.99"},  // cut, never rounded up
        {"2024:05:01 14:03:12", "", "2024-05-01T14:03:12.00"},
        {"2024:05:01 14:03:12", "12a", "2024-05-01T14:03:12.00"},
        {"2024:05:01 14:03:12 ", " 7 ", "2024-05-01T14:03:12.70"},
        {"2024:02:29 23:59:59", "", "2024-02-29T23:59:59.00"},
        {"1969:12:31 23:59:59", "5", "1969-12-31T23:59:59.50"},
        {"2023:02:29 10:00:00", "", nullptr},
        {"0000:00:00 00:00:00", "", nullptr},
        {"    :  :     :  :  ", "", nullptr},
        {"2024:05:01 24:00:00", "", nullptr},
        {"2024:05:01", "", nullptr},
        {"", "", nullptr},
    };
    for (const Fall& f : faelle) {
        const auto zeit = zeit_aus_exif(f.datum, f.subsec);
        if (!f.text) {
            EXPECT_FALSE(zeit) << f.datum;
            continue;
        }
        ASSERT_TRUE(zeit) << f.datum;
        EXPECT_EQ(aufnahmezeit_text(*zeit), f.text) << f.datum << " / " << f.subsec;
    }
    // Sub-seconds order shots within one second; days follow each other without a gap.
    EXPECT_LT(*zeit_aus_exif("2024:05:01 14:03:12", "34"),
              *zeit_aus_exif("2024:05:01 14:03:12", "5"));
    // From 23:59:59.9 on the leap day to midnight is 100 ms, which fixes both the unit and the
    // length of that February.
    EXPECT_EQ(
        *zeit_aus_exif("2024:03:01 00:00:00", "") - *zeit_aus_exif("2024:02:29 23:59:59", "9"),
        100);
}

TEST(Aufnahmezeit, FileTimesBecomeTheLocalWallClock) {
    std::tm t{};
    t.tm_year = 2023 - 1900;
    t.tm_mon = 6;
    t.tm_mday = 14;
    t.tm_hour = 18;
    t.tm_min = 30;
    t.tm_sec = 5;
    // A negative tm_isdst lets mktime work out daylight saving itself. It reads the fields as
    // local time, so the expected text is the same in whichever time zone the test runs. tm_mon
    // counts from 0, so 6 is July.
    t.tm_isdst = -1;
    const auto punkt =
        std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(250);
    EXPECT_EQ(aufnahmezeit_text(zeit_aus_zeitpunkt(punkt)), "2023-07-14T18:30:05.25");
}

TEST(Aufnahmezeit, FromTheFileTheRawOrTheModificationTime) {
    fx::TempOrdner ordner;
    const cv::Mat bild = fx::testbild(64, 48);

    fx::bild_schreiben(ordner / "exif.jpg", bild);
    fx::aufnahmezeit_schreiben(ordner / "exif.jpg", "2024:05:01 14:03:12", "07");
    // A PNG carries its EXIF block in its own chunk.
    fx::bild_schreiben(ordner / "exif.png", bild);
    fx::aufnahmezeit_schreiben(ordner / "exif.png", "2024:05:01 14:03:13", "");

    // Without EXIF time: the modification time, on the local clock, sub-seconds kept.
    fx::bild_schreiben(ordner / "ohne.jpg", bild);
    std::tm t{};
    t.tm_year = 2022 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    t.tm_isdst = -1;
    const auto punkt =
        std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(670);
    // Set after the picture is written, since writing would replace it with the current time.
    // from_sys is needed because file times run on their own clock.
    fs::last_write_time(ordner / "ohne.jpg", std::chrono::file_clock::from_sys(punkt));

    std::map<std::string, std::string> erwartet{
        {"exif.jpg", "2024-05-01T14:03:12.07"},
        {"exif.png", "2024-05-01T14:03:13.00"},
        {"ohne.jpg", "2022-01-02T03:04:05.67"},
    };
#ifdef KADRONA_MIT_RAW
    // LibRaw's record of the shot (whole seconds), and the preview's own EXIF block, which
    // carries sub-seconds, where there is one.
    fx::DngOptionen dng;
    dng.vorschau = bild;
    dng.datum_zeit = "2021:11:12 13:14:15";
    fx::dng_schreiben(ordner / "roh.dng", dng);
    // One second later than the shot's own record, so the result tells which source was used:
    // 13:14:16.25 can only come from the preview, 13:14:15.00 only from the record.
    dng.vorschau_datum_zeit = "2021:11:12 13:14:16";
    dng.vorschau_subsec = "25";
    fx::dng_schreiben(ordner / "vorschau.dng", dng);
    erwartet["roh.dng"] = "2021-11-12T13:14:15.00";
    erwartet["vorschau.dng"] = "2021-11-12T13:14:16.25";
#endif
    // Goes through bild_messen rather than the readers behind it, so the order in which the
    // sources are tried is checked too.
    for (const auto& [name, text] : erwartet) {
        const Messwerte w = bild_messen(ordner / name);
        ASSERT_FALSE(w.hat_fehler()) << name;
        ASSERT_TRUE(w.aufnahmezeit) << name;
        EXPECT_EQ(aufnahmezeit_text(*w.aufnahmezeit), text) << name;
    }
    // A file that cannot be read has no time and no hash.
    const Messwerte fehlt = bild_messen(ordner / "fehlt.jpg");
    EXPECT_FALSE(fehlt.aufnahmezeit);
    EXPECT_FALSE(fehlt.bildhash);
}

// Frames of one picture moved, turned or blurred a little keep their hash; other pictures don't.
TEST(Bildhash, AlikeFramesStayCloseOthersFarApart) {
    TESTFOTOS_NOETIG();
    const fs::path daten = fx::testdaten();
    const char* namen[] = {"max_emotion_neutral.jpg", "facerec_obama.jpg", "kodak_kodim04.png",
                           "thumbor_no_face.jpg", "immich_solvay_1927.jpg"};
    std::vector<std::uint64_t> hashes;
    for (const char* name : namen) {
        const auto grau = _graustufen(daten / "portraits" / name);
        ASSERT_TRUE(grau) << name;
        const cv::Mat& g = grau.wert();
        const std::uint64_t h = bildhash(g);
        hashes.push_back(h);
        // Returns how many hash bits change when the picture is altered. dx is a share of the
        // width, winkel is in degrees, and sigma is meant for a picture 1600 pixels wide and
        // scaled to the real width, so the blur is alike for every size. The shift is added to the
        // last column of the rotation matrix, so one warp does both.
        auto abweichung = [&](double dx, double winkel, double sigma) {
            cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(g.cols / 2.f, g.rows / 2.f), winkel, 1);
            m.at<double>(0, 2) += dx * g.cols;
            cv::Mat v;
            // Reflecting the border fills the uncovered edge with picture content; black bars
            // would change the hash by themselves.
            cv::warpAffine(g, v, m, g.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
            if (sigma > 0) cv::GaussianBlur(v, v, cv::Size(), sigma * g.cols / 1600);
            return hash_abstand(h, bildhash(v));
        };
        EXPECT_LE(abweichung(0.01, 0, 0), SERIE_HASH_ABSTAND) << name << ": shifted by 1 %";
        EXPECT_LE(abweichung(0, 1.0, 0), SERIE_HASH_ABSTAND) << name << ": turned by 1 degree";
        EXPECT_LE(abweichung(0, 0, 4.0), 2) << name << ": blurred";
        EXPECT_LE(abweichung(0.01, -1.0, 2.0), SERIE_HASH_ABSTAND) << name << ": all three";
        cv::Mat heller;
        // Maps 0 to 40 and 255 to 244, so nothing is clipped: brighter and flatter, but with all
        // the detail still there.
        g.convertTo(heller, -1, 0.8, 40);
        EXPECT_LE(hash_abstand(h, bildhash(heller)), 2) << name << ": exposure";
    }
    for (std::size_t i = 0; i < hashes.size(); ++i)
        for (std::size_t j = i + 1; j < hashes.size(); ++j)
            EXPECT_GT(hash_abstand(hashes[i], hashes[j]), SERIE_HASH_ABSTAND + 4)
                << namen[i] << " / " << namen[j];
}

TEST(SerienBilden, ByGapAndLikeness) {
    struct Fall {
        const char* name;
        std::vector<Messwerte> werte;
        std::vector<std::vector<std::size_t>> serien;
    };
    Messwerte ohne_zeit = aufnahme(0.2, SZENE_A);
    ohne_zeit.aufnahmezeit.reset();
    // Has a usable time and hash and would fit the series at 0 s; the error alone must keep it
    // out.
    Messwerte fehler = aufnahme(0.2, SZENE_A);
    fehler.fehler = Messfehler::Beschaedigt;
    // The expected lists hold indices into werte, in the order taken, and only groups of at least
    // two appear. The limits are tested from both sides: 1500 ms joins and 1501 ms does not, 12
    // changed bits join and 13 (0x1fff) do not. In the sub-second case the times 0.9, 0.1 and 0.5
    // give the order 1, 2, 0.
    const std::vector<Fall> faelle{
        {"one burst",
         {aufnahme(0, SZENE_A), aufnahme(0.4, SZENE_A_NAH), aufnahme(0.8, SZENE_A)},
         {{0, 1, 2}}},
        {"gap of exactly 1.5 s still joins",
         {aufnahme(0, SZENE_A), aufnahme(1.5, SZENE_A)},
         {{0, 1}}},
        {"a longer gap starts anew",
         {aufnahme(0, SZENE_A), aufnahme(1.501, SZENE_A), aufnahme(2, SZENE_A)},
         {{1, 2}}},
        {"same scene 60 s later is a new series",
         {aufnahme(0, SZENE_A), aufnahme(0.5, SZENE_A), aufnahme(60, SZENE_A),
          aufnahme(60.5, SZENE_A)},
         {{0, 1}, {2, 3}}},
        {"two scenes 0.5 s apart are two series",
         {aufnahme(0, SZENE_A), aufnahme(0.5, SZENE_A), aufnahme(1.0, SZENE_B),
          aufnahme(1.5, SZENE_B)},
         {{0, 1}, {2, 3}}},
        {"one more changed bit separates",
         {aufnahme(0, SZENE_A), aufnahme(0.5, SZENE_A ^ 0x1fffull)},
         {}},
        {"a single shot is no series", {aufnahme(0, SZENE_A), aufnahme(5, SZENE_A)}, {}},
        {"shots without time or not measured stay out",
         {aufnahme(0, SZENE_A), ohne_zeit, fehler, aufnahme(9, SZENE_A)},
         {}},
        // Capture time decides, to the millisecond, not the list order.
        {"sub-seconds order the shots",
         {aufnahme(0.9, SZENE_A), aufnahme(0.1, SZENE_A), aufnahme(0.5, SZENE_A),
          aufnahme(3.0, SZENE_B), aufnahme(2.6, SZENE_B)},
         {{1, 2, 0}, {4, 3}}},
        // Numbered by the first shot in the list, whatever was taken first.
        {"numbered in list order",
         {aufnahme(50, SZENE_B), aufnahme(0, SZENE_A), aufnahme(0.2, SZENE_A),
          aufnahme(50.3, SZENE_B)},
         {{0, 3}, {1, 2}}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(gruppen(serien_bilden(f.werte, true)), f.serien) << f.name;
}

TEST(SerienBilden, TheBestByOneMeasureForTheWholeSeries) {
    struct Fall {
        const char* name;
        std::vector<Messwerte> werte;
        std::optional<std::size_t> beste;
        Serienmass mass;
        bool augen_pruefen = true;
    };
    // Sharper than every frame it is paired with by image and by face, so only the closed eyes can
    // keep it from winning.
    const Messwerte zu = geschlossen(aufnahme(0.5, SZENE_A, 900, 900));
    // In the face case frame 1 lacks an eye value, so the faces 400, 450 and 300 decide and frame
    // 1 wins, although frame 2 has 900 for its eyes. In the closed-eyes case the closed frame does
    // not stop the others from being compared by eyes: 200 beats 100. With the eye check off it
    // competes again, and since it has no eye value the measure falls back to the face, where 900
    // wins.
    const std::vector<Fall> faelle{
        {"eyes decide when every frame has them",
         {aufnahme(0, SZENE_A, 300, 400, 200), aufnahme(0.3, SZENE_A, 100, 100, 500),
          aufnahme(0.6, SZENE_A, 500, 600, 300)},
         1,
         Serienmass::Augen},
        {"else the face",
         {aufnahme(0, SZENE_A, 300, 400, 200), aufnahme(0.3, SZENE_A, 100, 450),
          aufnahme(0.6, SZENE_A, 500, 300, 900)},
         1,
         Serienmass::Gesicht},
        // A false face found on one frame only: its face value cannot compete with image values.
        {"else the whole image",
         {aufnahme(0, SZENE_A, 300), aufnahme(0.3, SZENE_A, 100, 5000),
          aufnahme(0.6, SZENE_A, 500)},
         2,
         Serienmass::Bild},
        {"closed eyes never win",
         {aufnahme(0, SZENE_A, 300, 400, 200), zu, aufnahme(0.9, SZENE_A, 200, 300, 100)},
         0,
         Serienmass::Augen},
        {"closed eyes count when the eye check is off",
         {aufnahme(0, SZENE_A, 300, 400, 200), zu, aufnahme(0.9, SZENE_A, 200, 300, 100)},
         1,
         Serienmass::Gesicht,
         false},
        {"all eyes closed: no best",
         {zu, geschlossen(aufnahme(0.9, SZENE_A, 900, 800))},
         std::nullopt,
         Serienmass::Bild},
        {"a tie goes to the earlier frame",
         {aufnahme(0.6, SZENE_A, 300, 400, 500), aufnahme(0.3, SZENE_A, 300, 400, 500),
          aufnahme(0.9, SZENE_A, 300, 400, 500)},
         1,
         Serienmass::Augen},
    };
    for (const Fall& f : faelle) {
        const auto serien = serien_bilden(f.werte, f.augen_pruefen);
        // An assertion, since the lines below read the first series.
        ASSERT_EQ(serien.size(), 1u) << f.name;
        EXPECT_EQ(serien[0].beste, f.beste) << f.name;
        // Without a best frame the measure says nothing, so the value in the row with all eyes
        // closed is not compared.
        if (f.beste) {
            EXPECT_EQ(serien[0].mass, f.mass) << f.name;
        }
    }
}

// Carries no verdict yet and needs no file: the path only gives the shot a name.
Bewertung bewertung(const Messwerte& w, const char* name) {
    Bewertung b;
    b.aufnahme.bild = fs::path("/fotos") / name;
    b.werte = w;
    return b;
}

TEST(SerienUrteilen, SofterThanHalfTheBestOnlyWithTheSetting) {
    // The best eye value is 400, so the limit is 200: 199.9 falls below it and 200 does not. The
    // image and face values are equal within the series, so the eyes alone can make the
    // difference.
    std::vector<Bewertung> liste{
        bewertung(aufnahme(0.0, SZENE_A, 50, 300, 400), "a1.jpg"),
        bewertung(aufnahme(0.4, SZENE_A, 50, 300, 199.9), "a2.jpg"),
        bewertung(aufnahme(0.8, SZENE_A, 50, 300, 200), "a3.jpg"),          // exactly half passes
        bewertung(geschlossen(aufnahme(1.2, SZENE_A, 50, 300)), "a4.jpg"),  // not by eyes
        bewertung(aufnahme(9.0, SZENE_B, 10), "einzeln.jpg"),
    };
    // Gives a4 the verdict it would bring along from the eye check, so the test can see that the
    // series rule neither removes it nor adds to it.
    liste[3].gruende.push_back({.art = Befundart::AugenZu});
    liste[3].aussortieren = true;

    Schwellen schwellen;
    // serien_urteilen changes the list in place, so each run gets its own copy and liste stays as
    // the reference.
    auto aus = liste;
    serien_urteilen(aus, schwellen);
    for (std::size_t i = 0; i < liste.size(); ++i) {
        EXPECT_EQ(aus[i].aussortieren, liste[i].aussortieren) << i;
        EXPECT_EQ(aus[i].gruende, liste[i].gruende) << i;
        // Numbers and the best frame are set even with the rule off; 0 means the shot belongs to
        // no series.
        EXPECT_EQ(aus[i].serie, i < 4 ? 1 : 0) << i;
        EXPECT_EQ(aus[i].serie_beste, i == 0) << i;
    }

    schwellen.serien_vergleichen = true;
    auto an = liste;
    serien_urteilen(an, schwellen);
    EXPECT_FALSE(an[0].aussortieren);
    EXPECT_TRUE(an[1].aussortieren);
    EXPECT_FALSE(an[2].aussortieren);
    EXPECT_EQ(an[3].gruende, liste[3].gruende);
    EXPECT_EQ(an[4].gruende, liste[4].gruende);
    ASSERT_EQ(an[1].gruende.size(), 1u);
    EXPECT_EQ(
        an[1].gruende[0],
        (Befund{
            .art = Befundart::SerieUnschaerfer, .wert = 199.9, .grenze = 200, .wo = Ort::Augen}));
    // The text shows whole numbers, so 199.9 reads as 200, while the Befund above keeps the exact
    // value.
    EXPECT_EQ(befund_text(an[1].gruende[0], "de"),
              "unschärfer als das Beste der Serie (200 < 200)");
    EXPECT_EQ(befund_text(an[1].gruende[0], "en"),
              "softer than the best of its series (200 < 200)");
    // Pins the number itself, so putting a new kind in front of this one fails here.
    EXPECT_EQ(static_cast<int>(Befundart::SerieUnschaerfer), 8);

    // No sharpness judging, no judging against the series either.
    schwellen.schaerfe_pruefen = false;
    auto ohne = liste;
    serien_urteilen(ohne, schwellen);
    EXPECT_FALSE(ohne[1].aussortieren);
}

TEST(SerienUrteilen, RowsOfASeriesTogetherInTheOrderTaken) {
    std::vector<Bewertung> liste{
        bewertung(aufnahme(5.0, SZENE_B), "a.jpg"),   // 0: alone
        bewertung(aufnahme(0.9, SZENE_A), "b.jpg"),   // 1: series 1, third
        bewertung(aufnahme(20.0, SZENE_B), "c.jpg"),  // 2: series 2
        bewertung(aufnahme(0.1, SZENE_A), "d.jpg"),   // 3: series 1, first
        bewertung(Messwerte{}, "e.jpg"),              // 4: not measured
        bewertung(aufnahme(0.5, SZENE_A), "f.jpg"),   // 5: series 1, second
        bewertung(aufnahme(20.4, SZENE_B), "g.jpg"),  // 6: series 2
    };
    // Has to run first: the rows start without series numbers, and the listing and the count below
    // are checked against them.
    serien_urteilen(liste, {});
    // Row 1 is the first of series 1 in the list, so the whole series is shown there by time: 3
    // (0.1 s), 5 (0.5 s), 1 (0.9 s). Row 0 shares its scene with series 2 but lies 15 s before it
    // and stays alone.
    EXPECT_EQ(anzeige_reihenfolge(liste), (std::vector<std::size_t>{0, 3, 5, 1, 2, 6, 4}));
    EXPECT_EQ(serien_anzahl(liste), 2);
    EXPECT_EQ(liste[1].serie, 1);
    EXPECT_EQ(liste[2].serie, 2);
    EXPECT_EQ(anzeige_reihenfolge({}), std::vector<std::size_t>{});
}

TEST(AugenSchaerfe, TheSharpestEyeBoxInsideTheImage) {
    cv::Mat grau(200, 200, CV_8UC1, cv::Scalar(100));
    // A view into grau, not a copy, so the noise written through it lands in the image. Its corner
    // (120, 40) is the face corner (50, 20) plus the offset (70, 20) of the second eye box.
    cv::Mat muster = grau(cv::Rect(120, 40, 30, 20));
    cv::randu(muster, 0, 256);
    const cv::Rect gesicht(50, 20, 120, 120);
    // Boxes relative to the face: one flat, one over the pattern, one half outside the image.
    const std::vector<cv::Rect> augen{{10, 20, 30, 20}, {70, 20, 30, 20}, {140, -40, 40, 30}};
    // The third box starts at (190, -20) in the image and is cut to the 10 by 10 pixels inside it.
    // That part is flat like the first box, so the pattern has to win.
    const auto wert = _augen_schaerfe(grau, gesicht, augen);
    ASSERT_TRUE(wert);
    EXPECT_DOUBLE_EQ(*wert, laplace_varianz(muster));
    EXPECT_FALSE(_augen_schaerfe(grau, gesicht, {}));
    // A box wholly outside the image counts like no box: the result is no value, not a sharpness
    // of 0.
    EXPECT_FALSE(_augen_schaerfe(grau, gesicht, {{500, 500, 10, 10}}));
}

TEST(AugenSchaerfe, MeasuredWhereTheEyesAreSearched) {
    TESTFOTOS_NOETIG();
    GESICHTSERKENNUNG_NOETIG();
    const fs::path daten = fx::testdaten();
    const fs::path portraits = daten / "portraits";
    const Messwerte offen = bild_messen(portraits / "max_emotion_neutral.jpg");
    // Must hold before the value is read on the next lines.
    ASSERT_TRUE(offen.schaerfe_augen);
    // The eyes are the sharpest part of a portrait focused on them.
    EXPECT_GT(*offen.schaerfe_augen, *offen.schaerfe_gesicht);
    EXPECT_FALSE(bild_messen(portraits / "max_emotion_neutral.jpg", false).schaerfe_augen)
        << "no eye search without the eye check";
    EXPECT_FALSE(bild_messen(portraits / "thumbor_no_face.jpg").schaerfe_augen);
    const Messwerte zu = bild_messen(portraits / "max_emotion_angry_eyes-closed.jpg");
    EXPECT_TRUE(zu.augen_zu.value_or(false));
    EXPECT_FALSE(zu.schaerfe_augen);
}

// Real portraits turned into series on disk: frames moved a few pixels, turned or blurred, their
// times written as a camera does.
class SerienOrdner : public ::testing::Test {
  protected:
    void SetUp() override {
        TESTFOTOS_NOETIG();
        GESICHTSERKENNUNG_NOETIG();
        daten_ = fx::testdaten();
    }

    cv::Mat laden(const char* name) {
        return cv::imread((daten_ / "portraits" / name).string(), cv::IMREAD_COLOR);
    }
    // Whole-pixel shifts with nearest-neighbour sampling copy pixels unchanged, so apart from the
    // reflected edge the frame is as sharp as its source.
    static cv::Mat schieben(const cv::Mat& b, int dx, int dy) {
        const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy);
        cv::Mat aus;
        cv::warpAffine(b, aus, m, b.size(), cv::INTER_NEAREST, cv::BORDER_REFLECT);
        return aus;
    }
    // Linear interpolation softens the picture a little, which is why the turned frame of a series
    // measures below the unturned one.
    static cv::Mat drehen(const cv::Mat& b, double winkel) {
        const cv::Mat m =
            cv::getRotationMatrix2D(cv::Point2f(b.cols / 2.f, b.rows / 2.f), winkel, 1.0);
        cv::Mat aus;
        cv::warpAffine(b, aus, m, b.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        return aus;
    }
    // With an empty kernel size OpenCV derives the size from sigma.
    static cv::Mat weich(const cv::Mat& b, double sigma) {
        cv::Mat aus;
        cv::GaussianBlur(b, aus, cv::Size(), sigma);
        return aus;
    }
    // The EXIF time goes in after imwrite, which writes the file anew. ASSERT_TRUE needs a
    // function returning void and leaves only this helper, not the calling test.
    void schreiben(const char* name, const cv::Mat& bgr, const char* zeit, const char* subsec) {
        const fs::path pfad = ordner_ / name;
        ASSERT_TRUE(cv::imwrite(pfad.string(), bgr, {cv::IMWRITE_JPEG_QUALITY, 92}));
        fx::aufnahmezeit_schreiben(pfad, zeit, subsec);
    }

    fs::path daten_;
    fx::TempOrdner ordner_;
};

TEST_F(SerienOrdner, SeriesTheirBestAndTheSeriesRule) {
    const cv::Mat a = laden("max_emotion_neutral.jpg");
    const cv::Mat b = laden("facerec_obama.jpg");
    const cv::Mat h = laden("matplotlib_grace_hopper.jpg");
    // Scene A: four frames within 1.1 s; the names do not follow the order taken.
    schreiben("a_1.jpg", a, "2024:05:01 10:00:00", "45");
    // The only soft frame of scene A. It passes the folder rule but is the one the series rule has
    // to reject.
    schreiben("a_2.jpg", weich(a, 0.6), "2024:05:01 10:00:00", "80");
    schreiben("a_3.jpg", schieben(a, 6, -4), "2024:05:01 10:00:00", "10");
    schreiben("a_4.jpg", schieben(a, -12, 8), "2024:05:01 10:00:01", "20");
    // The same scene a minute later.
    schreiben("a_5.jpg", a, "2024:05:01 10:01:01", "20");
    schreiben("a_6.jpg", schieben(a, 4, 4), "2024:05:01 10:01:01", "60");
    // Another scene half a second after scene A.
    schreiben("b_1.jpg", b, "2024:05:01 10:00:01", "70");
    schreiben("b_2.jpg", schieben(b, 6, 0), "2024:05:01 10:00:02", "20");
    // Grace Hopper: the eye detector misses her eyes on the sharpest frame.
    schreiben("h_1.jpg", h, "2024:05:01 10:05:00", "00");
    schreiben("h_2.jpg", drehen(h, 0.5), "2024:05:01 10:05:00", "30");
    schreiben("h_3.jpg", weich(h, 0.6), "2024:05:01 10:05:00", "60");
    // A shot that cannot be measured has no time and stays alone.
    fx::text_schreiben(ordner_ / "kaputt.jpg", "no picture");

    const auto aufnahmen = bilder_sammeln(ordner_.pfad());
    // Includes kaputt.jpg: collecting does not depend on whether a file can be decoded.
    ASSERT_EQ(aufnahmen.size(), 12u);
    Schwellen schwellen;
    // The folder rule lenient, so that what the series rule does shows on its own.
    schwellen.schaerfe_anteil = 0.15;
    // Measured once: the second run judges the very same values.
    std::mutex sperre;
    std::map<fs::path, Messwerte> gemessen;
    // Called from two threads, so the map is locked, but not during bild_messen, or the pictures
    // would be measured one after another. The map is keyed by path alone, which is enough because
    // both runs use the same eye setting.
    const Messfunktion messen = [&](const fs::path& bild, bool augen) {
        {
            std::lock_guard<std::mutex> halten(sperre);
            if (auto it = gemessen.find(bild); it != gemessen.end()) return it->second;
        }
        Messwerte w = bild_messen(bild, augen);
        std::lock_guard<std::mutex> halten(sperre);
        // The value is copied out while the lock is still held.
        return gemessen[bild] = w;
    };
    const auto aus = durchlauf(aufnahmen, schwellen, {}, {}, {.threads = 2, .messen = messen});
    schwellen.serien_vergleichen = true;
    const auto an = durchlauf(aufnahmen, schwellen, {}, {}, {.threads = 2, .messen = messen});
    ASSERT_EQ(aus.size(), aufnahmen.size());

    std::map<std::string, const Bewertung*> name_aus, name_an;
    // Pairs both runs by name; the pointers stay valid because neither result list changes
    // afterwards.
    for (std::size_t i = 0; i < aus.size(); ++i) {
        name_aus[aus[i].aufnahme.name()] = &aus[i];
        name_an[an[i].aufnahme.name()] = &an[i];
    }
    ASSERT_TRUE(name_aus["h_1.jpg"]->werte.augen_zu.value_or(false))
        << "the eye detector found Grace Hopper's eyes on the sharp frame now";
    // Together with the closed eyes above this is what the case rests on: h_1 would win on
    // sharpness, so h_2 as the best shows that closed eyes rule a frame out.
    ASSERT_GT(name_aus["h_1.jpg"]->werte.schaerfe(), name_aus["h_2.jpg"]->werte.schaerfe());

    // Numbers follow the first shot of each series in the list: scene A, the same scene a minute
    // later, scene B half a second after the first, then the portrait taken at 10:05.
    const std::map<std::string, int> serie{{"a_1.jpg", 1}, {"a_2.jpg", 1}, {"a_3.jpg", 1},
                                           {"a_4.jpg", 1}, {"a_5.jpg", 2}, {"a_6.jpg", 2},
                                           {"b_1.jpg", 3}, {"b_2.jpg", 3}, {"h_1.jpg", 4},
                                           {"h_2.jpg", 4}, {"h_3.jpg", 4}, {"kaputt.jpg", 0}};
    for (const auto& [name, nummer] : serie) {
        EXPECT_EQ(name_aus[name]->serie, nummer) << name;
        EXPECT_EQ(name_an[name]->serie, nummer) << name;
    }
    std::set<std::string> beste;
    for (const auto& b : aus)
        if (b.serie_beste) beste.insert(b.aufnahme.name());
    // Never the blurred frame, never the one judged with closed eyes.
    EXPECT_EQ(beste.size(), 4u);
    EXPECT_FALSE(beste.count("a_2.jpg"));
    EXPECT_FALSE(beste.count("h_1.jpg"));
    EXPECT_TRUE(beste.count("h_2.jpg"));

    // Off: every verdict is the folder's alone.
    const double median = median_schaerfe([&] {
        std::vector<Messwerte> w;
        for (const auto& b : aus) w.push_back(b.werte);
        return w;
    }());
    for (const auto& b : aus) {
        // Judges each shot again without any series step, from the same share and median. If the
        // disabled rule leaked into a verdict, the two would differ.
        const Urteil u = urteil_faellen(b.werte, {.schaerfe_anteil = 0.15}, median);
        EXPECT_EQ(b.aussortieren, u.aussortieren) << b.aufnahme.name();
        EXPECT_EQ(b.gruende, u.gruende) << b.aufnahme.name();
        EXPECT_EQ(b.hinweise, u.hinweise) << b.aufnahme.name();
    }
    EXPECT_FALSE(name_aus["a_2.jpg"]->aussortieren);

    // On: the soft frame of scene A goes, and nothing else changes.
    for (const auto& [name, b] : name_an) {
        const Bewertung& ohne = *name_aus[name];
        // Starts from the reasons without the rule. For a_2.jpg the new reason is taken from the
        // result once its kind and place are checked, so the comparison below proves that it was
        // added at the end and the earlier reasons are untouched.
        std::vector<Befund> erwartet = ohne.gruende;
        if (name == "a_2.jpg") {
            ASSERT_FALSE(b->gruende.empty());
            EXPECT_EQ(b->gruende.back().art, Befundart::SerieUnschaerfer);
            EXPECT_EQ(b->gruende.back().wo, Ort::Augen);
            erwartet.push_back(b->gruende.back());
            EXPECT_TRUE(b->aussortieren);
        } else {
            EXPECT_EQ(b->aussortieren, ohne.aussortieren) << name;
        }
        EXPECT_EQ(b->gruende, erwartet) << name;
        EXPECT_EQ(b->hinweise, ohne.hinweise) << name;
    }

    // Listed: each series at the place of its first shot, in the order taken.
    std::vector<std::string> zeilen;
    // The frames of scene A were taken at 0.10, 0.45, 0.80 and 1.20 s, hence a_3, a_1, a_2, a_4.
    for (std::size_t i : anzeige_reihenfolge(an)) zeilen.push_back(an[i].aufnahme.name());
    EXPECT_EQ(zeilen, (std::vector<std::string>{"a_3.jpg", "a_1.jpg", "a_2.jpg", "a_4.jpg",
                                                "a_5.jpg", "a_6.jpg", "b_1.jpg", "b_2.jpg",
                                                "h_1.jpg", "h_2.jpg", "h_3.jpg", "kaputt.jpg"}));
}

// The series values come from the store too: a second check measures nothing and finds the same
// series, the same best frames and the same verdicts.
TEST_F(SerienOrdner, StoredValuesGiveTheSameSeries) {
    const cv::Mat a = laden("max_emotion_neutral.jpg");
    const cv::Mat b = laden("facerec_obama.jpg");
    schreiben("a_1.jpg", a, "2024:05:01 10:00:00", "45");
    schreiben("a_2.jpg", weich(a, 0.6), "2024:05:01 10:00:00", "80");
    schreiben("a_3.jpg", schieben(a, 6, -4), "2024:05:01 10:00:00", "10");
    schreiben("b_1.jpg", b, "2024:05:01 10:00:01", "70");
    schreiben("b_2.jpg", schieben(b, 6, 0), "2024:05:01 10:00:02", "20");
    // Looks like scene B but has no EXIF time, so its modification time counts. That is the time
    // of the test run, far from the others, and the frame stays out of both series.
    cv::imwrite((ordner_ / "ohne_zeit.jpg").string(), weich(b, 0.6));
    fx::TempOrdner daten;
    // Kept in a folder of its own, so the store does not lie among the pictures being collected.
    const fs::path speicherdatei = daten / SPEICHER_DATEI;

    Schwellen schwellen;
    schwellen.schaerfe_anteil = 0.15;
    schwellen.serien_vergleichen = true;
    std::atomic<int> gemessen{0};
    // Each call opens the store from its file and closes it on return, so the second check can
    // only know what the first one wrote to disk.
    auto pruefen = [&] {
        Speicher speicher(speicherdatei);
        Laufoptionen o;
        o.threads = 2;
        o.speicher = &speicher;
        o.messen = [&](const fs::path& bild, bool augen) {
            ++gemessen;
            return bild_messen(bild, augen);
        };
        gemessen = 0;
        return durchlauf(bilder_sammeln(ordner_.pfad()), schwellen, {}, {}, o);
    };
    const auto erster = pruefen();
    EXPECT_EQ(gemessen.load(), 6);
    const auto zweiter = pruefen();
    EXPECT_EQ(gemessen.load(), 0);
    ASSERT_EQ(zweiter.size(), erster.size());
    int serien = 0;
    for (std::size_t i = 0; i < erster.size(); ++i) {
        const Bewertung &x = erster[i], &y = zweiter[i];
        SCOPED_TRACE(x.aufnahme.name());
        // Checked for every shot, so the one that relies on its modification time must be found in
        // the store as well.
        EXPECT_TRUE(y.aus_speicher);
        EXPECT_EQ(y.werte.aufnahmezeit, x.werte.aufnahmezeit);
        EXPECT_EQ(y.werte.bildhash, x.werte.bildhash);
        EXPECT_EQ(y.werte.schaerfe_augen, x.werte.schaerfe_augen);
        EXPECT_EQ(y.serie, x.serie);
        EXPECT_EQ(y.serie_beste, x.serie_beste);
        EXPECT_EQ(y.aussortieren, x.aussortieren);
        EXPECT_EQ(y.gruende, x.gruende);
        // Series are numbered from 1 without gaps, so the highest number is also their count.
        serien = std::max(serien, x.serie);
    }
    EXPECT_EQ(serien, 2);
    // Index 1 is a_2.jpg in the collected list; without a reject here, equal verdicts in both
    // checks would prove little about the series rule.
    EXPECT_TRUE(erster[1].aussortieren) << "the soft frame of scene A";
}

}  // namespace
