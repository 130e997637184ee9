#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>

#include "models_db/sammlung.h"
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
    std::chrono::system_clock::time_point operator()() { return jetzt += std::chrono::seconds(1); }
};

std::vector<fs::path> dateien(const fs::path& ordner, const std::string& anfang = "") {
    std::vector<fs::path> ergebnis;
    if (!fs::exists(ordner)) return ergebnis;
    for (const auto& d : fs::directory_iterator(ordner))
        if (d.path().filename().string().rfind(anfang, 0) == 0)
            ergebnis.push_back(d.path().filename());
    std::sort(ergebnis.begin(), ergebnis.end());
    return ergebnis;
}

Sammlung mit_zwei_eintraegen(const fs::path& pfad) {
    Sammlung s = Sammlung::laden(pfad);
    s.anlegen(J{{"name", "Änne"}, {"portalname", "Élodie"}, {"bereiche", {"Akt"}}});
    s.anlegen(J{{"name", "Ørsted"}, {"wiedervorlage", "1.2.2027"}});
    return s;
}

}  // namespace

TEST(Sammlung, FehlendeDateiGibtLeereSammlungUndErsteSicherungFehlt) {
    TempOrdner tmp;
    auto pfad = tmp / "daten" / "models.json";
    Sammlung s = Sammlung::laden(pfad);
    EXPECT_EQ(s.pfad, pfad);
    EXPECT_TRUE(s.eintraege.empty());
    EXPECT_FALSE(fs::exists(tmp / "daten")) << "loading writes nothing";

    s.anlegen(J{{"name", "Anna"}});
    s.speichern();
    EXPECT_TRUE(fs::exists(pfad));
    EXPECT_FALSE(fs::exists(tmp / "daten" / "sicherung")) << "nothing to back up on the first save";
    EXPECT_FALSE(fs::exists(tmp / "daten" / "models.json.tmp"));
}

