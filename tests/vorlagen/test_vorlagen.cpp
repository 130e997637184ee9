/*
 * Exercises the starter set and the loading and saving of a template file against real files in a
 * temporary folder. Most cases load a path into a Vorlagendatei, change it through setzen, then
 * read the path again with a fresh load or as raw bytes, so that memory and disk are compared
 * separately. Copies set aside are found by their file name prefix beside the original. Several
 * cases depend on call order: an object remembers what it loaded or last saved, and later saves
 * are judged against that.
 */
#include <gtest/gtest.h>

#include <regex>

#include "models_db/vorlage.h"
#include "schreibgrenze.h"
#include "temp_ordner.h"
#include "vorlagen/vorlagen.h"

using testhilfe::lesen;
using testhilfe::schreiben;
using testhilfe::TempOrdner;
using vorlagen::Vorlagen;
using vorlagen::Vorlagendatei;
namespace fs = std::filesystem;

namespace {

// Keeps the iteration order of the map, so comparing the result checks the order of the templates
// as well as their names.
std::vector<std::string> namen(const Vorlagen& v) {
    std::vector<std::string> n;
    for (const auto& [name, text] : v) n.push_back(name);
    return n;
}

// The default prefix ends in a dot, so vorlagen.json itself never matches while every kind of copy
// does; a longer prefix narrows it to one kind. Directory order is unspecified, so index 0 is
// meaningful only when there is exactly one match.
std::vector<fs::path> kopien(const fs::path& ordner, const char* anfang = "vorlagen.json.") {
    std::vector<fs::path> ergebnis;
    for (const auto& d : fs::directory_iterator(ordner))
        if (d.path().filename().string().rfind(anfang, 0) == 0) ergebnis.push_back(d.path());
    return ergebnis;
}

// Returns by value because the Vorlagendatei is a temporary. The call can change the folder: a
// missing file is created and an unusable one is copied aside.
Vorlagen laden(const fs::path& pfad) { return Vorlagendatei::laden(pfad).vorlagen(); }

bool enthaelt(const std::string& text, const char* teil) {
    return text.find(teil) != std::string::npos;
}

}  // namespace

