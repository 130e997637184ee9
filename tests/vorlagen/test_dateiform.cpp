// The bytes of vorlagen.json are fixed: the starter set and an edited map are written exactly as
// the files in dateiform/ hold them (written by an earlier version of this code).
#include <gtest/gtest.h>

#include "temp_ordner.h"
#include "vorlagen/vorlagen.h"

using testhilfe::lesen;
using testhilfe::TempOrdner;
namespace fs = std::filesystem;

namespace {
const fs::path DATEIFORM = KADRONA_DATEIFORM;
}

TEST(Dateiform, StartsatzUndBearbeiteteVorlagenByteGleich) {
    TempOrdner tmp;
    auto v = vorlagen::Vorlagendatei::laden(tmp / "vorlagen.json").vorlagen();
    EXPECT_EQ(lesen(tmp / "vorlagen.json"), lesen(DATEIFORM / "standard.json"));

    v["3 Zusatz TFP"] = "Geändert: {name}, \"zitat\" \\ 😀\n\nZeile\t Tab";
    // Whole strings: assigning short literals trips a false -Wrestrict in GCC 12.
    v["0 neu ä"] = std::string();
    v["Z\"quote"] = std::string("x");
    ASSERT_TRUE(vorlagen::speichern(tmp / "bearbeitet.json", v).ok());
    EXPECT_EQ(lesen(tmp / "bearbeitet.json"), lesen(DATEIFORM / "bearbeitet.json"));
}