TEST(Sammlung, DateiformInReihenfolgeMitEinrueckungUndUtf8) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    Sammlung s = mit_zwei_eintraegen(pfad);
    s.speichern();
    std::string text = lesen(pfad);
    EXPECT_EQ(text.rfind("{\n  \"version\": 1,\n  \"gespeichert\": \"", 0), 0u)
        << text.substr(0, 80);
    EXPECT_NE(text.find("\"name\": \"Änne\""), std::string::npos) << "non-ASCII is written as is";
    EXPECT_EQ(text.find("\\u"), std::string::npos);

    J datei = J::parse(text);
    std::vector<std::string> oben;
    for (const auto& [k, v] : datei.items()) oben.push_back(k);
    EXPECT_EQ(oben, (std::vector<std::string>{"version", "gespeichert", "models"}));
    EXPECT_TRUE(std::regex_match(datei["gespeichert"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
    ASSERT_EQ(datei["models"].size(), 2u);
    std::vector<std::string> schluessel;
    for (const auto& [k, v] : datei["models"][0].items()) schluessel.push_back(k);
    EXPECT_EQ(schluessel, SCHLUESSEL);

    Sammlung wieder = Sammlung::laden(pfad);
    EXPECT_EQ(wieder.eintraege, s.eintraege);
    EXPECT_EQ(wieder.eintraege[1]["wiedervorlage"], "2027-02-01");
}

TEST(Sammlung, NurListeWirdGelesenUndAlsObjektGeschrieben) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    schreiben(
        pfad,
        R"([{"id": 4, "name": "Ida", "fremd": true}, 17, "x", [1], {"id": 5, "status": "quatsch"}])");
    Sammlung s = Sammlung::laden(pfad);
    ASSERT_EQ(s.eintraege.size(), 2u);
    EXPECT_EQ(s.eintraege[0]["name"], "Ida");
    EXPECT_FALSE(s.eintraege[0].contains("fremd"));
    EXPECT_EQ(s.eintraege[1]["status"], "Idee");
    EXPECT_TRUE(dateien(tmp.pfad(), "models.json.kaputt_").empty());

    s.speichern();
    J datei = J::parse(lesen(pfad));
    ASSERT_TRUE(datei.is_object());
    EXPECT_EQ(datei["version"], 1);
    EXPECT_TRUE(datei.contains("gespeichert"));
    EXPECT_EQ(datei["models"].size(), 2u);
}

TEST(Sammlung, ObjektOhneBrauchbareListeStartetLeerUndWirdGesichert) {
    for (const char* inhalt :
         {R"({"models": 5})", R"({"version": 1})", R"("nur Text")", "42", "null"}) {
        TempOrdner tmp;
        auto pfad = tmp / "models.json";
        schreiben(pfad, inhalt);
        Sammlung s = Sammlung::laden(pfad);
        EXPECT_TRUE(s.eintraege.empty()) << inhalt;
        EXPECT_TRUE(dateien(tmp.pfad(), "models.json.kaputt_").empty()) << inhalt;
        s.speichern();
        auto sicherungen = dateien(tmp / "sicherung");
        ASSERT_EQ(sicherungen.size(), 1u) << inhalt;
        EXPECT_EQ(lesen(tmp / "sicherung" / sicherungen[0]), inhalt);
    }
}

// Unreadable files: set aside byte for byte with their time stamps, empty start, the file itself
// untouched and nothing written until the first save.
TEST(Sammlung, UnlesbareDateiWirdBeiseiteKopiert) {
    std::string tief = std::string(100000, '[') + std::string(100000, ']');
    std::mt19937 zufall(7);
    std::string bytes(65536, '\0');
    for (auto& b : bytes) b = static_cast<char>(zufall());
    struct Fall {
        const char* was;
        std::string inhalt;
    } faelle[] = {
        {"BOM",
         "\xEF\xBB\xBF"
         R"({"models": []})"},
        {"ungueltiges JSON", R"({"models": [{"name": "Anna"},]})"},
        {"abgeschnitten", R"({"models": [{"name": "An)"},
        {"ungueltiges UTF-8", "{\"models\": [{\"name\": \"\xC3\x28\"}]}"},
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
        auto alt_zeit = fs::file_time_type(std::chrono::seconds(1600000000));
        fs::last_write_time(pfad, alt_zeit);

        Sammlung s = Sammlung::laden(pfad);
        EXPECT_TRUE(s.eintraege.empty());
        auto kopien = dateien(tmp.pfad(), "models.json.kaputt_");
        ASSERT_EQ(kopien.size(), 1u);
        EXPECT_TRUE(std::regex_match(kopien[0].string(),
                                     std::regex(R"(models\.json\.kaputt_\d{8}_\d{6})")));
        EXPECT_EQ(lesen(tmp / kopien[0]), f.inhalt);
        EXPECT_EQ(fs::last_write_time(tmp / kopien[0]), alt_zeit);
        EXPECT_EQ(lesen(pfad), f.inhalt);
        EXPECT_EQ(dateien(tmp.pfad()).size(), 2u) << "nothing else is written";

        s.anlegen(J{{"name", "Neu"}});
        s.speichern();
        EXPECT_EQ(Sammlung::laden(pfad).eintraege.size(), 1u);
        EXPECT_EQ(lesen(tmp / kopien[0]), f.inhalt) << "the set-aside copy survives the save";
    }
}

TEST(Sammlung, AbgeschnitteneDateienStuerzenNieAb) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    mit_zwei_eintraegen(pfad).speichern();
    const std::string ganz = lesen(pfad);
    for (std::size_t laenge = 0; laenge < ganz.size(); laenge += 13) {
        schreiben(pfad, ganz.substr(0, laenge));
        Sammlung s = Sammlung::laden(pfad);
        EXPECT_TRUE(s.eintraege.empty()) << laenge;
    }
}

TEST(Sammlung, FalscheTypenUeberallWerdenRepariert) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    schreiben(pfad, R"({"version": "x", "models": [
    {"id": "7", "name": ["A"], "bereiche": {"Akt": 1}, "verlauf": "gestern", "vertrag_ok": "ja",
     "erstkontakt": 3, "status": null, "art": ["Pay"]},
    {"id": {}, "name": "Zweite", "verlauf": [{"datum": 20260101, "text": null}]}]})");
    Sammlung s = Sammlung::laden(pfad);
    ASSERT_EQ(s.eintraege.size(), 2u);
    EXPECT_EQ(s.eintraege[0]["id"], 7);
    EXPECT_EQ(s.eintraege[0]["name"], R"(["A"])");
    EXPECT_EQ(s.eintraege[0]["bereiche"], J::array());
    EXPECT_EQ(s.eintraege[0]["verlauf"], J::array());
    EXPECT_EQ(s.eintraege[0]["vertrag_ok"], true);
    EXPECT_EQ(s.eintraege[0]["erstkontakt"], "");
    EXPECT_EQ(s.eintraege[0]["art"], "TFP");
    EXPECT_EQ(s.eintraege[1]["id"], 0);
    EXPECT_EQ(s.eintraege[1]["verlauf"], J::parse(R"([{"datum": "20260101", "text": ""}])"));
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
    ASSERT_GT(text.size(), 50'000'000u);
    schreiben(pfad, text);
    Sammlung s = Sammlung::laden(pfad);
    ASSERT_EQ(s.eintraege.size(), static_cast<std::size_t>(anzahl));
    EXPECT_EQ(s.eintraege.back()["name"], "M25000");
    EXPECT_EQ(s.neue_id(), anzahl + 1);
}

