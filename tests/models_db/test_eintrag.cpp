/*
 * Checks the model record at its edges: label translation, display text, repair of bad input, and
 * the JSON and CSV forms that walk the field table. Most tests loop over rows of input and
 * expected output and name the row on failure, so a new case usually needs just a new row. The
 * field table is the shared reference: its key order is pinned once as a literal list, and other
 * tests then compare written JSON against the table itself. Stored values stay German; English
 * appears in labels and as accepted input.
 */
#include <gtest/gtest.h>

#include <functional>

#include "models_db/austausch.h"
#include "models_db/eintrag.h"
#include "models_db/felder.h"
#include "models_db/intern/json_form.h"

using namespace models_db;
using J = nlohmann::ordered_json;

namespace {

// Returns the keys in the order they were written. This works because J is the ordered JSON type;
// the default nlohmann type sorts keys alphabetically, and the order checks below would lose their
// meaning.
std::vector<std::string> schluessel_von(const J& e) {
    std::vector<std::string> s;
    for (const auto& [k, v] : e.items()) s.push_back(k);
    return s;
}

// The keys of the field table, in its order.
std::vector<std::string> tabelle() {
    std::vector<std::string> s;
    for (const auto& feld : FELDER) s.emplace_back(feld.schluessel);
    return s;
}

}  // namespace

// Lookups never fail. An unknown language such as "fr" gives the stored German key, and an unknown
// key such as "Unbekannt" comes back unchanged, so a foreign value in a record still shows as
// text.
TEST(Labels, SprachenUndUnbekannteSchluessel) {
    EXPECT_EQ(status_label("Zugesagt", "en"), "Agreed");
    EXPECT_EQ(status_label("Zugesagt"), "Zugesagt");
    EXPECT_EQ(status_label("Zugesagt", "fr"), "Zugesagt");
    EXPECT_EQ(status_label("Unbekannt", "en"), "Unbekannt");
    EXPECT_EQ(art_label("Pay", "en"), "Paid");
    EXPECT_EQ(bereich_label("Dessous", "en"), "Lingerie");
    EXPECT_EQ(bereich_label("Teilakt", "en"), "Partial nude");
}

TEST(Labels, ListenStehenInKanonischerReihenfolge) {
    auto en = status_labels("en");
    // Must be fatal: front(), back() and en[6] below would read outside the vector if the list
    // came back too short.
    ASSERT_EQ(en.size(), STATUS_LISTE.size());
    EXPECT_EQ(en.front(), "Idea");
    EXPECT_EQ(en.back(), "Cancelled");
    // A position in the middle is checked as well as both ends, so two labels swapped inside the
    // list can be noticed. Translation must keep the position: label i belongs to entry i of
    // STATUS_LISTE.
    EXPECT_EQ(en[6], "Photos delivered");
    EXPECT_EQ(status_labels("de"), STATUS_LISTE);
    EXPECT_EQ(art_labels("en"), (std::vector<std::string>{"TFP", "Paid", "TFP or paid", "open"}));
    EXPECT_EQ(art_labels("xx"), ART_LISTE);
}

