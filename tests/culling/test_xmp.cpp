// Rejects marked in XMP sidecars: read back by exiftool, other tools' entries kept, undone byte
// for byte, and nothing lost on broken sidecars, crafted logs or a full disk.
#include "culling/ausschuss/xmp_markieren.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/aufnahmen/begleiter.h"
#include "culling/ausschuss/intern/xmp_intern.h"
#include "culling/ausschuss/ruecknahme.h"
#include "culling/grund/sprache.h"
#include "datei/datei.h"
#include "exiftool.h"
#include "pruefen.h"
#include "schreibgrenze.h"
#include "temp_ordner.h"

namespace culling {
namespace {

using json = nlohmann::json;
using testhilfe::lesen;
using testhilfe::schreiben;

// A darktable sidecar after some editing: a history of three steps, keywords with umlauts,
// develop settings, dates, a hierarchical keyword and a title in two languages.
const std::string DARKTABLE = R"(<?xml version="1.0" encoding="UTF-8"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="XMP Core 4.4.0-Exiv2">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about=""
    xmlns:exif="http://ns.adobe.com/exif/1.0/"
    xmlns:xmp="http://ns.adobe.com/xap/1.0/"
    xmlns:xmpMM="http://ns.adobe.com/xap/1.0/mm/"
    xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"
    xmlns:lr="http://ns.adobe.com/lightroom/1.0/"
    xmlns:darktable="http://darktable.sf.net/"
    xmlns:crs="http://ns.adobe.com/camera-raw-settings/1.0/"
   exif:DateTimeOriginal="2026-03-01T14:22:05"
   exif:FNumber="28/10"
   photoshop:DateCreated="2026-03-01T14:22:05.37+01:00"
   xmp:Rating="3"
   xmpMM:DerivedFrom="IMG_0001.CR3"
   darktable:import_timestamp="63842361725000000"
   darktable:xmp_version="5"
   darktable:history_end="3"
   crs:Exposure2012="+0.35"
   crs:Temperature="5200"
   crs:Tint="+4">
   <dc:subject>
    <rdf:Bag>
     <rdf:li>Portrait</rdf:li>
     <rdf:li>Jördis Müller</rdf:li>
     <rdf:li>Straße</rdf:li>
    </rdf:Bag>
   </dc:subject>
   <dc:title>
    <rdf:Alt>
     <rdf:li xml:lang="x-default">Ära – Übung</rdf:li>
     <rdf:li xml:lang="de-DE">Übung am Fluss</rdf:li>
    </rdf:Alt>
   </dc:title>
   <lr:hierarchicalSubject>
    <rdf:Bag>
     <rdf:li>Personen|Jördis Müller</rdf:li>
    </rdf:Bag>
   </lr:hierarchicalSubject>
   <darktable:history>
    <rdf:Seq>
     <rdf:li darktable:num="0" darktable:operation="rawprepare" darktable:enabled="1"
      darktable:modversion="1" darktable:params="0000000000000000" darktable:multi_name=""
      darktable:multi_priority="0"/>
     <rdf:li darktable:num="1" darktable:operation="exposure" darktable:enabled="1"
      darktable:modversion="6" darktable:params="00000000333333bf" darktable:multi_name=""
      darktable:multi_priority="0"/>
     <rdf:li darktable:num="2" darktable:operation="colorbalancergb" darktable:enabled="1"
      darktable:modversion="5" darktable:params="gz12eJxjYGBgYAFiCQYYOOHEgAZY0QVwggZ7CB6pfOygYtaHwDj8f3YGA5/TbL6A+6ALzBAPfA=="
      darktable:multi_name="warm" darktable:multi_priority="1"/>
    </rdf:Seq>
   </darktable:history>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
)";

// An Adobe-style sidecar: packet wrapper, develop settings with a tone curve, a colour label and
// photoshop:Urgency, which must stay as it is.
const std::string ADOBE = R"(<?xpacket begin="﻿" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="Adobe XMP Core 7.0-c000 1.000000, 0000/00/00-00:00:00        ">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about=""
    xmlns:xmp="http://ns.adobe.com/xap/1.0/"
    xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"
    xmlns:crs="http://ns.adobe.com/camera-raw-settings/1.0/"
   xmp:Label="Rot"
   xmp:CreatorTool="Adobe Photoshop Lightroom Classic 13.0"
   photoshop:Urgency="2"
   crs:Version="16.0"
   crs:WhiteBalance="Custom"
   crs:Exposure2012="-0.50"
   crs:HasSettings="True">
   <crs:ToneCurvePV2012>
    <rdf:Seq>
     <rdf:li>0, 0</rdf:li>
     <rdf:li>128, 140</rdf:li>
     <rdf:li>255, 255</rdf:li>
    </rdf:Seq>
   </crs:ToneCurvePV2012>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>)";

const std::set<std::string> MARKEN{"XMP-xmp:Rating", "XMP-digiKam:PickLabel", "XMP-xmpDM:Pick",
                                   "XMP-xmpDM:Good"};

Bewertung aufnahme(const fs::path& bild, std::vector<fs::path> partner = {}, bool raus = true) {
    Bewertung b;
    b.aufnahme.bild = bild;
    b.aufnahme.partner = std::move(partner);
    b.aussortieren = raus;
    return b;
}

// The tags exiftool reads, without the four marks and the writer's stamp.
json ohne_marken(json tags) {
    for (const auto& m : MARKEN) tags.erase(m);
    tags.erase("XMP-x:XMPToolkit");
    return tags;
}

void erwarte_marken(const fs::path& datei) {
    const json tags = testhilfe::xmp_tags(datei);
    EXPECT_EQ(tags.value("XMP-xmp:Rating", json()), -1) << datei << tags.dump();
    EXPECT_EQ(tags.value("XMP-digiKam:PickLabel", json()), 1) << datei;
    EXPECT_EQ(tags.value("XMP-xmpDM:Pick", json()), -1) << datei;
    EXPECT_EQ(tags.value("XMP-xmpDM:Good", json()), false) << datei;
}

// Every file below the folder (relative path -> content), the reject folder left out.
std::map<std::string, std::string> inhalt(const fs::path& ordner) {
    std::map<std::string, std::string> alle;
    for (auto it = fs::recursive_directory_iterator(ordner);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename() == ORDNER_AUSSORTIERT) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink())
            alle[fs::relative(it->path(), ordner).string()] = "-> link";
        else if (it->is_regular_file())
            alle[fs::relative(it->path(), ordner).string()] = lesen(it->path());
    }
    return alle;
}

