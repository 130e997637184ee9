// The bytes of models.json are fixed: the same content is written exactly as the files in
// dateiform/ hold it (written by an earlier version of this code).
#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "models_db/intern/json_form.h"
#include "models_db/intern/sammlung_datei.h"
#include "models_db/sammlung.h"
#include "temp_ordner.h"

using namespace models_db;
using testhilfe::lesen;
using testhilfe::TempOrdner;
namespace fs = std::filesystem;

namespace {

const fs::path DATEIFORM = KADRONA_DATEIFORM;

// 2026-03-10 12:34:56 local time, whatever the time zone.
std::chrono::system_clock::time_point fester_zeitpunkt() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 10;
    t.tm_hour = 12;
    t.tm_min = 34;
    t.tm_sec = 56;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

}  // namespace

TEST(Dateiform, NormalisierteSammlungWirdByteGleichGeschrieben) {
    TempOrdner tmp;
    const fs::path pfad = tmp / "models.json";
    fs::copy_file(DATEIFORM / "eingabe.json", pfad);
    Sammlung s = Sammlung::laden(pfad, fester_zeitpunkt);
    ASSERT_TRUE(s.speichern().ok());
    EXPECT_EQ(lesen(pfad), lesen(DATEIFORM / "models.json"));

    // Written once, the file reads back to the same content and the same bytes.
    Sammlung wieder = Sammlung::laden(pfad, fester_zeitpunkt);
    EXPECT_FALSE(wieder.beiseite());
    ASSERT_TRUE(wieder.speichern().ok());
    EXPECT_EQ(lesen(pfad), lesen(DATEIFORM / "models.json"));
}

TEST(Dateiform, LeereSammlung) {
    TempOrdner tmp;
    Sammlung s = Sammlung::laden(tmp / "models.json", fester_zeitpunkt);
    ASSERT_TRUE(s.speichern().ok());
    EXPECT_EQ(lesen(tmp / "models.json"), lesen(DATEIFORM / "leer.json"));
}

// The file text is written directly; for any content it must be the bytes nlohmann's dump(2)
// gives for the same document, also for control characters and bytes that are not UTF-8.
TEST(Dateiform, DirektGeschriebenWieNlohmannsDump) {
    std::mt19937 zufall(3);
    const std::string stuecke[] = {"a",    "Ä",        "😀",    "\"",   "\\",     "\n",
                                   "\t",   "\x01",     "\x1f", "\x7f", "\u2028", "\xff",
                                   "\xc3", "\xe2\x82", "/",    " ",    "{}",     "[]"};
    auto text = [&] {
        std::string t;
        const auto n = zufall() % 8;
        for (unsigned i = 0; i < n; ++i) t += stuecke[zufall() % std::size(stuecke)];
        return t;
    };
    for (int runde = 0; runde < 50; ++runde) {
        std::vector<Eintrag> eintraege(zufall() % 4);
        for (auto& e : eintraege) {
            e.id = static_cast<long long>(zufall()) - (1LL << 31);
            for (std::string* feld : {&e.name, &e.portalname, &e.portal, &e.profil_url, &e.ort,
                                      &e.shooting_ordner, &e.notizen, &e.art, &e.status})
                *feld = text();
            for (unsigned i = zufall() % 3; i > 0; --i) e.bereiche.push_back(text());
            for (unsigned i = zufall() % 3; i > 0; --i) e.verlauf.push_back({text(), text()});
            e.vertrag_ok = zufall() % 2;
        }
        const std::string gespeichert = text();
        intern::Json dokument = intern::Json::object();
        dokument["version"] = 1;
        dokument["gespeichert"] = gespeichert;
        dokument["models"] = intern::Json::array();
        for (const auto& e : eintraege) dokument["models"].push_back(intern::als_json(e));
        const std::string erwartet =
            dokument.dump(2, ' ', false, intern::Json::error_handler_t::replace) + "\n";
        ASSERT_EQ(intern::als_text(eintraege, gespeichert), erwartet) << runde;
    }
}