// Each key of the table reaches its own member of the record, in every format that walks the
// table: an entry that differs from the defaults in one member differs under that key only,
// and reads back from CSV and the collection file as it was.
TEST(Felder, JederSchluesselZeigtAufSeinFeld) {
    // The order is spelled out here on purpose. Other tests take their expected keys from
    // tabelle(), so they would follow a reordered table without failing; adding or moving a field
    // means changing this list too.
    EXPECT_EQ(tabelle(), (std::vector<std::string>{
                             "id", "name", "portalname", "portal", "profil_url", "ort", "art",
                             "status", "bereiche", "erstkontakt", "wiedervorlage", "vertrag_ok",
                             "alter_geprueft", "shooting_ordner", "notizen", "verlauf"}));
    // One row per key of the table. The setter must give the member a value that differs from its
    // default, otherwise no key changes and the row fails. A new field needs a row here, as
    // nothing compares the number of rows with the table.
    struct Fall {
        const char* schluessel;
        std::function<void(Eintrag&)> setzen;
    } faelle[] = {
        {"id", [](Eintrag& e) { e.id = 9; }},
        {"name", [](Eintrag& e) { e.name = "Nora"; }},
        {"portalname", [](Eintrag& e) { e.portalname = "nora_k"; }},
        {"portal", [](Eintrag& e) { e.portal = "Kartei"; }},
        {"profil_url", [](Eintrag& e) { e.profil_url = "example.org/nora"; }},
        {"ort", [](Eintrag& e) { e.ort = "Bonn"; }},
        {"art", [](Eintrag& e) { e.art = "Pay"; }},
        {"status", [](Eintrag& e) { e.status = "Zugesagt"; }},
        {"bereiche", [](Eintrag& e) { e.bereiche = {"Akt"}; }},
        {"erstkontakt", [](Eintrag& e) { e.erstkontakt = "2026-01-02"; }},
        {"wiedervorlage", [](Eintrag& e) { e.wiedervorlage = "2026-03-04"; }},
        {"vertrag_ok", [](Eintrag& e) { e.vertrag_ok = true; }},
        {"alter_geprueft", [](Eintrag& e) { e.alter_geprueft = true; }},
        {"shooting_ordner", [](Eintrag& e) { e.shooting_ordner = "/shoot/nora"; }},
        {"notizen", [](Eintrag& e) { e.notizen = "Notiz"; }},
        {"verlauf",
         [](Eintrag& e) {
             e.verlauf = {{"2026-05-06", "Anruf"}};
         }},
    };
    // Baseline for the comparison: an untouched record in JSON form. Its keys must include those
    // of every changed record, because standard is const and operator[] on a const JSON object may
    // not be used with a missing key.
    const J standard = intern::als_json(Eintrag{});
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.schluessel);
        Eintrag e;
        f.setzen(e);
        const J j = intern::als_json(e);
        std::vector<std::string> anders;
        for (const auto& [k, v] : j.items())
            if (v != standard[k]) anders.push_back(k);
        // Exactly one key may differ. If, say, "ort" were wired to the portal member, setting ort
        // would change no key or the wrong one, and a member written under two keys would give two
        // entries.
        EXPECT_EQ(anders, std::vector<std::string>{f.schluessel});
        EXPECT_EQ(intern::aus_json(j), e);
        // The CSV trip starts from the record, not from its JSON, so it tests the CSV writer and
        // reader on their own. The values are all valid ones, since repair on reading would
        // otherwise change them.
        const Eingelesen csv = csv_lesen(csv_text({e}));
        ASSERT_EQ(csv.eintraege.size(), 1u);
        EXPECT_EQ(csv.eintraege[0].second, e);
    }
}

TEST(Felder, AnzeigeJeArtUndSprache) {
    Eintrag e = leerer_eintrag(4);
    e.name = " Anna ";
    e.status = "Zugesagt";
    e.bereiche = {"Dessous", "Akt"};
    e.wiedervorlage = "2026-09-01";
    e.vertrag_ok = true;
    e.verlauf = {{"2026-01-02", "zwei"}, {"2026-01-01", "eins"}};
    struct Fall {
        // Held by reference so the row refers to the table's own entry and no copy is made.
        const Feld& feld;
        const char* de;
        const char* en;
    } faelle[] = {
        {feld("id"), "4", "4"},
        {feld("name"), " Anna ", " Anna "},
        {feld("status"), "Zugesagt", "Agreed"},
        {feld("art"), "TFP", "TFP"},
        {feld("bereiche"), "Dessous, Akt", "Lingerie, Nude"},
        {feld("wiedervorlage"), "01.09.2026", "01.09.2026"},
        {feld("erstkontakt"), "", ""},
        {feld("vertrag_ok"), "ja", "yes"},
        {feld("alter_geprueft"), "nein", "no"},
        {feld("verlauf"), "02.01.2026  zwei\n01.01.2026  eins\n",
         "02.01.2026  zwei\n01.01.2026  eins\n"},
    };
    for (const auto& f : faelle) {
        // Without a language argument the text is German. Dates look the same in both languages,
        // an empty date stays empty, and the name keeps its outer spaces. Each history line ends
        // in a newline, including the last.
        EXPECT_EQ(anzeige(f.feld, e), f.de) << f.feld.schluessel;
        EXPECT_EQ(anzeige(f.feld, e, "en"), f.en) << f.feld.schluessel;
    }
    // Compares addresses: both lookups must return the same table entry. They differ in how a miss
    // is reported, here as a null pointer, and keys are case-sensitive.
    EXPECT_EQ(feld_von("wiedervorlage"), &feld("wiedervorlage"));
    EXPECT_EQ(feld_von("Wiedervorlage"), nullptr);
    // Input may be the label of either language, with outer spaces and any case, and yields the
    // stored key: " partial NUDE " becomes "Teilakt". The match is limited to the values of the
    // given field, so "Teilakt" is no valid art.
    EXPECT_EQ(kanonisch(feld("bereiche"), " partial NUDE "), "Teilakt");
    EXPECT_EQ(kanonisch(feld("art"), "Teilakt"), std::nullopt);
}

