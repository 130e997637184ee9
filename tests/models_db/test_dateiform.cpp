// The bytes of models.json are fixed: the same content is written exactly as the files in
// dateiform/ hold it (written by an earlier version of this code).
#include <gtest/gtest.h>

#include <ctime>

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
