// kadrona-models as a script sees it: the list of a hand-kept file, its exit codes, and that
// listing and exporting never write the collection.
#include <gtest/gtest.h>

#ifdef __linux__

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ausfuehren.h"
#include "models_db/felder.h"
#include "temp_ordner.h"

namespace {

namespace fs = std::filesystem;
using testhilfe::lesen;
using testhilfe::schreiben;
using testhilfe::TempOrdner;

struct Lauf {
    int code = -1;
    std::string aus;
    std::string fehler;
};

// Runs the tool with these arguments (no shell).
Lauf ausfuehren(const TempOrdner& tmp, const std::vector<std::string>& argumente) {
    // stderr goes to a file in tmp itself, beside the data folder, so im_datenordner does not see
    // it.
    const fs::path fehler_datei = tmp / "stderr.txt";
    const testhilfe::Ausgang a =
        testhilfe::ausfuehren(KADRONA_MODELS, argumente, fehler_datei.string());
    Lauf lauf{a.code, a.ausgabe, lesen(fehler_datei)};
    fs::remove(fehler_datei);
    return lauf;
}

std::vector<std::string> zeilen(const std::string& text) {
    std::vector<std::string> liste;
    std::istringstream ein(text);
    for (std::string z; std::getline(ein, z);) liste.push_back(z);
    return liste;
}

// A line without a tab counts whole, since find gives npos. This needs one line per entry, which
// holds because the tool writes the newline in entry 8 as the two characters \n.
std::vector<std::string> namen(const std::string& ausgabe) {
    std::vector<std::string> liste;
    for (const auto& z : zeilen(ausgabe)) liste.push_back(z.substr(0, z.find('\t')));
    return liste;
}

// Kept by hand: only some keys, in the file's own order. The reference day is 2026-03-10.
const char* HANDGEPFLEGT = R"({"version": 1, "models": [
  {"id": 1, "name": "berta", "status": "Angeschrieben", "wiedervorlage": "2026-03-10"},
  {"id": 2, "name": "Anna", "wiedervorlage": "2026-03-09"},
  {"id": 3, "name": "Carla", "wiedervorlage": "2026-03-11", "bereiche": ["Teilakt"]},
  {"id": 4, "name": "Dora", "status": "Abgesagt", "wiedervorlage": "2026-01-01"},
  {"id": 5, "name": "Emil", "notizen": "Kontakt ueber eine Freundin"},
  {"id": 6, "name": "anton", "bereiche": ["Akt"]},
  {"id": 7, "name": "Zora", "status": "Zugesagt", "wiedervorlage": "2026-03-09"},
  {"id": 8, "name": "Evil\u001b[31m\nX"}
]}
)";

// GoogleTest builds this anew for each test, so what one test imports is gone in the next.
// Exports, CSV files and stderr can lie in tmp without counting as a change to the data folder
// below it.
struct Werkzeug : ::testing::Test {
    TempOrdner tmp;
    fs::path daten;
    void SetUp() override {
        daten = tmp / "daten";
        fs::create_directories(daten);
        schreiben(daten / "models.json", HANDGEPFLEGT);
    }
    // Puts --daten before the command, so a run through here works on the test's own collection.
    // The list is a copy: the insertion leaves the caller's case as it was.
    Lauf models(std::vector<std::string> argumente) {
        argumente.insert(argumente.begin(), {"--daten", daten.string()});
        return ausfuehren(tmp, std::move(argumente));
    }
    // Sorted because directory_iterator promises no order. Hidden names are listed too, so a
    // comparison with models.json alone also fails on a lock file left by a save.
    std::vector<fs::path> im_datenordner() {
        std::vector<fs::path> liste;
        for (const auto& d : fs::directory_iterator(daten)) liste.push_back(d.path().filename());
        std::sort(liste.begin(), liste.end());
        return liste;
    }
};

