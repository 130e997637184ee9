// Exports to vCard, iCalendar and CSV, imports from CSV and vCard, and writing the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "models_db/austausch.h"
#include "models_db/felder.h"
#include "models_db/intern/austausch_intern.h"
#include "models_db/sammlung.h"
#include "schreibgrenze.h"
#include "temp_ordner.h"

using namespace models_db;
using testhilfe::lesen;
using testhilfe::schreiben;
using testhilfe::TempOrdner;
namespace fs = std::filesystem;

namespace {

// Everything that is hard for the formats: non-ASCII names, separators and quotes in notes,
// values a spreadsheet would run as formulas, no name at all, ids with gaps out of order.
std::vector<Eintrag> bunte_eintraege() {
    // This entry fills the ordinary fields. Its notes hold a comma, quotes, a semicolon, a line
    // break and a backslash at once, so one value exercises the CSV quoting as well as the vCard
    // and iCalendar escaping.
    Eintrag a = leerer_eintrag(3);
    a.name = "Zoë Ångström";
    a.portalname = "zoe_a";
    a.portal = "Model-Kartei";
    a.profil_url = "model-kartei.de/zoe";
    a.ort = "Köln";
    a.art = "Pay";
    a.status = "Termin steht";
    a.bereiche = {"Portrait", "Akt"};
    a.erstkontakt = "2026-02-01";
    a.wiedervorlage = "2026-03-12";
    a.vertrag_ok = true;
    a.notizen = "Mag Low-Key, \"dunkle\" Sets;\nBegleitung: ja, Freundin\\Schwester";
    // The order inside the history matters: the calendar test expects the first item, the one of
    // 2026-03-01, in the event's description and nothing of the second.
    a.verlauf = {{"2026-03-01", "Antwort: \"gern\", am 12."},
                 {"2026-02-01", "Anschreiben kopiert (1 Erstanfrage kurz)"}};

    // No name, no portal name and no follow-up date: the vCard export needs a placeholder for this
    // entry and the calendar export leaves it out, which is why three entries give three cards but
    // two events.
    Eintrag b = leerer_eintrag(7);
    b.notizen = "=SUMME(A1:A9)";
    b.ort = "-";
    // The apostrophe belongs to the value. It is also the mark the CSV export puts before
    // formulas, so the export has to double it for the import to give this one back.
    b.portal = "'Zitat";
    b.shooting_ordner = "@home";

    Eintrag c = leerer_eintrag(1);
    // The blanks around the name are deliberate: CSV must bring them back unchanged, while the
    // vCard import and the calendar title give the trimmed name.
    c.name = " 李小龙 ";
    c.portalname = "Lumi";
    // A finished status together with a follow-up date, so that the calendar test gets a cancelled
    // event next to a confirmed one.
    c.status = "Abgesagt";
    c.wiedervorlage = "2026-01-01";
    c.alter_geprueft = true;
    c.shooting_ordner = "C:\\Shootings\\neu 2026";
    // The first text contains a line break and the second is empty. Both have to survive being
    // packed into the single history cell of a CSV row.
    c.verlauf = {{"2026-01-05", "Shooting-Ordner: /shoot/a\nzweite Zeile"}, {"2026-01-04", ""}};
    // The ids run 3, 7, 1. An export that sorted them, or an import that renumbered them, would
    // fail the comparisons that expect this order.
    return {a, b, c};
}

Exportkopf kopf(std::string sprache = "de") {
    Exportkopf k;
    k.kennung = "/home/foto/daten/models.json";
    // The time is fixed instead of taken from the clock, so exports are reproducible byte for
    // byte. It reappears as 20260310T090507Z in REV and DTSTAMP.
    k.stand = std::chrono::sys_days{std::chrono::year{2026} / 3 / 10} + std::chrono::hours{9} +
              std::chrono::minutes{5} + std::chrono::seconds{7};
    k.sprache = std::move(sprache);
    return k;
}

// The physical lines of a vCard or iCalendar text (without CRLF); fails on a bare LF.
std::vector<std::string> physische_zeilen(const std::string& text) {
    std::vector<std::string> zeilen;
    // Each round takes the text up to the next CRLF and goes on two bytes behind it: "A\r\nB\r\n"
    // gives "A" and "B", an empty text gives no line.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t ende = text.find("\r\n", pos);
        EXPECT_NE(ende, std::string::npos) << "text does not end in CRLF";
        // EXPECT_NE records the failure but does not stop. Without this break the position would
        // be computed from npos; the unterminated rest is left out of the result.
        if (ende == std::string::npos) break;
        zeilen.push_back(text.substr(pos, ende - pos));
        EXPECT_EQ(zeilen.back().find('\n'), std::string::npos) << zeilen.back();
        pos = ende + 2;
    }
    return zeilen;
}

// Undoes the folding: a line starting with a blank continues the one before, and just that one
// blank is dropped. "NOTE:ab" followed by "  c" therefore becomes "NOTE:ab c". A blank at the
// start of the very first line has nothing to continue and stays a line of its own.
std::vector<std::string> entfaltet(const std::string& text) {
    std::vector<std::string> logisch;
    for (const auto& z : physische_zeilen(text)) {
        if (!z.empty() && z.front() == ' ' && !logisch.empty())
            logisch.back() += z.substr(1);
        else
            logisch.push_back(z);
    }
    return logisch;
}

// Returns what follows the prefix, in the order of the lines, so comparing with a list checks the
// number and order of the properties too. Pass it unfolded lines, or a long value ends at its
// first fold. The colon belongs in the prefix: "N:" does not match "NOTE:" or "NICKNAME:".
std::vector<std::string> mit_anfang(const std::vector<std::string>& zeilen,
                                    const std::string& anfang) {
    std::vector<std::string> treffer;
    for (const auto& z : zeilen)
        if (z.starts_with(anfang)) treffer.push_back(z.substr(anfang.size()));
    return treffer;
}

// Reduces the messages to their line numbers, duplicates included, so that one comparison covers
// how many there are, where they point and their order.
std::vector<std::size_t> zeilen_von(const std::vector<Importmeldung>& meldungen) {
    std::vector<std::size_t> zeilen;
    for (const auto& m : meldungen) zeilen.push_back(m.zeile);
    return zeilen;
}

}  // namespace

