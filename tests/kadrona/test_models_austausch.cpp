// Export and import from the Models tab, and the consent mark in list, form and picker.
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <sstream>

#include "gui_hilfen.h"
#include "kadrona/culling_tab/model_waehlen.h"
#include "kadrona/models_tab/models_tab.h"
#include "models_db/austausch.h"

namespace kadrona {
namespace {

using test::Json;
using test::klick;
using test::model;

// Anna lacks both papers for a nude shoot that is set; Berta lacks the age check; Clara's shoot
// is not set yet; Dora has everything.
std::vector<Json> vier() {
    // The order counts: tests read Clara as element 2 of the file and fetch her by id 3. Anna
    // alone has a follow-up date, so the calendar export holds one entry out of four.
    return {
        model(1, "Anna",
              {{"status", "Termin steht"}, {"bereiche", {"Akt"}}, {"wiedervorlage", "2026-03-20"}}),
        model(2, "Berta",
              {{"status", "Geshootet"}, {"bereiche", {"Teilakt"}}, {"vertrag_ok", true}}),
        model(3, "Clara", {{"status", "Zugesagt"}, {"bereiche", {"Akt"}}}),
        model(4, "Dora",
              {{"status", "Bilder geliefert"},
               {"bereiche", {"Portrait", "Akt"}},
               {"vertrag_ok", true},
               {"alter_geprueft", true}}),
    };
}

// Adds to the window fixture what these tests ask of the list: whether a row carries the consent
// mark, what its tooltip says, and selecting a row by name. Rows are looked up anew on each call,
// since saving or importing can move them.
struct Austausch : test::FensterTest {
    fs::path tmp_pfad() { return tmp.pfad(); }
    QLabel* warnung() { return w<QLabel>("lbl_einwilligung"); }
    // Name column of the row with this name: its mark and its tooltip.
    bool markiert(const QString& name) {
        // indexOf gives -1 for a name that is not listed, and the invalid index made from it has
        // no data. The row would then pass for unmarked, so the check on zeile has to report it.
        const int zeile = spalte(0).indexOf(name);
        EXPECT_GE(zeile, 0) << name.toStdString();
        const auto index = tree()->model()->index(zeile, 0);
        const bool icon = !index.data(Qt::DecorationRole).value<QIcon>().isNull();
        // Icon and tooltip must come and go together; a mark without its explanation fails here,
        // whichever answer the caller expects.
        EXPECT_EQ(icon, !index.data(Qt::ToolTipRole).toString().isEmpty());
        return icon;
    }
    QString tipp(const QString& name) {
        return tree()->model()->index(spalte(0).indexOf(name), 0).data(Qt::ToolTipRole).toString();
    }
    void waehlen(const QString& name) { zeile_waehlen(spalte(0).indexOf(name)); }
};

TEST_F(Austausch, EinwilligungsmarkeKommtUndGehtMitDenHaekchen) {
    struct Sprache {
        bool englisch;
        QString anna_tipp, berta_tipp, form_beide, form_alter;
    } sprachen[] = {
        {false, "Fehlt für Teilakt/Akt: Vertrag unterschrieben, Alter geprüft (18+)",
         "Fehlt für Teilakt/Akt: Alter geprüft (18+)",
         "Achtung - für Teilakt/Akt fehlt noch: Vertrag unterschrieben, Alter geprüft (18+)",
         "Achtung - für Teilakt/Akt fehlt noch: Alter geprüft (18+)"},
        {true, "Missing for partial nude/nude: Contract signed, Age verified (18+)",
         "Missing for partial nude/nude: Age verified (18+)",
         "Attention - still missing for partial nude/nude: Contract signed, Age verified (18+)",
         "Attention - still missing for partial nude/nude: Age verified (18+)"},
    };
    // Each round starts in German and reaches English through the button, so the marks and the
    // form line must follow a switch in a running window. The old window is released before the
    // language is set and the next one starts.
    for (const auto& s : sprachen) {
        SCOPED_TRACE(s.englisch ? "en" : "de");
        dienste.meldungen.clear();
        fenster.reset();
        set_sprache("de");
        starten(vier());
        if (s.englisch) klick(test::finde<QPushButton>(fenster.get(), "sprach_knopf"));
        EXPECT_TRUE(markiert("Anna"));
        EXPECT_TRUE(markiert("Berta"));
        EXPECT_FALSE(markiert("Clara"));
        EXPECT_FALSE(markiert("Dora"));
        EXPECT_EQ(tipp("Anna"), s.anna_tipp);
        EXPECT_EQ(tipp("Berta"), s.berta_tipp);

        // The form's line follows the boxes as they are ticked; the list the stored entry.
        waehlen("Anna");
        EXPECT_TRUE(warnung()->isVisible());
        EXPECT_EQ(warnung()->text(), s.form_beide);
        klick(w<QCheckBox>("box_vertrag"));
        EXPECT_EQ(warnung()->text(), s.form_alter);
        // The ticked box is not saved yet, so the list still shows the stored entry, where both
        // papers are missing.
        EXPECT_TRUE(markiert("Anna"));
        klick(w<QCheckBox>("box_alter"));
        EXPECT_FALSE(warnung()->isVisible());
        EXPECT_TRUE(warnung()->text().isEmpty());
        // Saving brings the stored entry level with the form, and only now does the mark leave the
        // list.
        klick(w<QPushButton>("btn_speichern"));
        EXPECT_FALSE(markiert("Anna"));

        // A status before the date, or no nude area: no warning, nothing blocked.
        waehlen("Berta");
        EXPECT_EQ(warnung()->text(), s.form_alter);
        // Berta's areas stay the same while the status moves: index 3 asks for no papers yet,
        // index 4 does. The warning thus begins at "Termin steht".
        w<QComboBox>("combo_status")->setCurrentIndex(3);  // Zugesagt
        EXPECT_FALSE(warnung()->isVisible());
        w<QComboBox>("combo_status")->setCurrentIndex(4);  // Termin steht
        EXPECT_TRUE(warnung()->isVisible());
        // This click unticks Berta's only area, so nothing needs papers any more; ticking "Akt"
        // next brings the warning back.
        klick(w<QCheckBox>("bereich_Teilakt"));
        EXPECT_FALSE(warnung()->isVisible());
        klick(w<QCheckBox>("bereich_Akt"));
        EXPECT_TRUE(warnung()->isVisible());
        // Discarding returns the form to the stored status and area. Nothing was saved in between,
        // so the list kept its mark all along.
        klick(w<QPushButton>("btn_verwerfen"));
        EXPECT_EQ(warnung()->text(), s.form_alter);
        EXPECT_TRUE(markiert("Berta"));

        // The search does not know the mark.
        tippen("feld_suche", "Teilakt");
        EXPECT_EQ(spalte(0), QStringList({"Berta"}));
        EXPECT_TRUE(dienste.von("fehler").empty());
    }
}

TEST_F(Austausch, VermerkenFragtBeiFehlenderEinwilligungEinmal) {
    starten(vier());
    // Opens a picker for the same folder, selects the entry and clicks the button. The picker
    // belongs to the main window, which deletes it if nothing else does. findItems must have a
    // match, because front() on an empty list is undefined.
    auto vermerken = [&](const QString& name) {
        auto* picker =
            new ModelWaehlen(dienste, fenster->kartei(), "/shoot/2026-03", fenster.get());
        picker->show();
        auto* liste = picker->findChild<QListWidget*>("liste");
        liste->setCurrentItem(liste->findItems(name, Qt::MatchExactly).front());
        klick(picker->findChild<QPushButton*>("btn_vermerken"));
        return picker;
    };

    // Clara's "Zugesagt" would become "Geshootet" without papers: asked; no changes nothing.
    dienste.antworten = {false};
    // A QPointer turns null once its dialog is destroyed, so it would not dangle if the picker
    // went away. After a no the picker has to stay open for another choice.
    QPointer<ModelWaehlen> picker = vermerken("Clara");
    ASSERT_EQ(dienste.von("frage").size(), 1u);
    EXPECT_EQ(dienste.von("frage")[0],
              "Bei Clara fehlt für Teilakt/Akt noch: Vertrag unterschrieben, Alter geprüft "
              "(18+).\n\nOrdner trotzdem vermerken?");
    EXPECT_EQ(dienste.meldungen.back().titel, "Vermerken");
    EXPECT_EQ(fenster->kartei().sammlung().holen(3)->status, "Zugesagt");
    EXPECT_TRUE(fenster->kartei().sammlung().holen(3)->verlauf.empty());
    EXPECT_TRUE(picker->isVisible());
    picker->close();

    // Yes goes on as always.
    dienste.antworten = {true};
    vermerken("Clara");
    // The recorded questions add up over the whole test: one from the refused try and one from
    // this one. Dora must leave the count at two.
    EXPECT_EQ(dienste.von("frage").size(), 2u);
    EXPECT_EQ(fenster->kartei().sammlung().holen(3)->status, "Geshootet");
    EXPECT_EQ(fenster->kartei().sammlung().holen(3)->shooting_ordner, "/shoot/2026-03");
    EXPECT_EQ(test::models_lesen(daten)[2].at("status"), "Geshootet");

    // Dora has her papers: no question.
    vermerken("Dora");
    EXPECT_EQ(dienste.von("frage").size(), 2u);
    EXPECT_EQ(fenster->kartei().sammlung().holen(4)->shooting_ordner, "/shoot/2026-03");
}

TEST_F(Austausch, ExportAusDemTabJeNachDateityp) {
    starten(vier());
    const fs::path ordner = tmp_pfad();
    using Wahl = Dienste::Dateiwahl;
    // A name without a known ending gets the chosen type's; a known ending wins over the type.
    dienste.dateien = {Wahl{QString::fromStdString((ordner / "kontakte").string()), 0},
                       Wahl{QString::fromStdString((ordner / "termine.ics").string()), 0},
                       Wahl{QString::fromStdString((ordner / "tabelle.CSV").string()), 1}};
    for (int i = 0; i < 3; ++i) klick(w<QPushButton>("btn_exportieren"));
    ASSERT_EQ(dienste.datei_filter.size(), 3u);
    EXPECT_EQ(dienste.datei_filter[0],
              QStringList({"Kontakte - vCard 4.0 (*.vcf)", "Wiedervorlagen - iCalendar (*.ics)",
                           "Tabelle - CSV (*.csv)"}));

    const auto& sammlung = fenster->kartei().sammlung();
    // The expected texts come from the same export functions the program offers, so these checks
    // show that the right format reached the right file, not that the format itself is correct.
    const auto kopf = models_db::exportkopf(sammlung, "de");
    EXPECT_EQ(test::datei_lesen(ordner / "kontakte.vcf"),
              models_db::vcard_text(sammlung.eintraege(), kopf));
    EXPECT_EQ(test::datei_lesen(ordner / "termine.ics"),
              models_db::ics_text(sammlung.eintraege(), kopf));
    EXPECT_EQ(test::datei_lesen(ordner / "tabelle.CSV"), models_db::csv_text(sammlung.eintraege()));
    const auto infos = dienste.von("information");
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0], "4 Einträge exportiert nach\n" + (ordner / "kontakte.vcf").string());
    // The calendar counts follow-ups and not entries: only Anna has a date.
    EXPECT_EQ(infos[1], "1 Wiedervorlagen exportiert nach\n" + (ordner / "termine.ics").string());

