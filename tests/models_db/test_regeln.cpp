// The status steps after a copied message and after noting a shoot folder.
#include <gtest/gtest.h>

#include "models_db/regeln.h"

using namespace models_db;

namespace {

// Empty dates mean not set; the remaining fields are those of leerer_eintrag.
Eintrag mit_status(const char* status, const char* erstkontakt = "",
                   const char* wiedervorlage = "") {
    Eintrag e = leerer_eintrag(1);
    e.status = status;
    e.erstkontakt = erstkontakt;
    e.wiedervorlage = wiedervorlage;
    return e;
}

}  // namespace

// Worked from 2026-12-28: the follow-up moves to seven days later, 2027-01-04, when it is empty or
// not later than that day; 2026-12-29 stays. Abgesagt differs: it gets a date when it has none but
// keeps an overdue one. A first contact already set stays, and Idee is the one status here that
// steps on.
TEST(Regeln, AnschreibenVermerken) {
    struct Fall {
        Eintrag vorher;
        const char* status;
        const char* erstkontakt;
        const char* wiedervorlage;
    } faelle[] = {
        {mit_status("Idee"), "Angeschrieben", "2026-12-28", "2027-01-04"},
        {mit_status("Idee", "2026-01-01", "2027-02-01"), "Angeschrieben", "2026-01-01",
         "2027-02-01"},
        {mit_status("Zugesagt", "", "2027-05-01"), "Zugesagt", "2026-12-28", "2027-05-01"},
        {mit_status("Abgesagt"), "Abgesagt", "2026-12-28", "2027-01-04"},
        // A follow-up message to an overdue or due entry moves the follow-up on.
        {mit_status("Angeschrieben", "2026-12-01", "2026-12-08"), "Angeschrieben", "2026-12-01",
         "2027-01-04"},
        {mit_status("Termin steht", "2026-12-01", "2026-12-28"), "Termin steht", "2026-12-01",
         "2027-01-04"},
        {mit_status("Angeschrieben", "2026-12-01", "2026-12-29"), "Angeschrieben", "2026-12-01",
         "2026-12-29"},
        {mit_status("Abgesagt", "2026-12-01", "2026-12-08"), "Abgesagt", "2026-12-01",
         "2026-12-08"},
    };
    // By value, since the call changes f.vorher.
    for (auto f : faelle) {
        SCOPED_TRACE(f.vorher.status);
        // The blanks around the text are dropped before it enters the history.
        anschreiben_vermerken(f.vorher, " Anschreiben kopiert (A) ", "2026-12-28");
        EXPECT_EQ(f.vorher.status, f.status);
        EXPECT_EQ(f.vorher.erstkontakt, f.erstkontakt);
        EXPECT_EQ(f.vorher.wiedervorlage, f.wiedervorlage);
        ASSERT_EQ(f.vorher.verlauf.size(), 1u);
        EXPECT_EQ(f.vorher.verlauf[0], (Verlaufszeile{"2026-12-28", "Anschreiben kopiert (A)"}));
    }
}

// Zugesagt and Termin steht step on to Geshootet; Bilder geliefert is further along and must not
// fall back, and Idee and Antwort erhalten stay. The folder is replaced, and the new history line
// goes before the old one, so index 0 is the newest.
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

TEST(Regeln, EinwilligungFehltNurBeiAktNachDemTermin) {
    // In luecke true means missing, the reverse of the flags vertrag and alter: a contract without
    // an age check gives {false, true}. Teilakt counts like Akt, and one such area among several
    // is enough, while Dessous does not count.
    struct Fall {
        std::vector<std::string> bereiche;
        const char* status;
        bool vertrag, alter;
        Einwilligungsluecke luecke;
    } faelle[] = {
        {{"Akt"}, "Termin steht", false, false, {true, true}},
        {{"Portrait", "Teilakt"}, "Geshootet", true, false, {false, true}},
        {{"Teilakt"}, "Bilder geliefert", false, true, {true, false}},
        {{"Akt"}, "Geshootet", true, true, {}},
        // Before the date is set, and after a cancellation, nothing is asked for yet.
        {{"Akt"}, "Zugesagt", false, false, {}},
        {{"Akt"}, "Abgesagt", false, false, {}},
        {{"Dessous", "Portrait"}, "Geshootet", false, false, {}},
    };
    for (const auto& f : faelle) {
        Eintrag e = mit_status(f.status);
        e.bereiche = f.bereiche;
        e.vertrag_ok = f.vertrag;
        e.alter_geprueft = f.alter;
        SCOPED_TRACE(std::string(f.status) + " " + f.bereiche.back());
        EXPECT_EQ(einwilligung_pruefen(e), f.luecke);
        // The conversion to bool has to say whether either of the two is missing.
        EXPECT_EQ(static_cast<bool>(einwilligung_pruefen(e)), f.luecke.vertrag || f.luecke.alter);
    }
}