class Xmp : public ::testing::Test {
  protected:
    void SetUp() override {
        set_sprache("de");
        basis = fs::canonical(tmp.pfad()) / "fotos";
        fs::create_directories(basis);
    }
    fs::path datei(const std::string& name, const std::string& text = "foto") {
        fs::create_directories((basis / name).parent_path());
        schreiben(basis / name, text);
        return basis / name;
    }
    testhilfe::TempOrdner tmp;
    fs::path basis;
};

TEST_F(Xmp, RejectsGetTheFourMarksKeptShotsNothing) {
    EXIFTOOL_NOETIG();
    const auto a = datei("a.jpg"), b = datei("b.jpg");
    // A pair whose names differ in case: the shared sidecar is named after the RAW.
    const auto jpg = datei("IMG_1.JPG"), raw = datei("img_1.NEF");
    const auto e =
        xmp_markieren({aufnahme(a), aufnahme(b, {}, false), aufnahme(jpg, {raw})}, basis);
    ASSERT_TRUE(e.status.ok()) << e.status.text();
    EXPECT_TRUE(e.probleme.empty());
    EXPECT_EQ(e.aufnahmen, 2);
    EXPECT_EQ(e.angelegt, 2);
    EXPECT_EQ(e.geaendert, 0);

    erwarte_marken(basis / "a.xmp");
    erwarte_marken(basis / "img_1.xmp");
    for (const char* datei : {"a.xmp", "img_1.xmp"}) {
        const json tags = testhilfe::xmp_tags(basis / datei);
        EXPECT_FALSE(tags.contains("XMP-photoshop:Urgency")) << datei;
        EXPECT_EQ(ohne_marken(tags), json::object()) << datei << ": only the marks";
    }
    std::set<std::string> namen;
    for (const auto& eintrag : fs::directory_iterator(basis))
        namen.insert(eintrag.path().filename().string());
    EXPECT_EQ(namen, (std::set<std::string>{"a.jpg", "a.xmp", "b.jpg", "IMG_1.JPG", "img_1.NEF",
                                            "img_1.xmp", ORDNER_AUSSORTIERT}))
        << "nothing for the kept shot, one sidecar for the pair";
}

TEST_F(Xmp, OtherToolsEntriesAreKept) {
    EXIFTOOL_NOETIG();
    const auto dt = datei("IMG_0001.CR3"), lr = datei("DSC_2.nef");
    const auto dt_xmp = datei("IMG_0001.CR3.xmp", DARKTABLE), lr_xmp = datei("DSC_2.xmp", ADOBE);
    const json dt_vorher = testhilfe::xmp_tags(dt_xmp), lr_vorher = testhilfe::xmp_tags(lr_xmp);
    ASSERT_EQ(dt_vorher["XMP-darktable:History"].size(), 3u) << "fixture read as intended";
    ASSERT_EQ(dt_vorher["XMP-dc:Subject"][1], "Jördis Müller");

    const auto e = xmp_markieren({aufnahme(dt), aufnahme(lr)}, basis);
    ASSERT_TRUE(e.status.ok());
    EXPECT_TRUE(e.probleme.empty()) << zeilen(e.probleme)[0];
    EXPECT_EQ(e.geaendert, 2);
    EXPECT_EQ(e.angelegt, 0);
    for (const auto& [pfad, vorher] :
         {std::pair{dt_xmp, dt_vorher}, std::pair{lr_xmp, lr_vorher}}) {
        erwarte_marken(pfad);
        EXPECT_EQ(ohne_marken(testhilfe::xmp_tags(pfad)).dump(2), ohne_marken(vorher).dump(2))
            << pfad;
    }
    EXPECT_EQ(testhilfe::xmp_tags(lr_xmp)["XMP-photoshop:Urgency"], 2);
}