TEST(Sammlung, FuenfundzwanzigSicherungenLassenDieZwanzigNeuesten) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    Sammlung s = mit_zwei_eintraegen(pfad);
    Uhr uhr;
    s.uhr = [&uhr] { return uhr(); };
    s.speichern();  // creates the file, no backup
    std::vector<std::string> stempel;
    for (int i = 0; i < 25; ++i) {
        s.eintraege[0]["notizen"] = "Stand " + std::to_string(i);
        auto zeit_vorher = fs::last_write_time(pfad);
        s.speichern();
        auto neu = dateien(tmp / "sicherung");
        ASSERT_FALSE(neu.empty());
        EXPECT_EQ(fs::last_write_time(tmp / "sicherung" / neu.back()), zeit_vorher)
            << "backup keeps the time stamps";
        stempel.push_back(neu.back().string());
    }
    // A foreign file in the folder is left alone.
    schreiben(tmp / "sicherung" / "notiz.txt", "x");
    s.speichern();
    stempel.push_back(dateien(tmp / "sicherung", "models_").back().string());

    auto sicherungen = dateien(tmp / "sicherung", "models_");
    ASSERT_EQ(sicherungen.size(), static_cast<std::size_t>(SICHERUNGEN_BEHALTEN));
    std::vector<std::string> neueste(stempel.end() - SICHERUNGEN_BEHALTEN, stempel.end());
    std::vector<std::string> namen;
    for (const auto& p : sicherungen) namen.push_back(p.string());
    EXPECT_EQ(namen, neueste);
    EXPECT_TRUE(fs::exists(tmp / "sicherung" / "notiz.txt"));
    // The newest backup holds the state before the last save.
    EXPECT_EQ(J::parse(lesen(tmp / "sicherung" / sicherungen.back()))["models"][0]["notizen"],
              "Stand 24");
}

TEST(Sammlung, ZweiSicherungenInDerselbenSekundeUeberschreibenSich) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    Sammlung s = mit_zwei_eintraegen(pfad);
    s.uhr = [] { return std::chrono::system_clock::from_time_t(1781500000); };
    for (int i = 0; i < 4; ++i) s.speichern();
    EXPECT_EQ(dateien(tmp / "sicherung").size(), 1u);
}

TEST(Sammlung, SicherungsfehlerVerhindernDasSpeichernNicht) {
    TempOrdner tmp;
    auto pfad = tmp / "models.json";
    Sammlung s = mit_zwei_eintraegen(pfad);
    s.speichern();
    schreiben(tmp / "sicherung", "ich bin eine Datei");
    s.eintraege[0]["notizen"] = "neu";
    EXPECT_NO_THROW(s.speichern());
    EXPECT_EQ(Sammlung::laden(pfad).eintraege[0]["notizen"], "neu");
}

