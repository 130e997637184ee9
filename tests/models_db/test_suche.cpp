/*
 * Exercises the due-date rule, the text search, the sort order and the filter of models_db
 * entries. The tests first pin down tage_bis, ist_faellig, _passt and sortieren on hand-built
 * entries, then run Sammlung::filtern, which applies the same rules together. Results are mostly
 * compared as id lists, so order counts as well as membership. Two tests use seeded random data to
 * hold a quicker path to a plain one: the collection's kept sort keys against sortieren, and
 * intern::enthaelt against std::string::find.
 */
#include <gtest/gtest.h>

#include <random>

#include "models_db/intern/suche_intern.h"
#include "models_db/sammlung.h"
#include "models_db/suche.h"

using namespace models_db;
using intern::_passt;

namespace {

// Stands in for today, so the expected results do not change with the calendar. The table rows sit
// close around it: an entry dated 2026-06-16 is not yet due, and moving this day on by one would
// make it so.
const char* const STICHTAG = "2026-06-15";

// The defaults give an open entry without a follow-up date, which is therefore not due. Tests that
// depend on status or date pass them explicitly.
Eintrag eintrag(long long id, const char* name, const char* status = "Idee",
                const char* wiedervorlage = "") {
    Eintrag e = leerer_eintrag(id);
    e.name = name;
    e.status = status;
    e.wiedervorlage = wiedervorlage;
    return e;
}

// Keeps the order of the list, so comparing the result checks the sorting too. The pointers are
// dereferenced and must not be null.
std::vector<long long> ids(const std::vector<const Eintrag*>& liste) {
    std::vector<long long> ergebnis;
    for (const auto* e : liste) ergebnis.push_back(e->id);
    return ergebnis;
}

}  // namespace

// The result is the signed number of days from the reference day: negative in the past, 0 on the
// day itself. A time after the date is ignored, so 2026-06-16T09:00 is 1 day away, not a fraction.
// If either date is unreadable the result is nullopt, which keeps it distinct from 0.
TEST(Faellig, TageBis) {
    EXPECT_EQ(tage_bis("2026-06-15", STICHTAG), 0);
    EXPECT_EQ(tage_bis("2026-06-14", STICHTAG), -1);
    EXPECT_EQ(tage_bis("2026-07-15", STICHTAG), 30);
    EXPECT_EQ(tage_bis("2027-06-15", STICHTAG), 365);
    EXPECT_EQ(tage_bis("2026-06-16T09:00", STICHTAG), 1);
    EXPECT_EQ(tage_bis("", STICHTAG), std::nullopt);
    EXPECT_EQ(tage_bis("16.06.2026", STICHTAG), std::nullopt);
    EXPECT_EQ(tage_bis("2026-06-16", "kein Tag"), std::nullopt);
    EXPECT_EQ(tage_bis(heute_iso()), 0);
}

