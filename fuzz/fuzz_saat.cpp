// Writes small seed inputs for the fuzz targets into <folder>/<target>/: images of every format
// and orientation, DNGs with each kind of preview, undo logs, collection and template files,
// XMP sidecars, CSV and vCard imports. Generated at each run, so nothing large is committed;
// the real photos of the test data are added by scripts/fuzz.
#include <cstdio>
#include <string>

#include "fixtures.h"

namespace fs = std::filesystem;
using namespace culling::fixtures;

namespace {

// Writes one set of images, which main puts unchanged into the folders of three targets. A picture
// added here becomes a seed for all three.
void bilder(const fs::path& ordner) {
    fs::create_directories(ordner);
    // The two sides differ, so a quarter turn that is missed or done twice shows in the width and
    // height.
    const cv::Mat klein = testbild(24, 16);
    // 3 is a half turn in EXIF and 6 and 8 are quarter turns; 0 lies outside the EXIF range of 1
    // to 8.
    for (int o : {0, 1, 3, 6, 8}) {
        // For o = 0 the pixels are prepared as for 1, the upright case, while the 0 itself is
        // still handed to the writer.
        bild_schreiben(ordner / ("o" + std::to_string(o) + ".jpg"),
                       gespeichert_fuer(klein, o ? o : 1), o);
    }
    bild_schreiben(ordner / "a.png", klein);
    bild_schreiben(ordner / "b.png", klein, 6);
    bild_schreiben(ordner / "a.webp", klein);
    bild_schreiben(ordner / "a.tif", klein);
    tiff_schreiben(ordner / "kachel.tif", testbild(32, 32), 6, true);
    tiff_schreiben(ordner / "streifen.tif", testbild(32, 32), 3, false);
    bytes_schreiben(ordner / "progressiv.jpg", jpeg_progressiv_bytes(klein));
    // The XMP step gets only the path, so the JPEG has to be on disk before it.
    const fs::path mit_xmp = ordner / "xmp.jpg";
    bild_schreiben(mit_xmp, klein, 1);
    xmp_hinzufuegen(mit_xmp);
}

// The two files share one preview picture and differ in the kind of preview and in the
// orientations.
void raws(const fs::path& ordner) {
    fs::create_directories(ordner);
    DngOptionen jpeg;
    jpeg.vorschau = testbild(32, 24);
    // File and preview carry different orientations, 6 and 3, so a reader that mixes them up gets
    // a differently turned picture.
    jpeg.orientation = 6;
    jpeg.vorschau_exif_orientation = 3;
    dng_schreiben(ordner / "jpeg.dng", jpeg);
    // A copy keeps the preview picture; the three assignments below replace everything else that
    // was set for jpeg.dng.
    DngOptionen bitmap = jpeg;
    bitmap.art = VorschauArt::Bitmap;
    bitmap.orientation = 8;
    bitmap.vorschau_exif_orientation = 0;
    dng_schreiben(ordner / "bitmap.dng", bitmap);
}

void protokolle(const fs::path& ordner) {
    fs::create_directories(ordner);
    // The target creates all three "nach" files but none of the "von" paths. It has no folder
    // unter/tief either, so taking back c.png meets a missing parent folder.
    text_schreiben(ordner / "gut.json",
                   R"({"version": 1, "zeitpunkt": "2026-01-01T12:00:00", "ordner": "%B",
 "bewegungen": [{"von": "%B/a.jpg", "nach": "%B/aussortiert/a.jpg"},
                {"von": "%B/b.nef", "nach": "%B/aussortiert/b.nef"},
                {"von": "%B/unter/tief/c.png", "nach": "%B/aussortiert/c.png"}]})");
    // The first two "von" paths lead out of the folder. x.jpg would land beside "basis", where the
    // target's last loop looks. Then come a move of d.jpg onto itself and three list items that
    // describe no move.
    text_schreiben(ordner / "boese.json",
                   R"({"bewegungen": [{"von": "/tmp/weg.jpg", "nach": "%B/aussortiert/a.jpg"},
 {"von": "%B/../x.jpg", "nach": "%B/aussortiert/b.nef"}, {"von": "%B/d.jpg", "nach": "%B/d.jpg"}, 7, [], {}]})");
    text_schreiben(ordner / "leer.json", R"({"bewegungen": []})");
}

