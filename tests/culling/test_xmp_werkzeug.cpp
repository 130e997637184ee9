// kadrona-pruefen --xmp: marks the rejects in sidecars instead of moving them, and
// --zuruecknehmen undoes that like a move.
#include <gtest/gtest.h>

#ifdef __linux__

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "ausfuehren.h"
#include "culling/ausschuss/verschieben.h"
#include "fixtures.h"

namespace culling {
namespace {

using namespace fixtures;

// Runs the checker as a separate program against a small generated folder and judges it by exit
// code, printed text and the sidecar files left on disk. Each test starts from a fresh set of one
// blurred and three sharp images, then calls the tool one or more times on that same folder, so
// later calls see the sidecars and logs of earlier ones. The tests cover marking and undoing, the
// two ways of naming sidecars, the merging of stored decisions with those read from sidecars, and
// the refusal of contradictory options.
testhilfe::Ausgang pruefen(std::vector<std::string> argumente) {
    return testhilfe::ausfuehren(KADRONA_PRUEFEN, argumente);
}

class XmpWerkzeug : public ::testing::Test {
  protected:
    void SetUp() override {
        // Canonical, because the tests compare paths built from this one with the tool's output as
        // plain strings; a symlink in the temp path could make them differ.
        ordner = fs::canonical(tmp.pfad());
        for (int i = 0; i < 4; ++i) {
            cv::Mat bild(240, 320, CV_8UC3);
            // Noise gives dense fine detail, so images 0 to 2 count as sharp; blurring image 3
            // with sigma 8 wipes that detail out and makes it the one expected reject.
            cv::randu(bild, 0, 255);
            if (i == 3) cv::GaussianBlur(bild, bild, {0, 0}, 8);
            bild_schreiben(
                ordner / (i == 3 ? "unscharf.jpg" : "scharf" + std::to_string(i) + ".jpg"), bild);
        }
        // Shares its stem with unscharf.jpg, so the two files count as one shot. The content is
        // only text; the pairing has to work without a decodable RAW.
        text_schreiben(ordner / "unscharf.nef", "kein echtes RAW");
    }
    std::vector<std::string> xmp_dateien() const {
        std::vector<std::string> namen;
        for (const auto& e : fs::directory_iterator(ordner))
            if (e.path().extension() == ".xmp") namen.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare with fixed
        // lists.
        std::sort(namen.begin(), namen.end());
        return namen;
    }
    TempOrdner tmp;
    fs::path ordner;
};

TEST_F(XmpWerkzeug, MarksInsteadOfMovingAndUndoes) {
    const auto lauf = pruefen({ordner.string(), "--xmp"});
    EXPECT_EQ(lauf.code, 0) << lauf.ausgabe;
    const auto protokolle = alle_protokolle_finden(ordner);
    // Must stop the test on failure, since protokolle[0] is read below.
    ASSERT_EQ(protokolle.size(), 1u);
    EXPECT_NE(lauf.ausgabe.find("1 Aufnahmen in XMP markiert, 0 davon von Hand entschieden (0 "
                                "Begleitdateien geändert, 1 angelegt), Protokoll " +
                                protokolle[0].filename().string() + "\n"),
              std::string::npos)
        << lauf.ausgabe;
    EXPECT_EQ(xmp_dateien(), std::vector<std::string>{"unscharf.xmp"}) << "named after the RAW";
    EXPECT_TRUE(fs::exists(ordner / "unscharf.jpg")) << "nothing moves";
    // The log of a marking run is found by alle_protokolle_finden but not by protokolle_finden, so
    // callers of the latter don't see it.
    EXPECT_TRUE(protokolle_finden(ordner).empty());

    const auto zurueck = pruefen({ordner.string(), "--zuruecknehmen", "--en"});
    EXPECT_EQ(zurueck.code, 0);
    EXPECT_EQ(zurueck.ausgabe, "1 XMP sidecars put back (log " + protokolle[0].string() + ")\n");
    // The run had created this sidecar, so undoing it removes the file.
    EXPECT_TRUE(xmp_dateien().empty());
}

TEST_F(XmpWerkzeug, FullNamingInJson) {
    const auto lauf = pruefen({ordner.string(), "--xmp", "--xmp-stil=voll", "--json"});
    EXPECT_EQ(lauf.code, 0);
    const auto j = nlohmann::json::parse(lauf.ausgabe);
    EXPECT_EQ(j["xmp"]["aufnahmen"], 1);
    // One shot but two sidecars: full naming appends .xmp to the whole file name, so the JPEG and
    // the RAW each get their own, where the default shares unscharf.xmp.
    EXPECT_EQ(j["xmp"]["angelegt"], 2);
    EXPECT_EQ(j["xmp"]["probleme"], nlohmann::json::array());
    EXPECT_EQ(j["xmp"]["protokoll"], alle_protokolle_finden(ordner).front().string());
    EXPECT_EQ(xmp_dateien(), (std::vector<std::string>{"unscharf.jpg.xmp", "unscharf.nef.xmp"}));
}

// --xmp hands on the stored decisions, of unmarked shots too; a later run shows them as the
// photographer's, and what only a sidecar says as foreign, in both languages.
TEST_F(XmpWerkzeug, HandsOnDecisionsAndShowsForeignOnes) {
    TempOrdner daten;
    const auto lauf = pruefen({ordner.string(), "--daten", daten.pfad().string(), "--xmp", "--json",
                               "--entscheiden", "scharf0.jpg=behalten,4,rot"});
    ASSERT_EQ(lauf.code, 0) << lauf.ausgabe;
    const auto j = nlohmann::json::parse(lauf.ausgabe);
    // Two shots are written: the blurred reject and scharf0, which is sharp but has a stored
    // decision. Only the latter counts as entschieden.
    EXPECT_EQ(j["xmp"]["aufnahmen"], 2);
    EXPECT_EQ(j["xmp"]["entschieden"], 1);
    EXPECT_EQ(xmp_dateien(), (std::vector<std::string>{"scharf0.xmp", "unscharf.xmp"}));
    // Uses full naming although the run above wrote the default style, so reading must accept
    // both. It sets a rating and a label but no decision, which is why entscheidung is null below
    // while sterne is 2 and farbe is blau.
    text_schreiben(ordner / "scharf1.jpg.xmp",
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/"
                   "1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                   "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"2\" "
                   "xmp:Label=\"Blue\"/></rdf:RDF></x:xmpmeta>");

    const auto zweiter =
        pruefen({ordner.string(), "--daten", daten.pfad().string(), "--json", "--ohne-augen"});
    ASSERT_EQ(zweiter.code, 0) << zweiter.ausgabe;
    const auto z = nlohmann::json::parse(zweiter.ausgabe);
    std::map<std::string, nlohmann::json> nach_name;
    for (const auto& a : z["aufnahmen"])
        nach_name[fs::path(a["datei"].get<std::string>()).filename().string()] = a;
    // References into a std::map stay valid when the later lookups insert, so the three can be
    // held side by side.
    const auto& gewaehlt = nach_name["scharf0.jpg"];
    EXPECT_EQ(gewaehlt["entscheidung"], "behalten");
    EXPECT_EQ(gewaehlt["sterne"], 4);
    EXPECT_EQ(gewaehlt["farbe"], "rot");
    EXPECT_EQ(gewaehlt["fremd"], nlohmann::json::array()) << "the photographer's own";
    const auto& fremd = nach_name["scharf1.jpg"];
    EXPECT_EQ(fremd["entscheidung"], nullptr);
    EXPECT_EQ(fremd["sterne"], 2);
    EXPECT_EQ(fremd["farbe"], "blau");
    EXPECT_EQ(fremd["fremd"], nlohmann::json::array({"sterne", "farbe"}));
    const auto& abgelehnt = nach_name["unscharf.jpg"];
    EXPECT_EQ(abgelehnt["entscheidung"], "aussortieren") << "what our own marking wrote";
    // The rejection was never stored in daten as a decision, so it is known only from the sidecar
    // and is listed as foreign, even though the tool wrote it.
    EXPECT_EQ(abgelehnt["fremd"], nlohmann::json::array({"entscheidung"}));

    // The tabs on both sides pin the whole column: the tool's own verdict first, then the foreign
    // values in brackets, translated with the language option.
    for (const auto& [sprache, erwartet] :
         {std::pair<std::string, std::string>{"--de", "\tbehalten [XMP: 2 Sterne, blau]\t"},
          {"--en", "\tkeep [XMP: 2 stars, blue]\t"}}) {
        const auto zeilen =
            pruefen({ordner.string(), "--daten", daten.pfad().string(), "--ohne-augen", sprache});
        EXPECT_NE(zeilen.ausgabe.find("scharf1.jpg" + erwartet), std::string::npos)
            << zeilen.ausgabe;
    }
}

TEST_F(XmpWerkzeug, WrongCallsChangeNothing) {
    // In order: marking combined with moving, marking combined with undoing, an unknown style, a
    // style without --xmp, and a style option with no value.
    const std::vector<std::vector<std::string>> aufrufe{
        {"--xmp", "--aussortieren"}, {"--xmp", "--zuruecknehmen"}, {"--xmp", "--xmp-stil", "bunt"},
        {"--xmp-stil", "voll"},      {"--xmp", "--xmp-stil"},
    };
    for (auto aufruf : aufrufe) {
        // The folder goes first, so the options start at index 1; each call has at least two,
        // which keeps aufruf[2] in range for the message.
        aufruf.insert(aufruf.begin(), ordner.string());
        EXPECT_EQ(pruefen(aufruf).code, 2) << aufruf[1] << " " << aufruf[2];
    }
    EXPECT_TRUE(xmp_dateien().empty());
    EXPECT_FALSE(fs::exists(ordner / ORDNER_AUSSORTIERT));
    const auto hilfe = pruefen({"--help"});
    EXPECT_NE(hilfe.ausgabe.find("--xmp-stil"), std::string::npos) << hilfe.ausgabe;
}

}  // namespace
}  // namespace culling

#endif