TEST(Sammlung, SpeicherfehlerNennenSchrittDateiUndGrundUndLassenDieAlteDatei) {
    {
        TempOrdner tmp;
        schreiben(tmp / "blockiert", "Datei statt Ordner");
        Sammlung s = Sammlung::laden(tmp / "blockiert" / "models.json");
        try {
            s.speichern();
            FAIL() << "no error";
        } catch (const Speicherfehler& f) {
            std::string text = f.what();
            EXPECT_NE(text.find("Ordner anlegen"), std::string::npos) << text;
            EXPECT_NE(text.find("blockiert"), std::string::npos) << text;
        }
    }
    {
        TempOrdner tmp;
        auto pfad = tmp / "models.json";
        Sammlung s = mit_zwei_eintraegen(pfad);
        s.speichern();
        const std::string vorher = lesen(pfad);
        fs::create_directory(tmp / "models.json.tmp");
        s.eintraege.clear();
        try {
            s.speichern();
            FAIL() << "no error";
        } catch (const Speicherfehler& f) {
            std::string text = f.what();
            EXPECT_NE(text.find("Temporaere Datei"), std::string::npos) << text;
            EXPECT_NE(text.find("models.json.tmp"), std::string::npos) << text;
            EXPECT_NE(text.find(std::strerror(EISDIR)), std::string::npos) << text;
        }
        EXPECT_EQ(lesen(pfad), vorher);
    }
    {
        TempOrdner tmp;
        auto pfad = tmp / "models.json";
        fs::create_directories(pfad / "belegt");
        Sammlung s = Sammlung::laden(pfad);
        s.anlegen(J{{"name", "x"}});
        try {
            s.speichern();
            FAIL() << "no error";
        } catch (const std::runtime_error& f) {
            EXPECT_NE(std::string(f.what()).find("Datei ersetzen"), std::string::npos) << f.what();
        }
        EXPECT_FALSE(fs::exists(tmp / "models.json.tmp"))
            << "a failed save cleans up its temporary file";
    }
}

TEST(Sammlung, NeueIdAnlegenUndLoeschen) {
    Sammlung s;
    EXPECT_EQ(s.neue_id(), 1);
    auto& erster = s.anlegen(J{{"name", "Anna"}, {"id", 99}, {"fremd", 1}, {"status", "Zugesagt"}});
    EXPECT_EQ(erster["id"], 1) << "anlegen ignores a given id";
    EXPECT_FALSE(erster.contains("fremd"));
    EXPECT_EQ(erster["status"], "Zugesagt");
    s.anlegen(J{{"name", "Bea"}});
    s.anlegen(J{{"name", "Cleo"}, {"erstkontakt", "3.4.26"}});
    EXPECT_EQ(s.eintraege.back()["erstkontakt"], "2026-04-03");
    EXPECT_EQ(s.neue_id(), 4);
    EXPECT_TRUE(s.loeschen(3));
    EXPECT_FALSE(s.loeschen(3));
    EXPECT_EQ(s.anlegen(J::object())["id"], 3) << "the deleted highest id is given again";
    s.eintraege.push_back(leerer_eintrag(std::numeric_limits<long long>::max()));
    EXPECT_EQ(s.neue_id(), 4) << "no overflow past the largest id: the smallest free id";
}

TEST(Sammlung, DoppelteIdsHolenUndErsetzenDenErstenLoeschenAlle) {
    Sammlung s;
    for (const char* name : {"Erste", "Zweite"}) {
        Eintrag e = leerer_eintrag(5);
        e["name"] = name;
        s.eintraege.push_back(e);
    }
    s.eintraege.push_back(leerer_eintrag(6));
    ASSERT_NE(s.holen(5), nullptr);
    EXPECT_EQ((*s.holen(5))["name"], "Erste");
    EXPECT_EQ(s.holen(7), nullptr);

    J neu = {{"id", 5}, {"name", "Ersetzt"}, {"wiedervorlage", "2.1.2027"}};
    s.ersetzen(neu);
    EXPECT_EQ(s.eintraege[0]["name"], "Ersetzt");
    EXPECT_EQ(s.eintraege[0]["wiedervorlage"], "2027-01-02") << "stored normalised";
    EXPECT_EQ(s.eintraege[1]["name"], "Zweite");

    s.ersetzen(J{{"id", 8}, {"name", "Angehaengt"}});
    EXPECT_EQ(s.eintraege.back()["name"], "Angehaengt");
    EXPECT_EQ(s.eintraege.size(), 4u);

    EXPECT_TRUE(s.loeschen(5));
    EXPECT_EQ(s.eintraege.size(), 2u);
    EXPECT_EQ(s.holen(5), nullptr);
}

TEST(Sammlung, HolenGibtDenLebendenDatensatz) {
    Sammlung s;
    s.anlegen(J{{"name", "Anna"}});
    (*s.holen(1))["notizen"] = "direkt geaendert";
    EXPECT_EQ(s.eintraege[0]["notizen"], "direkt geaendert");
}
