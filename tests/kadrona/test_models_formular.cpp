// The model form: what each action does to unsaved edits, committing, history, small actions,
// failing saves.
#include <QPushButton>
#include <QSignalSpy>

#include "gui_hilfen.h"
#include "kadrona/models_tab/models_tab.h"
#include "schreibgrenze.h"

namespace kadrona {
namespace {

using test::Json;
using test::klick;
using test::model;

// Today is 2026-03-10. Anna is listed first (due), Berta second.
std::vector<Json> zwei() {
    // Anna's past follow-up date puts her in row 0, so a test starting from here has her in the
    // form at once and reaches Berta with zeile_waehlen(1).
    return {
        model(1, "Anna", {{"wiedervorlage", "2026-03-01"}, {"status", "Angeschrieben"}}),
        model(2, "Berta", {{"wiedervorlage", "2026-04-01"}}),
    };
}

struct Formular : test::FensterTest {
    QPushButton* knopf(const char* name) { return w<QPushButton>(name); }
    void speichern() { klick(knopf("btn_speichern")); }
    QPlainTextEdit* notizen() { return w<QPlainTextEdit>("txt_notizen"); }
    QPlainTextEdit* verlauf() { return w<QPlainTextEdit>("txt_verlauf"); }
};

// The buttons count from today, not from the date in the field: 10 March plus 14 days gives
// 24.03.2026, although Anna's field held 01.03.2026. "Verwerfen" then fills the form from the
// entry again, which still has the old date.
TEST_F(Formular, WiedervorlageKnoepfeAendernNurDasFeld) {
    starten(zwei());
    klick(knopf("btn_wv_14"));
    EXPECT_EQ(feld("wiedervorlage")->text(), "24.03.2026");
    klick(knopf("btn_verwerfen"));
    EXPECT_EQ(feld("wiedervorlage")->text(), "01.03.2026");

    klick(knopf("btn_wv_30"));
    EXPECT_EQ(feld("wiedervorlage")->text(), "09.04.2026");
    // A second button replaces the first one's result instead of adding to it: 7 days from 10
    // March is 17.03., not 16.04. The entry in memory keeps its date until something commits the
    // form.
    klick(knopf("btn_wv_7"));
    EXPECT_EQ(feld("wiedervorlage")->text(), "17.03.2026");
    EXPECT_EQ(fenster->kartei().sammlung().holen(1)->wiedervorlage, "2026-03-01");
}

// Switching, searching, filtering, "Neu" and closing all save what the form holds; a failed
// save keeps the entry current with what was typed.
TEST_F(Formular, AusstehendeAenderungGehtNieVerloren) {
    starten(zwei());
    notizen()->setPlainText("Ruft zurück");
    klick(w<QCheckBox>("box_vertrag"));
    zeile_waehlen(1);
    EXPECT_EQ(feld("name")->text(), "Berta");
    EXPECT_EQ(gespeichert("Anna").at("notizen"), "Ruft zurück");
    EXPECT_EQ(gespeichert("Anna").at("vertrag_ok"), true);
    zeile_waehlen(spalte(0).indexOf("Anna"));
    EXPECT_EQ(notizen()->toPlainText(), "Ruft zurück");
    EXPECT_TRUE(w<QCheckBox>("box_vertrag")->isChecked());

    // The typed history line counts as typed too.
    feld("ort")->setText("Ulm");
    w<QLineEdit>("feld_neue_zeile")->setText("Telefoniert");
    // The commit comes before the list is filtered: Anna no longer matches "Berta" and leaves the
    // list, yet her place and the history line, which was not entered with the button, are stored.
    tippen("feld_suche", "Berta");
    EXPECT_EQ(gespeichert("Anna").at("ort"), "Ulm");
    EXPECT_EQ(gespeichert("Anna").at("verlauf").back().at("text"), "Telefoniert");
    EXPECT_EQ(feld("name")->text(), "Berta");

    feld("ort")->setText("Jena");
    w<QComboBox>("combo_status_filter")->setCurrentIndex(2);
    EXPECT_EQ(gespeichert("Berta").at("ort"), "Jena");

    tippen("feld_suche", "");
    w<QComboBox>("combo_status_filter")->setCurrentIndex(0);
    zeile_waehlen(spalte(0).indexOf("Berta"));
    feld("ort")->setText("Gera");
    klick(knopf("btn_neu"));
    EXPECT_EQ(gespeichert("Berta").at("ort"), "Gera");

    // Only "Verwerfen" drops an edit.
    feld("name")->setText("Clara");
    klick(knopf("btn_verwerfen"));
    zeile_waehlen(spalte(0).indexOf("Anna"));
    // The third entry is the one "Neu" stored. Dropping the name "Clara" does not remove that
    // entry; it keeps the typed name from being committed when Anna is selected.
    EXPECT_EQ(test::models_lesen(daten).size(), 3u);
    EXPECT_EQ(spalte(0).count("Clara"), 0);
}

#ifndef _WIN32
TEST_F(Formular, MisslungenesSpeichernBeimWechselnBehaeltDasGetippte) {
    starten(zwei());
    feld("ort")->setText("Ulm");
    {
        testhilfe::Schreibgrenze voll(10);
        zeile_waehlen(1);
    }
    ASSERT_EQ(dienste.von("fehler").size(), 1u);
    // Both sides must go back to Anna, the current id and the highlighted row. With Berta
    // highlighted over Anna's text, the user would take the edit for Berta's.
    EXPECT_EQ(models()->aktuelle_id(), 1);
    EXPECT_EQ(spalte(0)[gewaehlte_zeile()], "Anna");
    EXPECT_EQ(feld("ort")->text(), "Ulm");
    zeile_waehlen(1);
    EXPECT_EQ(gespeichert("Anna").at("ort"), "Ulm");
    EXPECT_EQ(feld("name")->text(), "Berta");
}
#endif

TEST_F(Formular, DatumWirdBeimSpeichernGelesenOderGeleert) {
    struct Fall {
        QString getippt;
        std::string gespeichert;
        QString angezeigt;
    };
    // Dates are read day first or year first and stored as year-month-day. What is no date, such
    // as "morgen" or 31 February, is stored as empty rather than kept as text or rolled over into
    // March.
    const Fall faelle[] = {
        {"1.9.26", "2026-09-01", "01.09.2026"},
        {"2026-9-1", "2026-09-01", "01.09.2026"},
        {"morgen", "", ""},
        {"31.02.2026", "", ""},
        {"", "", ""},
    };
    starten(zwei());
    for (const auto& f : faelle) {
        // Anna's row is looked up by name because her date moves her: with 2026-09-01 she comes
        // after Berta's 2026-04-01 and stands in row 1. The cases also build on one another, so
        // "morgen" has to clear the September date saved before it.
        zeile_waehlen(spalte(0).indexOf("Anna"));
        feld("wiedervorlage")->setText(f.getippt);
        feld("erstkontakt")->setText(f.getippt);
        speichern();
        auto anna = gespeichert("Anna");
        EXPECT_EQ(anna.at("wiedervorlage"), f.gespeichert) << f.getippt.toStdString();
        EXPECT_EQ(anna.at("erstkontakt"), f.gespeichert) << f.getippt.toStdString();
        zeile_waehlen(spalte(0).indexOf("Anna"));
        EXPECT_EQ(feld("wiedervorlage")->text(), f.angezeigt);
    }
}

TEST_F(Formular, SpeichernSammeltAllesKanonischUndGetrimmtEin) {
    starten(zwei());
    // English is switched on first so that shown and stored words differ: index 3 reads "Agreed"
    // but must be written as "Zugesagt", or the file would depend on the language.
    klick(w<QPushButton>("sprach_knopf"));
    feld("name")->setText("  Anna Maria \t");
    feld("portalname")->setText("anna_m");
    feld("profil_url")->setText(" example.com/anna ");
    w<QComboBox>("combo_status")->setCurrentIndex(3);
    EXPECT_EQ(w<QComboBox>("combo_status")->currentText(), "Agreed");
    w<QComboBox>("combo_art")->setCurrentIndex(2);
    // Clicked in the order Akt, Portrait, but expected as Portrait, Akt: the stored order is fixed
    // and does not follow the clicks.
    klick(w<QCheckBox>("bereich_Akt"));
    klick(w<QCheckBox>("bereich_Portrait"));
    klick(w<QCheckBox>("box_alter"));
    notizen()->setPlainText("  erste Zeile\nzweite Zeile\n\n\n");
    speichern();

    auto anna = gespeichert("Anna Maria");
    EXPECT_EQ(anna.at("portalname"), "anna_m");
    EXPECT_EQ(anna.at("profil_url"), "example.com/anna");
    EXPECT_EQ(anna.at("status"), "Zugesagt");
    EXPECT_EQ(anna.at("art"), "TFP oder Pay");
    EXPECT_EQ(anna.at("bereiche"), Json::array({"Portrait", "Akt"}));
    EXPECT_EQ(anna.at("alter_geprueft"), true);
    EXPECT_EQ(anna.at("vertrag_ok"), false);
    EXPECT_EQ(anna.at("notizen"), "erste Zeile\nzweite Zeile");
    EXPECT_EQ(notizen()->toPlainText(), "erste Zeile\nzweite Zeile");
    EXPECT_EQ(w<QLabel>("lbl_model_status")->text(), "saved");
}

TEST_F(Formular, HinweisBleibtAuchWennDerEintragDieListeVerlaesstUndVerschwindet) {
    starten(zwei());
    w<QComboBox>("combo_status_filter")->setCurrentIndex(2);  // Angeschrieben: Anna only
    // The form's box has no entry for "all", so its numbers are one lower than the filter's: Idee
    // is 0 here and 1 in the filter.
    w<QComboBox>("combo_status")->setCurrentIndex(0);         // Idee
    speichern();
    EXPECT_EQ(gespeichert("Anna").at("status"), "Idee");
    // Saving makes Anna fail the filter, so the refill empties the list. The message must outlast
    // that refill, or the user would not learn that the save worked.
    EXPECT_EQ(tree()->model()->rowCount(), 0);
    auto* hinweis = w<QLabel>("lbl_model_status");
    EXPECT_EQ(hinweis->text(), "gespeichert");

    w<QComboBox>("combo_status_filter")->setCurrentIndex(0);
    zeile_waehlen(1);  // Berta
    EXPECT_EQ(hinweis->text(), "");
    speichern();
    EXPECT_EQ(hinweis->text(), "gespeichert");
    // Without further input the message goes away by itself; the macro runs the event loop until
    // the text is empty or 4 seconds have passed.
    QTRY_COMPARE_WITH_TIMEOUT(hinweis->text(), QString(), 4000);
}

TEST_F(Formular, VerlaufszeileSpeichertFormularMitUndStehtOben) {
    starten(std::vector<Json>{model(
        1, "Anna", {{"verlauf", Json::array({{{"datum", "2026-01-02"}, {"text", "alt"}}})}})});
    auto* neue_zeile = w<QLineEdit>("feld_neue_zeile");
    neue_zeile->setText("   ");
    klick(knopf("btn_eintragen"));
    // A save that replaces an existing file puts the old one into "sicherung", so a missing folder
    // shows that the blank line caused no save at all.
    EXPECT_FALSE(std::filesystem::exists(daten / "sicherung"));

    feld("ort")->setText("Bonn");
    neue_zeile->setText("  Telefoniert ");
    // Return in the field enters the line as the button does, and the unsaved place goes into the
    // same save. The newest line goes in front, with today's date, and the field is emptied for
    // the next one.
    QTest::keyClick(neue_zeile, Qt::Key_Return);
    auto anna = gespeichert("Anna");
    EXPECT_EQ(anna.at("ort"), "Bonn");
    EXPECT_EQ(anna.at("verlauf"), Json::parse(R"([{"datum":"2026-03-10","text":"Telefoniert"},
                                                  {"datum":"2026-01-02","text":"alt"}])"));
    EXPECT_EQ(verlauf()->toPlainText(), "10.03.2026  Telefoniert\n02.01.2026  alt\n");
    EXPECT_TRUE(verlauf()->isReadOnly());
    EXPECT_EQ(neue_zeile->text(), "");
}

TEST_F(Formular, AnschreibenUebernimmtFormularNurImSpeicher) {
    starten(zwei());
    const std::string vorher = test::datei_lesen(daten / "models.json");
    feld("name")->setText("Anna Neu");
    klick(knopf("btn_anschreiben"));
    auto fenster_liste = fenster->findChildren<QWidget*>("anschreiben_fenster");
    ASSERT_EQ(fenster_liste.size(), 1);
    EXPECT_EQ(fenster_liste[0]->windowTitle(), "Anschreiben - Anna Neu");
    fenster_liste[0]->close();
    // "Verwerfen" goes back to the entry in memory, not to the file. The composer has already
    // taken the typed name into memory, so the name stays while models.json is unchanged to the
    // byte.
    klick(knopf("btn_verwerfen"));
    EXPECT_EQ(feld("name")->text(), "Anna Neu");
    EXPECT_EQ(test::datei_lesen(daten / "models.json"), vorher);
}

TEST_F(Formular, ProfilAdresseBekommtNurOhneSchemaHttps) {
    starten(zwei());
    const std::pair<QString, std::vector<std::string>> faelle[] = {
        {"", {}},
        {"   ", {}},
        {" example.com/anna ", {"https://example.com/anna"}},
        {"http://example.com", {"http://example.com"}},
        {"https://example.com", {"https://example.com"}},
        {"HTTP://example.com", {"https://HTTP://example.com"}},
    };
    for (const auto& [text, erwartet] : faelle) {
        dienste.geoeffnete_urls.clear();
        feld("profil_url")->setText(text);
        klick(knopf("btn_profil_oeffnen"));
        EXPECT_EQ(dienste.geoeffnete_urls, erwartet) << text.toStdString();
    }
}

TEST_F(Formular, ShootingOrdnerWaehlenUndOeffnen) {
    starten(zwei());
    const QString vorhanden = QString::fromStdString(daten.string());
    // The fake folder dialog hands these out in order: the empty path stands for cancel and must
    // leave the field alone, the second is taken over.
    dienste.ordner.emplace_back();  // cancelled
    dienste.ordner.emplace_back(vorhanden);
    klick(knopf("btn_ordner_waehlen"));
    EXPECT_EQ(feld("shooting_ordner")->text(), "");
    klick(knopf("btn_ordner_waehlen"));
    EXPECT_EQ(feld("shooting_ordner")->text(), vorhanden);
    EXPECT_EQ(dienste.meldungen.back().titel, "Shooting-Ordner wählen");
    EXPECT_EQ(fenster->kartei().sammlung().holen(1)->shooting_ordner, "");  // not committed

    for (const QString& text : {QString(), vorhanden + "/gibt_es_nicht"}) {
        feld("shooting_ordner")->setText(text);
        klick(knopf("btn_ordner_oeffnen"));
    }
    EXPECT_TRUE(dienste.geoeffnete_pfade.empty());
    feld("shooting_ordner")->setText(vorhanden);
    klick(knopf("btn_ordner_oeffnen"));
    EXPECT_EQ(dienste.geoeffnete_pfade, std::vector<std::filesystem::path>{daten});
    EXPECT_TRUE(dienste.von("information").empty());
}

// Without a browser or file manager the box gives the address or path, on the clipboard too.
TEST_F(Formular, OeffnenOhneBrowserNenntDieAdresse) {
    starten(zwei());
    dienste.oeffnen_gelingt = false;
    feld("profil_url")->setText("example.com/anna");
    klick(knopf("btn_profil_oeffnen"));
    feld("shooting_ordner")->setText(QString::fromStdString(daten.string()));
    klick(knopf("btn_ordner_oeffnen"));
    EXPECT_EQ(dienste.von("information"),
              (std::vector<std::string>{
                  "Es ließ sich kein Browser öffnen. Die Adresse liegt in der Zwischenablage:\n\n"
                  "https://example.com/anna",
                  "Es ließ sich keine Dateiverwaltung öffnen. Der Pfad liegt in der "
                  "Zwischenablage:\n\n" +
                      daten.string()}));
    // Both boxes promise the clipboard, which holds one text at a time: the folder was opened
    // last, so its path has replaced the address.
    EXPECT_EQ(dienste.zwischenablage, daten.string());
}

#ifndef _WIN32
TEST_F(Formular, FehlgeschlagenesSpeichernMeldetUndVerliertNichts) {
    starten(zwei());
    const std::string vorher = test::datei_lesen(daten / "models.json");
    // A full disk makes every save fail.
    std::optional<testhilfe::Schreibgrenze> voll(std::in_place, 10);

    feld("name")->setText("Anna getippt");
    speichern();
    ASSERT_EQ(dienste.von("fehler").size(), 1u);
    EXPECT_NE(dienste.von("fehler")[0].find("models.json"), std::string::npos);
    EXPECT_EQ(dienste.meldungen.back().titel, "Fehler");
    EXPECT_EQ(feld("name")->text(), "Anna getippt");
    EXPECT_EQ(w<QLabel>("lbl_model_status")->text(), "");

    auto* neue_zeile = w<QLineEdit>("feld_neue_zeile");
    neue_zeile->setText("Anruf");
    klick(knopf("btn_eintragen"));
    EXPECT_EQ(neue_zeile->text(), "Anruf");

    klick(knopf("btn_neu"));
    dienste.antworten = {true};
    klick(knopf("btn_loeschen"));
    // One box for each failed action: save, history line, new entry, delete. The changes in memory
    // must be undone as well, so there are still two entries, neither a third nor one less.
    EXPECT_EQ(dienste.von("fehler").size(), 4u);
    EXPECT_EQ(fenster->kartei().sammlung().eintraege().size(), 2u);
    EXPECT_EQ(tree()->model()->rowCount(), 2);
    EXPECT_EQ(feld("name")->text(), "Anna getippt");
    EXPECT_EQ(test::datei_lesen(daten / "models.json"), vorher);

    // Once the disk takes it again, the retry stores the history line once.
    voll.reset();
    klick(knopf("btn_eintragen"));
    auto anna = gespeichert("Anna getippt");
    // One line, though "Anruf" was entered twice: the failed try left nothing behind in memory, or
    // the retry would store it a second time.
    EXPECT_EQ(anna.at("verlauf").size(), 1u);
    EXPECT_EQ(test::models_lesen(daten).size(), 2u);
}
#endif

TEST_F(Formular, SchliessenSpeichertStill) {
    starten(zwei());
    feld("ort")->setText("Trier");
    // Closing commits as a row change does, and shows no box when the save succeeds.
    fenster->close();
    EXPECT_EQ(gespeichert("Anna").at("ort"), "Trier");
    EXPECT_TRUE(dienste.meldungen.empty());
}

}  // namespace
}  // namespace kadrona