// With 2026-03-10 as the day, Anna and Zora (09.03.) and berta (10.03., the day itself counts as
// due) come first, then Carla (11.03.), then anton, Emil and Evil without a date. Dora is last
// although 2026-01-01 is long past, because Abgesagt is finished. With 2026-03-09 berta is not
// due.
TEST_F(Werkzeug, ListeOrdnetUndFiltertWieDieModelliste) {
    const auto vorher_zeit = fs::last_write_time(daten / "models.json");
    // "  AKT " is trimmed and compared without case, so it hits Teilakt, Akt and Kontakt. A status
    // may be given in English or in lower case. The cases without a day expect at most one name,
    // so the order cannot depend on the day there.
    struct Fall {
        std::vector<std::string> argumente;
        std::vector<std::string> namen;
    } faelle[] = {
        // Due first by date, then by name in any case; then the open ones by date, those without
        // one last; finished entries at the end whatever their date.
        {{"liste", "--stichtag", "2026-03-10"},
         {"Anna", "Zora", "berta", "Carla", "anton", "Emil", "Evil\\x1b[31m\\nX", "Dora"}},
        {{"liste", "--nur-faellig", "--stichtag=2026-03-09"}, {"Anna", "Zora"}},
        {{"liste", "--stichtag", "2026-03-10", "--nur-faellig"}, {"Anna", "Zora", "berta"}},
        // Areas by their German key, and a needle inside a word of the notes.
        {{"liste", "--stichtag", "2026-03-10", "--suche", "  AKT "}, {"Carla", "anton", "Emil"}},
        {{"liste", "--status", "Agreed"}, {"Zora"}},
        {{"liste", "--status", "abgesagt", "--suche", "dora"}, {"Dora"}},
        {{"liste", "--suche", "gibt es nicht"}, {}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.argumente.back());
        const Lauf l = models(f.argumente);
        EXPECT_EQ(l.code, 0) << l.fehler;
        EXPECT_EQ(namen(l.aus), f.namen);
    }
    const Lauf l = models({"liste", "--stichtag", "2026-03-10", "--en"});
    EXPECT_EQ(zeilen(l.aus)[0], "Anna\tIdea\t09.03.2026");
    EXPECT_EQ(zeilen(l.aus)[2], "berta\tContacted\t10.03.2026");
    // No day is given here, yet the row is fixed: Dora is the one finished entry, so she stands at
    // index 7 of the eight.
    EXPECT_EQ(zeilen(models({"liste"}).aus)[7], "Dora\tAbgesagt\t01.01.2026");

    // Listing writes nothing: no backup, no copy, the file as it was.
    EXPECT_EQ(lesen(daten / "models.json"), HANDGEPFLEGT);
    // Equal bytes would not show a rewrite with the same content; the time stamp from the start of
    // the test does.
    EXPECT_EQ(fs::last_write_time(daten / "models.json"), vorher_zeit);
    EXPECT_EQ(im_datenordner(), std::vector<fs::path>{"models.json"});
}

// --json gives the stored form, not the shown one: the date stays 2026-03-11 and the status is
// Idee. Carla has four keys in the file; the rest are filled with defaults.
TEST_F(Werkzeug, JsonGibtDieSechzehnSchluesselWieGespeichert) {
    const Lauf l = models({"liste", "--json", "--suche", "carla"});
    ASSERT_EQ(l.code, 0) << l.fehler;
    // ordered_json keeps the keys in the order of the text. The plain json type sorts them and
    // would hide the order the tool wrote.
    const auto liste = nlohmann::ordered_json::parse(l.aus);
    ASSERT_EQ(liste.size(), 1u);
    std::vector<std::string> schluessel;
    for (const auto& [k, v] : liste[0].items()) schluessel.push_back(k);
    std::vector<std::string> felder;
    for (const auto& feld : models_db::FELDER) felder.emplace_back(feld.schluessel);
    EXPECT_EQ(schluessel, felder);
    EXPECT_EQ(liste[0]["id"], 3);
    EXPECT_EQ(liste[0]["wiedervorlage"], "2026-03-11");
    EXPECT_EQ(liste[0]["bereiche"], nlohmann::json::array({"Teilakt"}));
    EXPECT_EQ(liste[0]["vertrag_ok"], false);
    EXPECT_EQ(liste[0]["status"], "Idee");
    // No hit still has to give a JSON array; empty output would make parse throw.
    EXPECT_EQ(nlohmann::json::parse(models({"liste", "--json", "--suche", "x-y-z"}).aus),
              nlohmann::json::array());
}

TEST_F(Werkzeug, ExportSchreibtDieSammlungNicht) {
    for (const char* format : {"--vcard", "--ics", "--csv"}) {
        const fs::path ziel = tmp / (std::string("export") + format);
        const Lauf l = models({"export", format, ziel.string()});
        EXPECT_EQ(l.code, 0) << l.fehler;
        EXPECT_TRUE(fs::file_size(ziel) > 0);
    }
    EXPECT_EQ(lesen(daten / "models.json"), HANDGEPFLEGT);
    EXPECT_EQ(im_datenordner(), std::vector<fs::path>{"models.json"});
}