// Spreadsheets skip leading blanks and line breaks before a formula and read the full-width
// signs as the plain ones: such values are defused too, and read back as they were.
TEST(Austausch, CsvSchuetztFormelnHinterLeerraumUndInVollerBreite) {
    // The values cover blanks before a sign, full-width signs, and harmless texts, among them
    // "a=b" with its sign in the middle. Some literals are split because a \x escape takes in as
    // many hex digits as follow: "\x9D" directly followed by "1+1" would be read as one number too
    // large for a char.
    const struct {
        std::string wert;
        bool geschuetzt;
    } faelle[] = {
        {"  =1+1", true},
        {"\n=HYPERLINK(1)", true},
        {" \t@SUMME(A1)", true},
        {"\xC2\xA0+1", true},      // no-break space
        {"\xE3\x80\x80-1", true},  // ideographic space
        {"\xEF\xBC\x9D"
         "1+1",
         true},  // ＝
        {"\xEF\xBC\x8B"
         "1",
         true},  // ＋
        {"\xEF\xBC\x8D"
         "1",
         true},  // －
        {"\xEF\xBC\xA0"
         "x",
         true},  // ＠
        {"  Termin 1", false},
        {"a=b", false},
        {"\xEF\xBC\xA1", false},  // Ａ
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.wert);
        Eintrag e;
        e.id = 1;
        e.name = "N";
        e.notizen = fall.wert;
        const std::string csv = csv_text({e});
        // The cell may stand bare or in quotes, the latter for instance when the value has a line
        // break, so the apostrophe is looked for directly after the comma and after the opening
        // quote.
        const bool geschuetzt = csv.find(",'" + fall.wert) != std::string::npos ||
                                csv.find(",\"'" + fall.wert) != std::string::npos;
        EXPECT_EQ(geschuetzt, fall.geschuetzt) << csv;

        TempOrdner tmp;
        schreiben(tmp / "export.csv", csv);
        Sammlung leer(tmp / "daten" / "models.json");
        Importbericht bericht;
        ASSERT_TRUE(importieren(leer, Format::csv, tmp / "export.csv", bericht).ok());
        ASSERT_EQ(leer.eintraege().size(), 1u);
        // Exporting again reveals a guard that was not removed: an apostrophe left in the value
        // would itself be doubled on the second export, and the bytes would differ.
        EXPECT_EQ(csv_text(leer.eintraege()), csv) << "read back as written";
    }
}