    // Cancelled: nothing. Another file at the name: kept beside, and the box says where.
    dienste.meldungen.clear();
    // All three choices are used up, and a dialog without a choice counts as cancelled.
    klick(w<QPushButton>("btn_exportieren"));
    EXPECT_TRUE(dienste.von("information").empty());
    test::datei_schreiben(ordner / "alt.csv", "alt");
    dienste.dateien = {Wahl{QString::fromStdString((ordner / "alt.csv").string()), 2}};
    klick(w<QPushButton>("btn_exportieren"));
    ASSERT_EQ(dienste.von("information").size(), 1u);
    const std::string text = dienste.von("information")[0];
    // The box ends with the path of the kept file on a line of its own, so everything after the
    // last line break is that path.
    const auto kopie = text.substr(text.rfind('\n') + 1);
    EXPECT_TRUE(fs::path(kopie).filename().string().starts_with("alt.csv.vorher_")) << text;
    EXPECT_EQ(test::datei_lesen(kopie), "alt");
}

TEST_F(Austausch, ImportAusDemTabFuelltDieListeUndNenntDieProbleme) {
    starten(vier());
    klick(test::finde<QPushButton>(fenster.get(), "sprach_knopf"));
    std::string csv = "name;status;portal\r\nEva;Idea;\r\nanna;;\r\n";
    for (int i = 0; i < 12; ++i) csv += "Fehler" + std::to_string(i) + ";Quatsch;\r\n";
    const fs::path datei = tmp_pfad() / "tabelle.txt";
    test::datei_schreiben(datei, csv);
    dienste.dateien = {Dienste::Dateiwahl{QString::fromStdString(datei.string()), 0}};
    klick(w<QPushButton>("btn_importieren"));

    EXPECT_EQ(dienste.datei_filter.back(),
              QStringList({"Spreadsheet - CSV (*.csv *.txt)",
                           "Contacts - vCard 3.0 or 4.0 (*.vcf *.vcard)"}));
    EXPECT_TRUE(spalte(0).contains("Eva"));
    // Four entries from the start plus Eva.
    EXPECT_EQ(w<QLabel>("lbl_anzahl")->text(), "5 of 5");
    EXPECT_EQ(test::models_lesen(daten).size(), 5u);
    const auto infos = dienste.von("information");
    ASSERT_EQ(infos.size(), 1u);
    std::vector<std::string> zeilen;
    std::stringstream ein(infos[0]);
    for (std::string z; std::getline(ein, z);) zeilen.push_back(z);
    ASSERT_EQ(zeilen.size(), 13u);  // the count, a blank line, the heading, ten problems
    EXPECT_EQ(zeilen[0], "1 imported, 1 already present (skipped), 12 faulty.");
    EXPECT_EQ(zeilen[2], "Not imported:");
    EXPECT_EQ(zeilen[3], "Line 3: anna already exists - skipped");
    EXPECT_EQ(zeilen[4], "Line 4: status \"Quatsch\" is not a valid value");
    EXPECT_EQ(zeilen[12], "Line 12: status \"Quatsch\" is not a valid value");

    // A file that is no vCard, chosen as one: an error, nothing changed.
    test::datei_schreiben(tmp_pfad() / "leer.vcf", "kein vCard\r\n");
    // The import dialog has its own order of types: here 1 means vCard, where in the export it
    // means iCalendar.
    dienste.dateien = {
        Dienste::Dateiwahl{QString::fromStdString((tmp_pfad() / "leer.vcf").string()), 1}};
    klick(w<QPushButton>("btn_importieren"));
    ASSERT_EQ(dienste.von("fehler").size(), 1u);
    EXPECT_NE(dienste.von("fehler")[0].find("No vCard in the file"), std::string::npos);
    EXPECT_EQ(test::models_lesen(daten).size(), 5u);
    EXPECT_EQ(w<QPushButton>("btn_importieren")->text(), "Import …");
    EXPECT_EQ(w<QPushButton>("btn_exportieren")->text(), "Export …");
}