// Entries with a portal, a name and a handle, or only a handle come back as themselves.
TEST_F(Werkzeug, VcardExportUndImportFuegtNichtsHinzu) {
    // Replaces the fixture's collection. Entry 2 has an empty name, so the import has to recognise
    // it by its portal and portal name; entry 3 has neither of these.
    schreiben(daten / "models.json", R"({"version": 1, "models": [
  {"id": 1, "name": "Lena Hoffmann", "portalname": "lena.h.foto", "portal": "Instagram"},
  {"id": 2, "name": "", "portalname": "nur_handle", "portal": "Model-Kartei"},
  {"id": 3, "name": "Anna", "ort": "Köln"}
]}
)");
    const fs::path vcf = tmp / "alle.vcf";
    ASSERT_EQ(models({"export", "--vcard", vcf.string()}).code, 0);
    const std::string vorher = lesen(daten / "models.json");
    const Lauf l = models({"import", "--vcard", vcf.string(), "--en"});
    EXPECT_EQ(l.code, 0) << l.fehler;
    EXPECT_EQ(zeilen(l.aus).at(0), "0 imported, 3 already present, 0 faulty") << l.aus;
    // The file is still in its short hand-kept form. A save would have written the other keys and
    // a gespeichert stamp, so equal bytes show that an import with nothing new does not save.
    EXPECT_EQ(lesen(daten / "models.json"), vorher);
}

// A date no one can read costs its row only that date; the export offers the semicolon.
TEST_F(Werkzeug, CsvMitUnlesbaremDatumUndSemikolon) {
    // The columns are found by their header names and the separator without an option. The second
    // cell cannot be read as a date, the third can: 01.02.2026 comes back below as 2026-02-01.
    schreiben(tmp / "liste.csv",
              "name;wiedervorlage;erstkontakt\r\nLena;nächste Woche;01.02.2026\r\n");
    const Lauf ein = models({"import", "--csv", (tmp / "liste.csv").string(), "--en"});
    EXPECT_EQ(ein.code, 0) << ein.fehler;
    EXPECT_EQ(
        zeilen(ein.aus),
        (std::vector<std::string>{
            "1 imported, 0 already present, 0 faulty",
            "  Line 2: wiedervorlage \"nächste Woche\" is not a date - imported without it"}));

    // A target of - writes to stdout. The text begins with the UTF-8 byte order mark, and the date
    // of the first contact is followed by an empty follow-up, hence two semicolons after it.
    const Lauf aus = models({"export", "--csv", "-", "--trennzeichen", ";"});
    EXPECT_EQ(aus.code, 0) << aus.fehler;
    EXPECT_TRUE(aus.aus.starts_with("\xef\xbb\xbfid;name;portalname;")) << aus.aus;
    EXPECT_NE(aus.aus.find(";Lena;"), std::string::npos);
    EXPECT_NE(aus.aus.find(";2026-02-01;;"), std::string::npos) << "follow-up left empty";

    for (const auto& argumente : std::vector<std::vector<std::string>>{
             {"export", "--csv", "-", "--trennzeichen", "|"},
             {"export", "--vcard", "-", "--trennzeichen", ";"},
             {"liste", "--trennzeichen", ";"},
         }) {
        const Lauf l = models(argumente);
        EXPECT_EQ(l.code, 2) << argumente.back();
        EXPECT_NE(l.fehler.find("--trennzeichen"), std::string::npos) << l.fehler;
    }
}

