// The message composer: filling, copying and noting, saving a template, stale windows.
#include <QPushButton>

#include "gui_hilfen.h"
#include "kadrona/models_tab/anschreiben_fenster.h"
#include "kadrona/models_tab/models_tab.h"
#include "schreibgrenze.h"

namespace kadrona {
namespace {

using test::Json;
using test::klick;
using test::model;

// Drives the message composer through its widgets and checks what comes out: its text field, the
// clipboard, models.json, vorlagen.json and the boxes recorded in dienste. A test writes templates
// and entries, starts the main window, may select a row, and opens a composer. komponist points to
// the composer opened last, and k, text, bezug and kopieren work on that one, so oeffnen has to
// succeed before them and again after a close. Answers to questions are queued in
// dienste.antworten before the click that asks.
struct Anschreiben : test::FensterTest {
    AnschreibenFenster* komponist = nullptr;

    // The templates are on disk before the window starts, because the composers it opens are
    // filled from them.
    void starten_mit(const std::vector<Json>& eintraege, const Json& vorlagen) {
        test::datei_schreiben(daten / "vorlagen.json", vorlagen.dump(2));
        starten(eintraege);
    }
    // Qt lists children in the order they were added, so the last match is the newest composer
    // even while older ones stay open. The check inside does not end the test; on failure null
    // comes back, which is why callers wrap the call in ASSERT_TRUE before using k.
    AnschreibenFenster* oeffnen() {
        klick(w<QPushButton>("btn_anschreiben"));
        auto alle = fenster->findChildren<AnschreibenFenster*>();
        EXPECT_FALSE(alle.isEmpty());
        komponist = alle.isEmpty() ? nullptr : alle.back();
        return komponist;
    }
    template <class W>
    W* k(const char* name) {
        return test::finde<W>(komponist, name);
    }
    QString text() { return k<QPlainTextEdit>("an_text")->toPlainText(); }
    // Setting the text leaves the message as it was; the Return key triggers the rebuild from the
    // template. Edits to the message by hand therefore belong after this call.
    void bezug(const QString& text) {
        k<QLineEdit>("an_bezug")->setText(text);
        QTest::keyClick(k<QLineEdit>("an_bezug"), Qt::Key_Return);
    }
    void kopieren() { klick(k<QPushButton>("an_kopieren")); }
};

// The first test expects these keys as A, a, b, by character code: 65, 97, 98. Template A ends in
// a line break, which lets the copy tests see whether the text was trimmed.
const Json VORLAGEN = {
    {"b", "B {name}"}, {"A", "Hallo {name},\n{bezug} gefiel mir.\n"}, {"a", "a {name}"}};

TEST_F(Anschreiben, VorlagenNachZeichencodeUndVorname) {
    starten_mit({model(1, "Anna Berg", {{"portalname", "Lumi"}})}, VORLAGEN);
    ASSERT_TRUE(oeffnen());
    auto* auswahl = k<QComboBox>("an_vorlage");
    ASSERT_EQ(auswahl->count(), 3);
    EXPECT_EQ(auswahl->itemText(0), "A");
    EXPECT_EQ(auswahl->itemText(1), "a");
    EXPECT_EQ(auswahl->itemText(2), "b");
    EXPECT_EQ(auswahl->currentIndex(), 0);
    // {name} takes only the first word of "Anna Berg", and an empty reference leaves a bracketed
    // reminder in the text.
    EXPECT_EQ(text(), "Hallo Anna,\n[konkreter Bezug einfuegen] gefiel mir.\n");
    EXPECT_EQ(komponist->windowTitle(), "Anschreiben - Anna Berg (Lumi)");
    EXPECT_TRUE(komponist->isWindow());
    EXPECT_FALSE(komponist->isModal());
    EXPECT_NE(k<QLabel>("an_beispiel")->styleSheet().indexOf("#666666"), -1);

    // Typing alone does not rebuild; Return, "einsetzen" and choosing a template do.
    k<QLineEdit>("an_bezug")->setText("dein Set im Wald");
    EXPECT_EQ(text(), "Hallo Anna,\n[konkreter Bezug einfuegen] gefiel mir.\n");
    klick(k<QPushButton>("an_einsetzen"));
    EXPECT_EQ(text(), "Hallo Anna,\ndein Set im Wald gefiel mir.\n");
    k<QPlainTextEdit>("an_text")->setPlainText("von Hand");
    // Entry 0 is already current, so setCurrentIndex(0) would change nothing, and Qt emits
    // activated only for a user's choice. Emitting it by hand plays the user picking the same
    // template again: the handwritten text goes, the reference field still counts.
    emit auswahl->activated(0);
    EXPECT_EQ(text(), "Hallo Anna,\ndein Set im Wald gefiel mir.\n");

    // Several composers at once, the main window stays usable.
    auto* erster = komponist;
    // oeffnen overwrites komponist, so the first composer has to be remembered beforehand to
    // compare the two.
    ASSERT_TRUE(oeffnen());
    EXPECT_NE(komponist, erster);
    EXPECT_EQ(fenster->findChildren<AnschreibenFenster*>().size(), 2);
}

// The English interface starts on an English template, with English fill-in texts.
TEST_F(Anschreiben, EnglischeOberflaecheWaehltEnglischeVorlage) {
    // The entry has a portal name but no name, so {name} becomes "lumi". "1 Erstanfrage" sorts
    // first; landing on "6 English short" shows that the language decides and not the position.
    starten_mit(
        {model(1, "", {{"portalname", "lumi"}})},
        {{"1 Erstanfrage", "Hallo {name}, {bezug}"}, {"6 English short", "Hi {name}, {bezug}"}});
    klick(w<QPushButton>("sprach_knopf"));
    ASSERT_TRUE(oeffnen());
    EXPECT_EQ(k<QComboBox>("an_vorlage")->currentText(), "6 English short");
    EXPECT_EQ(text(), "Hi lumi, [insert a specific reference]");
    komponist->close();
    // The second click returns to German, and the newly opened composer starts on the German
    // template again.
    klick(w<QPushButton>("sprach_knopf"));
    ASSERT_TRUE(oeffnen());
    EXPECT_EQ(k<QComboBox>("an_vorlage")->currentText(), "1 Erstanfrage");
}

TEST_F(Anschreiben, LeererBezugFragtNachUndNeinAendertNichts) {
    // With name and portal name both empty nothing can fill {name}, so "[Name]" stays in the text
    // and the question lists it beside the missing reference.
    starten_mit({model(1, "", {{"portalname", ""}})}, VORLAGEN);
    ASSERT_TRUE(oeffnen());
    const std::string vorher = test::datei_lesen(daten / "models.json");
    dienste.antworten = {false};
    kopieren();
    ASSERT_EQ(dienste.von("frage").size(), 1u);
    EXPECT_EQ(dienste.von("frage")[0],
              "Im Text stehen noch:\n\n[Name]\n[konkreter Bezug einfuegen]\n\nTrotzdem kopieren?");
    EXPECT_EQ(dienste.zwischenablage, "");
    EXPECT_EQ(test::datei_lesen(daten / "models.json"), vorher);
    EXPECT_TRUE(fenster->kartei().sammlung().eintraege()[0].verlauf.empty());

    // A text of blanks alone is not copied and opens no box: the one message counted is still the
    // question from above.
    k<QPlainTextEdit>("an_text")->setPlainText(" \n ");
    kopieren();
    EXPECT_EQ(dienste.meldungen.size(), 1u);
}

TEST_F(Anschreiben, ZweimalKopierenNotiertZweimalUndSetztStatusEinmal) {
    // Three starting points for the same action: Anna is still at the default status, Berta is
    // further along with a follow-up in the future, and Clara's follow-up has passed. The tests
    // run on the day 2026-03-10.
    starten_mit({model(1, "Anna"),
                 model(2, "Berta", {{"status", "Zugesagt"}, {"wiedervorlage", "2026-05-01"}}),
                 model(3, "Clara", {{"status", "Termin steht"}, {"wiedervorlage", "2026-03-01"}})},
                VORLAGEN);
    zeile_waehlen(spalte(0).indexOf("Anna"));
    ASSERT_TRUE(oeffnen());
    bezug("Dein Portrait am See");
    // Blanks and line breaks are put around the message; the clipboard must hold it without them,
    // while the break between its two lines stays.
    k<QPlainTextEdit>("an_text")->setPlainText("\n  " + text() + "  \n\n");
    kopieren();
    EXPECT_TRUE(dienste.von("frage").empty());
    EXPECT_EQ(dienste.zwischenablage, "Hallo Anna,\nDein Portrait am See gefiel mir.");
    auto anna = gespeichert("Anna");
    EXPECT_EQ(anna.at("status"), "Angeschrieben");
    EXPECT_EQ(anna.at("erstkontakt"), "2026-03-10");
    // Seven days after the day of copying: 10 March becomes 17 March.
    EXPECT_EQ(anna.at("wiedervorlage"), "2026-03-17");
    EXPECT_EQ(anna.at("verlauf"),
              Json::parse(R"J([{"datum":"2026-03-10","text":"Anschreiben kopiert (A)"}])J"));
    EXPECT_EQ(feld("wiedervorlage")->text(), "17.03.2026");
    EXPECT_EQ(w<QComboBox>("combo_status")->currentText(), "Angeschrieben");
    EXPECT_EQ(spalte(1)[spalte(0).indexOf("Anna")], "Angeschrieben");

    // The first copy set the first contact to today, so a second one that set it again would go
    // unnoticed. With an earlier date in its place, the check below can tell a kept date from a
    // rewritten one.
    models_db::Eintrag anna_frueher = *fenster->kartei().sammlung().holen(1);
    anna_frueher.erstkontakt = "2026-01-01";
    fenster->kartei().vorlaeufig_ersetzen(anna_frueher);
    kopieren();
    anna = gespeichert("Anna");
    EXPECT_EQ(anna.at("verlauf").size(), 2u);
    EXPECT_EQ(anna.at("status"), "Angeschrieben");
    EXPECT_EQ(anna.at("erstkontakt"), "2026-01-01");
    // The box says what the note changed, and nothing it did not.
    EXPECT_EQ(dienste.von("information"),
              (std::vector<std::string>{
                  "Der Text liegt in der Zwischenablage und ist im Verlauf vermerkt.\n\n"
                  "Status jetzt: Angeschrieben\nNächste Wiedervorlage: 17.03.2026",
                  "Der Text liegt in der Zwischenablage und ist im Verlauf vermerkt."}));
    komponist->close();

    zeile_waehlen(spalte(0).indexOf("Berta"));
    ASSERT_TRUE(oeffnen());
    bezug("x y");
    kopieren();
    auto berta = gespeichert("Berta");
    // Berta's status is past "Angeschrieben" and her follow-up is still ahead, so both stay; only
    // the empty first contact and the history are filled.
    EXPECT_EQ(berta.at("status"), "Zugesagt");
    EXPECT_EQ(berta.at("wiedervorlage"), "2026-05-01");
    EXPECT_EQ(berta.at("erstkontakt"), "2026-03-10");
    EXPECT_EQ(berta.at("verlauf").size(), 1u);
    komponist->close();

    // A follow-up message to an overdue entry moves its follow-up; the status stays.
    zeile_waehlen(spalte(0).indexOf("Clara"));
    ASSERT_TRUE(oeffnen());
    bezug("x y");
    kopieren();
    EXPECT_EQ(gespeichert("Clara").at("status"), "Termin steht");
    EXPECT_EQ(gespeichert("Clara").at("wiedervorlage"), "2026-03-17");
    EXPECT_EQ(dienste.von("information").back(),
              "Der Text liegt in der Zwischenablage und ist im Verlauf vermerkt.\n\n"
              "Nächste Wiedervorlage: 17.03.2026");
}

TEST_F(Anschreiben, KopierenNimmtDenGespeichertenEintragUndErwecktKeinenGeloeschten) {
    // The composer is opened before the entry changes in the main window. Copying must add to the
    // entry as it is then: a stale copy written back would lose "Köln" and the phone call, leaving
    // one history line instead of two.
    starten_mit({model(1, "Anna"), model(2, "Berta")}, VORLAGEN);
    zeile_waehlen(spalte(0).indexOf("Anna"));
    ASSERT_TRUE(oeffnen());
    bezug("Wald");
    // Meanwhile in the main window: a saved edit and a history line.
    feld("ort")->setText("Köln");
    w<QLineEdit>("feld_neue_zeile")->setText("Telefonat");
    klick(w<QPushButton>("btn_eintragen"));
    kopieren();
    auto anna = gespeichert("Anna");
    EXPECT_EQ(anna.at("ort"), "Köln");
    EXPECT_EQ(anna.at("verlauf").size(), 2u);
    EXPECT_EQ(anna.at("status"), "Angeschrieben");

    dienste.antworten = {true};
    klick(w<QPushButton>("btn_loeschen"));
    ASSERT_FALSE(fenster->kartei().sammlung().holen(1));
    // Emptied so that the next check proves this copy reached the clipboard. The text is still
    // handed over, but the deleted entry must not come back, so only Berta remains in the file.
    dienste.zwischenablage.clear();
    kopieren();
    EXPECT_EQ(dienste.zwischenablage, "Hallo Anna,\nWald gefiel mir.");
    EXPECT_FALSE(fenster->kartei().sammlung().holen(1));
    ASSERT_EQ(test::models_lesen(daten).size(), 1u);
    ASSERT_EQ(dienste.von("warnung").size(), 1u);
    EXPECT_NE(dienste.von("warnung")[0].find("nicht mehr"), std::string::npos);
}

TEST_F(Anschreiben, VorlageSpeichernFragtUndSchreibtGetrimmt) {
    starten_mit({model(1, "Anna")}, VORLAGEN);
    ASSERT_TRUE(oeffnen());
    k<QPlainTextEdit>("an_text")->setPlainText("  Liebe {name}, {bezug}\n\n");
    // The first click is answered with no and must leave the file as it was; the second is
    // answered with yes and writes.
    dienste.antworten = {false, true};
    klick(k<QPushButton>("an_vorlage_speichern"));
    EXPECT_EQ(Json::parse(test::datei_lesen(daten / "vorlagen.json")), VORLAGEN);
    klick(k<QPushButton>("an_vorlage_speichern"));
    auto frage = dienste.von("frage");
    ASSERT_EQ(frage.size(), 2u);
    EXPECT_NE(frage[0].find("Vorlage 'A' mit dem aktuellen Text"), std::string::npos);
    EXPECT_NE(frage[0].find("wieder {name} und {bezug} eintragen"), std::string::npos);
    auto datei = Json::parse(test::datei_lesen(daten / "vorlagen.json"));
    EXPECT_EQ(datei.at("A"), "Liebe {name}, {bezug}");
    EXPECT_EQ(datei.at("b"), "B {name}");

    // Any composer's next fill uses the new text.
    ASSERT_TRUE(oeffnen());
    EXPECT_EQ(text(), "Liebe Anna, [konkreter Bezug einfuegen]");

    // An empty message is stored as an empty template; at() would throw if the key had been
    // dropped.
    k<QPlainTextEdit>("an_text")->clear();
    klick(k<QPushButton>("an_vorlage_speichern"));
    EXPECT_EQ(Json::parse(test::datei_lesen(daten / "vorlagen.json")).at("A"), "");
}

TEST_F(Anschreiben, SpeicherfehlerBeimKopierenUndBeimVorlageSpeichern) {
    starten_mit({model(1, "Anna")}, VORLAGEN);
    ASSERT_TRUE(oeffnen());
    bezug("Wald");
    const std::string models_vorher = test::datei_lesen(daten / "models.json");
    const std::string vorlagen_vorher = test::datei_lesen(daten / "vorlagen.json");
    {
        // The limit holds only while this object lives. The braces end it, so that the copy at the
        // end of the test can write again.
        testhilfe::Schreibgrenze voll(10);
        kopieren();
        klick(k<QPushButton>("an_vorlage_speichern"));
    }
    auto fehler = dienste.von("fehler");
    ASSERT_EQ(fehler.size(), 2u);
    EXPECT_NE(fehler[0].find("models.json"), std::string::npos);
    EXPECT_NE(fehler[1].find("vorlagen.json"), std::string::npos);
    EXPECT_TRUE(dienste.von("information").empty());
    EXPECT_EQ(test::datei_lesen(daten / "models.json"), models_vorher);
    EXPECT_EQ(test::datei_lesen(daten / "vorlagen.json"), vorlagen_vorher);
    // Memory must match the unchanged files after a failed save: status and template are back at
    // their old values, and the composer keeps its text for another try.
    EXPECT_EQ(fenster->kartei().sammlung().holen(1)->status, "Idee");
    EXPECT_EQ(fenster->vorlagen().vorlagen().at("A"), VORLAGEN.at("A"));
    EXPECT_EQ(text(), "Hallo Anna,\nWald gefiel mir.\n");

    kopieren();
    // One line and not two: the failed attempt left nothing behind that the next save would write
    // along.
    EXPECT_EQ(gespeichert("Anna").at("verlauf").size(), 1u);
}

TEST_F(Anschreiben, SprachwechselLaesstOffenesFensterUndNotiertInNeuerSprache) {
    starten_mit({model(1, "Anna")}, VORLAGEN);
    ASSERT_TRUE(oeffnen());
    klick(w<QPushButton>("sprach_knopf"));
    // The open composer keeps its German labels, while the history note and the box title are made
    // at the moment of copying and so come out in English.
    EXPECT_EQ(k<QPushButton>("an_kopieren")->text(), "In Zwischenablage kopieren und vermerken");
    bezug("Wald");
    kopieren();
    EXPECT_EQ(gespeichert("Anna").at("verlauf")[0].at("text"), "Message copied (A)");
    EXPECT_EQ(dienste.meldungen.back().titel, "Copied");
}

}  // namespace
}  // namespace kadrona