TEST_F(Xmp, NamingStylesAndExistingSidecarsInEitherNaming) {
    struct Fall {
        const char* name;
        XmpStil stil;
        std::vector<std::string> dateien;    // first the main file, then the partners
        std::vector<std::string> vorhanden;  // sidecars there before (with DARKTABLE content)
        std::set<std::string> begleiter;     // every .xmp afterwards
        std::set<std::string> geaendert;     // the ones that hold the marks
    };
    const Fall faelle[] = {
        {"adobe, pair", XmpStil::Adobe, {"A.jpg", "A.CR3"}, {}, {"A.xmp"}, {"A.xmp"}},
        {"voll, pair",
         XmpStil::Voll,
         {"A.jpg", "A.CR3"},
         {},
         {"A.jpg.xmp", "A.CR3.xmp"},
         {"A.jpg.xmp", "A.CR3.xmp"}},
        {"voll, JPEG alone", XmpStil::Voll, {"B.jpeg"}, {}, {"B.jpeg.xmp"}, {"B.jpeg.xmp"}},
        // An existing sidecar decides, whatever its case and the chosen style.
        {"adobe, darktable's there",
         XmpStil::Adobe,
         {"C.jpg", "C.CR3"},
         {"c.cr3.XMP"},
         {"c.cr3.XMP"},
         {"c.cr3.XMP"}},
        {"voll, Adobe's there", XmpStil::Voll, {"D.JPG", "D.NEF"}, {"d.xmp"}, {"d.xmp"}, {"d.xmp"}},
        {"both namings there",
         XmpStil::Adobe,
         {"E.nef"},
         {"E.xmp", "E.nef.xmp"},
         {"E.xmp", "E.nef.xmp"},
         {"E.xmp", "E.nef.xmp"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fs::remove_all(basis);
        fs::create_directories(basis);
        std::vector<fs::path> partner;
        for (std::size_t i = 1; i < f.dateien.size(); ++i) partner.push_back(datei(f.dateien[i]));
        const auto bild = datei(f.dateien[0]);
        for (const auto& v : f.vorhanden) datei(v, DARKTABLE);
        const auto e = xmp_markieren({aufnahme(bild, partner)}, basis, f.stil);
        EXPECT_TRUE(e.probleme.empty());
        EXPECT_EQ(e.aufnahmen, 1);
        std::set<std::string> begleiter, geaendert;
        for (const auto& eintrag : fs::directory_iterator(basis)) {
            const std::string name = eintrag.path().filename().string();
            if (name_klein(eintrag.path().extension().string()) != ".xmp") continue;
            begleiter.insert(name);
            if (lesen(eintrag.path()).find("xmpDM:pick=\"-1\"") != std::string::npos)
                geaendert.insert(name);
        }
        EXPECT_EQ(begleiter, f.begleiter);
        EXPECT_EQ(geaendert, f.geaendert);
    }
}

TEST_F(Xmp, UndoRestoresByteForByteAndRemovesWhatItCreated) {
    const auto a = datei("a.CR3"), b = datei("b.jpg"), c = datei("c.jpg");
    const auto a_xmp = datei("a.CR3.xmp", DARKTABLE), c_xmp = datei("c.xmp", ADOBE);
    const auto vorher = inhalt(basis);
    const auto e = xmp_markieren({aufnahme(a), aufnahme(b), aufnahme(c)}, basis);
    ASSERT_EQ(e.geaendert + e.angelegt, 3);
    ASSERT_NE(inhalt(basis), vorher);
    EXPECT_EQ(alle_protokolle_finden(basis), std::vector<fs::path>{e.protokoll});
    EXPECT_TRUE(protokolle_finden(basis).empty()) << "not a move log";
    EXPECT_EQ(bilder_sammeln(basis, true).size(), 3u) << "not a shot";

    // Marking again finds everything marked: nothing written, no log.
    const auto nochmal = xmp_markieren({aufnahme(a), aufnahme(b), aufnahme(c)}, basis);
    EXPECT_EQ(nochmal.schon_markiert, 3);
    EXPECT_EQ(nochmal.aufnahmen, 3);
    EXPECT_TRUE(nochmal.protokoll.empty());

    const auto r = protokoll_zuruecknehmen(alle_protokolle_finden(basis).front());
    EXPECT_EQ(r.anzahl, 3);
    EXPECT_TRUE(r.probleme.empty());
    EXPECT_EQ(inhalt(basis), vorher);
    EXPECT_TRUE(alle_protokolle_finden(basis).empty());
    EXPECT_TRUE(fs::exists(r.erledigt)) << "the log is kept aside, never deleted";
}

TEST_F(Xmp, NextRunClearsOurTemporarySidecarsOfDeadRunsOnly) {
    const auto a = datei("a.jpg");
    const std::vector<std::string> tot = {"a.xmp.kadrona.tmp", "alt.XMP.kadrona.tmp.2"};
    const std::vector<std::string> fremd = {"a.xmp.tmp", "a.jpg.kadrona.tmp",
                                            "b.xmp.kadrona.tmp.x"};
    for (const auto& name : tot) datei(name, "halb");
    for (const auto& name : fremd) datei(name, "fremd");
    fs::create_directories(basis / ORDNER_AUSSORTIERT);
    {
        // Another run is working: its temporary files stay.
        datei::Fd lebt;
        ASSERT_TRUE(datei::sperren(basis / ORDNER_AUSSORTIERT / LAUFSPERRE,
                                   std::chrono::milliseconds(0), lebt, true)
                        .ok());
        const auto e = xmp_markieren({aufnahme(a)}, basis);
        ASSERT_EQ(e.angelegt, 1);
        for (const auto& name : tot) EXPECT_TRUE(fs::exists(basis / name)) << name;
        ASSERT_EQ(xmp_zuruecknehmen(e.protokoll).anzahl, 1);
    }
    // Alone now: the next run clears the dead run's leftovers, nobody else's.
    const auto e = xmp_markieren({aufnahme(a)}, basis);
    ASSERT_EQ(e.angelegt, 1);
    for (const auto& name : tot) EXPECT_FALSE(fs::exists(basis / name)) << name;
    for (const auto& name : fremd) EXPECT_EQ(lesen(basis / name), "fremd") << name;
}

// The log names each sidecar's previous bytes, kept in a file of their own: a sidecar at the
// read limit marks and undoes byte for byte, and the log stays small.
TEST_F(Xmp, SidecarJustUnderTheReadLimitMarksAndUndoesByteForByte) {
    const std::string kopf =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/"
        "22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/"
        "elements/1.1/\"><dc:source>";
    const std::string fuss = "</dc:source></rdf:Description></rdf:RDF></x:xmpmeta>\n";
    std::string gross = kopf;
    gross.append(BEGLEITER_HOECHSTENS - 4096 - kopf.size() - fuss.size(), 'q');
    gross += fuss;
    const auto a = datei("a.jpg"), b = datei("b.jpg");
    datei("a.xmp", gross);
    datei("b.xmp", ADOBE);
    const auto vorher = inhalt(basis);

    const auto e = xmp_markieren({aufnahme(a), aufnahme(b)}, basis);
    ASSERT_TRUE(e.status.ok()) << e.status.text();
    EXPECT_TRUE(e.probleme.empty()) << zeilen(e.probleme)[0];
    EXPECT_EQ(e.geaendert, 2);
    EXPECT_NE(lesen(basis / "a.xmp"), gross);
    EXPECT_LT(fs::file_size(e.protokoll), 4096u);

    const auto r = xmp_zuruecknehmen(e.protokoll);
    EXPECT_EQ(r.anzahl, 2);
    EXPECT_TRUE(r.probleme.empty()) << zeilen(r.probleme)[0];
    EXPECT_TRUE(inhalt(basis) == vorher) << "byte for byte";
    EXPECT_TRUE(fs::exists(r.erledigt));
}

TEST_F(Xmp, UndoWithoutTheKeptBytesLeavesTheSidecarAndSaysWhy) {
    const auto a = datei("a.jpg");
    datei("a.xmp", ADOBE);
    const auto e = xmp_markieren({aufnahme(a)}, basis);
    ASSERT_EQ(e.geaendert, 1);
    const std::string markiert = lesen(basis / "a.xmp");
    const auto abgelegt = basis / ORDNER_AUSSORTIERT / XMP_VORHER_ORDNER;
    for (const auto& f : fs::directory_iterator(abgelegt)) schreiben(f.path(), "kaputt");
    const auto r = xmp_zuruecknehmen(e.protokoll);
    EXPECT_EQ(r.anzahl, 0);
    EXPECT_EQ(zeilen(r.probleme),
              std::vector<std::string>{"a.xmp: die beim Markieren beiseitegelegte Fassung fehlt "
                                       "oder ist beschädigt - bleibt wie sie ist"});
    EXPECT_EQ(lesen(basis / "a.xmp"), markiert);
}

// Many entries under one parent take the toolkit time with the square of their number: such a
// sidecar is refused before parsing, however the entries are spread; nested ones only add up.
TEST_F(Xmp, SidecarWithTooManyEntriesUnderOneParentIsLeftAsItIs) {
    auto paket = [](const std::string& innen) {
        return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/"
               "02/22-rdf-syntax-ns#\">" +
               innen + "</rdf:RDF></x:xmpmeta>\n";
    };
    auto beschreibung = [](int von, int bis, bool als_attribut) {
        std::string t = "<rdf:Description rdf:about=\"\" xmlns:t=\"http://example.com/t/\"";
        for (int i = von; i < bis && als_attribut; ++i) t += " t:p" + std::to_string(i) + "=\"1\"";
        t += ">";
        for (int i = von; i < bis && !als_attribut; ++i)
            t += "<t:p" + std::to_string(i) + ">1</t:p" + std::to_string(i) + ">";
        return t + "</rdf:Description>";
    };
    std::string verschachtelt =
        "<rdf:Description rdf:about=\"\" xmlns:t=\"http://example.com/t/\">";
    for (int i = 0; i < 1500; ++i)
        verschachtelt += "<t:s" + std::to_string(i) + " t:a=\"1\" t:b=\"x>y\"><t:c>2</t:c></t:s" +
                         std::to_string(i) + ">";
    verschachtelt += "</rdf:Description>";
    const struct {
        const char* was;
        std::string text;
        bool zu_gross;
    } faelle[] = {
        {"2000 elements", paket(beschreibung(0, 2000, false)), false},
        {"2001 elements", paket(beschreibung(0, 2001, false)), true},
        {"2001 attributes", paket(beschreibung(0, 2001, true)), true},
        {"one namespace over two descriptions",
         paket(beschreibung(0, 1001, true) + beschreibung(1001, 2001, false)), true},
        {"1500 properties with nested fields", paket(verschachtelt), false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        EXPECT_EQ(detail::xmp_zu_gross(fall.text), fall.zu_gross);
    }

    const auto a = datei("a.jpg");
    datei("a.xmp", faelle[1].text);
    const auto e = xmp_markieren({aufnahme(a)}, basis);
    EXPECT_TRUE(e.status.ok());
    EXPECT_EQ(e.geaendert, 0);
    EXPECT_EQ(zeilen(e.probleme),
              std::vector<std::string>{"a.xmp: zu groß zum Markieren - bleibt wie sie ist"});
    EXPECT_EQ(lesen(basis / "a.xmp"), faelle[1].text);
    EXPECT_TRUE(e.protokoll.empty());
}

TEST_F(Xmp, UndoAfterTheShootFolderWasRenamed) {
    for (const bool nur_absolut : {false, true}) {
        SCOPED_TRACE(nur_absolut ? "older log: absolute paths, bytes inline" : "log of now");
        const fs::path shooting = basis / "shooting";
        fs::create_directories(shooting / "sub");
        schreiben(shooting / "sub" / "a.CR3", "foto");
        schreiben(shooting / "sub" / "a.CR3.xmp", DARKTABLE);
        const auto vorher = inhalt(shooting / "sub");
        const auto e = xmp_markieren({aufnahme(shooting / "sub" / "a.CR3")}, shooting);
        ASSERT_EQ(e.geaendert, 1);
        if (nur_absolut) {
            json log = json::parse(lesen(e.protokoll));
            for (json& b : log["begleitdateien"]) {
                b.erase("datei_relativ");
                b.erase("vorher_sha256");
                b["vorher"] = DARKTABLE;
            }
            schreiben(e.protokoll, log.dump());
            fs::remove_all(shooting / ORDNER_AUSSORTIERT / XMP_VORHER_ORDNER);
        }
        const fs::path neu = basis / "2024-05 Anna";
        fs::rename(shooting, neu);
        const auto r = protokoll_zuruecknehmen(alle_protokolle_finden(neu).front());
        EXPECT_EQ(r.anzahl, 1);
        EXPECT_TRUE(r.probleme.empty());
        EXPECT_EQ(inhalt(neu / "sub"), vorher);
        fs::remove_all(neu);
    }
}

TEST_F(Xmp, SidecarChangedAfterMarkingIsLeftAlone) {
    const auto a = datei("a.jpg"), b = datei("b.jpg"), c = datei("c.jpg"), d = datei("d.jpg");
    datei("a.xmp", DARKTABLE);
    datei("d.xmp", ADOBE);
    const auto e = xmp_markieren({aufnahme(a), aufnahme(b), aufnahme(c), aufnahme(d)}, basis);
    ASSERT_EQ(e.geaendert + e.angelegt, 4);
    // Edited in another tool since, a created one edited too, one removed by hand.
    const std::string bearbeitet = lesen(basis / "a.xmp") + "<!-- noch bearbeitet -->";
    schreiben(basis / "a.xmp", bearbeitet);
    schreiben(basis / "b.xmp", "<x:xmpmeta/>");
    fs::remove(basis / "d.xmp");

    const auto r = xmp_zuruecknehmen(e.protokoll);
    EXPECT_EQ(r.anzahl, 2) << "c removed, d's previous sidecar back";
    EXPECT_EQ(zeilen(r.probleme), (std::vector<std::string>{
                                      "b.xmp: seit dem Markieren geändert - bleibt wie sie ist",
                                      "a.xmp: seit dem Markieren geändert - bleibt wie sie ist"}));
    EXPECT_EQ(lesen(basis / "a.xmp"), bearbeitet);
    EXPECT_EQ(lesen(basis / "b.xmp"), "<x:xmpmeta/>");
    EXPECT_FALSE(fs::exists(basis / "c.xmp"));
    EXPECT_EQ(lesen(basis / "d.xmp"), ADOBE);
    // Nothing more can be done with it: set aside, with the previous bytes still kept beside it.
    EXPECT_TRUE(xmp_protokolle_finden(basis).empty());
    EXPECT_TRUE(fs::exists(r.erledigt));
    std::string alt;
    ASSERT_TRUE(vorher_lesen(basis / ORDNER_AUSSORTIERT, detail::sha256_hex(DARKTABLE), alt).ok());
    EXPECT_EQ(alt, DARKTABLE);
}

TEST_F(Xmp, SidecarsThatAreNotXmpStayAsTheyAreAndTheOthersGoOn) {
    struct Fall {
        const char* name;
        std::function<void(const fs::path&)> anlegen;
        const char* grund;
    };
    const std::string kaputt = DARKTABLE.substr(0, DARKTABLE.size() / 2);
    const Fall faelle[] = {
        {"broken XML", [&](const fs::path& p) { schreiben(p, kaputt); },
         "keine lesbare XMP-Datei - bleibt wie sie ist"},
        {"binary",
         [](const fs::path& p) { schreiben(p, std::string("\x89PNG\r\n\x1a\n\0\xff", 10)); },
         "keine lesbare XMP-Datei - bleibt wie sie ist"},
        {"other XML", [](const fs::path& p) { schreiben(p, "<?xml version=\"1.0\"?><gpx/>"); },
         "keine lesbare XMP-Datei - bleibt wie sie ist"},
        {"empty", [](const fs::path& p) { schreiben(p, ""); },
         "keine lesbare XMP-Datei - bleibt wie sie ist"},
        {"folder", [](const fs::path& p) { fs::create_directories(p / "drin"); },
         "keine gewöhnliche Datei - bleibt wie sie ist"},
        {"link",
         [&](const fs::path& p) {
             schreiben(p.parent_path() / "woanders.txt", ADOBE);
             fs::create_symlink("woanders.txt", p);
         },
         "keine gewöhnliche Datei - bleibt wie sie ist"},
        {"read-only",
         [](const fs::path& p) {
             schreiben(p, ADOBE);
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read);
         },
         "schreibgeschützt - bleibt wie sie ist"},
        // The toolkit would write this namespace back with a "/" appended.
        {"namespace",
         [](const fs::path& p) {
             schreiben(p,
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://"
                       "www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                       "xmlns:kat=\"http://example.org/katalog\" kat:stapel=\"7\"/></rdf:RDF>"
                       "</x:xmpmeta>");
         },
         "ließe sich nicht ohne Verlust zurückschreiben - bleibt wie sie ist"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fs::remove_all(basis);
        fs::create_directories(basis);
        const auto schlecht = datei("schlecht.jpg"), gut = datei("gut.jpg");
        f.anlegen(basis / "schlecht.xmp");
        const auto vorher = inhalt(basis);
        const auto e = xmp_markieren({aufnahme(schlecht), aufnahme(gut)}, basis);
        EXPECT_TRUE(e.status.ok());
        EXPECT_EQ(zeilen(e.probleme),
                  std::vector<std::string>{std::string("schlecht.xmp: ") + f.grund});
        EXPECT_EQ(e.angelegt, 1) << "the other shot goes on";
        auto nachher = inhalt(basis);
        EXPECT_EQ(nachher.erase("gut.xmp"), 1u);
        EXPECT_EQ(nachher, vorher);
        EXPECT_EQ(fs::is_directory(basis / "schlecht.xmp"), std::string(f.name) == "folder");
    }
}

TEST_F(Xmp, ShotOutsideTheFolderIsNotMarked) {
    // The folder field changed after the run: the undo could never reach such a sidecar.
    const auto drinnen = datei("a.jpg");
    const auto anderswo = basis.parent_path() / "anderswo" / "b.jpg";
    fs::create_directories(anderswo.parent_path());
    schreiben(anderswo, "foto");
    const auto e = xmp_markieren({aufnahme(drinnen), aufnahme(anderswo)}, basis);
    EXPECT_EQ(
        zeilen(e.probleme),
        std::vector<std::string>{"b.xmp: liegt nicht im gewählten Ordner - bleibt wie sie ist"});
    EXPECT_EQ(e.angelegt, 1);
    EXPECT_FALSE(fs::exists(anderswo.parent_path() / "b.xmp"));
}

TEST_F(Xmp, NoLogNoChange) {
    const auto a = datei("a.jpg");
    datei("a.xmp", ADOBE);
    schreiben(basis / ORDNER_AUSSORTIERT, "eine Datei, kein Ordner");
    const auto e = xmp_markieren({aufnahme(a), aufnahme(datei("b.jpg"))}, basis);
    EXPECT_FALSE(e.status.ok());
    EXPECT_EQ(e.geaendert + e.angelegt, 0);
    EXPECT_EQ(lesen(basis / "a.xmp"), ADOBE);
    EXPECT_FALSE(fs::exists(basis / "b.xmp"));
}

#ifndef _WIN32
TEST_F(Xmp, FullDiskLeavesEverySidecarWholeAndUndoable) {
    // Written without any formatting: the toolkit writes it back much larger than the log that
    // holds it, so some limits let the log through and stop the sidecar.
    std::string kompakt =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/"
        "22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/"
        "elements/1.1/\"><dc:subject><rdf:Bag>";
    for (int i = 0; i < 300; ++i) kompakt += "<rdf:li>" + std::to_string(i % 10) + "</rdf:li>";
    kompakt += "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>";
    std::string markiert;
    ASSERT_EQ(detail::xmp_uebertragen(kompakt, detail::xmp_marken(true, {}), markiert),
              detail::XmpAusgang::Geaendert);
    ASSERT_GT(markiert.size(), kompakt.size() + 1500);

    std::set<std::string> gesehen;
    for (const rlim_t grenze : {rlim_t{300}, rlim_t{kompakt.size() + 1000}, rlim_t{100000}}) {
        SCOPED_TRACE("limit " + std::to_string(grenze));
        fs::remove_all(basis);
        fs::create_directories(basis);
        const auto a = datei("a.jpg"), b = datei("b.jpg");
        datei("a.xmp", kompakt);
        const auto vorher = inhalt(basis);
        XmpErgebnis e;
        {
            testhilfe::Schreibgrenze g(grenze);
            e = xmp_markieren({aufnahme(a), aufnahme(b)}, basis);
        }
        gesehen.insert(!e.status.ok() ? "no log" : e.geaendert == 0 ? "log only" : "all");
        const std::string jetzt = lesen(basis / "a.xmp");
        EXPECT_TRUE(jetzt == kompakt || jetzt == markiert) << "never torn:\n" << jetzt;
        EXPECT_EQ(jetzt == markiert, e.geaendert == 1);
        EXPECT_EQ(e.status.ok(), !e.protokoll.empty());
        EXPECT_EQ(e.probleme.size(), e.status.ok() && e.geaendert == 0 ? 1u : 0u);
        for (const auto& [name, text] : inhalt(basis))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        if (!e.protokoll.empty()) (void)xmp_zuruecknehmen(e.protokoll);
        EXPECT_EQ(inhalt(basis), vorher);
    }
    EXPECT_EQ(gesehen, (std::set<std::string>{"no log", "log only", "all"}));
}
#endif

TEST_F(Xmp, CraftedLogCannotWriteOrRemoveAnythingOutsideTheFolder) {
    const auto draussen = basis.parent_path() / "draussen";
    schreiben(basis.parent_path() / "fremd.xmp", "<x:xmpmeta/>");
    fs::create_directories(draussen);
    fs::create_symlink(draussen, basis / "hinaus");
    schreiben(basis / "notiz.txt", "text");
    const auto aus = basis / ORDNER_AUSSORTIERT;
    fs::create_directories(aus);
    const std::string sha_leer = detail::sha256_hex("<x:xmpmeta/>");
    const std::vector<std::pair<fs::path, json>> eintraege{
        {basis.parent_path() / "fremd.xmp", nullptr},  // outside, would be removed
        {basis / ".." / "fremd.xmp", nullptr},         // climbing out
        {basis / "hinaus" / "neu.xmp", "x"},           // out through a link
        {draussen / "neu.xmp", "x"},                   // outside, would be created
        {basis / "notiz.txt", "ueberschrieben"},       // not a sidecar
        {aus / "a.xmp", "x"},                          // into the log's own folder
        {"relativ.xmp", "x"},                          // relative
        {"/neu.xmp", "x"},                             // the root
    };
    json log = {{"version", 1}, {"begleitdateien", json::array()}};
    for (const auto& [pfad, vorher] : eintraege)
        log["begleitdateien"].push_back(
            {{"datei", pfad.string()}, {"vorher", vorher}, {"nachher_sha256", sha_leer}});
    log["begleitdateien"].push_back({{"datei", 5}});
    const auto protokoll = aus / "_xmp_protokoll_99999999_999999.json";
    schreiben(protokoll, log.dump());
    const auto alles_vorher = inhalt(basis.parent_path());

    ASSERT_EQ(alle_protokolle_finden(basis).front(), protokoll);
    const auto r = protokoll_zuruecknehmen(protokoll);
    EXPECT_EQ(r.anzahl, 0);
    ASSERT_EQ(r.probleme.size(), eintraege.size() + 1);
    for (const auto& p : zeilen(r.probleme)) EXPECT_EQ(p.rfind("ungültiger Eintrag: ", 0), 0u) << p;
    EXPECT_EQ(inhalt(basis.parent_path()), alles_vorher);
    EXPECT_TRUE(fs::is_empty(draussen));
    EXPECT_FALSE(fs::exists("/neu.xmp"));
    EXPECT_TRUE(alle_protokolle_finden(basis).empty()) << "refused entirely, set aside";
}

TEST_F(Xmp, NewestLogOfEitherKindIsUndoneFirst) {
    const auto aus = basis / ORDNER_AUSSORTIERT;
    fs::create_directories(aus);
    const auto zeit = fs::file_time_type::clock::now();
    // Same second for both kinds: the one written last is the later run.
    for (const char* name :
         {"_protokoll_20260101_120000.json", "_xmp_protokoll_20260101_120000.json",
          "_protokoll_20260101_120000_1.json", "_xmp_protokoll_20251231_235959.json",
          "_erledigt_xmp_protokoll_20270101_000000.json",
          "_xmp_protokoll_20260101_120001.json.tmp"})
        schreiben(aus / name, "{}");
    fs::last_write_time(aus / "_protokoll_20260101_120000.json", zeit - std::chrono::seconds(3));
    fs::last_write_time(aus / "_xmp_protokoll_20260101_120000.json",
                        zeit - std::chrono::seconds(2));
    fs::last_write_time(aus / "_protokoll_20260101_120000_1.json", zeit - std::chrono::seconds(1));
    std::vector<std::string> namen;
    for (const auto& p : alle_protokolle_finden(basis)) namen.push_back(p.filename().string());
    EXPECT_EQ(namen,
              (std::vector<std::string>{
                  "_protokoll_20260101_120000_1.json", "_xmp_protokoll_20260101_120000.json",
                  "_protokoll_20260101_120000.json", "_xmp_protokoll_20251231_235959.json"}));
}

Bewertung entschieden(const fs::path& bild, Entscheidung e, bool raus = false) {
    Bewertung b = aufnahme(bild, {}, raus);
    b.entscheidung = e;
    return b;
}

// Picks, stars and labels reach another tool (exiftool reads them) on unmarked shots too; a
// reject's rating wins over stars; a shot with nothing to hand on gets nothing; what is written
// reads back as the same decision; and the undo takes it all back byte for byte.
TEST_F(Xmp, DecisionsAreHandedOnReadBackAndUndone) {
    EXIFTOOL_NOETIG();
    struct Fall {
        const char* name;
        Entscheidung e;
        bool raus;
        json erwartet;  // the tags exiftool reads, without the writer's stamp
    };
    const Fall faelle[] = {
        {"pick",
         {Wahl::Behalten, {}, Farbe::Keine},
         false,
         {{"XMP-xmpDM:Pick", 1}, {"XMP-digiKam:PickLabel", 3}}},
        {"stars", {Wahl::Offen, 4, Farbe::Keine}, false, {{"XMP-xmp:Rating", 4}}},
        {"no stars by hand", {Wahl::Offen, 0, Farbe::Keine}, false, {{"XMP-xmp:Rating", 0}}},
        {"pick, stars, label",
         {Wahl::Behalten, 5, Farbe::Gelb},
         false,
         {{"XMP-xmpDM:Pick", 1},
          {"XMP-digiKam:PickLabel", 3},
          {"XMP-xmp:Rating", 5},
          {"XMP-xmp:Label", "Yellow"},
          {"XMP-digiKam:ColorLabel", 3}}},
        {"marked, rated, labelled",
         {Wahl::Offen, 5, Farbe::Blau},
         true,
         {{"XMP-xmp:Rating", -1},
          {"XMP-digiKam:PickLabel", 1},
          {"XMP-xmpDM:Pick", -1},
          {"XMP-xmpDM:Good", false},
          {"XMP-xmp:Label", "Blue"},
          {"XMP-digiKam:ColorLabel", 5}}},
        {"label only",
         {Wahl::Offen, {}, Farbe::Rot},
         false,
         {{"XMP-xmp:Label", "Red"}, {"XMP-digiKam:ColorLabel", 1}}},
        {"green",
         {Wahl::Offen, {}, Farbe::Gruen},
         false,
         {{"XMP-xmp:Label", "Green"}, {"XMP-digiKam:ColorLabel", 4}}},
    };
    std::vector<Bewertung> alle;
    for (const Fall& f : faelle)
        alle.push_back(entschieden(datei(std::string(f.name) + ".jpg"), f.e, f.raus));
    alle.push_back(aufnahme(datei("offen.jpg"), {}, false));
    const auto vorher = inhalt(basis);

    const auto e = xmp_markieren(alle, basis);
    ASSERT_TRUE(e.status.ok()) << e.status.text();
    EXPECT_TRUE(e.probleme.empty());
    EXPECT_EQ(e.aufnahmen, 7);
    EXPECT_EQ(e.entschieden, 7);
    EXPECT_EQ(e.angelegt, 7);
    EXPECT_FALSE(fs::exists(basis / "offen.xmp")) << "nothing to hand on";

    std::vector<Bewertung> gelesen = alle;
    xmp_fremd_lesen(gelesen);
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        const Fall& f = faelle[i];
        SCOPED_TRACE(f.name);
        json tags = testhilfe::xmp_tags(basis / (std::string(f.name) + ".xmp"));
        tags.erase("XMP-x:XMPToolkit");
        EXPECT_EQ(tags, f.erwartet) << tags.dump();
        Entscheidung zurueck = f.e;
        if (f.raus) zurueck = {Wahl::Aussortieren, {}, f.e.farbe};
        EXPECT_EQ(gelesen[i].fremd, zurueck);
    }
    EXPECT_EQ(gelesen.back().fremd, Entscheidung{});

    const auto r = protokoll_zuruecknehmen(e.protokoll);
    EXPECT_EQ(r.anzahl, 7);
    EXPECT_EQ(inhalt(basis), vorher);
}

// A pick on another editor's sidecar keeps all its entries and takes back an earlier reject of
// ours; undoing both runs, newest first, brings back the very bytes.
TEST_F(Xmp, PickOnAnotherEditorsSidecarTakesBackOurRejectAndKeepsTheRest) {
    EXIFTOOL_NOETIG();
    const auto dt = datei("IMG_0001.CR3");
    const auto dt_xmp = datei("IMG_0001.CR3.xmp", DARKTABLE);
    const json vorher_tags = testhilfe::xmp_tags(dt_xmp);
    const std::string vorher = lesen(dt_xmp);

    const auto abgelehnt = xmp_markieren({aufnahme(dt)}, basis);
    ASSERT_EQ(abgelehnt.geaendert, 1);
    const std::string markiert = lesen(dt_xmp);
    const auto gewaehlt = xmp_markieren({entschieden(dt, {Wahl::Behalten, {}, Farbe::Rot})}, basis);
    ASSERT_EQ(gewaehlt.geaendert, 1);
    EXPECT_EQ(gewaehlt.entschieden, 1);

    json tags = testhilfe::xmp_tags(dt_xmp);
    EXPECT_EQ(tags.value("XMP-xmpDM:Pick", json()), 1);
    EXPECT_EQ(tags.value("XMP-digiKam:PickLabel", json()), 3);
    EXPECT_EQ(tags.value("XMP-xmp:Label", json()), "Red");
    EXPECT_FALSE(tags.contains("XMP-xmp:Rating")) << "the reject's rating went with it";
    EXPECT_FALSE(tags.contains("XMP-xmpDM:Good"));
    for (const char* weg : {"XMP-xmpDM:Pick", "XMP-digiKam:PickLabel", "XMP-xmp:Label",
                            "XMP-digiKam:ColorLabel", "XMP-x:XMPToolkit"})
        tags.erase(weg);
    json erwartet = vorher_tags;
    erwartet.erase("XMP-xmp:Rating");  // darktable's 3 stars were replaced by our reject before
    erwartet.erase("XMP-x:XMPToolkit");
    EXPECT_EQ(tags.dump(2), erwartet.dump(2));

    ASSERT_EQ(protokoll_zuruecknehmen(gewaehlt.protokoll).anzahl, 1);
    EXPECT_EQ(lesen(dt_xmp), markiert);
    ASSERT_EQ(protokoll_zuruecknehmen(abgelehnt.protokoll).anzahl, 1);
    EXPECT_EQ(lesen(dt_xmp), vorher);
}

// What other programs wrote shows as the shot's foreign decision, in either naming; sidecars
// that cannot be read are passed over.
TEST_F(Xmp, ForeignDecisionsAreReadFromEitherNaming) {
    auto sidecar = [](const std::string& felder) {
        return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/"
               "1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
               "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
               "xmlns:xmpDM=\"http://ns.adobe.com/xmp/1.0/DynamicMedia/\" "
               "xmlns:digiKam=\"http://www.digikam.org/ns/1.0/\" " +
               felder + "/></rdf:RDF></x:xmpmeta>";
    };
    struct Fall {
        const char* name;
        std::vector<std::pair<std::string, std::string>> begleiter;  // name, content
        Entscheidung erwartet;
    };
    const std::vector<Fall> faelle = {
        {"lightroom, German label", {{"a.xmp", ADOBE}}, {Wahl::Offen, {}, Farbe::Rot}},
        {"darktable, full naming", {{"a.jpg.XMP", DARKTABLE}}, {Wahl::Offen, 3, Farbe::Keine}},
        {"digikam",
         {{"a.xmp", sidecar("digiKam:PickLabel=\"3\" digiKam:ColorLabel=\"5\"")}},
         {Wahl::Behalten, {}, Farbe::Blau}},
        {"rating -1 is a reject",
         {{"a.xmp", sidecar("xmp:Rating=\"-1\" xmpDM:pick=\"1\"")}},
         {Wahl::Aussortieren, {}, Farbe::Keine}},
        {"unknown label, odd rating",
         {{"a.xmp", sidecar("xmp:Label=\"Purple\" xmp:Rating=\"2.5\" digiKam:ColorLabel=\"1\"")}},
         {}},
        {"each value from the first that has one",
         {{"a.jpg.xmp", sidecar("xmp:Rating=\"2\"")},
          {"a.xmp", sidecar("xmp:Rating=\"5\" xmp:Label=\"Green\"")}},
         {Wahl::Offen, 2, Farbe::Gruen}},
        {"broken ones passed over",
         {{"a.xmp", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF"}, {"a.jpg.xmp", "kein XMP"}},
         {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fs::remove_all(basis);
        fs::create_directories(basis);
        std::vector<Bewertung> b{aufnahme(datei("a.jpg"))};
        for (const auto& [name, text] : f.begleiter) datei(name, text);
        const auto vorher = inhalt(basis);
        xmp_fremd_lesen(b);
        EXPECT_EQ(b[0].fremd, f.erwartet);
        EXPECT_EQ(inhalt(basis), vorher) << "read only";
    }
#ifndef _WIN32
    // A link named like a sidecar is not followed.
    fs::remove_all(basis);
    fs::create_directories(basis);
    std::vector<Bewertung> b{aufnahme(datei("a.jpg"))};
    fs::create_symlink(datei("ziel.txt", sidecar("xmp:Rating=\"4\"")), basis / "a.xmp");
    xmp_fremd_lesen(b);
    EXPECT_EQ(b[0].fremd, Entscheidung{});
#endif
}

TEST(XmpText, Sha256OfTheStandardVectors) {
    EXPECT_EQ(detail::sha256_hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(detail::sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(detail::sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(detail::sha256_hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Every colour label goes out and comes back the same by each of its names: the stored name and
// number, xmp:Label (and the German names other catalogues write), digiKam's number.
TEST(Farbtabelle, JedeFarbeHinUndZurueckUeberNameXmpUndZahl) {
    std::set<std::string_view> namen, labels;
    std::set<int> werte, digikam;
    std::set<char> tasten;
    for (const Farbeintrag& f : FARBEN) {
        SCOPED_TRACE(std::string(f.name));
        EXPECT_TRUE(namen.insert(f.name).second && labels.insert(f.xmp).second &&
                    werte.insert(static_cast<int>(f.farbe)).second &&
                    digikam.insert(f.digikam).second && tasten.insert(f.taste).second)
            << "each name, label, value, number and key once";
        EXPECT_NE(f.farbe, Farbe::Keine);
        EXPECT_EQ(farbeintrag(f.farbe), &f);
        EXPECT_EQ(farbe_aus_name(f.name), f.farbe);
        EXPECT_EQ(farbe_name(f.farbe), f.name);
        EXPECT_EQ(farbe_xmp(f.farbe), f.xmp);
        EXPECT_EQ(farbe_aus_zahl(static_cast<int>(f.farbe)), f.farbe);

        const detail::XmpMarken marken = detail::xmp_marken(false, {Wahl::Offen, {}, f.farbe});
        EXPECT_EQ(marken,
                  (detail::XmpMarken{{"Xmp.xmp.Label", std::string(f.xmp), {}},
                                     {"Xmp.digiKam.ColorLabel", std::to_string(f.digikam), {}}}));
        EXPECT_EQ(detail::xmp_lesen(detail::xmp_neu(marken))->farbe, f.farbe);
        // Each alone, a label in any case.
        std::vector<std::string> label{std::string(f.xmp)};
        for (const std::string_view auch : f.xmp_auch) label.emplace_back(auch);
        label.push_back(name_klein(std::string(f.xmp)));
        for (const std::string& l : label)
            EXPECT_EQ(detail::xmp_lesen(detail::xmp_neu({{"Xmp.xmp.Label", l, {}}}))->farbe,
                      f.farbe)
                << l;
        EXPECT_EQ(detail::xmp_lesen(
                      detail::xmp_neu({{"Xmp.digiKam.ColorLabel", std::to_string(f.digikam), {}}}))
                      ->farbe,
                  f.farbe);
    }
    // No label is none; a stored value this program does not know stays unread.
    EXPECT_EQ(farbe_aus_zahl(0), Farbe::Keine);
    EXPECT_EQ(farbe_aus_name("keine"), Farbe::Keine);
    EXPECT_EQ(farbe_name(Farbe::Keine), std::nullopt);
    EXPECT_TRUE(detail::xmp_marken(false, {}).empty());
    for (const long long unbekannt : {-1LL, static_cast<long long>(*werte.rbegin()) + 1, 1LL << 40})
        EXPECT_EQ(farbe_aus_zahl(unbekannt), std::nullopt) << unbekannt;
}

// Each sidecar naming by its name, and what it creates is what the search for existing sidecars
// finds, so a moved or marked shot takes its sidecars along in every naming.
TEST_F(Xmp, JedeBenennungHinUndZurueckUndIhreBegleiterWerdenGefunden) {
    std::set<std::string_view> namen;
    ASSERT_FALSE(begleitstile().empty());
    for (const Begleitstil& s : begleitstile()) {
        SCOPED_TRACE(std::string(s.name));
        EXPECT_TRUE(namen.insert(s.name).second);
        EXPECT_EQ(xmp_stil_aus(s.name), s.stil);
        EXPECT_EQ(xmp_stil_name(s.stil), s.name);
        EXPECT_EQ(&begleitstil(s.stil), &s);

        fs::remove_all(basis);
        const std::vector<fs::path> dateien{datei("A.jpg"), datei("A.CR3")};
        const std::vector<fs::path> neu = neue_begleiter(dateien, s.stil);
        EXPECT_EQ(neu.size(), s.je_datei ? 2u : 1u);
        for (const fs::path& b : neu) {
            EXPECT_EQ(b.parent_path(), basis);
            datei(b.filename().string(), DARKTABLE);
        }
        Ordnerinhalt inhalt;
        std::vector<fs::path> sortiert = neu;
        std::sort(sortiert.begin(), sortiert.end());
        EXPECT_EQ(vorhandene_begleiter(dateien, inhalt), sortiert);
    }
    EXPECT_EQ(xmp_stil_aus("Adobe"), std::nullopt);
    EXPECT_EQ(xmp_stil_aus(""), std::nullopt);
}

}  // namespace
}  // namespace culling