TEST_F(Werkzeug, Exitcodes) {
    schreiben(tmp / "kaputt.csv", "name,status\r\nA,Quatsch\r\nB,Idee\r\n");
    // Code 2 is for a command line the tool cannot accept, 1 for work that failed or was done in
    // part. An empty stderr_enthaelt matches any output, since find of an empty text gives 0. The
    // last case changes the collection, and the checks after the table build on that.
    struct Fall {
        std::vector<std::string> argumente;
        int code;
        const char* stderr_enthaelt;
    } faelle[] = {
        {{}, 2, "Kein Befehl"},
        {{"zeigen"}, 2, "Unbekannter Befehl: zeigen"},
        {{"liste", "--farbe"}, 2, "Unbekannte Option: --farbe"},
        {{"liste", "--status", "Fertig"}, 2, "Unbekannter Status \"Fertig\""},
        {{"liste", "--stichtag", "10.03.2026"}, 2, "--stichtag"},
        {{"liste", "--suche"}, 2, "braucht einen Wert"},
        {{"liste", "--csv", "x.csv"}, 2, "--csv gehört zu export und import"},
        {{"export", "--suche", "a", "--csv", "x.csv"}, 2, "--suche gehört zu liste"},
        {{"export"}, 2, "genau eine"},
        {{"export", "--csv", "a.csv", "--vcard", "b.vcf"}, 2, "genau eine"},
        {{"import", "--ics", "a.ics"}, 2, "genau eine"},
        {{"liste", "weiter"}, 2, "Überzähliges Argument"},
        // Failed writes and unreadable input: one line on stderr.
        {{"export", "--csv", (tmp / "fehlt" / "x.csv").string()}, 1, "fehlgeschlagen"},
        {{"export", "--csv", (tmp / "daten" / "models.json").string()}, 1, "Sammlungsdatei"},
        {{"import", "--csv", (tmp / "fehlt.csv").string()}, 1, "fehlgeschlagen"},
        {{"import", "--vcard", (tmp / "kaputt.csv").string()}, 1, "Keine vCard"},
        // A faulty row: the others are imported, the exit code tells.
        {{"import", "--csv", (tmp / "kaputt.csv").string()}, 1, ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.argumente.empty() ? "(none)" : f.argumente.front());
        const Lauf l = models(f.argumente);
        EXPECT_EQ(l.code, f.code) << l.fehler;
        EXPECT_NE(l.fehler.find(f.stderr_enthaelt), std::string::npos) << l.fehler;
        // The one-line rule is checked for failed work with an expected text; usage errors and the
        // partly faulty import are left out.
        if (f.code == 1 && *f.stderr_enthaelt) {
            EXPECT_EQ(zeilen(l.fehler).size(), 1u) << l.fehler;
        }
    }
    // Called without models(), which would put its own --daten in front. A data folder that does
    // not exist counts as a usage error.
    EXPECT_EQ(ausfuehren(tmp, {"--daten", (tmp / "gibt_es_nicht").string(), "liste"}).code, 2);
    const Lauf hilfe = ausfuehren(tmp, {"--en", "--help"});
    EXPECT_EQ(hilfe.code, 0);
    EXPECT_TRUE(hilfe.aus.starts_with("Usage: kadrona-models")) << hilfe.aus;

    // The faulty import above took the good row and named the bad one.
    const Lauf l = models({"liste", "--suche", "b"});
    EXPECT_NE(std::find(namen(l.aus).begin(), namen(l.aus).end(), "B"), namen(l.aus).end());
    const Lauf nochmal = models({"import", "--csv", (tmp / "kaputt.csv").string(), "--en"});
    EXPECT_EQ(zeilen(nochmal.aus),
              (std::vector<std::string>{"0 imported, 1 already present, 1 faulty",
                                        "  Line 2: status \"Quatsch\" is not a valid value",
                                        "  Line 3: B already exists - skipped"}));
}

TEST_F(Werkzeug, UnlesbareSammlungWirdBeiseitegelegtUndNichtsGetan) {
    schreiben(daten / "models.json", "{kaputt");
    for (const char* befehl : {"liste", "import"}) {
        SCOPED_TRACE(befehl);
        schreiben(tmp / "neu.csv", "name\r\nNeu\r\n");
        // Sammlung on its own would start empty and let a save replace the file. The tool stops
        // with code 1 instead; otherwise the import would write Neu over it.
        const Lauf l = std::string(befehl) == "liste"
                           ? models({"liste"})
                           : models({"import", "--csv", (tmp / "neu.csv").string()});
        EXPECT_EQ(l.code, 1);
        EXPECT_NE(l.fehler.find("nicht lesbar"), std::string::npos) << l.fehler;
        EXPECT_EQ(lesen(daten / "models.json"), "{kaputt");
    }
    // Each load keeps its own copy of the unreadable file; nothing replaced it.
    for (const auto& name : im_datenordner()) {
        if (name == "models.json") continue;
        EXPECT_TRUE(name.string().starts_with("models.json.kaputt_")) << name;
        EXPECT_EQ(lesen(daten / name), "{kaputt");
    }
}

}  // namespace

#else

TEST(Werkzeug, KadronaModelsAlsProgramm) {
    GTEST_SKIP() << "these tests start kadrona-models through posix_spawn "
                    "(tests/gemeinsam/ausfuehren.h), which Windows lacks; kadrona-models.exe is "
                    "built for Windows but not run by a test";
}

#endif
