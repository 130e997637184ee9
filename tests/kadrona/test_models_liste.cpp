// The model list and toolbar: order, colours, count line, refill and selection rules.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QPushButton>
#include <functional>
#include <set>

#include "gui_hilfen.h"
#include "kadrona/models_tab/models_tab.h"
#include "models_db/sammlung.h"
#include "schreibgrenze.h"

namespace kadrona {
namespace {

using test::Json;
using test::klick;
using test::model;

// Today is 2026-03-10 (TestDienste). Two due, one finished with an old date, two open.
std::vector<Json> fuenf() {
    // The five cover the listing rules: Berta is overdue, Dora falls due exactly today, Anna's
    // date is ahead, Erika has none, and Clara's old date does not count because "Abgesagt" is
    // finished.
    return {
        model(
            1, "Anna",
            {{"status", "Idee"}, {"wiedervorlage", "2026-03-20"}, {"art", "Pay"}, {"ort", "Köln"}}),
        model(2, "Berta", {{"status", "Angeschrieben"}, {"wiedervorlage", "2026-03-01"}}),
        model(3, "Clara", {{"status", "Abgesagt"}, {"wiedervorlage", "2026-01-01"}}),
        model(4, "Dora", {{"status", "Antwort erhalten"}, {"wiedervorlage", "2026-03-10"}}),
        model(5, "Erika", {{"status", "Zugesagt"}}),
    };
}

std::vector<Json> fenster_models() { return {model(1, "Anna")}; }

struct Liste : test::FensterTest {
    QString formular_name() { return feld("name")->text(); }
    QComboBox* filter() { return w<QComboBox>("combo_status_filter"); }
    QString anzahl() { return w<QLabel>("lbl_anzahl")->text(); }
};

TEST_F(Liste, StartOrdnetFaerbtZaehltUndZeigtDenDringendsten) {
    starten(fuenf());
    // Due entries come first by date (Berta 01.03., Dora 10.03.), then the open ones (Anna with a
    // date before Erika without), finished ones last. By date alone Clara's 01.01. would lead.
    EXPECT_EQ(spalte(0), QStringList({"Berta", "Dora", "Anna", "Erika", "Clara"}));
    EXPECT_EQ(spalte(1),
              QStringList({"Angeschrieben", "Antwort erhalten", "Idee", "Zugesagt", "Abgesagt"}));
    EXPECT_EQ(spalte(2)[2], "Pay");
    EXPECT_EQ(spalte(3)[2], "Köln");
    EXPECT_EQ(spalte(4), QStringList({"01.03.2026", "10.03.2026", "20.03.2026", "", "01.01.2026"}));

    auto* modell = tree()->model();
    auto farbe = [&](int zeile) { return modell->index(zeile, 0).data(Qt::ForegroundRole); };
    EXPECT_EQ(farbe(0).value<QColor>(), QColor(FARBE_FAELLIG));
    EXPECT_EQ(farbe(1).value<QColor>(), QColor(FARBE_FAELLIG));  // due today
    EXPECT_FALSE(farbe(2).isValid());
    EXPECT_FALSE(farbe(3).isValid());
    EXPECT_EQ(farbe(4).value<QColor>(), QColor(FARBE_ERLEDIGT));  // finished beats overdue
    EXPECT_EQ(modell->index(0, 4).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);

    EXPECT_EQ(anzahl(), "5 von 5  -  2 fällig");
    EXPECT_EQ(gewaehlte_zeile(), 0);
    EXPECT_EQ(formular_name(), "Berta");
    EXPECT_EQ(models()->aktuelle_id(), 2);

    // A filter listing one entry that is not due still counts the due ones of the collection.
    filter()->setCurrentIndex(1);  // Idee
    EXPECT_EQ(spalte(0), QStringList({"Anna"}));
    EXPECT_EQ(anzahl(), "1 von 5  -  2 fällig");
    EXPECT_EQ(formular_name(), "Anna");
}

TEST_F(Liste, ZaehlzeileOhneFaellige) {
    struct Fall {
        std::vector<Json> eintraege;
        QString erwartet;
    };
    // In neither case is anything due, so the last part of the line drops out: there are no
    // entries at all, or one follow-up falls tomorrow and the other, of 2020, belongs to a
    // finished entry.
    const Fall faelle[] = {
        {{}, "0 von 0"},
        {{model(1, "Anna", {{"wiedervorlage", "2026-03-11"}}),
          model(2, "Berta", {{"status", "Abgesagt"}, {"wiedervorlage", "2020-01-01"}})},
         "2 von 2"},
    };
    for (const auto& f : faelle) {
        starten(f.eintraege);
        EXPECT_EQ(anzahl(), f.erwartet);
        fenster.reset();
    }
    starten(std::vector<Json>{});
    EXPECT_EQ(gewaehlte_zeile(), -1);
    EXPECT_FALSE(models()->aktuelle_id());
}

TEST_F(Liste, TastendruckSpeichertUngespeichertesUndVersteckterAktuellerGibtAbAnErsten) {
    starten(fuenf());
    feld("name")->setText("Bertha");
    // Changing the search commits the typed name first and then filters, so the search is matched
    // against "Bertha". The capital B is found by a small "b".
    tippen("feld_suche", "b");  // still lists Bertha
    EXPECT_EQ(spalte(0), QStringList({"Bertha"}));
    EXPECT_EQ(formular_name(), "Bertha");
    EXPECT_EQ(fenster->kartei().sammlung().holen(2)->name, "Bertha");

    tippen("feld_suche", "d");  // hides Bertha, lists Dora
    EXPECT_EQ(spalte(0), QStringList({"Dora"}));
    EXPECT_EQ(gewaehlte_zeile(), 0);
    EXPECT_EQ(formular_name(), "Dora");
    EXPECT_EQ(models()->aktuelle_id(), 4);

    // With all five back, row 0 is Bertha again, but the selection follows the entry and not the
    // row, so Dora stays current in row 1.
    tippen("feld_suche", "");  // Dora stays current while listed
    EXPECT_EQ(spalte(0)[gewaehlte_zeile()], "Dora");
}

// With no hit the form shows nothing and takes nothing: no entry is current.
TEST_F(Liste, SucheOhneTrefferLeertUndSperrtDasFormular) {
    starten(fuenf());
    feld("ort")->setText("Münster");
    tippen("feld_suche", "zzz");
    EXPECT_EQ(tree()->model()->rowCount(), 0);
    EXPECT_EQ(gewaehlte_zeile(), -1);
    EXPECT_FALSE(models()->aktuelle_id());
    EXPECT_EQ(anzahl(), "0 von 5  -  2 fällig");
    EXPECT_EQ(formular_name(), "");
    EXPECT_FALSE(w<QWidget>("formular")->isEnabled());
    EXPECT_EQ(gespeichert("Berta").at("ort"), "Münster");

    const std::string vorher = test::datei_lesen(daten / "models.json");
    // No entry is current, so the click must not write: the emptied form could otherwise overwrite
    // Berta, the last one shown.
    klick(w<QPushButton>("btn_speichern"));
    EXPECT_EQ(test::datei_lesen(daten / "models.json"), vorher);

    tippen("feld_suche", "");
    EXPECT_TRUE(w<QWidget>("formular")->isEnabled());
    EXPECT_EQ(formular_name(), "Berta");
}

TEST_F(Liste, NeuSetztSucheFilterUndFaelligZurueckUndZeigtDenNeuen) {
    starten(fuenf());
    tippen("feld_suche", "Anna");
    filter()->setCurrentIndex(1);
    // The three together list nothing: Anna passes the search and the status "Idee", but 20 March
    // is not yet due.
    klick(w<QCheckBox>("box_nur_faellig"));
    EXPECT_EQ(tree()->model()->rowCount(), 0);

    // All three are put back, since each of them could keep the new, still nameless entry out of
    // the list.
    klick(w<QPushButton>("btn_neu"));
    EXPECT_EQ(w<QLineEdit>("feld_suche")->text(), "");
    EXPECT_EQ(filter()->currentIndex(), 0);
    EXPECT_FALSE(w<QCheckBox>("box_nur_faellig")->isChecked());
    EXPECT_EQ(tree()->model()->rowCount(), 6);
    EXPECT_EQ(models()->aktuelle_id(), 6);
    // The list shows a placeholder for the missing name while the form's field stays empty, so the
    // placeholder cannot be saved as a name by mistake.
    EXPECT_EQ(spalte(0)[gewaehlte_zeile()], "(ohne Namen)");
    EXPECT_EQ(formular_name(), "");
    EXPECT_EQ(feld("erstkontakt")->text(), "10.03.2026");
    auto gespeicherte = test::models_lesen(daten);
    ASSERT_EQ(gespeicherte.size(), 6u);
    EXPECT_EQ(gespeicherte.back().at("erstkontakt"), "2026-03-10");
    // Typing goes to the new entry's name; a space in it creates nothing.
    ASSERT_EQ(fenster->focusWidget(), feld("name"));
    QTest::keyClicks(fenster->focusWidget(), "Lena Hoffmann");
    EXPECT_EQ(formular_name(), "Lena Hoffmann");
    // Space presses a focused QPushButton, so if the focus had stayed on btn_neu, the blank
    // between the two names would have created a seventh entry.
    EXPECT_EQ(test::models_lesen(daten).size(), 6u);
}

TEST_F(Liste, LoeschenFragtUndNurJaLoescht) {
    starten(fuenf());
    const std::string vorher = test::datei_lesen(daten / "models.json");
    dienste.antworten = {false};
    klick(w<QPushButton>("btn_loeschen"));
    ASSERT_EQ(dienste.von("frage").size(), 1u);
    EXPECT_EQ(dienste.von("frage")[0],
              "Berta wirklich löschen?\n\nDie vorherige Fassung liegt "
              "danach noch in\n" +
                  (daten / "sicherung").string());
    EXPECT_EQ(test::datei_lesen(daten / "models.json"), vorher);
    EXPECT_EQ(tree()->model()->rowCount(), 5);

    dienste.antworten = {true};
    klick(w<QPushButton>("btn_loeschen"));
    EXPECT_EQ(spalte(0), QStringList({"Dora", "Anna", "Erika", "Clara"}));
    EXPECT_EQ(test::models_lesen(daten).size(), 4u);
    EXPECT_FALSE(fenster->kartei().sammlung().holen(2));
    int sicherungen = 0;
    // There is one copy although the button was pressed twice: the refused deletion saved nothing,
    // and the other kept the file as it was before.
    for (const auto& d : std::filesystem::directory_iterator(daten / "sicherung")) {
        ++sicherungen;
        EXPECT_EQ(test::datei_lesen(d.path()), vorher);
    }
    EXPECT_EQ(sicherungen, 1);
    EXPECT_EQ(gewaehlte_zeile(), 0);
    EXPECT_EQ(formular_name(), "Dora");
    EXPECT_EQ(models()->aktuelle_id(), 4);
}

TEST_F(Liste, NachLoeschenDesEinzigenGelistetenWirktDasFormularAufNichts) {
    starten(fuenf());
    tippen("feld_suche", "Dora");
    // No answer is queued here, yet the deletion goes through: the fake says yes by itself. Dora
    // was the only row, so no neighbour can take over and the form is left without an entry.
    klick(w<QPushButton>("btn_loeschen"));
    EXPECT_EQ(gewaehlte_zeile(), -1);
    EXPECT_FALSE(models()->aktuelle_id());
    EXPECT_EQ(formular_name(), "");
    EXPECT_FALSE(w<QWidget>("formular")->isEnabled());

    const std::string nach_loeschen = test::datei_lesen(daten / "models.json");
    // setText() works on a disabled field too, so the test can put in text that a user could not
    // type, and check that neither the save nor the history line finds an entry to write it to.
    feld("name")->setText("Dora neu");
    klick(w<QPushButton>("btn_speichern"));
    w<QLineEdit>("feld_neue_zeile")->setText("Anruf");
    klick(w<QPushButton>("btn_eintragen"));
    EXPECT_EQ(test::datei_lesen(daten / "models.json"), nach_loeschen);
    EXPECT_EQ(w<QLabel>("lbl_model_status")->text(), "");
    EXPECT_EQ(fenster->kartei().sammlung().eintraege().size(), 4u);

    klick(w<QPushButton>("btn_anschreiben"));
    EXPECT_TRUE(fenster->findChildren<QWidget*>("anschreiben_fenster").isEmpty());
    // Without a current entry the composer explains itself.
    models()->anschreiben_dialog();
    EXPECT_EQ(dienste.von("information"), std::vector<std::string>{"Erst ein Model auswählen."});
}

TEST_F(Liste, SprachwechselBehaeltFilterpositionUndLaedtFormularNeu) {
    starten(fuenf());
    filter()->setCurrentIndex(2);  // Angeschrieben
    feld("name")->setText("getippt");
    klick(w<QPushButton>("sprach_knopf"));
    // The filter is kept by its position, since its text changes from "Angeschrieben" to
    // "Contacted"; looking the old text up again would find nothing and lose the filter.
    EXPECT_EQ(filter()->currentIndex(), 2);
    EXPECT_EQ(filter()->currentText(), "Contacted");
    EXPECT_EQ(filter()->itemText(0), "(all)");
    EXPECT_EQ(spalte(1), QStringList({"Contacted"}));
    EXPECT_EQ(anzahl(), "1 of 5  -  2 due");
    EXPECT_EQ(tree()->model()->headerData(4, Qt::Horizontal).toString(), "Follow-up");
    EXPECT_EQ(tree()->model()->headerData(2, Qt::Horizontal).toString(), "Type");
    // What was typed stays typed across the switch.
    EXPECT_EQ(formular_name(), "getippt");
    EXPECT_EQ(w<QComboBox>("combo_status")->currentText(), "Contacted");
    EXPECT_EQ(w<QCheckBox>("bereich_Dessous")->text(), "Lingerie");
    EXPECT_EQ(w<QPushButton>("btn_neu")->text(), "New");

    filter()->setCurrentIndex(0);
    EXPECT_EQ(spalte(2)[2], "Paid");
    klick(w<QPushButton>("sprach_knopf"));
    EXPECT_EQ(spalte(2)[2], "Pay");
    EXPECT_EQ(w<QCheckBox>("bereich_Dessous")->text(), "Dessous");
}

TEST_F(Liste, DoppelteIdsAusHandbearbeiteterDateiBleibenGetrennt) {
    // All three share id 3, and the first has two dates that cannot be read: 31 February and a
    // plain word.
    starten(std::vector<Json>{
        model(3, "Jürgen", {{"wiedervorlage", "31.02.2026"}, {"erstkontakt", "kaputt"}}),
        model(3, "Ännchen", {{"ort", "Zürich"}}),
        model(3, "Özlem"),
    });
    // The dates are cleaned up on reading: the original was copied aside, and the user is told
    // once where it is.
    ASSERT_EQ(dienste.von("warnung").size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].titel, "Datei beiseitegelegt");
    EXPECT_NE(dienste.von("warnung")[0].find("models.json.vor_bereinigung_"), std::string::npos)
        << dienste.von("warnung")[0];
    // By character code: "J" sorts before the umlauts.
    EXPECT_EQ(spalte(0), QStringList({"Jürgen", "Ännchen", "Özlem"}));
    EXPECT_EQ(spalte(4), QStringList({"", "", ""}));
    // Every row must load its own entry. If the ids were still equal, looking up id 3 would give
    // the same entry for all three rows.
    for (int zeile = 0; zeile < 3; ++zeile) {
        zeile_waehlen(zeile);
        EXPECT_EQ(formular_name(), spalte(0)[zeile]);
    }
    zeile_waehlen(0);
    feld("ort")->setText("Bern");
    klick(w<QPushButton>("btn_speichern"));
    auto gespeicherte = test::models_lesen(daten);
    ASSERT_EQ(gespeicherte.size(), 3u);
    EXPECT_EQ(gespeichert("Jürgen").at("ort"), "Bern");
    EXPECT_EQ(gespeichert("Ännchen").at("ort"), "Zürich");
    std::set<long long> ids;
    for (const auto& e : gespeicherte) ids.insert(e.at("id").get<long long>());
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_TRUE(ids.count(3));
}

TEST_F(Liste, ZeigeEintragAuchWennDieListeIhnNichtZeigt) {
    starten(fuenf());
    tippen("feld_suche", "zzz");
    // Entry 1 is shown though the search lists nothing, so the form must not depend on a selected
    // row. Saving then goes to Anna by her id and leaves Berta, who was current before the search,
    // as she was.
    models()->eintrag_zeigen(1);
    EXPECT_EQ(models()->aktuelle_id(), 1);
    EXPECT_EQ(formular_name(), "Anna");
    feld("ort")->setText("Bonn");
    klick(w<QPushButton>("btn_speichern"));
    EXPECT_EQ(gespeichert("Anna").at("ort"), "Bonn");
    EXPECT_EQ(gespeichert("Berta").value("ort", ""), "");
    EXPECT_EQ(gespeichert("Berta").at("status"), "Angeschrieben");

    tippen("feld_suche", "");
    models()->eintrag_zeigen(5);
    EXPECT_EQ(spalte(0)[gewaehlte_zeile()], "Erika");
    EXPECT_EQ(formular_name(), "Erika");
}

// What loading could not take over as it was is named once at start, in one warning box, with
// where its copy is or why there is none.
TEST_F(Liste, StartMeldetBeiseitegelegteDateienEinmal) {
    // Both files are well-formed JSON of the wrong shape: an object where the collection is a
    // list, and a list where the other file should not have one. Called without entries, starten()
    // leaves them as written. Both are set aside and named in the same box.
    test::datei_schreiben(daten / "models.json", R"({"Models": [{"name": "Anna"}]})");
    test::datei_schreiben(daten / "vorlagen.json", R"(["keine", "Vorlagen"])");
    starten();
    auto warnungen = dienste.von("warnung");
    ASSERT_EQ(warnungen.size(), 1u);
    EXPECT_NE(warnungen[0].find("models.json ließ sich nicht lesen"), std::string::npos)
        << warnungen[0];
    EXPECT_NE(warnungen[0].find("models.json.kaputt_"), std::string::npos) << warnungen[0];
    EXPECT_NE(warnungen[0].find("vorlagen.json.kaputt_"), std::string::npos) << warnungen[0];
    EXPECT_EQ(tree()->model()->rowCount(), 0);
    fenster.reset();

    // Files that read back as they are say nothing.
    dienste.meldungen.clear();
    std::filesystem::remove_all(daten);
    starten(fuenf());
    EXPECT_TRUE(dienste.von("warnung").empty());
    fenster.reset();

#ifndef _WIN32
    // No room for the copy: the box says so, and saving is refused with the reason.
    dienste.meldungen.clear();
    const std::string original = R"([{"id": 1, "name": "Anna", "telefon": "0123"}])";
    // The blanks bring the file well over the limit of 100 set below, so copying it aside fails.
    // Blanks after the closing bracket are valid JSON, so the file can still be read.
    test::datei_schreiben(daten / "models.json", original + std::string(200, ' '));
    {
        testhilfe::Schreibgrenze voll(100);
        starten();
        ASSERT_EQ(dienste.von("warnung").size(), 1u);
        EXPECT_NE(dienste.von("warnung")[0].find("nicht beiseite kopieren"), std::string::npos)
            << dienste.von("warnung")[0];
        feld("ort")->setText("Bonn");
        // Saving is refused because the file could not be copied aside: writing would destroy the
        // sole original. The file must stay the same to the last blank.
        klick(w<QPushButton>("btn_speichern"));
        ASSERT_EQ(dienste.von("fehler").size(), 1u);
        EXPECT_NE(dienste.von("fehler")[0].find("Speichern abgelehnt"), std::string::npos);
    }
    EXPECT_EQ(test::datei_lesen(daten / "models.json"), original + std::string(200, ' '));
#endif
}

// Another program (kadrona-models, a second window) saves the collection meanwhile.
TEST_F(Liste, FremdeSpeicherungWirdNeuGeladenOderAngeboten) {
    starten(fuenf());
    zeile_waehlen(spalte(0).indexOf("Erika"));
    // Loads its own collection from the file and changes it there, as a second program would; the
    // window learns of it through the file alone. The ASSERTs inside the callbacks leave just the
    // callback, not the test.
    auto draussen = [&](const std::function<void(models_db::Sammlung&)>& aendern) {
        auto s = models_db::Sammlung::laden(daten / "models.json");
        aendern(s);
    };
    draussen([](models_db::Sammlung& s) {
        long long id = 0;
        models_db::Eintrag frieda;
        frieda.name = "Frieda";
        ASSERT_TRUE(s.neu(frieda, id).ok());
    });
    // The window reloads by itself; qWaitFor runs the event loop until Frieda is listed, for 5
    // seconds at most. Erika stays selected although another row came in, and with nothing unsaved
    // no notice is needed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spalte(0).contains("Frieda"); }, 5000));
    EXPECT_EQ(spalte(0)[gewaehlte_zeile()], "Erika");
    EXPECT_EQ(formular_name(), "Erika");
    auto* hinweis = w<QWidget>("fremd_hinweis");
    EXPECT_FALSE(hinweis->isVisible());

    // With an edit pending nothing is reloaded under it: the notice offers to save.
    feld("ort")->setText("Hof");
    draussen([](models_db::Sammlung& s) {
        ASSERT_TRUE(s.eintrag_aendern(1, [](models_db::Eintrag& e) { e.ort = "Bonn"; }).ok());
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return hinweis->isVisible(); }, 5000));
    EXPECT_EQ(feld("ort")->text(), "Hof");
    // One click saves and loads: Erika's "Hof" from the form and Anna's "Bonn" from outside both
    // end up in the file, and the window has "Bonn" too. Neither side overwrites the other.
    klick(w<QPushButton>("btn_fremd_laden"));
    EXPECT_FALSE(hinweis->isVisible());
    EXPECT_EQ(gespeichert("Erika").at("ort"), "Hof");
    EXPECT_EQ(gespeichert("Anna").at("ort"), "Bonn");
    EXPECT_EQ(fenster->kartei().holen(1)->ort, "Bonn");
    EXPECT_TRUE(dienste.von("warnung").empty());
    for (const auto& d : std::filesystem::directory_iterator(daten))
        EXPECT_EQ(d.path().filename().string().find(".fremd_"), std::string::npos);
}