// The encoding is decided for the whole file; one stray byte does not turn it into mojibake.
TEST(Austausch, KodierungDerEinfuhr) {
    const std::string j_ue = "J\xC3\xBC";  // "Jü"
    // One lone \xFC with no valid UTF-8 sequence in the file makes it Windows-1252. In the rows
    // where valid sequences such as \xC3\xBC also occur, the file stays UTF-8 and the stray byte
    // becomes U+FFFD.
    const struct {
        const char* was;
        bool vcard;
        std::string text;
        std::string name;
        std::vector<std::size_t> ersetzt;  // lines reported with bytes that are no UTF-8
    } faelle[] = {
        {"BOM und ein falsches Byte",
         false,
         "\xEF\xBB\xBFname\r\n" + j_ue + "rgen\xFF\r\n",
         j_ue + "rgen\xEF\xBF\xBD",
         {2}},
        {"UTF-8 mit einem falschen Byte",
         false,
         "name,ort\r\n" + j_ue + "rgen,K\xC3\xB6ln\x80\r\n\xC3\x84nne,\xFF\r\n",
         j_ue + "rgen",
         {2, 3}},
        {"Windows-1252", false, "name\r\nJ\xFCrgen\r\n", j_ue + "rgen", {}},
        {"vCard mitten im Zeichen gefaltet",
         true,
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:J\xC3\r\n \xBCrgen\r\nNOTE:\xC3\xA4\r\n \xFF\r\n"
         "END:VCARD\r\n",
         j_ue + "rgen",
         {6}},
        {"vCard mit BOM",
         true,
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" +
             j_ue + "rgen\r\nEND:VCARD\r\n",
         j_ue + "rgen",
         {}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const Eingelesen e = fall.vcard ? vcard_lesen(fall.text) : csv_lesen(fall.text);
        ASSERT_EQ(e.unlesbar, Unlesbar::nein);
        ASSERT_GE(e.eintraege.size(), 1u);
        EXPECT_EQ(e.eintraege[0].second.name, fall.name);
        // Each such line is told by its number; its row is imported all the same.
        std::vector<std::size_t> gemeldet;
        for (const auto& m : e.meldungen)
            if (m.art == Importmeldung::Art::nicht_utf8) gemeldet.push_back(m.zeile);
        EXPECT_EQ(gemeldet, fall.ersetzt);
        EXPECT_EQ(e.fehlerhaft, 0u);
    }
    Importmeldung ersetzt;
    ersetzt.art = Importmeldung::Art::nicht_utf8;
    ersetzt.zeile = 7;
    EXPECT_EQ(meldung_text(ersetzt, "de"),
              "Zeile 7: Zeichen, die kein gültiges UTF-8 sind, wurden als \xEF\xBF\xBD übernommen");
    for (const std::string& bom : {std::string("\xFF\xFE"), std::string("\xFE\xFF")}) {
        // The length 8 is needed because the text contains zero bytes; built from the pointer
        // alone, the string would end after "n". The two bytes of the mark are enough for the
        // verdict, as the single "B" in the next call shows.
        EXPECT_EQ(csv_lesen(bom + std::string("n\0a\0m\0e\0", 8)).unlesbar, Unlesbar::utf16);
        EXPECT_EQ(vcard_lesen(bom + "B").unlesbar, Unlesbar::utf16);
    }
    EXPECT_NE(unlesbar_text(Unlesbar::utf16, "de").find("bitte als UTF-8 speichern"),
              std::string::npos);
}

TEST(Austausch, CsvZurueckGelesenGibtDieselbenBytes) {
    const auto original = bunte_eintraege();
    // This text is the reference for the whole round trip: it is imported, exported from memory,
    // and exported once more from the saved file, and the bytes must agree both times.
    const std::string csv = csv_text(original);
    ASSERT_TRUE(
        csv.starts_with("\xef\xbb\xbfid,name,portalname,portal,profil_url,ort,art,status,"
                        "bereiche,erstkontakt,wiedervorlage,vertrag_ok,alter_geprueft,"
                        "shooting_ordner,notizen,verlauf\r\n"));
    // Formula starts are defused for spreadsheets, quotes doubled, areas joined by ", ".
    EXPECT_NE(csv.find(",'=SUMME(A1:A9),"), std::string::npos);
    // A value that already starts with an apostrophe gets a second one. The import removes one, so
    // "''Zitat" comes back as "'Zitat"; without the doubling, the value's own apostrophe would be
    // lost.
    EXPECT_NE(csv.find(",''Zitat,"), std::string::npos);
    EXPECT_NE(csv.find("\"Portrait, Akt\""), std::string::npos);
    EXPECT_NE(csv.find("\"Mag Low-Key, \"\"dunkle\"\" Sets;\nBegleitung"), std::string::npos);

    TempOrdner tmp;
    schreiben(tmp / "export.csv", csv);
    Sammlung leer(tmp / "daten" / "models.json");
    Importbericht bericht;
    ASSERT_TRUE(importieren(leer, Format::csv, tmp / "export.csv", bericht).ok());
    EXPECT_EQ(bericht.importiert, 3u);
    EXPECT_EQ(bericht.fehlerhaft, 0u);
    // Ids come back as they were: each is free in an empty collection.
    EXPECT_EQ(bericht.neue_ids, (std::vector<long long>{3, 7, 1}));
    // Compares whole entries, so the blanks around the third name, the empty history text and the
    // line breaks must have survived as well.
    EXPECT_EQ(leer.eintraege(), original);
    EXPECT_EQ(csv_text(leer.eintraege()), csv);
    // Loads from disk instead of using the object in memory, which proves that the import saved
    // the collection and that nothing is lost in the JSON either.
    EXPECT_EQ(csv_text(Sammlung::laden(tmp / "daten" / "models.json").eintraege()), csv);

    // With semicolons, as spreadsheets set to German expect: quoted where a semicolon stands.
    const std::string mit_semikolon = csv_text(original, ';');
    EXPECT_TRUE(mit_semikolon.starts_with("\xef\xbb\xbfid;name;portalname;portal;"));
    EXPECT_NE(mit_semikolon.find(";\"Mag Low-Key, \"\"dunkle\"\" Sets;\nBegleitung"),
              std::string::npos);
    // The joined areas stand without quotes here, unlike in the comma version, because a comma is
    // no longer a separator in this file.
    EXPECT_NE(mit_semikolon.find(";Portrait, Akt;"), std::string::npos);
    // The separator is not passed on: the reader has to find out from the text itself that
    // semicolons are in use.
    const Eingelesen ein = csv_lesen(mit_semikolon);
    EXPECT_TRUE(ein.meldungen.empty());
    ASSERT_EQ(ein.eintraege.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ(ein.eintraege[i].second, original[i]) << i;
}

TEST(Austausch, CsvWieEineTabellenkalkulationSieSchreibt) {
    TempOrdner tmp;
    Sammlung s(tmp / "models.json");
    Eintrag anna;
    // Lower case on purpose: the row "Anna" in the table must be recognised as this entry although
    // the spelling differs.
    anna.name = "anna";
    long long id = 0;
    ASSERT_TRUE(s.neu(anna, id).ok());

    // Semicolons, no byte-order mark, Windows-1252, German dates and words, labels of either
    // language, a line break inside a quoted cell, an unknown column, blank rows.
    const std::string csv =
        "Name;Status;Wiedervorlage;Bereiche;Vertrag_OK;Notizen;Farbe\r\n"
        "J\xfcrgen;Zugesagt;12.03.26;Portrait, Akt;WAHR;\"Zeile 1\r\nZeile 2\";blau\r\n"
        "Anna;Agreed;;;FALSCH;;\r\n"
        "Berta;Irgendwas;;;;;\r\n"
        ";;;;;;\r\n"
        "Carla;Idee;31.02.2026;;;;\r\n"
        "Dora;;;Yoga;;;\r\n"
        "Eva;;;;vielleicht;;\r\n"
        "Fritz;Idee\r\n"
        "Gabi;Date set;2026-04-01;Teilakt;ja;\x84Hallo\x93;\r\n"
        ";;;;;;\r\n";
    schreiben(tmp / "tabelle.csv", csv);
    Importbericht bericht;
    ASSERT_TRUE(importieren(s, Format::csv, tmp / "tabelle.csv", bericht).ok());
    EXPECT_EQ(bericht.importiert, 3u);
    EXPECT_EQ(bericht.doppelt, 1u);
    EXPECT_EQ(bericht.fehlerhaft, 4u);
    EXPECT_EQ(zeilen_von(bericht.meldungen), (std::vector<std::size_t>{4, 5, 7, 8, 9, 10}));
    using Art = Importmeldung::Art;
    EXPECT_EQ(bericht.meldungen[0].art, Art::doppelt);
    // A status that is no known label rejects the whole row, as do the unknown area, the unclear
    // yes/no value and the short row after it. These are the four faulty ones; Carla's bad date is
    // not among them.
    EXPECT_EQ(bericht.meldungen[1].spalte, "status");
    // An unreadable date costs the row only that date.
    EXPECT_EQ(bericht.meldungen[2].art, Art::datum_weggelassen);
    EXPECT_EQ(
        meldung_text(bericht.meldungen[2], "de"),
        "Zeile 7: wiedervorlage \"31.02.2026\" ist kein Datum - ohne dieses Datum importiert");
    EXPECT_EQ(bericht.meldungen[3].wert, "Yoga");
    EXPECT_EQ(bericht.meldungen[4].spalte, "vertrag_ok");
    EXPECT_EQ(bericht.meldungen[5].art, Art::feldzahl);
    EXPECT_EQ(meldung_text(bericht.meldungen[5], "de"), "Zeile 10: 2 Felder, die Kopfzeile hat 7");
    EXPECT_EQ(meldung_text(bericht.meldungen[1], "en"),
              "Line 5: status \"Irgendwas\" is not a valid value");
    EXPECT_EQ(meldung_text(bericht.meldungen[0], "de"),
              "Zeile 4: Anna ist schon vorhanden - übersprungen");

    // The table has no id column and "anna" already holds 1, so the three imported rows, Jürgen,
    // Carla and Gabi, get the next numbers. Rejected rows use up no id.
    ASSERT_EQ(bericht.neue_ids, (std::vector<long long>{2, 3, 4}));
    EXPECT_EQ(s.holen(3)->name, "Carla");
    EXPECT_EQ(s.holen(3)->wiedervorlage, "");
    const Eintrag& juergen = *s.holen(2);
    EXPECT_EQ(juergen.name, "Jürgen");
    EXPECT_EQ(juergen.status, "Zugesagt");
    // Written as 12.03.26 in the table: day first, the two-digit year taken as 2026, and stored in
    // ISO form.
    EXPECT_EQ(juergen.wiedervorlage, "2026-03-12");
    EXPECT_EQ(juergen.bereiche, (std::vector<std::string>{"Portrait", "Akt"}));
    EXPECT_TRUE(juergen.vertrag_ok);
    EXPECT_EQ(juergen.notizen, "Zeile 1\r\nZeile 2");
    // The table has no column for this field, so the entry keeps the default.
    EXPECT_EQ(juergen.art, "TFP");
    const Eintrag& gabi = *s.holen(4);
    // Either language is accepted on the way in, but the German key is what is stored: "Date set"
    // becomes "Termin steht".
    EXPECT_EQ(gabi.status, "Termin steht");
    // In Windows-1252 the bytes \x84 and \x93 are the low and high quotation marks. Read as
    // Latin-1 they would have become control characters.
    EXPECT_EQ(gabi.notizen, "„Hallo“");

    // Saved once, with a backup of the file before.
    EXPECT_EQ(Sammlung::laden(tmp / "models.json").eintraege(), s.eintraege());
    // The iterator throws if the folder does not exist, so a missing backup fails the test as
    // surely as a second one does.
    std::size_t sicherungen = 0;
    for ([[maybe_unused]] const auto& d : fs::directory_iterator(tmp / "sicherung")) ++sicherungen;
    EXPECT_EQ(sicherungen, 1u);
}

TEST(Austausch, CsvDieNichtGelesenWerdenKann) {
    struct Fall {
        std::string text;
        Unlesbar unlesbar;
        std::vector<std::size_t> zeilen;
    } faelle[] = {
        {"", Unlesbar::leer, {}},
        {"\xef\xbb\xbf\r\n  \r\n", Unlesbar::leer, {}},
        {"Vorname,Nachname\r\nAnna,Muster\r\n", Unlesbar::keine_spalte, {}},
        // Only the header: a readable file with nothing in it.
        {"name,status\r\n", Unlesbar::nein, {}},
        // A quote that is never closed takes the rest of the file with it.
        {"name,notizen\nA,\"x\nB,y\n", Unlesbar::nein, {2}},
        {"name\tstatus\nA\tIdee\nB\tQuatsch\n", Unlesbar::nein, {3}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        const Eingelesen e = csv_lesen(f.text);
        EXPECT_EQ(e.unlesbar, f.unlesbar);
        EXPECT_EQ(zeilen_von(e.meldungen), f.zeilen);
    }
    EXPECT_EQ(unlesbar_text(Unlesbar::keine_spalte, "en"),
              "No known column in the header row (expected are columns such as name, portalname, "
              "portal).");
}

TEST(Austausch, VcardFaltetUndMaskiertNachRfc6350) {
    Eintrag lang = leerer_eintrag(5);
    lang.name = "Anna";
    lang.portalname = "anna_k";
    // Two-byte characters, so that a fold at 75 octets would cut one in half.
    lang.notizen = "x;" + std::string(40, ',');
    for (int i = 0; i < 80; ++i) lang.notizen += "ä";
    lang.notizen += "\nEnde\\";
    lang.ort = "Köln";
    lang.profil_url = "model-kartei.de/anna";
    lang.bereiche = {"Dessous", "Akt"};
    lang.status = "Zugesagt";
    Eintrag ohne = leerer_eintrag(6);
    ohne.profil_url = "http://alt.example/x";

    const std::string text = vcard_text({lang, ohne}, kopf("en"));
    for (const auto& z : physische_zeilen(text)) {
        // size() counts bytes, which is what the limit of 75 octets means; the blank at the start
        // of a continuation line is included.
        EXPECT_LE(z.size(), 75u) << z;
        if (!z.empty() && z.front() == ' ') {
            // UTF-8 continuation bytes have the top bits 10, so masking with 0xc0 gives 0x80. "ä"
            // is C3 A4: a fold between the two would put A4 behind the blank, and A4 & C0 is 80.
            // For a line of just one blank, z[1] is the terminating zero, which std::string allows
            // to be read.
            EXPECT_NE(static_cast<unsigned char>(z[1]) & 0xc0, 0x80) << "fold inside a character";
        }
    }
    const auto zeilen = entfaltet(text);
    EXPECT_EQ(mit_anfang(zeilen, "BEGIN:VCARD").size(), 2u);
    EXPECT_EQ(mit_anfang(zeilen, "VERSION:"), (std::vector<std::string>{"4.0", "4.0"}));
    // The expected value is built from its escaped parts. With "NOTE:" it has 5 + 3 + 80 + 160 + 8
    // = 256 octets. Three physical lines hold at most 75 + 74 + 74 = 223, so the property is
    // folded at least three times, in both the escaped commas and the two-byte letters.
    std::string notiz = "x\\;";
    for (int i = 0; i < 40; ++i) notiz += "\\,";
    for (int i = 0; i < 80; ++i) notiz += "ä";
    notiz += "\\nEnde\\\\";
    // One NOTE for two cards: the entry without notes writes no such line, and the same goes for
    // NICKNAME and ADR below.
    EXPECT_EQ(mit_anfang(zeilen, "NOTE:"), std::vector<std::string>{notiz});
    EXPECT_EQ(mit_anfang(zeilen, "FN:"), (std::vector<std::string>{"Anna", "(ohne Namen)"}));
    EXPECT_EQ(mit_anfang(zeilen, "N:"), (std::vector<std::string>{";Anna;;;", ";;;;"}));
    EXPECT_EQ(mit_anfang(zeilen, "NICKNAME:"), std::vector<std::string>{"anna_k"});
    EXPECT_EQ(mit_anfang(zeilen, "URL:"),
              (std::vector<std::string>{"https://model-kartei.de/anna", "http://alt.example/x"}));
    // ADR has seven components separated by semicolons, and the town is the fourth.
    EXPECT_EQ(mit_anfang(zeilen, "ADR:"), std::vector<std::string>{";;;Köln;;;"});
    // The status comes first, then the areas, in the language of the export. These commas separate
    // list items and are therefore not escaped, unlike those in NOTE.
    EXPECT_EQ(mit_anfang(zeilen, "CATEGORIES:"),
              (std::vector<std::string>{"Agreed,Lingerie,Nude", "Idea"}));
    EXPECT_EQ(mit_anfang(zeilen, "REV:"),
              (std::vector<std::string>{"20260310T090507Z", "20260310T090507Z"}));
    // The text was exported with "en" while kopf() here defaults to "de". The UIDs agree because
    // they depend on the collection's identifier and the entry's id, not on the language.
    EXPECT_EQ(mit_anfang(zeilen, "UID:"), (std::vector<std::string>{vcard_uid(kopf().kennung, 5),
                                                                    vcard_uid(kopf().kennung, 6)}));
}

TEST(Austausch, UidsBleibenJeEintragGleich) {
    // The RFC 4122 example namespace for DNS names, checked against Python's uuid.uuid5.
    const std::array<std::uint8_t, 16> dns = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                              0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    EXPECT_EQ(intern::uuid_v5(dns, "python.org"), "886313e1-3b8a-5372-9b90-0c9aee199e5d");

    const std::string k = kopf().kennung;
    EXPECT_TRUE(vcard_uid(k, 3).starts_with("urn:uuid:"));
    EXPECT_EQ(vcard_uid(k, 3), vcard_uid(std::string(k), 3));
    EXPECT_NE(vcard_uid(k, 3), vcard_uid(k, 4));
    EXPECT_NE(vcard_uid(k, 3), vcard_uid("/anderswo/models.json", 3));
    // The first nine characters are "urn:uuid:". They are cut off so that the prefix alone cannot
    // make the card's UID and the event's UID differ.
    EXPECT_NE(ics_uid(k, 3), vcard_uid(k, 3).substr(9));

    // Editing an entry changes its card, never its UID.
    auto eintraege = bunte_eintraege();
    // Taken before the entry is edited. Both lists come from complete exports, so a UID that took
    // in the name or the follow-up date would show up as a difference.
    const auto vorher = mit_anfang(entfaltet(vcard_text(eintraege, kopf())), "UID:");
    eintraege[0].name = "Zoe";
    eintraege[0].wiedervorlage = "2026-05-01";
    EXPECT_EQ(mit_anfang(entfaltet(vcard_text(eintraege, kopf())), "UID:"), vorher);
    // Ids 3 and 1 in the order of the entries; 7 is missing because it has no follow-up date.
    EXPECT_EQ(mit_anfang(entfaltet(ics_text(eintraege, kopf())), "UID:"),
              (std::vector<std::string>{ics_uid(k, 3), ics_uid(k, 1)}));
}

TEST(Austausch, IcsEinGanztagsterminJeWiedervorlage) {
    const std::string text = ics_text(bunte_eintraege(), kopf("en"));
    EXPECT_TRUE(text.starts_with("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:"));
    EXPECT_TRUE(text.ends_with("END:VCALENDAR\r\n"));
    const auto zeilen = entfaltet(text);
    // The nameless entry has no follow-up date: two events.
    EXPECT_EQ(mit_anfang(zeilen, "DTSTART;VALUE=DATE:"),
              (std::vector<std::string>{"20260312", "20260101"}));
    // The end of an all-day event is exclusive in iCalendar: a follow-up on 12 March ends on the
    // 13th.
    EXPECT_EQ(mit_anfang(zeilen, "DTEND;VALUE=DATE:"),
              (std::vector<std::string>{"20260313", "20260102"}));
    EXPECT_EQ(
        mit_anfang(zeilen, "SUMMARY:"),
        (std::vector<std::string>{"Follow-up: Zoë Ångström (zoe_a)", "Follow-up: 李小龙 (Lumi)"}));
    // The description is the translated status, then the first history item with its date in
    // day.month.year form. The line break inside the text and the comma are escaped, the quotes
    // are not.
    EXPECT_EQ(mit_anfang(zeilen, "DESCRIPTION:Status: "),
              (std::vector<std::string>{
                  "Date set\\n01.03.2026  Antwort: \"gern\"\\, am 12.",
                  "Cancelled\\n05.01.2026  Shooting-Ordner: /shoot/a\\nzweite Zeile"}));
    // The finished entry's event is cancelled and rings no bell.
    EXPECT_EQ(mit_anfang(zeilen, "STATUS:"), (std::vector<std::string>{"CONFIRMED", "CANCELLED"}));
    // Counted from the start of an all-day event, which is midnight, so the reminder comes at nine
    // in the morning. One trigger for two events: the cancelled one has none.
    EXPECT_EQ(mit_anfang(zeilen, "TRIGGER;RELATED=START:"), std::vector<std::string>{"PT9H"});
    EXPECT_EQ(mit_anfang(zeilen, "DTSTAMP:"),
              (std::vector<std::string>{"20260310T090507Z", "20260310T090507Z"}));
    EXPECT_EQ(mit_anfang(entfaltet(ics_text(bunte_eintraege(), kopf("de"))), "SUMMARY:")[0],
              "Wiedervorlage: Zoë Ångström (zoe_a)");
}

TEST(Austausch, VcardWieTelefoneSieSchreiben) {
    const std::string text =
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "N:Schmidt;Anna;Maria;;\r\n"
        "NICKNAME:anna_s,Annie\r\n"
        "item1.URL;type=pref:http\\://example.com/anna\r\n"
        "item1.X-ABLabel:Profil\r\n"
        "ADR;TYPE=HOME:;;Hauptstr. 1;Berlin;;10115;Germany\r\n"
        "NOTE:Erste Zeile\\nzweite\\, mit Komma und so lang\\, dass sie gefaltet wi\r\n"
        " rd\r\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\n"  // bare line feeds, and FN wins over N
        "VERSION:4.0\n"
        "FN:Berta B.\n"
        "N:B.;Berta;;;\n"
        "END:VCARD\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Alt\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Q\r\nNOTE;ENCODING=QUOTED-PRINTABLE:=C3=A4\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kaputt\r\nkeine Eigenschaft\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Offen\r\n";
    const Eingelesen e = vcard_lesen(text);
    ASSERT_EQ(e.unlesbar, Unlesbar::nein);
    ASSERT_EQ(e.eintraege.size(), 2u);
    const Eintrag& anna = e.eintraege[0].second;
    // The number paired with an entry is the line of its BEGIN:VCARD, so the second card below is
    // at 12.
    EXPECT_EQ(e.eintraege[0].first, 1u);
    // The card has no FN. The name is put together from N, whose components are family, given and
    // additional name: "Schmidt;Anna;Maria" is turned round to "Anna Maria Schmidt".
    EXPECT_EQ(anna.name, "Anna Maria Schmidt");
    // NICKNAME is a list, of which the first item is taken.
    EXPECT_EQ(anna.portalname, "anna_s");
    // Neither the group "item1." nor the parameter after the name may hide the property, and the
    // escaped colon must be undone. The label of the same group and the photo are passed over
    // without a message.
    EXPECT_EQ(anna.profil_url, "http://example.com/anna");
    EXPECT_EQ(anna.ort, "Berlin");
    // Unfolding removes the line end and one blank, so "wi" and "rd" join into one word; \n and \,
    // are then turned back into a line break and a comma.
    EXPECT_EQ(anna.notizen, "Erste Zeile\nzweite, mit Komma und so lang, dass sie gefaltet wird");
    EXPECT_EQ(e.eintraege[1].second.name, "Berta B.");
    EXPECT_EQ(e.eintraege[1].first, 12u);

    using Art = Importmeldung::Art;
    ASSERT_EQ(e.meldungen.size(), 4u);
    EXPECT_EQ(e.meldungen[0].art, Art::version);
    EXPECT_EQ(e.meldungen[0].zeile, 17u);
    EXPECT_EQ(e.meldungen[1].art, Art::kodierung);
    EXPECT_EQ(e.meldungen[2].art, Art::zeile_unlesbar);
    EXPECT_EQ(meldung_text(e.meldungen[2], "de"), "Zeile 26: vCard mit unlesbarer Zeile 29");
    EXPECT_EQ(e.meldungen[3].art, Art::karte_offen);
    EXPECT_EQ(e.meldungen[3].zeile, 31u);
    // Four cards are dropped, each with one message: the old version, the quoted-printable note,
    // the unreadable line and the card that never ends. The two good cards before them are still
    // delivered.
    EXPECT_EQ(e.fehlerhaft, 4u);

    EXPECT_EQ(vcard_lesen("Name,Status\r\nAnna,Idee\r\n").unlesbar, Unlesbar::keine_karte);
}

TEST(Austausch, EigeneVcardKommtAlsDieselbenFelderZurueck) {
    const auto eintraege = bunte_eintraege();
    const Eingelesen e = vcard_lesen(vcard_text(eintraege, kopf()));
    ASSERT_EQ(e.eintraege.size(), eintraege.size());
    // Even the card of the nameless entry is read back without complaint, and the loop expects an
    // empty name for it, so the placeholder in FN must not be taken for a name.
    EXPECT_TRUE(e.meldungen.empty());
    for (std::size_t i = 0; i < eintraege.size(); ++i) {
        const Eintrag& vorher = eintraege[i];
        const Eintrag& nachher = e.eintraege[i].second;
        SCOPED_TRACE(vorher.name);
        EXPECT_EQ(nachher.name, trimmen(vorher.name));
        EXPECT_EQ(nachher.portalname, vorher.portalname);
        // The address is compared in its completed form, because the export adds the scheme and
        // the original spelling cannot be recovered from the card.
        EXPECT_EQ(nachher.profil_url, profil_adresse(vorher.profil_url));
        EXPECT_EQ(nachher.ort, vorher.ort);
        EXPECT_EQ(nachher.notizen, vorher.notizen);
        EXPECT_EQ(nachher.portal, vorher.portal);
    }
}

// An address book shows FN and sorts by N: the name as written, split only where it is clear.
TEST(Austausch, VcardNameUndAnzeigename) {
    // In the first three rows the last word becomes the family name. A particle such as "von", a
    // digit or an "&" makes the split unclear, and then the whole name goes into the given-name
    // component with the family name left empty. With no name at all, FN shows the portal name and
    // N has five empty components.
    const struct {
        const char* name;
        const char* portalname;
        const char* fn;
        const char* n;
    } faelle[] = {
        {"Lena Hoffmann", "lena.h.foto", "Lena Hoffmann", "Hoffmann;Lena;;;"},
        {"Anna Maria Schmidt", "", "Anna Maria Schmidt", "Schmidt;Anna Maria;;;"},
        {"Jürgen Groß-Öztürk", "", "Jürgen Groß-Öztürk", "Groß-Öztürk;Jürgen;;;"},
        {"Lena", "", "Lena", ";Lena;;;"},
        {"Lena von Berg", "", "Lena von Berg", ";Lena von Berg;;;"},
        {"Studio 54", "", "Studio 54", ";Studio 54;;;"},
        {"Lena & Tom", "", "Lena & Tom", ";Lena & Tom;;;"},
        {"", "lena.h.foto", "lena.h.foto", ";;;;"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Eintrag e = leerer_eintrag(1);
        e.name = f.name;
        e.portalname = f.portalname;
        const std::string text = vcard_text({e}, kopf());
        const auto zeilen = entfaltet(text);
        EXPECT_EQ(mit_anfang(zeilen, "FN:"), std::vector<std::string>{f.fn});
        EXPECT_EQ(mit_anfang(zeilen, "N:"), std::vector<std::string>{f.n});
        // And back: the same name, never the portal name in its place.
        const Eingelesen ein = vcard_lesen(text);
        ASSERT_EQ(ein.eintraege.size(), 1u);
        // The last row is the critical one: its FN holds the portal name, yet the name must come
        // back empty, or each round trip would turn a portal name into a real one.
        EXPECT_EQ(ein.eintraege[0].second.name, f.name);
        EXPECT_EQ(ein.eintraege[0].second.portalname, f.portalname);
    }
}

#ifndef _WIN32
// A link, a pipe or a device at the target is refused before anything is read or written there:
// reading a pipe would wait forever, and the rename would put a plain file in their place.
TEST(Austausch, ExportNurInGewoehnlicheDateien) {
    TempOrdner tmp;
    Sammlung s(tmp / "models.json", bunte_eintraege());
    // The content is known beforehand, so that a write passing through the link would be noticed
    // at the end.
    schreiben(tmp / "echt.csv", "alt");
    fs::create_symlink(tmp / "echt.csv", tmp / "verknuepft.csv");
    // The target of this link does not exist. fs::exists follows links and would report the path
    // as free, so this case fails if the check does not look at the link itself.
    fs::create_symlink(tmp / "fehlt.csv", tmp / "ins_leere.csv");
    // Nobody opens the other end of the pipe, so an export that opened it in the ordinary way
    // would hang here instead of failing.
    ASSERT_EQ(mkfifo((tmp / "rohr").c_str(), 0600), 0);
    const struct {
        fs::path ziel;
        const char* meldung;
    } faelle[] = {
        {tmp / "verknuepft.csv", "symbolische Verknüpfung"},
        {tmp / "ins_leere.csv", "symbolische Verknüpfung"},
        {tmp / "rohr", "keine gewöhnliche Datei"},
        {"/dev/null", "keine gewöhnliche Datei"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.ziel.string());
        Exportbericht b;
        const datei::Status st = exportieren(s, Format::csv, fall.ziel, kopf(), b);
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.text().find(fall.meldung), std::string::npos) << st.text();
        // No copy was set aside either: the refusal comes before the step that saves the previous
        // content.
        EXPECT_TRUE(b.vorher.empty());
    }
    EXPECT_TRUE(fs::is_symlink(tmp / "verknuepft.csv"));
    EXPECT_TRUE(fs::is_symlink(tmp / "ins_leere.csv"));
    EXPECT_EQ(lesen(tmp / "echt.csv"), "alt");
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(tmp / "fehlt.csv"));
    EXPECT_EQ(fs::status(tmp / "rohr").type(), fs::file_type::fifo);

    // Standard output gets the same text a file gets.
    Exportbericht b;
    std::string text;
    ASSERT_TRUE(export_text(s, Format::csv, kopf(), b, text).ok());
    EXPECT_EQ(text, csv_text(s.eintraege()));
    EXPECT_EQ(b.anzahl, 3u);
}
#else
// The test exists under the same name here, so a Windows run lists it as skipped with its reason
// instead of not showing it.
TEST(Austausch, ExportNurInGewoehnlicheDateien) {
    GTEST_SKIP() << "its targets are a symbolic link, a named pipe (mkfifo) and /dev/null: "
                    "Windows has no mkfifo, and neither MinGW's std::filesystem nor Wine makes "
                    "symbolic links";
}
#endif

TEST(Austausch, ExportErsetztNieUngesehen) {
    TempOrdner tmp;
    Sammlung s(tmp / "models.json", bunte_eintraege());
    // The collection must be on disk before the exports, since the later check compares the bytes
    // of models.json with what was saved here.
    ASSERT_TRUE(s.speichern().ok());
    const std::string sammlung_vorher = lesen(tmp / "models.json");
    const fs::path ziel = tmp / "kontakte.vcf";

    Exportbericht b;
    ASSERT_TRUE(exportieren(s, Format::vcard, ziel, kopf(), b).ok());
    EXPECT_EQ(b.anzahl, 3u);
    EXPECT_EQ(lesen(ziel), vcard_text(s.eintraege(), kopf()));

    // The same entries and the same fixed time give the same bytes as the file already there, so
    // nothing is replaced and no copy is made. With a running clock REV would differ and this case
    // could not occur.
    ASSERT_TRUE(exportieren(s, Format::vcard, ziel, kopf(), b).ok());
    EXPECT_TRUE(b.unveraendert);
    EXPECT_TRUE(b.vorher.empty());

    // A different file there is copied aside, then replaced.
    schreiben(ziel, "fremd");
    ASSERT_TRUE(exportieren(s, Format::vcard, ziel, kopf(), b).ok());
    ASSERT_FALSE(b.vorher.empty());
    EXPECT_EQ(lesen(b.vorher), "fremd");
    // The copy keeps the full name of the target including its extension and adds to it, so it can
    // be matched to the file it came from.
    EXPECT_TRUE(b.vorher.filename().string().starts_with("kontakte.vcf.vorher_"));
    EXPECT_EQ(lesen(ziel), vcard_text(s.eintraege(), kopf()));

    // The collection file is never an export's target.
    for (const fs::path& sammlung : {tmp / "models.json", tmp / "." / "models.json"}) {
        const datei::Status st = exportieren(s, Format::csv, sammlung, kopf(), b);
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(lesen(tmp / "models.json"), sammlung_vorher);
    }

    // Nothing to export: no file, rather than an empty calendar.
    Sammlung ohne_wv(tmp / "andere.json", {leerer_eintrag(1)});
    // An export with nothing in it is not an error: the status is ok, and the caller learns from
    // b.leer that no file was written.
    ASSERT_TRUE(exportieren(ohne_wv, Format::ics, tmp / "leer.ics", kopf(), b).ok());
    EXPECT_TRUE(b.leer);
    EXPECT_FALSE(fs::exists(tmp / "leer.ics"));

    // A full disk: the target keeps what it held.
    schreiben(ziel, "alt");
    {
        testhilfe::Schreibgrenze voll(100);
        EXPECT_FALSE(exportieren(s, Format::csv, ziel, kopf(), b).ok());
    }
    EXPECT_EQ(lesen(ziel), "alt");
}

// A card carrying the UID of an entry of this collection is that entry, even from an older
// export without the portal or after its name was changed in an address book.
TEST(Austausch, VcardImportErkenntEintraegeAnDerUid) {
    TempOrdner tmp;
    Eintrag lena = leerer_eintrag(4);
    lena.name = "Lena Hoffmann";
    lena.portalname = "lena.h.foto";
    lena.portal = "Instagram";
    Sammlung s(tmp / "models.json", {lena});
    // Built from the same two inputs as in an export, the collection's identifier and the id 4, so
    // the cards below carry the UID this collection itself would write.
    const std::string uid = vcard_uid(sammlung_kennung(s.pfad()), 4);
    // The first card has an old form of the display name, the second a changed name and no
    // nickname, so only the UID can identify them. The third has the right name and nickname but a
    // foreign UID and no portal.
    schreiben(tmp / "alt.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + uid +
                                   "\r\nFN:Lena Hoffmann (lena.h.foto)\r\nNICKNAME:lena.h.foto\r\n"
                                   "END:VCARD\r\n"
                                   "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" +
                                   uid +
                                   "\r\nFN:Lena H.\r\nEND:VCARD\r\n"
                                   "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:urn:uuid:fremd\r\n"
                                   "FN:Lena Hoffmann\r\nNICKNAME:lena.h.foto\r\nEND:VCARD\r\n");
    Importbericht bericht;
    ASSERT_TRUE(importieren(s, Format::vcard, tmp / "alt.vcf", bericht).ok());
    EXPECT_EQ(bericht.doppelt, 2u);
    // A foreign card without the portal is another entry as far as anything can tell.
    EXPECT_EQ(bericht.importiert, 1u);
    ASSERT_EQ(s.eintraege().size(), 2u);
    EXPECT_EQ(s.eintraege()[1].portal, "");
}

TEST(Austausch, ImportNimmtFreieIdsUndSpeichertOderNimmtZurueck) {
    TempOrdner tmp;
    Sammlung s(tmp / "models.json", {leerer_eintrag(1), leerer_eintrag(5)});
    ASSERT_TRUE(s.speichern().ok());
    std::vector<Eintrag> neue(4);
    neue[0].id = 3;  // free: kept
    neue[1].id = 5;  // taken: the next one
    neue[2].id = 0;  // none: the next one
    neue[3].id = 3;  // taken by the first new one
    neue[0].status = "quatsch";
    std::vector<long long> ids;
    ASSERT_TRUE(s.aufnehmen(neue, ids).ok());
    // With 1 and 5 present, 3 is free and kept. 5 is taken, so the entry gets 6, one above the
    // highest; 0 means no id and gives 7; the second 3 collides with the first new entry and gives
    // 8. Ids given out earlier in the same call therefore count as taken.
    EXPECT_EQ(ids, (std::vector<long long>{3, 6, 7, 8}));
    // An unknown status is replaced by the default here. That differs from the CSV import, which
    // rejects such a row before it gets this far.
    EXPECT_EQ(s.holen(3)->status, "Idee");

    // auto makes this a copy, not a reference; otherwise the comparison below would hold the
    // collection against itself.
    const auto vorher = s.eintraege();
    const std::string datei_vorher = lesen(tmp / "models.json");
    schreiben(tmp / "neu.csv", "name\r\nNeu\r\n");
    Importbericht bericht;
    {
        testhilfe::Schreibgrenze voll(10);
        EXPECT_FALSE(importieren(s, Format::csv, tmp / "neu.csv", bericht).ok());
    }
    // After a failed save, the memory, the file and the count in the report must agree again: the
    // new entry is taken back and not left waiting for the next save.
    EXPECT_EQ(s.eintraege(), vorher);
    EXPECT_EQ(lesen(tmp / "models.json"), datei_vorher);
    EXPECT_EQ(bericht.importiert, 0u);

    // Too large: refused before anything is read.
    schreiben(tmp / "gross.csv", "name\r\n");
    // One byte above the limit is the smallest size that must be refused. Extending the file this
    // way avoids building such a large text in memory.
    fs::resize_file(tmp / "gross.csv", IMPORT_HOECHSTENS + 1);
    Importbericht gross;
    const datei::Status st = importieren(s, Format::csv, tmp / "gross.csv", gross);
    EXPECT_FALSE(st.ok());
    // The particular code is checked because any other failure, such as an unreadable table, would
    // also make ok() false.
    EXPECT_EQ(st.code(), std::errc::file_too_large);
}

TEST(Austausch, SchluesselAusLabelsJederSprache) {
    // Surrounding blanks and upper or lower case do not matter, and labels of both languages lead
    // to the same German key.
    EXPECT_EQ(status_schluessel(" date SET "), "Termin steht");
    EXPECT_EQ(status_schluessel("zugesagt"), "Zugesagt");
    EXPECT_EQ(status_schluessel("Agreed"), "Zugesagt");
    // Only a whole label counts: "Zusage" resembles "Zugesagt", but similarity is not enough, and
    // the caller gets nullopt instead of a guess.
    EXPECT_EQ(status_schluessel("Zusage"), std::nullopt);
    EXPECT_EQ(art_schluessel("TFP or paid"), "TFP oder Pay");
    EXPECT_EQ(bereich_schluessel("Partial nude"), "Teilakt");
    EXPECT_EQ(bereich_schluessel("AKT"), "Akt");
}
