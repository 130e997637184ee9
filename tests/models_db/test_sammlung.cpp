/*
 * Takes a model collection through its life, mostly in temporary folders: loading one JSON file,
 * changing entries in memory, saving with backups, and merging with what another program wrote
 * meanwhile. anlegen, ersetzen and loeschen change memory and need a speichern; neu, entfernen,
 * eintrag_aendern and aufnehmen save by themselves. Loading leaves the original alone and sets a
 * copy aside when content would be lost, and a save may not replace the file before that copy
 * exists. Clocks, a write limit and a hook before the file is replaced make time stamps, full
 * disks and races repeatable.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <regex>
#include <thread>

#ifdef __linux__
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "datei/datei.h"
#include "datei/zeit.h"
#include "models_db/felder.h"
#include "models_db/intern/json_form.h"
#include "models_db/sammlung.h"
#include "schreibgrenze.h"
#include "temp_ordner.h"

using namespace models_db;
using testhilfe::lesen;
using testhilfe::schreiben;
using testhilfe::TempOrdner;
using J = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// A clock that advances one second per call, from a fixed local time.
struct Uhr {
    std::chrono::system_clock::time_point jetzt =
        std::chrono::system_clock::from_time_t(1781500000);
    // Steps first, then returns, so the first reading is one second after the start. The state is
    // in the object: copies would count on separately, which is why the tests hand it over by
    // reference.
    std::chrono::system_clock::time_point operator()() { return jetzt += std::chrono::seconds(1); }
};

// What is in the folder besides the lock file every save leaves.
std::vector<fs::path> dateien(const fs::path& ordner, const std::string& anfang = "") {
    std::vector<fs::path> ergebnis;
    if (!fs::exists(ordner)) return ergebnis;
    // rfind at position 0 is a prefix test, and the empty prefix matches any name. The sort below
    // makes back() the newest backup as long as the names differ in their time stamp.
    for (const auto& d : fs::directory_iterator(ordner))
        if (d.path().filename().string().rfind(anfang, 0) == 0 &&
            d.path().filename() != ".models.json.sperre")
            ergebnis.push_back(d.path().filename());
    std::sort(ergebnis.begin(), ergebnis.end());
    return ergebnis;
}

Eintrag mit(const char* name, const char* wiedervorlage = "") {
    Eintrag e;
    e.name = name;
    e.wiedervorlage = wiedervorlage;
    return e;
}

// Nothing is saved yet; the entries get ids 1 and 2. The names have letters outside ASCII and the
// second date is in German form, so that saving and reading back cover both; it becomes
// 2027-02-01.
Sammlung mit_zwei_eintraegen(const fs::path& pfad) {
    Sammlung s = Sammlung::laden(pfad);
    Eintrag aenne = mit("Änne");
    aenne.portalname = "Élodie";
    aenne.bereiche = {"Akt"};
    s.anlegen(aenne);
    s.anlegen(mit("Ørsted", "1.2.2027"));
    return s;
}

void notiz_setzen(Sammlung& s, long long id, const std::string& notiz) {
    // The id has to exist, as holen gives null otherwise. Works on a copy and puts it back through
    // ersetzen, in memory alone: the caller saves.
    Eintrag e = *s.holen(id);
    e.notizen = notiz;
    s.ersetzen(e);
}

}  // namespace

TEST(Sammlung, FehlendeDateiGibtLeereSammlungUndErsteSicherungFehlt) {
    TempOrdner tmp;
    auto pfad = tmp / "daten" / "models.json";
    Sammlung s = Sammlung::laden(pfad);
    EXPECT_EQ(s.pfad(), pfad);
    EXPECT_TRUE(s.eintraege().empty());
    EXPECT_FALSE(s.beiseite());
    EXPECT_FALSE(fs::exists(tmp / "daten")) << "loading writes nothing";

    s.anlegen(mit("Anna"));
    ASSERT_TRUE(s.speichern().ok());
    EXPECT_TRUE(fs::exists(pfad));
    EXPECT_FALSE(fs::exists(tmp / "daten" / "sicherung")) << "nothing to back up on the first save";
    EXPECT_EQ(dateien(tmp / "daten"), std::vector<fs::path>{"models.json"});
}

TEST(Sammlung, DateiformInReihenfolgeMitEinrueckungUndUtf8) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    Sammlung s = mit_zwei_eintraegen(pfad);
    ASSERT_TRUE(s.speichern().ok());
    std::string text = lesen(pfad);
    // Two blanks of indentation and this key order are part of the file's form. The check stops
    // before the time, which differs from run to run.
    EXPECT_EQ(text.rfind("{\n  \"version\": 1,\n  \"gespeichert\": \"", 0), 0u)
        << text.substr(0, 80);
    EXPECT_NE(text.find("\"name\": \"Änne\""), std::string::npos) << "non-ASCII is written as is";
    EXPECT_EQ(text.find("\\u"), std::string::npos);

    // ordered_json keeps the order of the text, so oben and schluessel show how the keys were
    // written; the plain json type would sort them.
    J datei = J::parse(text);
    std::vector<std::string> oben;
    for (const auto& [k, v] : datei.items()) oben.push_back(k);
    EXPECT_EQ(oben, (std::vector<std::string>{"version", "gespeichert", "models"}));
    EXPECT_TRUE(std::regex_match(datei["gespeichert"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
    ASSERT_EQ(datei["models"].size(), 2u);
    std::vector<std::string> schluessel;
    for (const auto& [k, v] : datei["models"][0].items()) schluessel.push_back(k);
    std::vector<std::string> felder;
    for (const auto& feld : FELDER) felder.emplace_back(feld.schluessel);
    EXPECT_EQ(schluessel, felder);

    // The round trip gives back what memory holds, because anlegen normalised the entries before
    // the save: 1.2.2027 was already 2027-02-01 then.
    Sammlung wieder = Sammlung::laden(pfad);
    EXPECT_EQ(wieder.eintraege(), s.eintraege());
    EXPECT_EQ(wieder.eintraege()[1].wiedervorlage, "2027-02-01");
    EXPECT_FALSE(wieder.beiseite()) << "a file we wrote is taken over as it is";
}

// Whatever loading cannot take over exactly as it was is copied aside once, under a name that
// says why, before a save may replace it. Nothing else is written, the original stays.
TEST(Sammlung, WasNichtUnveraendertGelesenWirdWirdBeiseiteKopiert) {
    // Two reasons lead to a copy. kaputt: no list of models can be found, so 0 entries are left.
    // vor_bereinigung: there is a list, but something would be dropped or rewritten, as with
    // telefon or 1.9.26. Missing keys are no loss: an entry with nothing but an id is completed
    // and needs no copy, and neither does a bare list.
    struct Fall {
        const char* was;
        std::string inhalt;
        const char* kopie;  // "" = no copy
        std::size_t eintraege;
    } faelle[] = {
        {"wie geschrieben", R"({"version": 1, "gespeichert": "x", "models": [{"id": 1}]})", "", 1},
        {"nur die Liste", R"([{"id": 4, "name": "Ida"}])", "", 1},
        {"leeres Objekt", R"({})", "", 0},
        {"Schlüssel Models", R"({"Models": [{"id": 1, "name": "Anna"}]})", "kaputt", 0},
        {"models als Text", R"({"models": "Anna"})", "kaputt", 0},
        {"models als Objekt", R"({"models": {"id": 1}})", "kaputt", 0},
        {"models als Zahl", R"({"models": 5})", "kaputt", 0},
        {"Zahl oben", "42", "kaputt", 0},
        {"null oben", "null", "kaputt", 0},
        {"fremder Schlüssel", R"([{"id": 1, "name": "Anna", "telefon": "0123"}])",
         "vor_bereinigung", 1},
        {"Status außerhalb", R"([{"id": 1, "status": "Wartet"}])", "vor_bereinigung", 1},
        {"Freitextdatum", R"([{"id": 1, "wiedervorlage": "naechste Woche"}])", "vor_bereinigung",
         1},
        {"deutsches Datum", R"([{"id": 1, "erstkontakt": "1.9.26"}])", "vor_bereinigung", 1},
        {"Verlauf ohne Objekt", R"([{"id": 1, "verlauf": ["angerufen"]}])", "vor_bereinigung", 1},
        {"Element ohne Objekt", R"([{"id": 1}, "Notiz am Rand"])", "vor_bereinigung", 1},
        {"Id als Text", R"([{"id": "7"}])", "vor_bereinigung", 1},
        {"Zahl als Haken", R"([{"id": 1, "vertrag_ok": 1}])", "vor_bereinigung", 1},
        {"doppelter Schlüssel", R"([{"id": 1, "name": "Anna", "name": "Berta"}])",
         "vor_bereinigung", 1},
        {"fremdes oben", R"({"models": [], "notiz": "x"})", "vor_bereinigung", 0},
        {"andere Version", R"({"version": 2, "models": []})", "vor_bereinigung", 0},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        TempOrdner tmp;
        auto pfad = tmp / "models.json";
        schreiben(pfad, f.inhalt);
        // An old time on the original tells a copy that kept its stamp from one made just now.
        const auto alt_zeit = testhilfe::alte_zeit();
        fs::last_write_time(pfad, alt_zeit);

        Sammlung s = Sammlung::laden(pfad);
        EXPECT_EQ(s.eintraege().size(), f.eintraege);
        EXPECT_EQ(lesen(pfad), f.inhalt);
        if (std::string(f.kopie).empty()) {
            EXPECT_FALSE(s.beiseite());
            EXPECT_EQ(dateien(tmp.pfad()).size(), 1u) << "no copy of a file that reads back";
        } else {
            auto kopien = dateien(tmp.pfad(), "models.json.");
            ASSERT_EQ(kopien.size(), 1u);
            EXPECT_TRUE(std::regex_match(
                kopien[0].string(),
                std::regex(std::string(R"(models\.json\.)") + f.kopie + R"(_\d{8}_\d{6})")));
            EXPECT_EQ(lesen(tmp / kopien[0]), f.inhalt);
            EXPECT_EQ(fs::last_write_time(tmp / kopien[0]), alt_zeit);
            ASSERT_TRUE(s.beiseite());
            EXPECT_EQ(s.beiseite()->kopie, tmp / kopien[0]);
            EXPECT_EQ(s.beiseite()->datei, pfad);
            EXPECT_EQ(s.beiseite()->grund, std::string(f.kopie) == "kaputt"
                                               ? datei::Beiseite::Grund::unbrauchbar
                                               : datei::Beiseite::Grund::bereinigt);
        }
        // The save may now replace the original, because its content is either taken over or lies
        // in the copy.
        ASSERT_TRUE(s.speichern().ok());
        if (!std::string(f.kopie).empty()) {
            EXPECT_EQ(lesen(tmp / dateien(tmp.pfad(), "models.json.")[0]), f.inhalt)
                << "the copy survives the save";
        }
    }
}

// Unreadable files: set aside byte for byte with their time stamps, empty start, the file itself
// untouched and nothing written until the first save.
TEST(Sammlung, UnlesbareDateiWirdBeiseiteKopiert) {
    // A reader that calls itself for each level would run out of stack here; loading has to treat
    // it like other unreadable text.
    std::string tief = std::string(100000, '[') + std::string(100000, ']');
    std::mt19937 zufall(7);
    std::string bytes(65536, '\0');
    for (auto& b : bytes) b = static_cast<char>(zufall());
    // Each of these ends as kaputt with no entries, also where a person could still read the rest,
    // as after a byte order mark or with one comma too many. Nothing is salvaged from a partly
    // valid text.
    struct Fall {
        const char* was;
        std::string inhalt;
    } faelle[] = {
        {"BOM",
         "\xEF\xBB\xBF"
         R"({"models": []})"},
        {"ungültiges JSON", R"({"models": [{"name": "Anna"},]})"},
        {"abgeschnitten", R"({"models": [{"name": "An)"},
        {"ungültiges UTF-8", "{\"models\": [{\"name\": \"\xC3\x28\"}]}"},
        {"einzelnes Surrogat", R"({"models": [{"name": "\ud800"}]})"},
        {"leer", ""},
        {"Zufallsbytes", bytes},
        {"100000 Ebenen tief", tief},
        {"tief und offen", "{\"models\":" + std::string(100000, '[')},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        TempOrdner tmp;
        auto pfad = tmp / "models.json";
        schreiben(pfad, f.inhalt);
        const auto alt_zeit = testhilfe::alte_zeit();
        fs::last_write_time(pfad, alt_zeit);

        Sammlung s = Sammlung::laden(pfad);
        EXPECT_TRUE(s.eintraege().empty());
        auto kopien = dateien(tmp.pfad(), "models.json.kaputt_");
        ASSERT_EQ(kopien.size(), 1u);
        EXPECT_EQ(lesen(tmp / kopien[0]), f.inhalt);
        EXPECT_EQ(fs::last_write_time(tmp / kopien[0]), alt_zeit);
        EXPECT_EQ(lesen(pfad), f.inhalt);
        EXPECT_EQ(dateien(tmp.pfad()).size(), 2u) << "nothing else is written";

        // Starting empty does not block work: the save goes through because the copy exists, and
        // the file then holds the one new entry.
        s.anlegen(mit("Neu"));
        ASSERT_TRUE(s.speichern().ok());
        EXPECT_EQ(Sammlung::laden(pfad).eintraege().size(), 1u);
        EXPECT_EQ(lesen(tmp / kopien[0]), f.inhalt) << "the set-aside copy survives the save";
    }
}

// A copy aside that cannot be made (disk full) keeps the only copy of the user's file from
// being replaced: every save is refused, with a text that says why, until the copy succeeds.
TEST(Sammlung, OhneKopieWirdDieEinzigeFassungNichtErsetzt) {
    // One text of each kind: the first would be kept as kaputt, the second as vor_bereinigung.
    // Both must block the save.
    for (const char* inhalt : {R"({"Models": [{"name": "Anna"}]})",
                               R"([{"id": 1, "name": "Anna", "telefon": "0123 456 789"}])"}) {
        SCOPED_TRACE(inhalt);
        TempOrdner tmp;
        auto pfad = tmp / "models.json";
        // Both texts are shorter than the limit of 100 set below. The 200 blanks lift them above
        // it without changing their meaning, so the copy fails.
        const std::string original = std::string(inhalt) + std::string(200, ' ');
        schreiben(pfad, original);
        std::optional<Sammlung> s;
        {
            testhilfe::Schreibgrenze voll(100);
            s = Sammlung::laden(pfad);
            ASSERT_TRUE(s->beiseite());
            // A beiseite with an empty kopie and a text in fehler means that the copy is still
            // owed.
            EXPECT_TRUE(s->beiseite()->kopie.empty());
            EXPECT_FALSE(s->beiseite()->fehler.empty());
            s->anlegen(mit("Neu"));
            const datei::Status st = s->speichern();
            ASSERT_FALSE(st.ok());
            EXPECT_NE(st.text().find("Speichern abgelehnt"), std::string::npos) << st.text();
            EXPECT_NE(st.text().find("models.json"), std::string::npos) << st.text();
        }
        EXPECT_EQ(lesen(pfad), original);
        EXPECT_EQ(dateien(tmp.pfad()), std::vector<fs::path>{"models.json"})
            << "no short copy is left behind";

        // Space again: the next save makes the copy first, then writes.
        ASSERT_TRUE(s->speichern().ok());
        ASSERT_FALSE(s->beiseite()->kopie.empty());
        EXPECT_EQ(lesen(s->beiseite()->kopie), original);
        EXPECT_TRUE(s->beiseite()->fehler.empty());
        EXPECT_NE(lesen(pfad), original);
    }
}

// A file over the size limit is refused before it is read (a sparse file here, so the test
// writes nothing big); it is kept as unusable, not replaced.
TEST(Sammlung, NieGroesserGeschriebenAlsGelesenWirdUndNurEinmalBeiseite) {
    TempOrdner tmp;
    const auto pfad = tmp / "models.json";
    Sammlung s = Sammlung::laden(pfad);
    std::vector<long long> ids;
    ASSERT_TRUE(s.aufnehmen({mit("Anna")}, ids).ok());
    const std::string vorher = lesen(pfad);
    // An import that would grow the file past what loading reads is refused whole.
    s.hoechstens_setzen(vorher.size() + 1000);
    // Twenty entries with their keys written out take far more than the 1000 bytes left. Not one
    // is taken: file and memory stay at Anna, and the cause can be told by file_too_large.
    std::vector<Eintrag> viele(20, mit("Bea"));
    const datei::Status st = s.aufnehmen(viele, ids);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.code(), std::errc::file_too_large);
    EXPECT_NE(st.text().find("nichts geändert"), std::string::npos) << st.text();
    EXPECT_EQ(lesen(pfad), vorher);
    EXPECT_EQ(s.eintraege().size(), 1u);

    // A file that stays unusable is set aside once, not at every start; other bytes again.
    schreiben(pfad, "{kaputt");
    const auto erste = Sammlung::laden(pfad).beiseite()->kopie;
    EXPECT_EQ(Sammlung::laden(pfad).beiseite()->kopie, erste);
    EXPECT_EQ(dateien(tmp.pfad(), "models.json.kaputt_").size(), 1u);
    // As long as the text before, seven bytes, so a comparison by size would take it for the same
    // content.
    schreiben(pfad, "{kaput!");
    EXPECT_NE(Sammlung::laden(pfad).beiseite()->kopie, erste);
    EXPECT_EQ(dateien(tmp.pfad(), "models.json.kaputt_").size(), 2u);
    EXPECT_EQ(lesen(erste), "{kaputt");
}

TEST(Sammlung, UebergrosseDateiWirdNichtGelesen) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    schreiben(pfad, "[]");
    fs::resize_file(pfad, datei::LESEN_HOECHSTENS + 1);
    testhilfe::Schreibgrenze voll(100);  // the copy aside fails at once instead of writing 256 MB
    Sammlung s = Sammlung::laden(pfad);
    EXPECT_TRUE(s.eintraege().empty());
    ASSERT_TRUE(s.beiseite());
    EXPECT_EQ(s.beiseite()->grund, datei::Beiseite::Grund::unbrauchbar);
    // Refused because the copy failed: without one the file may not be replaced. The unchanged
    // size shows that it was not cut short either.
    EXPECT_FALSE(s.speichern().ok());
    EXPECT_EQ(fs::file_size(pfad), datei::LESEN_HOECHSTENS + 1);
}

TEST(Sammlung, AbgeschnitteneDateienStuerzenNieAb) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    ASSERT_TRUE(mit_zwei_eintraegen(pfad).speichern().ok());
    const std::string ganz = lesen(pfad);
    // The cuts at 0, 13, 26 and so on fall at many different places. As long as the outer object
    // is not closed, an entry that was complete before the cut is not taken over either.
    for (std::size_t laenge = 0; laenge < ganz.size(); laenge += 13) {
        schreiben(pfad, ganz.substr(0, laenge));
        Sammlung s = Sammlung::laden(pfad);
        EXPECT_TRUE(s.eintraege().empty()) << laenge;
    }
}

TEST(Sammlung, FalscheTypenUeberallWerdenRepariert) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    schreiben(pfad, R"({"version": "x", "models": [
    {"id": "7", "name": ["A"], "bereiche": {"Akt": 1}, "verlauf": "gestern", "vertrag_ok": "ja",
     "erstkontakt": 3, "status": null, "art": ["Pay"]},
    {"id": {}, "name": "Zweite", "verlauf": [{"datum": 20260101, "text": null}]}]})");
    // Repaired field by field, without giving up the entry. "7" is read as 7, the array in name
    // becomes its own text, "ja" counts as true, and values that do not fit fall back: the areas
    // and the history to empty, the date 3 to none, art to TFP. An id that is an object becomes 0.
    Sammlung s = Sammlung::laden(pfad);
    ASSERT_EQ(s.eintraege().size(), 2u);
    const Eintrag& erster = s.eintraege()[0];
    EXPECT_EQ(erster.id, 7);
    EXPECT_EQ(erster.name, R"(["A"])");
    EXPECT_TRUE(erster.bereiche.empty());
    EXPECT_TRUE(erster.verlauf.empty());
    EXPECT_TRUE(erster.vertrag_ok);
    EXPECT_EQ(erster.erstkontakt, "");
    EXPECT_EQ(erster.art, "TFP");
    EXPECT_EQ(s.eintraege()[1].id, 0);
    // The number becomes the text 20260101 and is not turned into a date with dashes; null becomes
    // an empty text.
    EXPECT_EQ(s.eintraege()[1].verlauf, (std::vector<Verlaufszeile>{{"20260101", ""}}));
}

TEST(Sammlung, GrosseDateiWirdGelesen) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    std::string notiz(2000, 'n');
    std::string text = "{\"models\": [";
    const int anzahl = 25000;  // about 50 MB
    for (int i = 1; i <= anzahl; ++i) {
        if (i > 1) text += ',';
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"M" + std::to_string(i) +
                "\",\"notizen\":\"" + notiz + "\"}";
    }
    text += "]}";
    // Guards the test itself: 25000 notes of 2000 bytes are 50,000,000, and the keys lift the text
    // above that. It stays below the reading limit, so it must load whole.
    ASSERT_GT(text.size(), 50'000'000u);
    schreiben(pfad, text);
    Sammlung s = Sammlung::laden(pfad);
    ASSERT_EQ(s.eintraege().size(), static_cast<std::size_t>(anzahl));
    EXPECT_EQ(s.eintraege().back().name, "M25000");
    EXPECT_EQ(s.neue_id(), anzahl + 1);
}

TEST(Sammlung, FuenfundzwanzigSicherungenLassenDieZwanzigNeuesten) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    Sammlung s = mit_zwei_eintraegen(pfad);
    Uhr uhr;
    // By reference, so that the collection moves this one clock on and two saves do not get the
    // same stamp.
    s.uhr_setzen([&uhr] { return uhr(); });
    ASSERT_TRUE(s.speichern().ok());  // creates the file, no backup
    std::vector<std::string> stempel;
    for (int i = 0; i < 25; ++i) {
        notiz_setzen(s, 1, "Stand " + std::to_string(i));
        // Taken before the save, because the save replaces the file; the backup has to carry the
        // time of the version it holds.
        auto zeit_vorher = fs::last_write_time(pfad);
        ASSERT_TRUE(s.speichern().ok());
        auto neu = dateien(tmp / "sicherung");
        ASSERT_FALSE(neu.empty());
        EXPECT_EQ(fs::last_write_time(tmp / "sicherung" / neu.back()), zeit_vorher)
            << "backup keeps the time stamps";
        stempel.push_back(neu.back().string());
    }
    // Foreign files in the folder are left alone, also those that look a bit like ours.
    for (const char* fremd : {"notiz.txt", "models_alt.json", "models_2020.json"})
        schreiben(tmp / "sicherung" / fremd, "x");
    // Backup 26, the first made with the foreign files present, so this is the clean-up that could
    // mistake them for old backups.
    ASSERT_TRUE(s.speichern().ok());
    stempel.push_back(dateien(tmp / "sicherung", "models_2").back().string());

    // The prefix also catches models_2020.json, hence the + 1. It sorts before the real names,
    // which go on with 2026 from the clock's start, and is taken off before the comparison.
    auto sicherungen = dateien(tmp / "sicherung", "models_2");
    ASSERT_EQ(sicherungen.size(), static_cast<std::size_t>(SICHERUNGEN_BEHALTEN) + 1);
    EXPECT_EQ(sicherungen[0], "models_2020.json");
    sicherungen.erase(sicherungen.begin());
    // stempel has 26 names in the order they were made; the last SICHERUNGEN_BEHALTEN are those
    // that must be left, so the oldest went.
    std::vector<std::string> neueste(stempel.end() - SICHERUNGEN_BEHALTEN, stempel.end());
    std::vector<std::string> namen;
    for (const auto& p : sicherungen) namen.push_back(p.string());
    EXPECT_EQ(namen, neueste);
    for (const char* fremd : {"notiz.txt", "models_alt.json"})
        EXPECT_TRUE(fs::exists(tmp / "sicherung" / fremd)) << fremd;
    // The newest backup holds the state before the last save.
    EXPECT_EQ(J::parse(lesen(tmp / "sicherung" / sicherungen.back()))["models"][0]["notizen"],
              "Stand 24");
}

// Saves within one second (a double click on "Speichern") keep every backup, and the newest 20
// are counted by their counter, not by the text order of their names (_10 after _9).
TEST(Sammlung, SicherungenDerselbenSekundeBekommenEinenZaehler) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    Sammlung s = mit_zwei_eintraegen(pfad);
    const auto sekunde = std::chrono::system_clock::from_time_t(1781500000);
    s.uhr_setzen([sekunde] { return sekunde; });
    ASSERT_TRUE(s.speichern().ok());
    for (int i = 0; i < 25; ++i) {
        notiz_setzen(s, 1, "Stand " + std::to_string(i));
        ASSERT_TRUE(s.speichern().ok());
    }
    const std::string stamm = "models_" + datei::zeit_stempel(sekunde);
    auto sicherungen = dateien(tmp / "sicherung");
    ASSERT_EQ(sicherungen.size(), static_cast<std::size_t>(SICHERUNGEN_BEHALTEN));
    // The first save makes no backup, the next 25 do: the bare stamp, then _1 to _24. Keeping 20
    // drops the bare one and _1 to _4. By text _10 comes before _9, and sorting like that would
    // drop the wrong ones.
    for (int n = 5; n <= 24; ++n)
        EXPECT_TRUE(fs::exists(tmp / "sicherung" / (stamm + "_" + std::to_string(n) + ".json")))
            << n;
    // Backup n holds the state before save n + 1: "Stand n - 1".
    EXPECT_EQ(J::parse(lesen(tmp / "sicherung" / (stamm + "_24.json")))["models"][0]["notizen"],
              "Stand 23");
}

TEST(Sammlung, SicherungsfehlerVerhindernDasSpeichernNicht) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    Sammlung s = mit_zwei_eintraegen(pfad);
    ASSERT_TRUE(s.speichern().ok());
    // A file stands where the backup folder would have to be, so no backup can be made. The save
    // goes through all the same.
    schreiben(tmp / "sicherung", "ich bin eine Datei");
    notiz_setzen(s, 1, "neu");
    EXPECT_TRUE(s.speichern().ok());
    EXPECT_EQ(Sammlung::laden(pfad).eintraege()[0].notizen, "neu");
}

TEST(Sammlung, SpeicherfehlerNennenSchrittDateiUndGrundUndLassenDieAlteDatei) {
    {
        TempOrdner tmp;
        // The parent of the target is a file. Loading takes that as no collection yet; the failure
        // comes with the save, at the step that creates folders.
        schreiben(tmp / "blockiert", "Datei statt Ordner");
        Sammlung s = Sammlung::laden(tmp / "blockiert" / "models.json");
        const datei::Status st = s.speichern();
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.text().find("Ordner anlegen"), std::string::npos) << st.text();
        EXPECT_NE(st.text().find("blockiert"), std::string::npos) << st.text();
    }
    {
        TempOrdner tmp;
        auto pfad = tmp / "models.json";
        Sammlung s = mit_zwei_eintraegen(pfad);
        ASSERT_TRUE(s.speichern().ok());
        const std::string vorher = lesen(pfad);
        // Ten bytes are too few for the new text, so writing the temporary file fails before the
        // old file is touched. The folder sicherung may stay; the message carries the system's own
        // reason.
        testhilfe::Schreibgrenze voll(10);
        const datei::Status st = s.speichern();
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.text().find("Temporäre Datei"), std::string::npos) << st.text();
        EXPECT_NE(st.text().find(testhilfe::Schreibgrenze::grund().message()), std::string::npos)
            << st.text();
        EXPECT_EQ(lesen(pfad), vorher);
        EXPECT_EQ(dateien(tmp.pfad()), (std::vector<fs::path>{"models.json", "sicherung"}))
            << "a failed save cleans up its temporary file";
    }
    {
        TempOrdner tmp;
        auto pfad = tmp / "models.json";
        // A folder with content at the file's own path cannot be replaced by a file. The save must
        // report it and leave the content.
        fs::create_directories(pfad / "belegt");
        Sammlung s = Sammlung::laden(pfad);
        s.anlegen(mit("x"));
        const datei::Status st = s.speichern();
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.text().find("models.json"), std::string::npos) << st.text();
        EXPECT_TRUE(fs::exists(pfad / "belegt"));
    }
}

TEST(Sammlung, NeueIdAnlegenUndLoeschen) {
    Sammlung s;
    EXPECT_EQ(s.neue_id(), 1);
    Eintrag anna = mit("Anna");
    anna.id = 99;
    anna.status = "Zugesagt";
    const auto& erster = s.anlegen(anna);
    EXPECT_EQ(erster.id, 1) << "anlegen ignores a given id";
    EXPECT_EQ(erster.status, "Zugesagt");
    s.anlegen(mit("Bea"));
    Eintrag cleo = mit("Cleo");
    cleo.erstkontakt = "3.4.26";
    s.anlegen(cleo);
    EXPECT_EQ(s.eintraege().back().erstkontakt, "2026-04-03");
    EXPECT_EQ(s.neue_id(), 4);
    // The second call finds nothing and says so. With 1 and 2 left, the next id is the highest
    // plus one, again 3.
    EXPECT_TRUE(s.loeschen(3));
    EXPECT_FALSE(s.loeschen(3));
    EXPECT_EQ(s.anlegen({}).id, 3) << "the deleted highest id is given again";
    // ersetzen with an unknown id appends. The highest id plus one would now overflow, so neue_id
    // looks for a gap instead: 1, 2 and 3 are taken, which gives 4.
    s.ersetzen(leerer_eintrag(std::numeric_limits<long long>::max()));
    EXPECT_EQ(s.neue_id(), 4) << "no overflow past the largest id: the smallest free id";
}

TEST(Sammlung, DoppelteIdsHolenUndErsetzenDenErstenLoeschenAlle) {
    Eintrag erste = mit("Erste"), zweite = mit("Zweite");
    erste.id = zweite.id = 5;
    Sammlung s("models.json", {erste, zweite, leerer_eintrag(6)});
    ASSERT_NE(s.holen(5), nullptr);
    EXPECT_EQ(s.holen(5)->name, "Erste");
    EXPECT_EQ(s.holen(7), nullptr);

    Eintrag neu = mit("Ersetzt", "2.1.2027");
    neu.id = 5;
    s.ersetzen(neu);
    EXPECT_EQ(s.eintraege()[0].name, "Ersetzt");
    EXPECT_EQ(s.eintraege()[0].wiedervorlage, "2027-01-02") << "stored normalised";
    EXPECT_EQ(s.eintraege()[1].name, "Zweite");

    Eintrag angehaengt = mit("Angehaengt");
    angehaengt.id = 8;
    s.ersetzen(angehaengt);
    EXPECT_EQ(s.eintraege().back().name, "Angehaengt");
    EXPECT_EQ(s.eintraege().size(), 4u);

    // Both entries with id 5 go at once, which leaves 6 and 8.
    EXPECT_TRUE(s.loeschen(5));
    EXPECT_EQ(s.eintraege().size(), 2u);
    EXPECT_EQ(s.holen(5), nullptr);
}

// A hand-edited file may repeat an id; later repeats get fresh ids, so no action on one entry
// can reach another.
TEST(Sammlung, DoppelteIdsWerdenEindeutig) {
    // The highest id is 4, so B and C get 5 and 6 while A, the first, keeps 3. D is not affected.
    // A second call finds nothing to change.
    Eintrag a = mit("A"), b = mit("B"), c = mit("C"), d = mit("D");
    a.id = b.id = c.id = 3;
    d.id = 4;
    Sammlung s("models.json", {a, b, c, d});
    EXPECT_EQ(s.ids_eindeutig_machen(), 2u);
    std::vector<long long> ids;
    for (const auto& e : s.eintraege()) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<long long>{3, 5, 6, 4}));
    EXPECT_EQ(s.holen(5)->name, "B");
    EXPECT_EQ(s.ids_eindeutig_machen(), 0u);
}

// Every change that saves is taken back in memory when the save fails, so memory holds what the
// file holds and trying again does not apply the change twice.
TEST(Sammlung, ScheiterndesSpeichernNimmtDieAenderungZurueck) {
    // Each case is one change that saves by itself, called twice on the same collection: first
    // with the write limit, then without.
    struct Fall {
        const char* was;
        std::function<datei::Status(Sammlung&)> aendern;
    } faelle[] = {
        {"neu",
         [](Sammlung& s) {
             long long id = 0;
             return s.neu(mit("Neu"), id);
         }},
        {"entfernen", [](Sammlung& s) { return s.entfernen(1); }},
        {"eintrag_aendern",
         [](Sammlung& s) {
             // Changes a field and adds a history line; the line would be there twice if the
             // failed attempt were left in memory.
             return s.eintrag_aendern(2, [](Eintrag& e) {
                 e.ort = "Bonn";
                 verlauf_ergaenzen(e, "Anruf", "2026-03-10");
             });
         }},
        {"anschreiben_vermerken",
         [](Sammlung& s) {
             return s.anschreiben_vermerken(1, "Anschreiben kopiert", "2026-03-10");
         }},
        {"shooting_vermerken",
         [](Sammlung& s) {
             return s.shooting_vermerken(2, "/shoot", "Shooting-Ordner: /shoot", "2026-03-10");
         }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        TempOrdner tmp;
        auto pfad = tmp / "models.json";
        Sammlung s = mit_zwei_eintraegen(pfad);
        ASSERT_TRUE(s.speichern().ok());
        const std::vector<Eintrag> vorher = s.eintraege();
        const std::string datei_vorher = lesen(pfad);
        {
            testhilfe::Schreibgrenze voll(10);
            EXPECT_FALSE(f.aendern(s).ok());
        }
        EXPECT_EQ(s.eintraege(), vorher);
        EXPECT_EQ(lesen(pfad), datei_vorher);
        // The search follows memory: nothing of the change is found.
        EXPECT_EQ(s.filtern("bonn", "", false, "2026-03-10").size(), 0u);

        ASSERT_TRUE(f.aendern(s).ok());
        EXPECT_NE(s.eintraege(), vorher);
        EXPECT_EQ(Sammlung::laden(pfad).eintraege(), s.eintraege());
    }
}

TEST(Sammlung, EintragAendernOhneEintragSpeichertNicht) {
    TempOrdner tmp;
    Sammlung s = Sammlung::laden(tmp / "models.json");
    // There is no entry 3, so the function is not applied to anything, and an error comes back
    // without a file being created.
    const datei::Status st = s.eintrag_aendern(3, [](Eintrag& e) { e.vertrag_ok = true; });
    EXPECT_FALSE(st.ok());
    EXPECT_FALSE(fs::exists(tmp / "models.json"));
}

TEST(Sammlung, EintragAendernNormalisiertUndBehaeltDieId) {
    TempOrdner tmp;
    Sammlung s = mit_zwei_eintraegen(tmp / "models.json");
    // The id set by the function is overruled, or the entry would slip away from callers who still
    // hold 1. An unknown status falls back to Idee, and the date is put into its stored form.
    ASSERT_TRUE(s.eintrag_aendern(1, [](Eintrag& e) {
                     e.id = 99;
                     e.status = "quatsch";
                     e.wiedervorlage = "1.9.26";
                 }).ok());
    EXPECT_EQ(s.eintraege()[0].id, 1);
    EXPECT_EQ(s.eintraege()[0].status, "Idee");
    EXPECT_EQ(s.eintraege()[0].wiedervorlage, "2026-09-01");
}

// Reads the file anew, not the memory of a collection under test. Sorted, because the order after
// a merge is not what these tests are about.
std::vector<std::string> namen_in(const fs::path& pfad) {
    std::vector<std::string> n;
    const Sammlung s = Sammlung::laden(pfad);
    for (const auto& e : s.eintraege()) n.push_back(e.name);
    std::sort(n.begin(), n.end());
    return n;
}

TEST(Sammlung, WasEinAnderesProgrammDazwischenSchriebWirdZusammengefuehrt) {
    TempOrdner tmp;
    const auto pfad = tmp / "models.json";
    // Shared by the collections below through std::ref; plain copies would hand out the same
    // seconds again.
    Uhr uhr;
    {
        Sammlung erste = Sammlung::laden(pfad);
        for (const char* name : {"Anna", "Bea", "Cleo", "Dora"}) erste.anlegen(mit(name));
        ASSERT_TRUE(erste.speichern().ok());
    }
    // fenster and werkzeug start from the same saved state, against which the changes of each side
    // are measured in the merge: an entry changed on one side takes that side's version, and one
    // removed on one side is gone.
    Sammlung fenster = Sammlung::laden(pfad, std::ref(uhr));
    // A tool (or a second window) changes Anna, removes Bea and imports Eva meanwhile.
    Sammlung werkzeug = Sammlung::laden(pfad, std::ref(uhr));
    notiz_setzen(werkzeug, 1, "vom Werkzeug");
    werkzeug.loeschen(2);
    werkzeug.anlegen(mit("Eva"));
    ASSERT_TRUE(werkzeug.speichern().ok());

    // The window changes Cleo, removes Dora and adds Fine, which took Eva's id 5 in memory.
    long long fine = 0;
    notiz_setzen(fenster, 3, "vom Fenster");
    ASSERT_TRUE(fenster.entfernen(4).ok());
    ASSERT_TRUE(fenster.neu(mit("Fine"), fine).ok());
    EXPECT_TRUE(fenster.fremd_beiseite().empty()) << "nothing to keep aside: nothing overruled";
    EXPECT_EQ(namen_in(pfad), (std::vector<std::string>{"Anna", "Cleo", "Eva", "Fine"}));
    const Sammlung jetzt = Sammlung::laden(pfad);
    EXPECT_EQ(jetzt.holen(1)->notizen, "vom Werkzeug");
    EXPECT_EQ(jetzt.holen(3)->notizen, "vom Fenster");
    EXPECT_EQ(jetzt.holen(5)->name, "Eva");
    EXPECT_EQ(fine, 6) << "the id Fine has in the file";
    EXPECT_EQ(jetzt.holen(6)->name, "Fine");
    // Memory holds what the file holds.
    EXPECT_EQ(fenster.eintraege(), jetzt.eintraege());

    // Both change Anna: the window's version wins, the tool's file is kept aside whole.
    notiz_setzen(werkzeug = Sammlung::laden(pfad, std::ref(uhr)), 1, "Werkzeug zwei");
    ASSERT_TRUE(werkzeug.speichern().ok());
    const std::string vom_werkzeug = lesen(pfad);
    // Anna has changed on both sides since the last common state, so one version has to give way,
    // and that conflict leads to the fremd_ copy.
    ASSERT_TRUE(fenster.eintrag_aendern(1, [](Eintrag& e) { e.notizen = "Fenster zwei"; }).ok());
    ASSERT_EQ(fenster.fremd_beiseite().size(), 1u);
    EXPECT_TRUE(fenster.fremd_beiseite()[0].filename().string().starts_with("models.json.fremd_"));
    EXPECT_EQ(lesen(fenster.fremd_beiseite()[0]), vom_werkzeug);
    EXPECT_EQ(Sammlung::laden(pfad).holen(1)->notizen, "Fenster zwei");
    // Its own saves afterwards are no foreign change.
    ASSERT_TRUE(fenster.speichern().ok());
    EXPECT_EQ(fenster.fremd_beiseite().size(), 1u);

    // A file of another form that appeared after loading found none cannot be merged: it is
    // kept aside.
    const auto neu = tmp / "neu" / "models.json";
    Sammlung leer = Sammlung::laden(neu, std::ref(uhr));
    // Created after leer was loaded, so the save meets a file it knows nothing about. Its key
    // telefon has no field and would be lost in a merge.
    fs::create_directories(neu.parent_path());
    schreiben(neu, R"([{"id": 1, "name": "Hand", "telefon": "0123"}])");
    ASSERT_TRUE(leer.speichern().ok());
    ASSERT_EQ(leer.fremd_beiseite().size(), 1u);
    EXPECT_NE(lesen(leer.fremd_beiseite()[0]).find("telefon"), std::string::npos);
}

TEST(Sammlung, ZweiSpeichernZugleichVerlierenNichts) {
    TempOrdner tmp;
    const auto pfad = tmp / "models.json";
    long long id_anna = 0;
    ASSERT_TRUE(Sammlung::laden(pfad).neu(mit("Anna"), id_anna).ok());
    Sammlung a = Sammlung::laden(pfad);
    Sammlung b = Sammlung::laden(pfad);
    long long id_b = 0;

    // b tries to save while a is between its check and its rename: b waits, a bounded time,
    // then fails and changes nothing.
    b.sperre_warten_setzen(std::chrono::milliseconds(50));
    std::string b_meldung;
    // The hook runs inside a's save, while a holds the lock. b saves in the same thread here, so
    // it must give up after its 50 ms: a cannot go on before the hook returns, and an unbounded
    // wait would hang the test.
    a.vor_dem_ersetzen_setzen([&] {
        const datei::Status s = b.neu(mit("Bea"), id_b);
        b_meldung = s.text();
        EXPECT_EQ(s.code(), std::errc::timed_out);
    });
    long long id_a = 0;
    ASSERT_TRUE(a.neu(mit("Ada"), id_a).ok());
    EXPECT_NE(b_meldung.find("anderen Programm gespeichert"), std::string::npos) << b_meldung;
    EXPECT_EQ(b.eintraege().size(), 1u) << "the failed save is taken back in memory";
    EXPECT_EQ(namen_in(pfad), (std::vector<std::string>{"Ada", "Anna"}));

    // Now b saves from another thread while a waits in the same gap: b waits for a's rename
    // and then adds its entry to a's.
    std::thread anderer;
    // Takes the place of the first hook. The thread is started here but not joined: b waits for
    // the lock a still holds, so a join at this point would keep a waiting for b and b for a.
    a.vor_dem_ersetzen_setzen([&] {
        anderer = std::thread([&] { EXPECT_TRUE(b.neu(mit("Bea"), id_b).ok()); });
        // Gives b time to reach the lock. This is longer than the 50 ms from before, hence the
        // longer wait set for b below.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    b.sperre_warten_setzen(datei::SPERRE_WARTEN);
    long long id_c = 0;
    ASSERT_TRUE(a.neu(mit("Cleo"), id_c).ok());
    // Joined before the file and id_b are read, as the thread writes both.
    anderer.join();
    EXPECT_EQ(namen_in(pfad), (std::vector<std::string>{"Ada", "Anna", "Bea", "Cleo"}));
    EXPECT_EQ(Sammlung::laden(pfad).holen(id_b)->name, "Bea");
    EXPECT_TRUE(a.fremd_beiseite().empty());
    EXPECT_TRUE(b.fremd_beiseite().empty());
}

#ifdef __linux__
TEST(Sammlung, ZweiProzesseImportierenZugleichOhneVerlust) {
    TempOrdner tmp;
    const auto pfad = tmp / "models.json";
    constexpr int JE = 40;
    std::vector<pid_t> kinder;
    for (const char* wer : {"A", "B"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // As kadrona-models import: load, add one entry, save; again and again.
            int fehler = 0;
            // A save can meet a file that the other process changed since laden; the new entry
            // then has to be merged in. 40 rounds in each process make 80 entries.
            for (int i = 0; i < JE; ++i) {
                Sammlung s = Sammlung::laden(pfad);
                std::vector<long long> ids;
                fehler +=
                    !s.aufnehmen({mit((std::string(wer) + std::to_string(i)).c_str())}, ids).ok();
            }
            // Leaves without running destructors or exit handlers: the child must not clean up tmp
            // under the other process, nor go on through the rest of the test run.
            _exit(fehler == 0 ? 0 : 1);
        }
        kinder.push_back(pid);
    }
    for (pid_t pid : kinder) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> erwartet;
    for (const char* wer : {"A", "B"})
        for (int i = 0; i < JE; ++i) erwartet.push_back(std::string(wer) + std::to_string(i));
    std::sort(erwartet.begin(), erwartet.end());
    EXPECT_EQ(namen_in(pfad), erwartet);
    EXPECT_TRUE(dateien(tmp.pfad(), "models.json.fremd_").empty());
}
#else
TEST(Sammlung, ZweiProzesseImportierenZugleichOhneVerlust) {
    GTEST_SKIP() << "its two importing processes are made with fork, which Windows lacks; the "
                    "lock between two savers is tested within one process";
}
#endif
