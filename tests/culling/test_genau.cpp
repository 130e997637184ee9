// The accurate check: the neural face detector and its decoder, the model file check, the band
// ratio, eyes judged at the keypoints and the verdicts by kind of place and series.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "boxen_pruefen.h"
#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "culling/grund/sha256.h"
#include "culling/grund/sprache.h"
#include "culling/messen/augen_genau.h"
#include "culling/messen/bandschaerfe.h"
#include "culling/messen/gesichtsnetz.h"
#include "culling/messen/messen_genau.h"
#include "culling/messen/messversion.h"
#include "culling/urteil/urteil_genau.h"
#include "fixtures.h"
#include "voraussetzung.h"

namespace {

using namespace culling;
namespace fx = culling::fixtures;

// The folder is built in at compile time. The tests on damaged models copy this file and leave it
// unchanged.
fs::path modell_im_quellbaum() { return fs::path(KADRONA_MODELL_ORDNER) / MODELL_DATEI; }

// The grey image at measuring size of a real test photo; empty when the photos are absent.
cv::Mat testfoto(const std::string& name) {
    // An absent photo folder and a picture that cannot be read both end in an empty Mat, so the
    // callers assert that it is not empty before using it.
    const fs::path daten = fx::testdaten();
    if (daten.empty()) return {};
    Ergebnis<cv::Mat> grau = _graustufen(daten / "portraits" / name);
    return grau ? grau.wert() : cv::Mat();
}

// The model comes with the repository: only a build without face detection goes without it.
#define NETZ_ODER_WEITER()                                                                  \
    do {                                                                                    \
        if (netz_status().zustand == Modellzustand::OhneErkennung)                          \
            GTEST_SKIP() << "built without face detection (KADRONA_GESICHTSERKENNUNG=OFF)"; \
        ASSERT_EQ(netz_status().zustand, Modellzustand::Da)                                 \
            << "the face model is not usable: " << genau_meldung().second                   \
            << " (it belongs to the repository, modelle/: git checkout -- modelle)";        \
        TESTFOTOS_NOETIG();                                                                 \
    } while (false)

// The inputs take different ways through the padding. "abc" fits into one 64-byte block together
// with its length, the 56-byte text needs a second block, and a million bytes are exactly 15625
// full blocks, so the padding becomes a block of its own.
TEST(Sha256, StandardVectors) {
    const struct {
        std::string eingabe, hex;
    } faelle[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first padding block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Prints the length on failure instead of the text, since one input is a million characters
    // long.
    for (const auto& f : faelle) EXPECT_EQ(sha256_hex(f.eingabe), f.hex) << f.eingabe.size();
}

// Feeds the decoder made-up network output, so the arithmetic is checked without the model.
// Offsets are in input pixels and count from the centre of the anchor's cell.
TEST(Netz, DecoderFindsAnchorsInModelOrderWithOffsetsInInputPixels) {
    // A logit of -10 is a confidence of about 0.00005, so anchors that are not set below yield
    // nothing. Each anchor has 16 regression values: four for the box and two for each of six
    // keypoints.
    std::vector<float> logits(NETZ_ANKER, -10.0f), regression(NETZ_ANKER * 16, 0.0f);
    auto setzen = [&](int anker, float logit, float dx, float dy, float w, float h) {
        logits[std::size_t(anker)] = logit;
        float* r = &regression[std::size_t(anker) * 16];
        r[0] = dx, r[1] = dy, r[2] = w, r[3] = h;
        // Keypoint k is moved by (k, -k). A mixed-up index or swapped x and y therefore gives a
        // different position.
        for (int k = 0; k < 6; ++k) r[4 + 2 * k] = float(k), r[5 + 2 * k] = -float(k);
    };
    // Fine layer: cell (x 3, y 5), second anchor; coarse layer: cell (x 6, y 1), fifth anchor.
    setzen(2 * (16 * 5 + 3) + 1, 3.0f, 2.0f, -3.0f, 40.0f, 50.0f);
    // The fine layer takes the first 16 x 16 x 2 = 512 anchors. In the coarse layer of 8 x 8 cells
    // with six anchors each, row 1 and column 6 is cell 14, so this is anchor 512 + 84 + 4 = 600.
    // The fine one above is 2 x 83 + 1 = 167.
    setzen(512 + 6 * (8 * 1 + 6) + 4, 2.0f, 0.0f, 0.0f, 60.0f, 60.0f);
    // A confidence just below 0.75 does not count.
    setzen(100, std::log(3.0f) - 1e-3f, 0.0f, 0.0f, 30.0f, 30.0f);

    // The candidates come in anchor order, 167 before 600, and are not yet merged or sorted by
    // confidence; netz_zusammenfassen does that.
    const std::vector<NetzGesicht> k = netz_dekodieren(logits.data(), regression.data());
    ASSERT_EQ(k.size(), 2u);
    // A fine cell is 16 pixels wide, so column 3 has its centre at 56, and the offset of 2 gives
    // 58. The box stores its upper left corner, hence half the width is added back before
    // comparing.
    EXPECT_NEAR(k[0].box.x + k[0].box.width / 2, 3.5f * 16 + 2, 1e-4);
    EXPECT_NEAR(k[0].box.y + k[0].box.height / 2, 5.5f * 16 - 3, 1e-4);
    EXPECT_FLOAT_EQ(k[0].box.width, 40.0f);
    // The logit goes through the logistic function: 3 becomes about 0.953.
    EXPECT_NEAR(k[0].wert, 1.0 / (1.0 + std::exp(-3.0)), 1e-6);
    // The keypoint counts from the cell centre (56, 88) and not from the shifted box centre (58,
    // 85), which puts it at (61, 83).
    EXPECT_NEAR(k[0].punkt(Gesichtspunkt::OhrLinks).x, 3.5f * 16 + 5, 1e-4);
    EXPECT_NEAR(k[0].punkt(Gesichtspunkt::OhrLinks).y, 5.5f * 16 - 5, 1e-4);
    // A coarse cell is 32 pixels wide, so column 6 and row 1 have their centre at (208, 48). With
    // offsets of zero the box centre must lie exactly there.
    EXPECT_NEAR(k[1].box.x + k[1].box.width / 2, 6.5f * 32, 1e-4);
    EXPECT_NEAR(k[1].box.y + k[1].box.height / 2, 1.5f * 32, 1e-4);
}

// Candidates that overlap strongly become one face whose box and keypoints are averages weighted
// by confidence. The merged face keeps the highest confidence of its members, and the faces come
// out strongest first.
TEST(Netz, OverlappingCandidatesMergeWeightedByConfidence) {
    // All six keypoints sit on the box corner, so after merging they must have moved by the same
    // weights as the box.
    auto kandidat = [](float x, float y, float seite, float wert) {
        NetzGesicht g;
        g.box = {x, y, seite, seite};
        g.wert = wert;
        for (auto& p : g.punkte) p = {x, y};
        return g;
    };
    // IoU of the first two 0.82: one face; the third stands alone and is strongest.
    const std::vector<NetzGesicht> gesichter = netz_zusammenfassen(
        {kandidat(0, 0, 100, 0.9f), kandidat(10, 0, 100, 0.8f), kandidat(300, 300, 50, 0.95f)});
    ASSERT_EQ(gesichter.size(), 2u);
    EXPECT_FLOAT_EQ(gesichter[0].wert, 0.95f);
    EXPECT_FLOAT_EQ(gesichter[0].box.x, 300.0f);
    EXPECT_FLOAT_EQ(gesichter[1].wert, 0.9f);
    // The weighted mean of x is (0.9 x 0 + 0.8 x 10) / 1.7, about 4.7. A plain mean would give 5,
    // and simply keeping the stronger box would give 0.
    EXPECT_NEAR(gesichter[1].box.x, 0.8 * 10 / 1.7, 1e-4);
    EXPECT_NEAR(gesichter[1].box.width, 100.0, 1e-4);
    EXPECT_NEAR(gesichter[1].punkte[3].x, 0.8 * 10 / 1.7, 1e-4);
}

// Runs the real model on photos with one face, two faces and none. The last two rows expect an
// empty list, which guards against false finds.
TEST(Netz, BoxesAndEyesOnTestPortraitsAsCheckedByEye) {
    NETZ_ODER_WEITER();
    // Taken from pictures with the boxes and keypoints drawn in and looked at.
    const struct {
        const char* datei;
        std::vector<cv::Rect2f> boxen;  // strongest first
        // Right and left are those of the person shown: in these pictures the right eye has the
        // smaller x. They belong to the strongest face, the first box.
        cv::Point2f auge_rechts, auge_links;
    } faelle[] = {
        {"facerec_obama.jpg", {{359.5f, 156.0f, 259.0f, 259.1f}}, {439, 221}, {547, 219}},
        {"kodak_kodim04.png", {{91.4f, 231.4f, 325.5f, 326.1f}}, {228, 331}, {347, 359}},
        {"max_emotion_angry_eyes-closed.jpg",
         {{132.5f, 523.8f, 755.2f, 757.2f}},
         {346, 711},
         {678, 730}},
        {"facerec_two_people.jpg",
         {{235.9f, 78.2f, 148.0f, 148.3f}, {790.1f, 100.0f, 146.8f, 147.1f}},
         {284, 102},
         {359, 107}},
        {"thumbor_no_face.jpg", {}, {}, {}},
        {"mei_Issue600_jupiter_no-face.jpg", {}, {}, {}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.datei);
        const cv::Mat grau = testfoto(f.datei);
        ASSERT_FALSE(grau.empty());
        const std::vector<NetzGesicht> gesichter = gesichter_netz(grau);
        // Has to be an ASSERT, because the loop below reads f.boxen at the same index and would
        // run past its end if more faces were found than expected.
        ASSERT_EQ(gesichter.size(), f.boxen.size());
        for (std::size_t i = 0; i < gesichter.size(); ++i) {
            const cv::Rect2f& soll = f.boxen[i];
            const cv::Rect2f& ist = gesichter[i].box;
            // Five per cent of the expected width, so larger faces may be off by more pixels: 259
            // pixels allow about 13.
            const float toleranz = 0.05f * soll.width;
            EXPECT_NEAR(ist.x, soll.x, toleranz);
            EXPECT_NEAR(ist.y, soll.y, toleranz);
            EXPECT_NEAR(ist.width, soll.width, toleranz);
            EXPECT_NEAR(ist.height, soll.height, toleranz);
            EXPECT_GT(gesichter[i].wert, NETZ_MINDESTWERT);
        }
        if (gesichter.empty()) continue;
        // The allowed error grows with the distance between the eyes: 108 pixels in the first
        // photo allow about 11 for each eye.
        const float abstand = float(cv::norm(f.auge_links - f.auge_rechts));
        EXPECT_LT(cv::norm(gesichter[0].punkt(Gesichtspunkt::AugeRechts) - f.auge_rechts),
                  0.1f * abstand);
        EXPECT_LT(cv::norm(gesichter[0].punkt(Gesichtspunkt::AugeLinks) - f.auge_links),
                  0.1f * abstand);
    }
}

// The status is filled in by hand, so each state can be checked whatever the model on this machine
// is like. The file named here does not have to exist.
TEST(Modell, EveryStateHasAClearReason) {
    // Restores German on every way out of the test, since the language set below would otherwise
    // stay in force for later tests.
    struct SpracheZurueck {
        ~SpracheZurueck() { set_sprache("de"); }
    } zurueck;
    NetzStatus s;
    s.datei = "/opt/k/modelle/m.onnx";
    s.zustand = Modellzustand::Veraendert;
    set_sprache("de");
    EXPECT_EQ(_genau_grund(s),
              "Modell /opt/k/modelle/m.onnx ist verändert (Prüfsumme falsch) - es gibt nur die "
              "Standardprüfung");
    set_sprache("en");
    EXPECT_EQ(_genau_grund(s),
              "model /opt/k/modelle/m.onnx has been altered (wrong checksum) - only the standard "
              "check works");
    s.zustand = Modellzustand::Fehlt;
    // The reason names the file that has to be supplied; for a state that is usable the reason is
    // empty, as the last line checks.
    EXPECT_NE(_genau_grund(s).find(MODELL_DATEI), std::string::npos);
    s.zustand = Modellzustand::LaedtNicht;
    EXPECT_NE(_genau_grund(s).find("cannot be loaded"), std::string::npos);
    s.zustand = Modellzustand::Da;
    EXPECT_EQ(_genau_grund(s), "");
}

// The folders are searched in order and the first one holding a model file decides, even if that
// file turns out to be unusable.
TEST(Modell, MissingOrAlteredFileIsNotLoadedAndTheFirstFolderWithOneDecides) {
    fx::TempOrdner tmp;
    const fs::path leer = tmp / "leer", gut = tmp / "gut", kaputt = tmp / "kaputt",
                   kurz = tmp / "kurz";
    for (const fs::path& o : {leer, gut, kaputt, kurz}) fs::create_directories(o);
    fs::copy_file(modell_im_quellbaum(), gut / MODELL_DATEI);
    std::vector<unsigned char> bytes = fx::bytes_lesen(modell_im_quellbaum());
    // One flipped bit leaves the length as it was, so only the checksum can tell this file from
    // the good one.
    bytes[bytes.size() / 2] ^= 0x01;
    fx::bytes_schreiben(kaputt / MODELL_DATEI, bytes);
    // Works on the bytes already changed above: this copy is one byte shorter and still has the
    // flipped bit.
    bytes.pop_back();
    fx::bytes_schreiben(kurz / MODELL_DATEI, bytes);

    EXPECT_EQ(_netz_status_ermitteln({}).zustand, Modellzustand::Fehlt);
    // An empty folder and one that does not exist are both passed over without an error, and the
    // result is the same as for no folders at all.
    EXPECT_EQ(_netz_status_ermitteln({leer, tmp / "gibt_es_nicht"}).zustand, Modellzustand::Fehlt);
#ifdef KADRONA_MIT_ERKENNUNG
    // The empty folder comes first, so the good file is found only if the search goes on past a
    // folder without a model.
    const NetzStatus da = _netz_status_ermitteln({leer, gut});
    EXPECT_EQ(da.zustand, Modellzustand::Da);
    EXPECT_EQ(da.datei, gut / MODELL_DATEI);
    EXPECT_EQ(da.sha256, modell_sha256_erwartet());
    // The good file stands second and must not be used. Passing over an altered file silently
    // would hide the damage from the user.
    const NetzStatus veraendert = _netz_status_ermitteln({kaputt, gut});
    EXPECT_EQ(veraendert.zustand, Modellzustand::Veraendert);
    EXPECT_EQ(veraendert.datei, kaputt / MODELL_DATEI);
    // The bytes of an altered file are not handed on, so nothing later can load them by mistake.
    EXPECT_TRUE(veraendert.inhalt.empty());
    EXPECT_EQ(_netz_status_ermitteln({kurz}).zustand, Modellzustand::Veraendert);
#endif
}

// The band ratio of the largest face, as the accurate measurement takes it.
double gesichtswert(const cv::Mat& grau) {
    // Goes through the whole accurate measurement, so the face is searched anew in each changed
    // copy. A picture without a face value gives -1 here instead of throwing.
    Messwerte w;
    _genau_messen(grau, false, w);
    return w.schaerfe_gesicht.value_or(-1.0);
}

cv::Mat verrauscht(const cv::Mat& grau, double sigma) {
    cv::Mat rauschen(grau.size(), CV_32F), f;
    // The fixed seed gives the same noise in each run, so the tolerance of the test does not
    // depend on chance.
    cv::RNG(7).fill(rauschen, cv::RNG::NORMAL, 0.0, sigma);
    // Added in floating point, because the noise is negative about half the time and an 8-bit
    // image cannot hold that. The conversion back rounds and clamps to 0 to 255.
    grau.convertTo(f, CV_32F);
    f += rauschen;
    cv::Mat aus;
    f.convertTo(aus, CV_8U);
    return aus;
}

// The ratio has to react to blur and to little else. Each photo is compared only with changed
// copies of itself, so no fixed value for a sharp face is assumed.
TEST(Bandverhaeltnis, FallsWithDefocusAndIgnoresDarknessAndNoise) {
    NETZ_ODER_WEITER();
    for (const char* datei :
         {"facerec_obama.jpg", "max_emotion_neutral.jpg", "max_recognizer_Paul.jpg"}) {
        SCOPED_TRACE(datei);
        const cv::Mat scharf = testfoto(datei);
        ASSERT_FALSE(scharf.empty());
        cv::Mat defokus, stark, dunkel;
        // A size of zero lets OpenCV derive the kernel from sigma. The two sigmas, 1.5 and 4, make
        // a slight and a strong blur, which must rank in that order.
        cv::GaussianBlur(scharf, defokus, cv::Size(0, 0), 1.5);
        cv::GaussianBlur(scharf, stark, cv::Size(0, 0), 4.0);
        scharf.convertTo(dunkel, CV_8U, 0.4);
        const double w = gesichtswert(scharf);
        EXPECT_GT(w, gesichtswert(defokus));
        EXPECT_GT(gesichtswert(defokus), gesichtswert(stark));
        // Darkening to 0.4 scales fine and coarse structure alike, which cancels out in a ratio.
        // The tolerance leaves room for the rounding to 8 bits, which weighs more in a dark
        // picture.
        EXPECT_NEAR(gesichtswert(dunkel), w, 0.1 * w);
        EXPECT_NEAR(gesichtswert(verrauscht(scharf, 6.0)), w, 0.2 * w);
    }
}

// No value is returned for an empty image, for a flat one, which has no structure to form a ratio
// from, for a window starting at 50 in an image 40 wide, and for three channels instead of one.
TEST(Bandverhaeltnis, EmptyOrFlatWindowsHaveNoValue) {
    EXPECT_FALSE(bandverhaeltnis(cv::Mat()));
    EXPECT_FALSE(bandverhaeltnis(cv::Mat(40, 40, CV_8UC1, cv::Scalar(90))));
    EXPECT_FALSE(bandverhaeltnis(cv::Mat(40, 40, CV_8UC1, cv::Scalar(90)), cv::Rect(50, 50, 9, 9)));
    EXPECT_FALSE(bandverhaeltnis(cv::Mat(40, 40, CV_8UC3, cv::Scalar(1, 2, 3))));
}

// Moving the frame by a few pixels shifts the face against the detector's grid and so moves the
// keypoints slightly. The verdict on the eyes must not tip over because of that.
TEST(AugenGenau, ShiftedCopiesOfAFrameGetTheSameVerdict) {
    NETZ_ODER_WEITER();
    const struct {
        const char* datei;
        Augenurteil soll;
    } faelle[] = {
        {"facerec_obama.jpg", Augenurteil::Offen},
        {"kodak_kodim04.png", Augenurteil::Offen},
        {"max_emotion_neutral.jpg", Augenurteil::Offen},
        {"max_recognizer_Chris.jpg", Augenurteil::Offen},
        {"max_emotion_happy-baby_eyes-narrowed.jpg", Augenurteil::Offen},
        {"max_emotion_angry_eyes-closed.jpg", Augenurteil::Zu},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.datei);
        const cv::Mat grau = testfoto(f.datei);
        ASSERT_FALSE(grau.empty());
        for (int verschiebung : {0, 3, 7, 12, 20}) {
            // The window is 24 pixels smaller than the photo both ways, while the largest shift is
            // 20 across and 10 down, so it stays inside the picture.
            const cv::Rect feld(verschiebung, verschiebung / 2, grau.cols - 24, grau.rows - 24);
            // A real copy, because a view into the larger Mat would let OpenCV filters read the
            // pixels beyond its edge.
            const cv::Mat kopie = grau(feld).clone();
            const std::vector<NetzGesicht> gesichter = gesichter_netz(kopie);
            // Stops here when no face is found, since the index of the largest face below would
            // have nothing to point to.
            ASSERT_FALSE(gesichter.empty());
            EXPECT_EQ(
                augen_beurteilen(kopie, gesichter[std::size_t(_groesstes_netzgesicht(gesichter))]),
                f.soll)
                << "shifted by " << verschiebung;
        }
    }
}

// Three conditions are tried one at a time: enough distance between the eyes, a nose roughly
// between them, and both eyes inside the picture. The first face meets them all.
TEST(AugenGenau, SmallOrTurnedFacesCannotBeJudged) {
    // Only the points used here are set: index 0 is the right eye, 1 the left eye and 2 the nose.
    auto gesicht = [](cv::Point2f rechts, cv::Point2f links, cv::Point2f nase) {
        NetzGesicht g;
        g.punkte[0] = rechts, g.punkte[1] = links, g.punkte[2] = nase;
        return g;
    };
    const cv::Size bild(800, 600);
    EXPECT_TRUE(augen_beurteilbar(gesicht({300, 200}, {380, 200}, {340, 240}), bild));
    EXPECT_FALSE(augen_beurteilbar(gesicht({300, 200}, {350, 200}, {325, 230}), bild))
        << "eyes 50 px apart";
    // The same face 50 pixels apart passes once the least distance is lowered to 40, so it was the
    // distance alone that failed it above.
    EXPECT_TRUE(augen_beurteilbar(gesicht({300, 200}, {350, 200}, {325, 230}), bild, 40.0));
    EXPECT_FALSE(augen_beurteilbar(gesicht({300, 200}, {380, 200}, {305, 240}), bild))
        << "nose beside one eye: turned away";
    // The nose at 400 lies beyond the left eye at 380. Near one eye and past it must both fail.
    EXPECT_FALSE(augen_beurteilbar(gesicht({300, 200}, {380, 200}, {400, 240}), bild))
        << "in profile";
    // The eyes are 80 pixels apart with the nose midway, as in the accepted face, so only the x of
    // -10 can rule it out.
    EXPECT_FALSE(augen_beurteilbar(gesicht({-10, 200}, {70, 200}, {30, 240}), bild))
        << "an eye outside the picture";
}

// A measured shot of the accurate check.
Bewertung aufnahme(double augen, double gesicht, bool mit_gesicht = true) {
    Bewertung b;
    b.werte.genau = true;
    b.werte.schaerfe_gesamt = 40.0;
    if (mit_gesicht) {
        b.werte.gesichter = 1;
        b.werte.schaerfe_gesicht = gesicht;
        // Passing 0 for augen leaves the eye value unset, which is not the same as a measured
        // sharpness of 0.
        if (augen > 0) b.werte.schaerfe_augen = augen;
        b.werte.augen_zu = false;
    } else {
        // Without a face the argument gesicht becomes the sharpness of the whole image, and augen
        // is ignored.
        b.werte.schaerfe_gesamt = gesicht;
    }
    return b;
}

bool unscharf(const Bewertung& b) {
    for (const Befund& g : b.gruende)
        if (g.art == Befundart::Unscharf) return true;
    return false;
}

// Shots measured at the eyes and shots measured over the whole image form separate groups, each
// with its own median. The numbers are derived from the limits in force, so the test still fits
// when those are tuned.
TEST(UrteilGenau, ValuesOfDifferentKindsNeverShareAMedian) {
    const Schwellen schwellen;
    const GenauGrenzen bild = genau_grenzen(Ort::Bild, schwellen.schaerfe_anteil);
    const GenauGrenzen augen = genau_grenzen(Ort::Augen, schwellen.schaerfe_anteil);
    // Five shots with eyes well above the floor, three without a face much lower: judged
    // against the eyes' median, the highest of those three would be blurry.
    const double auge = 3.0 * std::max(bild.boden, augen.boden);
    // The first value keeps these shots above the floor for whole images. The second lies ten per
    // cent below what the eyes' median would demand.
    const double ohne = std::max(bild.boden * 1.2, auge * augen.anteil * 0.9);
    // Ten per cent below the share that a median of ohne demands.
    const double ohne_schwach = ohne * bild.anteil * 0.9;
    std::vector<Bewertung> liste;
    for (int i = 0; i < 5; ++i) liste.push_back(aufnahme(auge + i, auge * 0.8));
    liste.push_back(aufnahme(0, ohne, false));
    liste.push_back(aufnahme(0, ohne * 1.01, false));
    // Lifted just over the floor if necessary, so that only the comparison with its own group can
    // reject this shot. The group's median is ohne, the middle one of its three values.
    liste.push_back(aufnahme(0, std::max(ohne_schwach, bild.boden * 1.01), false));
    genau_urteilen(liste, schwellen);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(liste[std::size_t(i)].aussortieren) << i;
    EXPECT_FALSE(liste[5].aussortieren);
    EXPECT_FALSE(liste[6].aussortieren);
    // An ASSERT, because the next line reads the first reason and there would be none if the shot
    // had been kept.
    ASSERT_TRUE(unscharf(liste[7])) << "below the share of the no-face median";
    EXPECT_EQ(liste[7].gruende[0].wo, Ort::Bild);
    EXPECT_EQ(liste[0].werte.schaerfe_ort(), Ort::Augen);
}

// A shot in a series is compared with the best of that series, not with the median of the shoot.
// The best itself has only the floor to pass, so a softer pose does not lose all its frames.
TEST(UrteilGenau, TheBestOfASeriesIsHeldToTheFloorAlone) {
    const Schwellen schwellen;
    const GenauGrenzen g = genau_grenzen(Ort::Augen, schwellen.schaerfe_anteil);
    // Other poses of the shoot measure far higher; the series of three is soft by comparison.
    std::vector<Bewertung> liste;
    for (int i = 0; i < 6; ++i) {
        liste.push_back(aufnahme(g.boden * 4, g.boden * 4));
        // Taken 100,000 apart, so these six are not joined into one series, although some of their
        // hashes are alike.
        liste.back().werte.aufnahmezeit = 100'000 * (i + 1);
        liste.back().werte.bildhash = 0xF0F0'F0F0'0000'0000ull + std::uint64_t(i) * 0x0F0F;
    }
    const double beste = g.boden * 1.3;
    // In units of the floor the values are 1.3, about 1.27, and one ten per cent below the share
    // of the best.
    for (double wert : {beste, beste * 0.98, beste * g.anteil * 0.9}) {
        liste.push_back(aufnahme(wert, wert));
        // The size is already 7, 8 and 9 here, so the times are 1,002,100, 1,002,400 and
        // 1,002,700. Being 300 apart with the same hash makes the three one series, far from the
        // last pose at 600,000.
        liste.back().werte.aufnahmezeit = 1'000'000 + std::int64_t(liste.size()) * 300;
        liste.back().werte.bildhash = 0x1234'5678'9ABC'DEF0ull;
    }
    genau_urteilen(liste, schwellen);
    EXPECT_FALSE(liste[6].aussortieren) << "the best frame";
    EXPECT_FALSE(liste[7].aussortieren) << "close to the best";
    EXPECT_TRUE(unscharf(liste[8])) << "clearly softer than the best";

    // Below the floor even the best is blurry.
    for (std::size_t i = 6; i < 9; ++i) liste[i].werte.schaerfe_augen = g.boden * 0.5;
    // Judges the same list a second time. The verdicts of the first call must be replaced, since
    // frame 6 was kept before and is now blurry.
    genau_urteilen(liste, schwellen);
    EXPECT_TRUE(unscharf(liste[6]));
}

// Both shots are equally sharp, so only the eyes tell them apart. Closed eyes reject, while eyes
// that could not be judged leave a hint and nothing more.
TEST(UrteilGenau, EyesThatCannotBeJudgedNeverReject) {
    std::vector<Bewertung> liste = {aufnahme(60, 60), aufnahme(60, 60)};
    // Emptied, because false would claim that the eyes were seen open.
    liste[1].werte.augen_zu.reset();
    liste[1].werte.augen_unklar = true;
    liste[0].werte.augen_zu = true;
    genau_urteilen(liste, Schwellen{});
    EXPECT_TRUE(liste[0].aussortieren);
    EXPECT_FALSE(liste[1].aussortieren);
    ASSERT_EQ(liste[1].hinweise.size(), 1u);
    EXPECT_EQ(befund_text(liste[1].hinweise[0], "de"), "Augen: nicht beurteilbar");
    EXPECT_EQ(befund_text(liste[1].hinweise[0], "en"), "eyes: can't tell");
}

// Takes real files through the whole accurate check. Measuring comes first for all four, then one
// call judges the list, because the limits depend on the other shots.
TEST(UrteilGenau, TheRealClosedEyePhotoIsRejectedForItsEyesAndSharpPortraitsAreKept) {
    NETZ_ODER_WEITER();
    std::vector<Bewertung> liste;
    // The photo with closed eyes has to stay first: the checks below expect the reject at index 0
    // and sharp portraits after it.
    for (const char* datei : {"max_emotion_angry_eyes-closed.jpg", "facerec_obama.jpg",
                              "max_emotion_neutral.jpg", "kodak_kodim04.png"}) {
        Bewertung b;
        b.werte = bild_messen_genau(fx::testdaten() / "portraits" / datei);
        ASSERT_FALSE(b.werte.hat_fehler()) << datei;
        {
            SCOPED_TRACE(datei);
            fixtures::boxen_pruefen(b.werte);
            for (const Gesichtsbox& g : b.werte.boxen) EXPECT_EQ(g.augenboxen.size(), 2u);
        }
        liste.push_back(b);
    }
    genau_urteilen(liste, Schwellen{});
    ASSERT_TRUE(liste[0].aussortieren);
    // Exactly one reason: the photo is sharp, and a second finding would mean that closed eyes had
    // been taken for blur.
    ASSERT_EQ(liste[0].gruende.size(), 1u);
    EXPECT_EQ(liste[0].gruende[0].art, Befundart::AugenZu);
    for (std::size_t i = 1; i < liste.size(); ++i) {
        EXPECT_FALSE(liste[i].aussortieren) << i;
        EXPECT_EQ(liste[i].werte.schaerfe_ort(), Ort::Augen) << i;
    }
}

// Both limits must rise with the strictness for each place of measuring. The share stays below 1
// even at 0.8, because at 1 any shot softer than the median would count as blurry.
TEST(UrteilGenau, StrictnessScalesFloorAndShare) {
    for (Ort wo : {Ort::Augen, Ort::Gesicht, Ort::Bild}) {
        const GenauGrenzen locker = genau_grenzen(wo, 0.15), mitte = genau_grenzen(wo, 0.45),
                           streng = genau_grenzen(wo, 0.8);
        EXPECT_LT(locker.boden, mitte.boden);
        EXPECT_LT(mitte.boden, streng.boden);
        EXPECT_LT(locker.anteil, mitte.anteil);
        EXPECT_LT(mitte.anteil, streng.anteil);
        EXPECT_LT(streng.anteil, 1.0);
    }
}

// Stored measurements are matched by version, so the two checks need different ones. rfind with
// position 0 tests for a prefix: the accurate text begins with the whole standard text, and a
// change there outdates both.
TEST(MessenGenau, StoredMeasurementsOfTheTwoChecksNeverServeEachOther) {
    EXPECT_NE(messversion(Messmodus::Genau), messversion(Messmodus::Standard));
    EXPECT_EQ(messversion_text(Messmodus::Genau).rfind(messversion_text(Messmodus::Standard), 0),
              0u)
        << "loading and libraries count for both";
    // The checksum of the model is part of the accurate version, so values measured with another
    // model are not reused. Only checked where the model is usable.
    if (netz_status().zustand == Modellzustand::Da) {
        EXPECT_NE(messversion_text(Messmodus::Genau).find(modell_sha256_erwartet()),
                  std::string::npos);
    }
}

// The reading error is returned in the result and not thrown. The mark of the accurate check is
// set even then, so a failed shot still shows which check it went through.
TEST(MessenGenau, AFileThatCannotBeReadIsNotAssessable) {
    fx::TempOrdner tmp;
    const Messwerte w = bild_messen_genau(tmp / "fehlt.jpg");
    EXPECT_EQ(w.fehler, Messfehler::DateiFehlt);
    EXPECT_TRUE(w.genau);
}

}  // namespace
