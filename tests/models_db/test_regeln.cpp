// The status steps after a copied message and after noting a shoot folder.
#include <gtest/gtest.h>

#include "models_db/regeln.h"

using namespace models_db;

namespace {

Eintrag mit_status(const char* status, const char* erstkontakt = "",
                   const char* wiedervorlage = "") {
    Eintrag e = leerer_eintrag(1);
    e.status = status;
    e.erstkontakt = erstkontakt;
    e.wiedervorlage = wiedervorlage;
    return e;
}

}  // namespace

TEST(Regeln, AnschreibenVermerken) {
    struct Fall {
        Eintrag vorher;
        const char* status;
        const char* erstkontakt;
        const char* wiedervorlage;
    } faelle[] = {
        {mit_status("Idee"), "Angeschrieben", "2026-12-28", "2027-01-04"},
        {mit_status("Idee", "2026-01-01", "2026-02-01"), "Angeschrieben", "2026-01-01",
         "2026-02-01"},
        {mit_status("Zugesagt", "", "2026-05-01"), "Zugesagt", "2026-12-28", "2026-05-01"},
        {mit_status("Abgesagt"), "Abgesagt", "2026-12-28", "2027-01-04"},
    };
    for (auto f : faelle) {
        SCOPED_TRACE(f.vorher.status);
        anschreiben_vermerken(f.vorher, " Anschreiben kopiert (A) ", "2026-12-28");
        EXPECT_EQ(f.vorher.status, f.status);
        EXPECT_EQ(f.vorher.erstkontakt, f.erstkontakt);
        EXPECT_EQ(f.vorher.wiedervorlage, f.wiedervorlage);
        ASSERT_EQ(f.vorher.verlauf.size(), 1u);
        EXPECT_EQ(f.vorher.verlauf[0], (Verlaufszeile{"2026-12-28", "Anschreiben kopiert (A)"}));
    }
}

TEST(Regeln, ShootingVermerken) {
    const std::pair<const char*, const char*> faelle[] = {
        {"Zugesagt", "Geshootet"},
        {"Termin steht", "Geshootet"},
        {"Idee", "Idee"},
        {"Geshootet", "Geshootet"},
        {"Bilder geliefert", "Bilder geliefert"},
        {"Antwort erhalten", "Antwort erhalten"},
    };
    for (const auto& [vorher, nachher] : faelle) {
        Eintrag e = mit_status(vorher);
        e.shooting_ordner = "/alt";
        e.verlauf = {{"2026-01-01", "alt"}};
        shooting_vermerken(e, "/shoot/2026-03", "Shooting-Ordner: /shoot/2026-03", "2026-03-10");
        EXPECT_EQ(e.status, nachher) << vorher;
        EXPECT_EQ(e.shooting_ordner, "/shoot/2026-03");
        ASSERT_EQ(e.verlauf.size(), 2u);
        EXPECT_EQ(e.verlauf[0], (Verlaufszeile{"2026-03-10", "Shooting-Ordner: /shoot/2026-03"}));
    }
}