// A click on a column sorts by it, a second the other way, a third back to due first; the
// selected entry stays selected and a refill keeps the order chosen.
TEST_F(Liste, SpaltenSortierenPerKlick) {
    starten(fuenf());
    const QStringList faellig_zuerst{"Berta", "Dora", "Anna", "Erika", "Clara"};
    ASSERT_EQ(spalte(0), faellig_zuerst);
    zeile_waehlen(1);  // Dora
    auto* kopf = tree()->header();
    auto klicken = [&](int spalte) {
        // The middle of the header section is hit, well away from its edges, where a press would
        // resize the column instead of sorting by it.
        const int x = kopf->sectionViewportPosition(spalte) + kopf->sectionSize(spalte) / 2;
        QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {}, QPoint(x, kopf->height() / 2));
    };
    // The steps build on each other: the third click on a column brings back the first order, so
    // the next column starts from there.
    const struct {
        int spalte;
        QStringList namen;
    } schritte[] = {
        {0, {"Anna", "Berta", "Clara", "Dora", "Erika"}},
        {0, {"Erika", "Dora", "Clara", "Berta", "Anna"}},
        {0, faellig_zuerst},
        // Without a follow-up last, either way round.
        {4, {"Clara", "Berta", "Dora", "Anna", "Erika"}},
        {4, {"Anna", "Dora", "Berta", "Clara", "Erika"}},
        {4, faellig_zuerst},
        // Status in the order a request goes through.
        {1, {"Anna", "Berta", "Dora", "Erika", "Clara"}},
    };
    for (const auto& schritt : schritte) {
        klicken(schritt.spalte);
        EXPECT_EQ(spalte(0), schritt.namen) << schritt.spalte;
        // Dora's row changes, to 3 and then to 1 in the first two steps, so a selection kept by
        // row number would end on another entry.
        EXPECT_EQ(spalte(0)[gewaehlte_zeile()], "Dora");
        EXPECT_EQ(formular_name(), "Dora");
    }
    // An "a" is in all five names, so the list is refilled with the same entries and must keep the
    // status order of the last click.
    tippen("feld_suche", "a");
    EXPECT_EQ(spalte(0), QStringList({"Anna", "Berta", "Dora", "Erika", "Clara"}));
}