// An entry is due when its date is on or before the reference day and its status is not a finished
// one. With the same date 2026-06-01, "Geshootet" is still due while "Bilder geliefert" is not. An
// empty or unreadable date means not due rather than an error.
TEST(Faellig, HeuteUndFrueherSindFaelligErledigteNie) {
    struct Fall {
        const char* status;
        const char* wiedervorlage;
        bool faellig;
    } faelle[] = {
        {"Angeschrieben", "2026-06-15", true},
        {"Angeschrieben", "2026-06-14", true},
        {"Angeschrieben", "2020-01-01", true},
        {"Angeschrieben", "2026-06-16", false},
        {"Angeschrieben", "", false},
        {"Angeschrieben", "naechste Woche", false},
        {"Abgesagt", "2026-06-01", false},
        {"Kein Interesse", "2026-06-01", false},
        {"Bilder geliefert", "2026-06-01", false},
        {"Geshootet", "2026-06-01", true},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(ist_faellig(eintrag(1, "x", f.status, f.wiedervorlage), STICHTAG), f.faellig)
            << f.status << " " << f.wiedervorlage;
}

// The needle matches inside words: "akt" is found in "Teilakt", in "Kontakt" within the notes and
// in "KONTAKT" within the history.
TEST(Suche, PasstUeberFelderBereicheUndVerlauf) {
    Eintrag akt = eintrag(1, "Anna");
    akt.bereiche = {"Portrait", "Akt"};
    Eintrag teilakt = eintrag(2, "Bea");
    teilakt.bereiche = {"Teilakt"};
    Eintrag notiz = eintrag(3, "Cleo");
    notiz.notizen = "Erster Kontakt ueber das Portal";
    Eintrag verlauf = eintrag(4, "Dana");
    verlauf_ergaenzen(verlauf, "KONTAKT aufgenommen", "2026-01-01");
    // Holds "akt", "2026" and "Abgesagt" only in fields outside the search text, so a hit here
    // means that one of those fields has slipped into it.
    Eintrag nichts = eintrag(5, "Eva");
    nichts.status = "Abgesagt";
    nichts.shooting_ordner = "/fotos/akt";
    nichts.wiedervorlage = "2026-01-01";

    for (const auto* e : {&akt, &teilakt, &notiz, &verlauf})
        EXPECT_TRUE(_passt(*e, "akt")) << e->name;
    EXPECT_FALSE(_passt(nichts, "akt")) << "status, dates and the shoot folder are not searched";
    EXPECT_FALSE(_passt(nichts, "2026"));
    EXPECT_FALSE(_passt(nichts, "abgesagt"));
}

// A needle of nothing but white space matches, so a blank search box does not hide entries. The
// fields are searched as one joined text, which is why "123 dessous" hits: the end of profil_url
// is followed by the first area. "koln" fails because ö is equated with oe, not with a plain o.
TEST(Suche, NadelWirdGetrimmtUndKleinGeschrieben) {
    Eintrag e = eintrag(1, "Änne Ørsted");
    e.portalname = "lumi_art";
    e.ort = "Köln";
    e.profil_url = "https://example.org/Profil/123";
    e.bereiche = {"Dessous"};
    struct Fall {
        const char* suche;
        bool passt;
    } faelle[] = {
        {"", true},
        {"   \t", true},
        {"ä", true},
        {"  ÄNNE  ", true},
        {"ørsted", true},
        {"KÖLN", true},
        {"profil/123", true},
        {"ørsted lumi", true},    // across the border of two fields
        {"köln dessous", false},  // notizen and profil_url lie between them
        {"123 dessous", true},
        {"lingerie", false},  // areas are searched by their German key only
        {"dessous", true},
        {"idee", false},
        {"annex", false},
        // ae/oe/ue/ss and ä/ö/ü/ß find each other, either way round.
        {"koeln", true},
        {"KOELN", true},
        {"aenne", true},
        {"koln", false},
        {"ørsted lumi_art", true},
    };
    for (const auto& f : faelle) EXPECT_EQ(_passt(e, f.suche), f.passt) << f.suche;

    // The opposite direction: here the entry holds the spelled-out form and the needle the umlaut.
    // "große" must find "Grosse", so both sides have to be brought to the same form before
    // comparing.
    Eintrag umschrieben = eintrag(2, "Juergen Grosse");
    umschrieben.ort = "Muenchen";
    for (const char* suche : {"jürgen", "große", "münchen", "GROSSE", "grosse"})
        EXPECT_TRUE(_passt(umschrieben, suche)) << suche;
}

TEST(Suche, LeereFelderLassenIhreTrennzeichen) {
    // name "a", portalname "" -> "a  b..." (two spaces): "a b" must not match across the gap.
    Eintrag e = eintrag(1, "a");
    e.portal = "b";
    EXPECT_FALSE(_passt(e, "a b"));
    // With the gap filled, the joined text starts "a x b", with one space between neighbouring
    // fields.
    e.portalname = "x";
    EXPECT_TRUE(_passt(e, "a x b"));
    // Matches that span the place where the short fields end and the notes begin.
    e.ort = "Köln";
    e.notizen = "Dom";
    EXPECT_TRUE(_passt(e, "ln do"));
    EXPECT_TRUE(_passt(e, "köln dom"));
}

// Open entries come before finished ones, dated before undated, earlier dates before later, and
// then names decide. Eva and Gina share 2026-06-15, so the name puts 6 before 9. The date still
// counts among the finished: Zora (1) has one and precedes Abby (8), although Abby comes first by
// name.
TEST(Sortieren, ReihenfolgeDerVierSchluessel) {
    std::vector<Eintrag> liste = {
        eintrag(1, "Zora", "Abgesagt", "2020-01-01"),  // finished: last despite old date
        eintrag(2, "Bea", "Angeschrieben", ""),        // open, no date
        eintrag(3, "anna", "Angeschrieben", ""),       // open, no date, name ignoring case
        eintrag(4, "Cleo", "Angeschrieben", "2026-07-01"),
        eintrag(5, "Dana", "Angeschrieben", "2026-06-20"),
        eintrag(6, "Eva", "Angeschrieben", "2026-06-15"),  // due today
        eintrag(7, "Fay", "Angeschrieben", "2026-06-01"),  // overdue
        eintrag(8, "Abby", "Bilder geliefert", ""),
        eintrag(9, "Gina", "Zugesagt", "2026-06-15"),
    };
    // The pointers refer into liste, which must not grow or be moved from while they are in use.
    std::vector<const Eintrag*> zeiger;
    for (const auto& e : liste) zeiger.push_back(&e);
    // The extra parentheses around the expected vector are needed: the preprocessor does not treat
    // braces as grouping, so the commas would split the macro's arguments.
    EXPECT_EQ(ids(sortieren(zeiger, STICHTAG)),
              (std::vector<long long>{7, 6, 9, 5, 4, 3, 2, 1, 8}));
}

TEST(Sortieren, IstStabilUndVergleichtAnzeigenamenOhneGrossschreibung) {
    std::vector<Eintrag> liste = {eintrag(1, "anna"), eintrag(2, "Änne"), eintrag(3, "ANNA"),
                                  eintrag(4, "Anna"), eintrag(5, "Berta")};
    liste[4].portalname = "";
    std::vector<const Eintrag*> zeiger;
    for (const auto& e : liste) zeiger.push_back(&e);
    // "änne" sorts after "berta" by character code; equal keys keep input order.
    EXPECT_EQ(ids(sortieren(zeiger, STICHTAG)), (std::vector<long long>{1, 3, 4, 5, 2}));
    // Entries 1, 3 and 4 have equal keys, so reversing the input must reverse them to 4, 3, 1
    // while 5 and 2 keep their places. An unstable sort could pass one of the two checks by
    // chance.
    std::reverse(zeiger.begin(), zeiger.end());
    EXPECT_EQ(ids(sortieren(zeiger, STICHTAG)), (std::vector<long long>{4, 3, 1, 5, 2}));
}

// The conditions narrow each other, and what remains comes back sorted. " an " is trimmed and
// drops only Bea (3). Of the three entries dated up to the reference day, 4 is finished, so the
// due filter leaves 1 and 5. "anja" matches entry 2, but that is due on 2026-06-30, so adding the
// due filter empties the result.
TEST(Filtern, StatusSucheUndFaelligWirkenZusammen) {
    Sammlung s("models.json", {eintrag(1, "Anna", "Angeschrieben", "2026-06-10"),
                               eintrag(2, "Anja", "Zugesagt", "2026-06-30"),
                               eintrag(3, "Bea", "Angeschrieben", ""),
                               eintrag(4, "Annika", "Abgesagt", "2026-06-01"),
                               eintrag(5, "Antonia", "Angeschrieben", "2026-06-15")});
    EXPECT_EQ(ids(s.filtern("", "", false, STICHTAG)), (std::vector<long long>{1, 5, 2, 3, 4}));
    EXPECT_EQ(ids(s.filtern(" an ", "", false, STICHTAG)), (std::vector<long long>{1, 5, 2, 4}));
    EXPECT_EQ(ids(s.filtern("an", "Angeschrieben", false, STICHTAG)),
              (std::vector<long long>{1, 5}));
    EXPECT_EQ(ids(s.filtern("", "", true, STICHTAG)), (std::vector<long long>{1, 5}));
    EXPECT_EQ(ids(s.filtern("anja", "", true, STICHTAG)), (std::vector<long long>{}));
    EXPECT_EQ(ids(s.filtern("", "angeschrieben", false, STICHTAG)), (std::vector<long long>{}))
        << "the status filter compares the canonical key exactly";
}

// The search text follows every change made through the collection.
TEST(Filtern, SuchtextFolgtJederAenderung) {
    Sammlung s("models.json", {eintrag(1, "Anna"), eintrag(2, "Bea")});
    EXPECT_EQ(ids(s.filtern("köln", "", false, STICHTAG)), (std::vector<long long>{}));
    // This is a copy; the collection learns of the new place through ersetzen, and that call has
    // to renew the search text.
    Eintrag anna = *s.holen(1);
    anna.ort = "Köln";
    s.ersetzen(anna);
    EXPECT_EQ(ids(s.filtern("KÖLN", "", false, STICHTAG)), (std::vector<long long>{1}));
    Eintrag neu;
    neu.notizen = "auch aus Köln";
    // The id is kept by value, as it is needed again after entry 1 has been deleted.
    const long long id = s.anlegen(neu).id;
    // "(ohne namen)" sorts before "anna".
    EXPECT_EQ(ids(s.filtern("köln", "", false, STICHTAG)), (std::vector<long long>{id, 1}));
    s.loeschen(1);
    EXPECT_EQ(ids(s.filtern("köln", "", false, STICHTAG)), (std::vector<long long>{id}));
    EXPECT_EQ(ids(s.filtern("bea", "", false, STICHTAG)), (std::vector<long long>{2}));
}

// Entry 1 is due on the day itself and entry 4 long overdue; 2 is finished and 3 is due a day
// later, which gives 2. An empty collection counts 0.
TEST(Filtern, FaelligeZaehltDieGanzeSammlung) {
    Sammlung s(
        "models.json",
        {eintrag(1, "A", "Angeschrieben", "2026-06-15"), eintrag(2, "B", "Abgesagt", "2026-01-01"),
         eintrag(3, "C", "Zugesagt", "2026-06-16"), eintrag(4, "D", "Idee", "2020-01-01")});
    EXPECT_EQ(s.faellige(STICHTAG), 2u);
    EXPECT_EQ(Sammlung().faellige(STICHTAG), 0u);
}

// The collection orders with keys it keeps per entry; the order must be the one sortieren gives.
TEST(Filtern, GleicheReihenfolgeWieSortieren) {
    // The fixed seed repeats the same entries in each run on a given platform. The short name and
    // date tables force many near and exact ties, the cases in which two sort paths are most
    // likely to part.
    std::mt19937 zufall(11);
    const char* const namen[] = {"anna", "Anna", "ANNA",   "Änne",     "änne",      "Zoë",
                                 "",     "Bea",  "Ørsted", "Annabell", "annabelle", "(x)"};
    const char* const daten[] = {"",           "2026-06-14", "2026-06-15",
                                 "2026-06-16", "2025-01-01", "2027-12-31"};
    std::vector<Eintrag> eintraege;
    for (long long id = 1; id <= 400; ++id) {
        Eintrag e = leerer_eintrag(id);
        e.name = namen[zufall() % std::size(namen)];
        e.portalname = namen[zufall() % std::size(namen)];
        e.status = STATUS_LISTE[zufall() % STATUS_LISTE.size()];
        e.wiedervorlage = daten[zufall() % std::size(daten)];
        eintraege.push_back(e);
    }
    Sammlung s("models.json", eintraege);
    std::vector<const Eintrag*> zeiger;
    // Taken from the collection itself, so sortieren starts from the same entry order and equal
    // keys must come out alike on both sides.
    for (const auto& e : s.eintraege()) zeiger.push_back(&e);
    EXPECT_EQ(ids(s.filtern("", "", false, STICHTAG)), ids(sortieren(zeiger, STICHTAG)));
}

// The search compares sixteen places at a time; it must find exactly what a plain search finds,
// at every offset and at the end of the text.
TEST(Suche, SchnelleSucheFindetWasDieEinfacheFindet) {
    // Texts of 0 to 69 bytes cover lengths below, at and between multiples of sixteen. The needle
    // has 1 to 6 bytes, so it is never empty but can be longer than the text. Few distinct bytes
    // make partial matches frequent.
    std::mt19937 zufall(5);
    for (int runde = 0; runde < 20000; ++runde) {
        std::string text(zufall() % 70, ' ');
        for (auto& c : text) c = "abc \xc3\xa4"[zufall() % 5];
        std::string nadel(1 + zufall() % 6, ' ');
        for (auto& c : nadel) c = "abc \xc3\xa4"[zufall() % 5];
        // ASSERT stops at the first mismatch instead of reporting thousands, and PrintToString
        // keeps non-printable bytes readable in the message.
        ASSERT_EQ(intern::enthaelt(text, nadel), text.find(nadel) != std::string::npos)
            << testing::PrintToString(text) << " " << testing::PrintToString(nadel);
    }
}