TEST(Standard, SechsVorlagenMitIhrenPlatzhalternUndOhneKlammern) {
    const auto& s = vorlagen::standard();
    // Stops the test on a mismatch, since the at() lookups below would throw for a missing name.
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
    anna.name = "Anna";
    for (const auto& f : faelle) {
        const std::string& text = s.at(f.name);
        SCOPED_TRACE(f.name);
        EXPECT_EQ(enthaelt(text, "{name}"), f.mit_name);
        EXPECT_EQ(enthaelt(text, "{bezug}"), f.mit_bezug);
        EXPECT_EQ(text.find_first_of("[]"), std::string::npos)
            << "brackets would count as open placeholders";
        // Filling with a name and a reference must leave nothing open. Templates 3 and 4 contain
        // neither placeholder and have to pass as well.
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
    // The folder "neu" does not exist yet, so loading has to create it along with the file.
    auto pfad = tmp / "neu" / "vorlagen.json";
    Vorlagen v = laden(pfad);
    EXPECT_EQ(v, vorlagen::standard());
    ASSERT_TRUE(fs::exists(pfad));
    std::string text = lesen(pfad);
    EXPECT_EQ(text.rfind("{\n  \"1 Erstanfrage kurz\": \"", 0), 0u);
    EXPECT_TRUE(enthaelt(text, "für")) << "non-ASCII is written as is";
    // This second load reads the file just written, which proves the round trip rather than the
    // fallback to the starter set.
    EXPECT_EQ(laden(pfad), vorlagen::standard());
}

TEST(Vorlagen, GeaenderteVorlagenBleibenUndDerStartsatzKommtNichtZurueck) {
    TempOrdner tmp;
    auto pfad = tmp / "vorlagen.json";
    Vorlagendatei d = Vorlagendatei::laden(pfad);
    // setzen writes to disk itself; the reload below sees the change without a separate save.
    ASSERT_TRUE(d.setzen("1 Erstanfrage kurz", "Servus {name}, Ørsted-Licht {bezug}").ok());
    ASSERT_TRUE(d.setzen("0 Eigene", "Meine").ok());
    Vorlagen wieder = laden(pfad);
    EXPECT_EQ(wieder, d.vorlagen());
    EXPECT_EQ(wieder.at("1 Erstanfrage kurz"), "Servus {name}, Ørsted-Licht {bezug}");
    // A new name is appended: "0 Eigene" would sort before "1 Erstanfrage kurz" but stands last.
    EXPECT_EQ(namen(wieder).back(), "0 Eigene") << "file order is kept";

    // A save replaces the whole file, and the next load does not fill up starter templates that
    // are absent from it.
    ASSERT_TRUE(vorlagen::speichern(pfad, Vorlagen{{"Nur eine", "Text"}}).ok());
    EXPECT_EQ(laden(pfad), (Vorlagen{{"Nur eine", "Text"}}));
}

// Values that are no texts become texts; the file is copied aside first, as the next save
// writes the texts.
TEST(Vorlagen, WerteWerdenZuText) {
    TempOrdner tmp;
    auto pfad = tmp / "vorlagen.json";
    const std::string inhalt = R"({"a": 5, "b": null, "c": "x", "d": [1, "y"], "e": true})";
    schreiben(pfad, inhalt);
    Vorlagendatei d = Vorlagendatei::laden(pfad);
    // Numbers and booleans become their JSON spelling, null becomes an empty text, and the list is
    // written compactly: [1, "y"] loses its space.
    EXPECT_EQ(d.vorlagen(),
              (Vorlagen{{"a", "5"}, {"b", ""}, {"c", "x"}, {"d", R"([1,"y"])"}, {"e", "true"}}));
    auto k = kopien(tmp.pfad(), "vorlagen.json.vor_bereinigung_");
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(lesen(k[0]), inhalt);
    ASSERT_TRUE(d.beiseite());
    EXPECT_EQ(d.beiseite()->kopie, k[0]);

    schreiben(pfad, R"({"a": "nur Texte"})");
    EXPECT_FALSE(Vorlagendatei::laden(pfad).beiseite());
    // The one copy is still that of the first load; a file holding only texts adds none.
    EXPECT_EQ(kopien(tmp.pfad()).size(), 1u);
}

// Unusable files give the starter set in memory and stay untouched; all but an empty object
// are copied aside first, because the next save replaces the file with the whole map.
TEST(Vorlagen, UnbrauchbareDateiGibtDenStartsatzUndBleibtUnberuehrt) {
    struct Fall {
        const char* was;
        std::string inhalt;
        // Whether a kaputt_ copy is expected beside the file.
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
        // With an old timestamp, even a rewrite with identical bytes would show as a changed time.
        // The copy must carry the same time.
        const auto zeit = testhilfe::alte_zeit();
        fs::last_write_time(pfad, zeit);
        EXPECT_EQ(laden(pfad), vorlagen::standard());
        EXPECT_EQ(lesen(pfad), f.inhalt);
        EXPECT_EQ(fs::last_write_time(pfad), zeit);
        auto k = kopien(tmp.pfad(), "vorlagen.json.kaputt_");
        ASSERT_EQ(k.size(), f.kopie ? 1u : 0u);
        if (f.kopie) {
            EXPECT_TRUE(std::regex_match(k[0].filename().string(),
                                         std::regex(R"(vorlagen\.json\.kaputt_\d{8}_\d{6})")));
            EXPECT_EQ(lesen(k[0]), f.inhalt);
            EXPECT_EQ(fs::last_write_time(k[0]), zeit);
        }
    }
}

TEST(Vorlagen, SchreibfehlerNenntDieDateiUndSetzenNimmtZurueck) {
    TempOrdner tmp;
    // A regular file stands where the parent folder should be, so nothing can be created below it.
    schreiben(tmp / "blockiert", "x");
    const datei::Status st =
        vorlagen::speichern(tmp / "blockiert" / "vorlagen.json", vorlagen::standard());
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(enthaelt(st.text(), "blockiert")) << st.text();
    // Here the target itself is a folder with content, which a file cannot replace.
    fs::create_directories(tmp / "vorlagen.json" / "belegt");
    EXPECT_FALSE(vorlagen::speichern(tmp / "vorlagen.json", vorlagen::standard()).ok());

    auto pfad = tmp / "neu" / "vorlagen.json";
    Vorlagendatei d = Vorlagendatei::laden(pfad);
    const std::string vorher = lesen(pfad);
    {
        // Set up only after the load, so that the starter file is written in full before saves
        // begin to fail.
        testhilfe::Schreibgrenze voll(10);
        // One call changes an existing template and the next adds a new one: the rollback must
        // restore the old text and also remove the added entry.
        EXPECT_FALSE(d.setzen("3 Zusatz TFP", "geaendert").ok());
        EXPECT_FALSE(d.setzen("7 Neu", "neu").ok());
    }
    EXPECT_EQ(d.vorlagen(), vorlagen::standard()) << "memory holds what the file holds";
    EXPECT_EQ(lesen(pfad), vorher);
}

// An unusable file whose copy aside fails (disk full) is not replaced by a save until the copy
// can be made.
TEST(Vorlagen, OhneKopieWirdDieUnbrauchbareDateiNichtErsetzt) {
    TempOrdner tmp;
    auto pfad = tmp / "vorlagen.json";
    // The filler of 200 characters makes the content longer than the limit of 100 below, so the
    // copy cannot be completed.
    const std::string inhalt = R"(["eine Liste", ")" + std::string(200, 'x') + R"("])";
    schreiben(pfad, inhalt);
    // Declared outside the block because the same object must outlive the write limit and save
    // again afterwards.
    std::optional<Vorlagendatei> d;
    {
        testhilfe::Schreibgrenze voll(100);
        d = Vorlagendatei::laden(pfad);
        // beiseite() has a value even when copying failed; an empty kopie together with a filled
        // fehler marks that case.
        ASSERT_TRUE(d->beiseite());
        EXPECT_TRUE(d->beiseite()->kopie.empty());
        EXPECT_FALSE(d->beiseite()->fehler.empty());
        const datei::Status st = d->setzen("1 Erstanfrage kurz", "Hallo");
        ASSERT_FALSE(st.ok());
        EXPECT_TRUE(enthaelt(st.text(), "Speichern abgelehnt")) << st.text();
    }
    EXPECT_EQ(lesen(pfad), inhalt);
    // The failed attempt must not leave a partial copy behind either.
    EXPECT_EQ(kopien(tmp.pfad()).size(), 0u);
    // With the limit gone, the same call first makes up the missing copy and then replaces the
    // file.
    ASSERT_TRUE(d->setzen("1 Erstanfrage kurz", "Hallo").ok());
    ASSERT_EQ(kopien(tmp.pfad(), "vorlagen.json.kaputt_").size(), 1u);
    EXPECT_EQ(lesen(kopien(tmp.pfad())[0]), inhalt);
    EXPECT_EQ(laden(pfad).at("1 Erstanfrage kurz"), "Hallo");
}

// A second window (or program) saved the templates while this one had them open: what each
// changed is kept; where both changed the same template this side wins and the other's file is
// kept beside; this window's own later saves are no foreign change.
TEST(Vorlagen, WasEinAnderesProgrammDazwischenSchriebBleibtErhalten) {
    TempOrdner tmp;
    const auto pfad = tmp / "vorlagen.json";
    // Both objects load before either changes anything, so they start from the same starter set.
    Vorlagendatei fenster = Vorlagendatei::laden(pfad);
    Vorlagendatei zweites = Vorlagendatei::laden(pfad);
    ASSERT_TRUE(zweites.setzen("7 Aus dem zweiten Fenster", "Hallo {name}").ok());

    // fenster has not seen the new template 7 yet. The two changes touch different names, so they
    // are merged on disk and in memory without a copy.
    ASSERT_TRUE(fenster.setzen("1 Erstanfrage kurz", "Servus {name}").ok());
    EXPECT_TRUE(fenster.fremd_beiseite().empty());
    EXPECT_EQ(laden(pfad).at("1 Erstanfrage kurz"), "Servus {name}");
    EXPECT_EQ(laden(pfad).at("7 Aus dem zweiten Fenster"), "Hallo {name}");
    EXPECT_EQ(fenster.vorlagen().at("7 Aus dem zweiten Fenster"), "Hallo {name}");

    ASSERT_TRUE(zweites.setzen("5 Nachfassen", "Und?").ok());
    // Taken before fenster saves, as this is the state the fremd_ copy must hold.
    const std::string fremd = lesen(pfad);
    // Both sides have now changed "5 Nachfassen" since fenster last saved, which makes it a real
    // conflict.
    ASSERT_TRUE(fenster.setzen("5 Nachfassen", "Noch da?").ok());
    ASSERT_EQ(fenster.fremd_beiseite().size(), 1u);
    EXPECT_EQ(lesen(fenster.fremd_beiseite()[0]), fremd);
    EXPECT_TRUE(std::regex_match(fenster.fremd_beiseite()[0].filename().string(),
                                 std::regex(R"(vorlagen\.json\.fremd_\d{8}_\d{6})")));
    EXPECT_EQ(laden(pfad).at("5 Nachfassen"), "Noch da?");

    // The file is still as fenster left it, so this save finds no foreign change and the count
    // stays at one.
    ASSERT_TRUE(fenster.setzen("1 Erstanfrage kurz", "Moin {name}").ok());
    EXPECT_EQ(fenster.fremd_beiseite().size(), 1u);
    EXPECT_TRUE(zweites.fremd_beiseite().empty());
    EXPECT_EQ(kopien(tmp.pfad(), "vorlagen.json.").size(), 1u) << "nothing else set aside";
}
