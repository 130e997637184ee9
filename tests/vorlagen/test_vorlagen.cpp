#include <gtest/gtest.h>

#include <regex>

#include "models_db/vorlage.h"
#include "temp_ordner.h"
#include "vorlagen/vorlagen.h"

using testhilfe::lesen;
using testhilfe::schreiben;
using testhilfe::TempOrdner;
using vorlagen::Vorlagen;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> namen(const Vorlagen& v) {
    std::vector<std::string> n;
    for (const auto& [name, text] : v) n.push_back(name);
    return n;
}

std::vector<fs::path> kopien(const fs::path& ordner) {
    std::vector<fs::path> ergebnis;
    for (const auto& d : fs::directory_iterator(ordner))
        if (d.path().filename().string().rfind("vorlagen.json.kaputt_", 0) == 0)
            ergebnis.push_back(d.path());
    return ergebnis;
}

bool enthaelt(const std::string& text, const char* teil) {
    return text.find(teil) != std::string::npos;
}

}  // namespace

TEST(Standard, SechsVorlagenMitIhrenPlatzhalternUndOhneKlammern) {
    const auto& s = vorlagen::STANDARD();
    ASSERT_EQ(namen(s), (std::vector<std::string>{
                            "1 Erstanfrage kurz", "2 Erstanfrage ausfuehrlich", "3 Zusatz TFP",
                            "4 Zusatz Pay", "5 Nachfassen", "6 English short"}));
    struct Fall {
        const char* name;
        bool mit_name, mit_bezug;
    } faelle[] = {{"1 Erstanfrage kurz", true, true}, {"2 Erstanfrage ausfuehrlich", true, true},
                  {"3 Zusatz TFP", false, false},     {"4 Zusatz Pay", false, false},
                  {"5 Nachfassen", true, false},      {"6 English short", true, true}};
    models_db::Eintrag anna = models_db::leerer_eintrag(1);
    anna["name"] = "Anna";
    for (const auto& f : faelle) {
        const std::string& text = s.at(f.name);
        SCOPED_TRACE(f.name);
        EXPECT_EQ(enthaelt(text, "{name}"), f.mit_name);
        EXPECT_EQ(enthaelt(text, "{bezug}"), f.mit_bezug);
        EXPECT_EQ(text.find_first_of("[]"), std::string::npos)
            << "brackets would count as open placeholders";
        EXPECT_TRUE(
            models_db::platzhalter_offen(models_db::vorlage_fuellen(text, anna, "dein Bild"))
                .empty());
    }
    EXPECT_TRUE(enthaelt(s.at("2 Erstanfrage ausfuehrlich"), "18"));
    EXPECT_TRUE(enthaelt(s.at("2 Erstanfrage ausfuehrlich"), "24 Stunden"));
    EXPECT_TRUE(enthaelt(s.at("6 English short"), "18"));
}

TEST(Vorlagen, FehlendeDateiWirdMitDemStartsatzAngelegt) {
    TempOrdner tmp;
    auto pfad = tmp / "neu" / "vorlagen.json";
    Vorlagen v = vorlagen::laden(pfad);
    EXPECT_EQ(v, vorlagen::STANDARD());
    ASSERT_TRUE(fs::exists(pfad));
    std::string text = lesen(pfad);
    EXPECT_EQ(text.rfind("{\n  \"1 Erstanfrage kurz\": \"", 0), 0u);
    EXPECT_TRUE(enthaelt(text, "für")) << "non-ASCII is written as is";
    EXPECT_EQ(vorlagen::laden(pfad), vorlagen::STANDARD());
}

TEST(Vorlagen, GeaenderteVorlagenBleibenUndDerStartsatzKommtNichtZurueck) {
    TempOrdner tmp;
    auto pfad = tmp / "vorlagen.json";
    Vorlagen v = vorlagen::laden(pfad);
    v["1 Erstanfrage kurz"] = "Servus {name}, Ørsted-Licht {bezug}";
    v["0 Eigene"] = "Meine";
    vorlagen::speichern(pfad, v);
    Vorlagen wieder = vorlagen::laden(pfad);
    EXPECT_EQ(wieder, v);
    EXPECT_EQ(namen(wieder).back(), "0 Eigene") << "file order is kept";

    vorlagen::speichern(pfad, Vorlagen{{"Nur eine", "Text"}});
    EXPECT_EQ(vorlagen::laden(pfad), (Vorlagen{{"Nur eine", "Text"}}));
}

TEST(Vorlagen, WerteWerdenZuText) {
    TempOrdner tmp;
    auto pfad = tmp / "vorlagen.json";
    schreiben(pfad, R"({"a": 5, "b": null, "c": "x", "d": [1, "y"], "e": true})");
    EXPECT_EQ(vorlagen::laden(pfad),
              (Vorlagen{{"a", "5"}, {"b", ""}, {"c", "x"}, {"d", R"([1,"y"])"}, {"e", "true"}}));
}

// Unusable files give the starter set in memory and stay untouched; all but an empty object
// are copied aside first, because the next save replaces the file with the whole map.
TEST(Vorlagen, UnbrauchbareDateiGibtDenStartsatzUndBleibtUnberuehrt) {
    struct Fall {
        const char* was;
        std::string inhalt;
        bool kopie;
    } faelle[] = {
        {"Liste", R"(["1 Erstanfrage kurz", "Hallo"])", true},
        {"ungueltiges JSON", R"({"a": "b",})", true},
        {"BOM", "\xEF\xBB\xBF{\"a\": \"b\"}", true},
        {"ungueltiges UTF-8", "{\"a\": \"\xff\"}", true},
        {"Zahl", "3", true},
        {"leeres Objekt", "{}", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        TempOrdner tmp;
        auto pfad = tmp / "vorlagen.json";
        schreiben(pfad, f.inhalt);
        auto zeit = fs::file_time_type(std::chrono::seconds(1600000000));
        fs::last_write_time(pfad, zeit);
        EXPECT_EQ(vorlagen::laden(pfad), vorlagen::STANDARD());
        EXPECT_EQ(lesen(pfad), f.inhalt);
        EXPECT_EQ(fs::last_write_time(pfad), zeit);
        auto k = kopien(tmp.pfad());
        ASSERT_EQ(k.size(), f.kopie ? 1u : 0u);
        if (f.kopie) {
            EXPECT_TRUE(std::regex_match(k[0].filename().string(),
                                         std::regex(R"(vorlagen\.json\.kaputt_\d{8}_\d{6})")));
            EXPECT_EQ(lesen(k[0]), f.inhalt);
            EXPECT_EQ(fs::last_write_time(k[0]), zeit);
        }
    }
}

TEST(Vorlagen, SchreibfehlerNenntDieDatei) {
    TempOrdner tmp;
    schreiben(tmp / "blockiert", "x");
    try {
        vorlagen::speichern(tmp / "blockiert" / "vorlagen.json", vorlagen::STANDARD());
        FAIL() << "no error";
    } catch (const std::runtime_error& f) {
        EXPECT_TRUE(enthaelt(f.what(), "blockiert")) << f.what();
    }
    fs::create_directories(tmp / "vorlagen.json" / "belegt");
    EXPECT_THROW(vorlagen::speichern(tmp / "vorlagen.json", vorlagen::STANDARD()),
                 std::runtime_error);
}