TEST_F(Austausch, SpeichernNenntWasEinAnderesProgrammDazwischenSchrieb) {
    const struct {
        bool englisch;
        std::string mitte;
    } faelle[] = {
        {false,
         " wurde von einem anderen Programm geändert, seit dieses Fenster sie gelesen "
         "hat. Jene Fassung ist aufbewahrt unter:\n"},
        {true,
         " was changed by another program since this window read it. That version is "
         "kept at:\n"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.englisch ? "en" : "de");
        dienste.meldungen.clear();
        fenster.reset();
        set_sprache("de");
        // The window is released before its folder goes, and the folder is emptied so that a round
        // begins without files kept from the round before.
        fs::remove_all(daten);
        starten(vier());
        if (fall.englisch) klick(test::finde<QPushButton>(fenster.get(), "sprach_knopf"));
        const fs::path datei = daten / "models.json";
        // kadrona-models imports while the window is open: merged, nothing to tell.
        auto werkzeug_importiert = [&](const std::string& name) {
            // The tool loads a collection of its own from the same file and saves through it. The
            // window's collection learns nothing of this until its next save.
            auto werkzeug = models_db::Sammlung::laden(datei);
            long long id = 0;
            models_db::Eintrag neu;
            neu.name = name;
            EXPECT_TRUE(werkzeug.neu(neu, id).ok());
        };
        // Another program changes Anna too: the window's save overrules it and says so.
        auto werkzeug_aendert_anna = [&](const std::string& notiz) {
            auto werkzeug = models_db::Sammlung::laden(datei);
            for (const auto& e : werkzeug.eintraege()) {
                if (e.name == "Anna") {
                    EXPECT_TRUE(werkzeug
                                    .eintrag_aendern(
                                        e.id, [&](models_db::Eintrag& a) { a.notizen = notiz; })
                                    .ok());
                }
            }
            // The file's content right after the foreign change is returned, so that the kept copy
            // can be compared with it byte for byte.
            return test::datei_lesen(datei);
        };
        werkzeug_importiert("Eva");
        waehlen("Anna");
        feld("ort")->setText("Bonn");
        klick(w<QPushButton>("btn_speichern"));
        EXPECT_TRUE(dienste.von("warnung").empty());
        // Four entries plus Eva: the save took in the foreign entry instead of writing the
        // window's four over it.
        EXPECT_EQ(spalte(0).size(), 5) << "the imported entry is shown after the save";

        // This time both sides change the same entry: the tool its notes, the window its place.
        const std::string vom_werkzeug = werkzeug_aendert_anna("vom Werkzeug");
        waehlen("Anna");
        feld("ort")->setText("Köln");
        klick(w<QPushButton>("btn_speichern"));
        auto warnungen = dienste.von("warnung");
        ASSERT_EQ(warnungen.size(), 1u);
        const std::string anfang = datei.string() + fall.mitte;
        ASSERT_TRUE(warnungen[0].starts_with(anfang)) << warnungen[0];
        // The message is the file's path, the fixed sentence and then the path of the kept copy;
        // cutting off the known beginning leaves that last path.
        const fs::path kopie = warnungen[0].substr(anfang.size());
        EXPECT_TRUE(kopie.filename().string().starts_with("models.json.fremd_"));
        EXPECT_EQ(test::datei_lesen(kopie), vom_werkzeug);
        EXPECT_EQ(spalte(0).size(), 5);

        // Once: the window's own saves afterwards are no news.
        klick(w<QPushButton>("btn_speichern"));
        klick(w<QPushButton>("btn_neu"));
        EXPECT_EQ(dienste.von("warnung").size(), 1u);

        // The silent save at closing tells it too.
        waehlen("Anna");
        // The edit stays unsaved in the form while the tool writes, so closing has something to
        // save and meets the changed file. The count of two includes the warning from the earlier
        // save in this round.
        feld("ort")->setText("Bremen");
        werkzeug_aendert_anna("noch einmal");
        fenster->close();
        warnungen = dienste.von("warnung");
        ASSERT_EQ(warnungen.size(), 2u);
        EXPECT_TRUE(warnungen[1].starts_with(anfang)) << warnungen[1];
        EXPECT_TRUE(dienste.von("fehler").empty());
    }
}

}  // namespace
}  // namespace kadrona