// Opening a profile: "https://" in front unless the address names http or https exactly.
TEST(Felder, ProfilAdresse) {
    for (const auto& [url, adresse] : std::vector<std::pair<std::string, std::string>>{
             {"", ""},
             {"   ", ""},
             {" example.com/anna ", "https://example.com/anna"},
             {"http://example.com", "http://example.com"},
             {"https://example.com", "https://example.com"},
             {"HTTP://example.com", "https://HTTP://example.com"}})
        EXPECT_EQ(profil_adresse(url), adresse) << url;
}

TEST(Eintrag, LeererEintragWirdMitSechzehnSchluesselnInReihenfolgeGeschrieben) {
    auto e = leerer_eintrag(7);
    EXPECT_EQ(e.id, 7);
    EXPECT_EQ(e.art, "TFP");
    EXPECT_EQ(e.status, "Idee");
    EXPECT_FALSE(e.vertrag_ok);
    EXPECT_EQ(schluessel_von(intern::als_json(e)), tabelle());
}

// Each case: raw JSON in, expected values of some keys out; every result also has exactly the
// sixteen keys in order.
TEST(Eintrag, Normalisieren) {
    // Numbers are cut toward zero (12.9 gives 12, -3.7 gives -3), while text must be a whole
    // integer after trimming, so " -5 " works and "4.5" gives 0, as do values out of range.
    // Unknown bereiche are dropped but duplicates stay. False, 0 and null become empty text,
    // whereas 12 becomes "12".
    struct Fall {
        const char* roh;
        const char* erwartet;
    } faelle[] = {
        {R"({})", R"({"id":0,"name":"","status":"Idee","art":"TFP","bereiche":[],"verlauf":[]})"},
        {R"([1,2])", R"({"id":0,"name":""})"},
        {R"("Text")", R"({"id":0})"},
        {R"(null)", R"({"id":0})"},
        {R"({"status":"Fertig","art":"Geld"})", R"({"status":"Idee","art":"TFP"})"},
        {R"({"status":"Zugesagt","art":"TFP oder Pay"})",
         R"({"status":"Zugesagt","art":"TFP oder Pay"})"},
        {R"({"status":7})", R"({"status":"Idee"})"},
        {R"({"id":12.9})", R"({"id":12})"},
        {R"({"id":-3.7})", R"({"id":-3})"},
        {R"({"id":"42"})", R"({"id":42})"},
        {R"({"id":" -5 "})", R"({"id":-5})"},
        {R"({"id":"4.5"})", R"({"id":0})"},
        {R"({"id":"x1"})", R"({"id":0})"},
        {R"({"id":"99999999999999999999"})", R"({"id":0})"},
        {R"({"id":1e300})", R"({"id":0})"},
        {R"({"id":true})", R"({"id":0})"},
        {R"({"id":[1]})", R"({"id":0})"},
        {R"({"bereiche":["Akt","Yoga","Akt",3,"akt"]})", R"({"bereiche":["Akt","Akt"]})"},
        {R"({"bereiche":"Akt"})", R"({"bereiche":[]})"},
        {R"({"verlauf":{"datum":"x"}})", R"({"verlauf":[]})"},
        {R"({"verlauf":[1,"a",{"datum":"2026-01-02","text":"Hallo","extra":1},{"text":5},{}]})",
         R"({"verlauf":[{"datum":"2026-01-02","text":"Hallo"},{"datum":"","text":"5"},{"datum":"","text":""}]})"},
        {R"({"vertrag_ok":1,"alter_geprueft":"ja"})",
         R"({"vertrag_ok":true,"alter_geprueft":true})"},
        {R"({"vertrag_ok":0,"alter_geprueft":""})",
         R"({"vertrag_ok":false,"alter_geprueft":false})"},
        {R"({"vertrag_ok":null,"alter_geprueft":[1]})",
         R"({"vertrag_ok":false,"alter_geprueft":false})"},
        {R"({"erstkontakt":"1.9.26","wiedervorlage":"31.02.2026"})",
         R"({"erstkontakt":"2026-09-01","wiedervorlage":""})"},
        {R"({"erstkontakt":"2026-09-01","wiedervorlage":"bald"})",
         R"({"erstkontakt":"2026-09-01","wiedervorlage":""})"},
        {R"({"erstkontakt":false,"wiedervorlage":20260901})",
         R"({"erstkontakt":"","wiedervorlage":""})"},
        {R"({"name":"Änne","portalname":null,"ort":false,"notizen":12,"portal":2.5})",
         R"({"name":"Änne","portalname":"","ort":"","notizen":"12","portal":"2.5"})"},
        {R"({"name":0,"shooting_ordner":{}})", R"({"name":"","shooting_ordner":""})"},
        {R"({"fremd":1,"Name":"x"})", R"({"name":""})"},
    };
    for (const auto& f : faelle) {
        // Reading does the repair; writing the result back to JSON lets the expectations be given
        // as JSON too.
        const J e = intern::als_json(intern::aus_json(J::parse(f.roh)));
        SCOPED_TRACE(f.roh);
        EXPECT_EQ(schluessel_von(e), tabelle());
        const J erwartet = J::parse(f.erwartet);
        // Only the keys named in the row are compared, so a row can stay short and show just the
        // rule it is about.
        for (const auto& [k, v] : erwartet.items()) EXPECT_EQ(e[k], v) << k;
    }
}