TEST_F(Liste, Kurzbefehle) {
    starten(fenster_models());
    fenster->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    QTest::keyClick(fenster.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w<QLineEdit>("feld_suche"));

    QTest::keyClick(fenster.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(test::models_lesen(daten).size(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), feld("name"));
    QTest::keyClicks(feld("name"), "Lena Hoffmann");
    QTest::keyClick(feld("name"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(test::models_lesen(daten).back().at("name"), "Lena Hoffmann");

    // Del deletes only from the list; in a field it deletes a character.
    QTest::keyClick(feld("name"), Qt::Key_Delete);
    EXPECT_TRUE(dienste.von("frage").empty());
    // A no is queued so that the entry survives. The name in the question shows that Del acts on
    // the current entry, the one just saved.
    dienste.antworten = {false};
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Delete);
    ASSERT_EQ(dienste.von("frage").size(), 1u);
    EXPECT_NE(dienste.von("frage")[0].find("Lena Hoffmann"), std::string::npos);
}

// The smallest window: the toolbar's texts are whole and apart, and the list shows where and
// when beside the name.
TEST_F(Liste, KleinstesFensterZeigtLeisteUndListeGanz) {
    for (const char* sprache : {"de", "en"}) {
        SCOPED_TRACE(sprache);
        // The language is set before the window is built, and both are tried because their texts
        // differ in width. The window is built by hand here so that it has its size before it is
        // shown.
        set_sprache(sprache);
        test::models_schreiben(daten, fuenf());
        fenster = std::make_unique<Kadrona>(dienste, daten);
        fenster->resize(1080, 720);
        fenster->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
        QTest::qWait(0);

        auto* leiste = w<QWidget>("suchleiste");
        std::vector<QWidget*> teile;
        for (auto* teil : leiste->findChildren<QWidget*>())
            if (teil->isVisible() &&
                (qobject_cast<QLabel*>(teil) || qobject_cast<QAbstractButton*>(teil) ||
                 qobject_cast<QComboBox*>(teil) || qobject_cast<QLineEdit*>(teil)))
                teile.push_back(teil);
        // The loops below would pass on an empty list, so this makes sure that the search really
        // found the bar's parts.
        ASSERT_GE(teile.size(), 10u);
        for (auto* a : teile) {
            EXPECT_GE(a->width(), a->sizeHint().width()) << a->objectName().toStdString();
            // Parts may sit in nested widgets with their own origin, so the rectangles are mapped
            // to the bar before they are compared.
            const QRect ra(a->mapTo(leiste, QPoint(0, 0)), a->size());
            // A widget inside another covers part of it by nature, such as a line edit within a
            // combo box, so parent and child are not compared.
            for (auto* b : teile)
                if (a != b && a->parentWidget() != b && b->parentWidget() != a) {
                    const QRect rb(b->mapTo(leiste, QPoint(0, 0)), b->size());
                    EXPECT_FALSE(ra.intersects(rb))
                        << a->objectName().toStdString() << " / " << b->objectName().toStdString();
                }
        }

        auto* kopf = tree()->header();
        for (int spalte : {0, 3, 4}) {
            // A column is fully in view if it starts at 0 or later and ends within the viewport; a
            // negative start would mean it is scrolled off to the left.
            const int anfang = kopf->sectionViewportPosition(spalte);
            EXPECT_GE(anfang, 0) << spalte;
            EXPECT_LE(anfang + kopf->sectionSize(spalte), tree()->viewport()->width()) << spalte;
        }
        EXPECT_GE(kopf->sectionSize(0), 120);
        fenster.reset();
    }
}

TEST_F(Liste, TabellenmodellBestehtDenModelltester) {
    starten(fuenf());
    // The tester listens to the model's signals from here on and aborts at the first breach, so it
    // must be set up before the list changes. The steps below filter the list, add an entry,
    // relabel it and empty it.
    QAbstractItemModelTester pruefer(tree()->model(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    tippen("feld_suche", "a");
    klick(w<QPushButton>("btn_neu"));
    klick(w<QPushButton>("sprach_knopf"));
    tippen("feld_suche", "zzz");
    EXPECT_EQ(tree()->model()->rowCount(), 0);
}

}  // namespace
}  // namespace kadrona