void sammlungen(const fs::path& ordner) {
    fs::create_directories(ordner);
    // The second entry repeats id 1, has empty names and leaves out most fields.
    text_schreiben(ordner / "gut.json", R"([
  {"id": 1, "name": "Anna Beispiel", "portalname": "anna_b", "portal": "Instagram",
   "profil_url": "instagram.com/anna_b", "ort": "Köln", "art": "TFP", "status": "Angeschrieben",
   "bereiche": ["Portrait", "Fashion"], "erstkontakt": "2026-03-01", "wiedervorlage": "2026-05-01",
   "vertrag_ok": true, "alter_geprueft": false, "shooting_ordner": "/a/b",
   "notizen": "Zeile 1\nZeile 2", "verlauf": [{"datum": "2026-04-01", "text": "Erstkontakt"}]},
  {"id": 1, "name": "", "portalname": "", "status": "Idee"}
])");
    // Valid JSON with unexpected types: the id is a string, the follow-up is no date, and the
    // history mixes a string, a number and an object with a numeric date.
    text_schreiben(ordner / "fremd.json",
                   R"({"models": [{"id": "7", "status": "Unbekannt", "telefon": "0221",
 "wiedervorlage": "naechste Woche", "verlauf": ["frei", 3, {"datum": 1}]}]})");
    // 64 nested arrays, balanced and so valid JSON. The round brackets matter: with braces,
    // std::string would hold just the two characters 64 and '['.
    text_schreiben(ordner / "tief.json", std::string(64, '[') + std::string(64, ']'));
}

void vorlagen_dateien(const fs::path& ordner) {
    fs::create_directories(ordner);
    text_schreiben(ordner / "gut.json",
                   R"({"Erstkontakt": "Hallo {name}, ich habe {referenz} gesehen.",
 "Nachfrage": "Hallo {name}!\nGruss"})");
    // The top level is an object like in gut.json, but none of its values is a string.
    text_schreiben(ordner / "werte.json", R"({"a": 1, "b": null, "c": ["x"], "d": {"e": "f"}})");
}

void sidecars(const fs::path& ordner) {
    fs::create_directories(ordner);
    // The target picks the marks to merge by length modulo 3, so making this text one byte longer
    // selects another case.
    text_schreiben(ordner / "darktable.xmp",
                   R"(<?xml version="1.0" encoding="UTF-8"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="XMP Core 4.4.0-Exiv2">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about=""
    xmlns:xmp="http://ns.adobe.com/xap/1.0/"
    xmlns:darktable="http://darktable.sf.net/"
   xmp:Rating="3"
   darktable:xmp_version="5">
   <darktable:history>
    <rdf:Seq>
     <rdf:li darktable:operation="exposure" darktable:enabled="1"/>
    </rdf:Seq>
   </darktable:history>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
)");
    // The RDF element has no Description, so there is no existing place for a rating or label.
    text_schreiben(
        ordner / "leer.xmp",
        R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"/></x:xmpmeta><?xpacket end="w"?>)");
}

// The leading digit is the selector: '0' is byte 48, even, and '1' is 49, odd. The reader gets the
// text after it, so the byte order mark in csv.txt still stands at the very start of the CSV.
void importe(const fs::path& ordner) {
    fs::create_directories(ordner);
    // The first byte chooses the reader: even CSV, odd vCard.
    text_schreiben(ordner / "csv.txt",
                   "0\xEF\xBB\xBFid,name,portalname,portal,status,bereiche,verlauf,vertrag_ok\r\n"
                   "1,Anna K\xC3\xBChn,anna.k,Instagram,Angeschrieben,\"Portrait, Akt\","
                   "\"2026-04-01 Erstkontakt\n2026-03-01 Idee\",true\r\n"
                   "2,\"Zitat \"\"x\"\"\",,,Quatsch,,,\r\n");
    // The row has four fields under three column names, and the lone byte F6 is "ö" in Latin-1 but
    // invalid in UTF-8.
    text_schreiben(ordner / "semikolon.txt", "0name;ort;notizen\nBerta;K\xF6ln;a;b\n");
    // The literal is split after \x98 because the "de" of the next letters would be read as more
    // hex digits. The line break followed by two spaces is a folded line: unfolding removes one
    // space and leaves "drei weiter".
    text_schreiben(ordner / "vcard.txt",
                   "1BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Dora \xC3\x98"
                   "deg\xC3\xA5rd\r\n"
                   "NICKNAME:dora\r\nURL:https://example.org/dora\r\nNOTE:eins\\ntwo\\, "
                   "drei\r\n  weiter\r\nADR:;;;Bergen;;;\r\nEND:VCARD\r\n"
                   "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:Eva\r\nEND:VCARD\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_saat FOLDER\n");
        return 2;
    }
    const fs::path ziel = argv[1];
    // Each subfolder carries the name of the target that reads it, so renaming a target means
    // changing its line here.
    bilder(ziel / "fuzz_bild");
    bilder(ziel / "fuzz_vorschau");
    bilder(ziel / "fuzz_orientierung");
    raws(ziel / "fuzz_raw");
    protokolle(ziel / "fuzz_protokoll");
    sammlungen(ziel / "fuzz_sammlung");
    vorlagen_dateien(ziel / "fuzz_vorlagen");
    sidecars(ziel / "fuzz_xmp");
    importe(ziel / "fuzz_import");
    return 0;
}