// The record's own repair (form input, ersetzen): the same rules on the typed fields.
TEST(Eintrag, NormalisierenRepariertDenDatensatzUndIstIdempotent) {
    Eintrag roh = leerer_eintrag(8);
    roh.status = "Fertig";
    roh.art = "Geld";
    roh.bereiche = {"Akt", "Yoga", "Akt", "akt"};
    // Day, month, two-digit year: "3.4.25" becomes 2025-04-03. The next date has the right form
    // but does not exist in the calendar, so it is emptied rather than moved into March.
    roh.erstkontakt = "3.4.25";
    roh.wiedervorlage = "31.02.2026";
    roh.name = "  Ørsted ";
    // Dates inside the history are not checked or repaired, unlike the two date fields above.
    roh.verlauf = {{"kein Datum", "Hallo"}};
    const Eintrag e = normalisieren(roh);
    EXPECT_EQ(e.status, "Idee");
    EXPECT_EQ(e.art, "TFP");
    EXPECT_EQ(e.bereiche, (std::vector<std::string>{"Akt", "Akt"}));
    EXPECT_EQ(e.erstkontakt, "2025-04-03");
    EXPECT_EQ(e.wiedervorlage, "");
    EXPECT_EQ(e.name, "  Ørsted ") << "texts are kept as they are";
    EXPECT_EQ(e.verlauf, roh.verlauf);
    // A second pass must change nothing, so callers may normalise a record again without harm.
    EXPECT_EQ(normalisieren(e), e);
    EXPECT_EQ(intern::aus_json(intern::als_json(e)), e) << "what is written reads back the same";
}

// Both names are trimmed first. The portal name is added in brackets only if it differs beyond
// upper and lower case, and that comparison also covers letters outside ASCII, as ÄNNE and änne
// show. One blank name leaves the other alone; two blank names give the placeholder.
TEST(Eintrag, Anzeigename) {
    struct Fall {
        const char* name;
        const char* portalname;
        const char* aus;
    } faelle[] = {
        {"Anna", "anna", "Anna"},        {"", "Lumi", "Lumi"},
        {"", "", "(ohne Namen)"},        {"  ", " \t", "(ohne Namen)"},
        {"Anna", "Lumi", "Anna (Lumi)"}, {" Anna ", " Lumi ", "Anna (Lumi)"},
        {"ÄNNE", "änne", "ÄNNE"},        {"Élodie", "", "Élodie"},
    };
    for (const auto& f : faelle) {
        Eintrag e = leerer_eintrag(1);
        e.name = f.name;
        e.portalname = f.portalname;
        EXPECT_EQ(anzeigename(e), f.aus) << f.name << "|" << f.portalname;
    }
}

// New lines go to the front, so index 0 is the latest addition, and the text is trimmed before it
// is stored.
TEST(Eintrag, VerlaufErgaenzen) {
    Eintrag e = leerer_eintrag(1);
    verlauf_ergaenzen(e, "  Erste Nachricht  ", "2026-01-01");
    verlauf_ergaenzen(e, "Antwort", "2026-01-05");
    ASSERT_EQ(e.verlauf.size(), 2u);
    EXPECT_EQ(e.verlauf[0], (Verlaufszeile{"2026-01-05", "Antwort"}));
    EXPECT_EQ(e.verlauf[1].text, "Erste Nachricht");

    // The copy proves that blank text leaves the whole record untouched. The no-break space counts
    // as blank here, which a plain ASCII trim would miss.
    Eintrag vorher = e;
    verlauf_ergaenzen(e, " \t\u00a0 ");
    EXPECT_EQ(e, vorher);

    // With no date given, the line is dated today.
    verlauf_ergaenzen(e, "Notiz");
    EXPECT_EQ(e.verlauf[0].datum, heute_iso());
}
