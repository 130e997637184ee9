// Moving the marked shots, undoing the newest move, and noting the folder on a model.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <fstream>
#include <sstream>

#include "culling/ausschuss/verschieben.h"
#include "culling_hilfen.h"
#include "kadrona/culling_tab/model_waehlen.h"
#include "kadrona/models_tab/models_tab.h"
#include "models_db/eintrag.h"

namespace kadrona::test {
namespace {

// True for a folder as well as a file, so the tests use it both for single shots and for the
// reject folder itself.
bool da(const fs::path& p) { return fs::exists(p); }

using Aktionen = CullingGui;

// Walks one folder through the whole cycle: check, mark, confirm, move, automatic re-check, undo,
// automatic re-check, and a last undo that finds nothing. Each click that starts a run has to be
// followed by lauf_abwarten() before the list is read again.
TEST_F(Aktionen, VerschiebenMeldenNeuPruefenUndZuruecknehmen) {
    const fs::path o = shooting();
    pruefen(o);
    ASSERT_EQ(modell()->rowCount(), 7);
    // Precondition for the case below: shot 5 is a reject by verdict, so leaving it out of the
    // marks shows that the marks, not the verdict, pick the files.
    ASSERT_TRUE(bewertungen()[5].aussortieren);
    // The marks decide: a reject left unmarked stays, a fine shot and a broken one marked go.
    markieren({2, 4, 6});
    // Emptied before each click so that index 0 is the first message of that click: the question
    // comes first, the report second.
    dienste.meldungen.clear();

    klicken("btn_aussortieren");
    ASSERT_GE(dienste.meldungen.size(), 2u);
    EXPECT_EQ(dienste.meldungen[0].art, "frage");
    EXPECT_EQ(dienste.meldungen[0].titel, "Aussortieren");
    // Shots and files are counted apart: three shots are marked, but a_04 consists of a .jpg and a
    // .nef, which makes 1 + 2 + 1 = 4 files.
    EXPECT_EQ(dienste.meldungen[0].text,
              "3 Aufnahmen (4 Dateien) nach\n" + texte::pfad_text(o / "aussortiert") +
                  "\nverschieben?\n\nGelöscht wird nichts - der Lauf lässt sich zurücknehmen.");
    // The log's file name is not known in advance, so it is looked up on disk and the report is
    // compared with what was found. One move must leave exactly one log.
    const auto protokolle = culling::protokolle_finden(o);
    ASSERT_EQ(protokolle.size(), 1u);
    EXPECT_EQ(dienste.meldungen[1].art, "information");
    EXPECT_EQ(dienste.meldungen[1].text,
              "4 Dateien verschoben.\nProtokoll: " + texte::pfad_text(protokolle[0].filename()));
    for (const char* name : {"a_02.jpg", "a_04.jpg", "a_04.nef", "a_06.jpg"}) {
        EXPECT_TRUE(da(o / "aussortiert" / name)) << name;
        EXPECT_FALSE(da(o / name)) << name;
    }
    EXPECT_TRUE(da(o / "a_05.jpg"));

    // A new check run of the folder follows at once.
    EXPECT_TRUE(lauf()->laeuft());
    // The rows are only dependable once the re-check has ended. Seven shots less the three moved
    // leave a_00, a_01, a_03 and a_05, so row 3 is a_05.jpg.
    ASSERT_TRUE(lauf_abwarten());
    ASSERT_EQ(modell()->rowCount(), 4);
    EXPECT_EQ(zelle(3, ErgebnisModell::DATEI), "a_05.jpg");

    // Undo brings every file back and checks the folder again, so the list shows them.
    dienste.meldungen.clear();
    // No answer is queued here, and the undo goes ahead; a test that wants a refusal has to push
    // false first.
    klicken("btn_zuruecknehmen");
    ASSERT_EQ(dienste.meldungen.size(), 2u);
    EXPECT_EQ(dienste.meldungen[0].titel, "Zurücknehmen");
    // The middle of the question holds the time of the run, which differs with each execution, so
    // only its fixed start and end are compared.
    EXPECT_EQ(dienste.meldungen[0].text.rfind("Lauf vom ", 0), 0u) << dienste.meldungen[0].text;
    EXPECT_TRUE(dienste.meldungen[0].text.ends_with(" (4 Dateien) zurücknehmen?"))
        << dienste.meldungen[0].text;
    EXPECT_EQ(dienste.meldungen[1].text, "4 Dateien zurückgeholt.");
    for (const char* name : {"a_02.jpg", "a_04.jpg", "a_04.nef", "a_06.jpg"})
        EXPECT_TRUE(da(o / name)) << name;
    EXPECT_TRUE(lauf()->laeuft());
    ASSERT_TRUE(lauf_abwarten());
    ASSERT_EQ(modell()->rowCount(), 7);
    EXPECT_EQ(zelle(2, ErgebnisModell::DATEI), "a_02.jpg");

    dienste.meldungen.clear();
    // The undone run is not offered a second time: no question appears, just the one message.
    klicken("btn_zuruecknehmen");
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].text, "Kein Protokoll gefunden.");
}

// Sidecar files belong to their shot: they are moved with it and are named separately in the
// question.
TEST_F(Aktionen, BegleitdateienWerdenGezaehltUndWandernMit) {
    const fs::path o = shooting();
    // Two ways of naming a sidecar: the stem plus .xmp, and the full file name plus .xmp. The
    // second is written with NEF while the photo is a_04.nef, so matching must not depend on case.
    // Together with the .jpg and the .nef this gives four files for one shot.
    std::ofstream(o / "a_04.xmp") << "<x:xmpmeta/>";
    std::ofstream(o / "a_04.NEF.xmp") << "<x:xmpmeta/>";
    pruefen(o);
    markieren({4});
    dienste.meldungen.clear();
    klicken("btn_aussortieren");
    ASSERT_GE(dienste.meldungen.size(), 2u);
    EXPECT_EQ(dienste.meldungen[0].text,
              "1 Aufnahmen (4 Dateien, davon 2 XMP-Begleitdateien) nach\n" +
                  texte::pfad_text(o / "aussortiert") +
                  "\nverschieben?\n\nGelöscht wird nichts - der Lauf lässt sich zurücknehmen.");
    EXPECT_EQ(dienste.meldungen[1].text.rfind("4 Dateien verschoben.", 0), 0u);
    for (const char* name : {"a_04.jpg", "a_04.nef", "a_04.xmp", "a_04.NEF.xmp"})
        EXPECT_TRUE(da(o / "aussortiert" / name)) << name;
    ASSERT_TRUE(lauf_abwarten());
}

// Four ways to end without moving anything: no result yet, the question answered no, no marks, and
// a blank folder field. The first is silent, the others show exactly one message.
TEST_F(Aktionen, NeinNichtsMarkiertUndKeinErgebnisAendernNichts) {
    const fs::path o = shooting();
    klicken("btn_aussortieren");  // no run yet
    EXPECT_TRUE(dienste.meldungen.empty());

    pruefen(o);
    // A fine shot marked by hand: the engine's verdict on it must not change before the answer.
    markieren({0, 2, 5});
    // Snapshot of the marks, compared after the refusal: answering no must leave the user's
    // selection as it was.
    const auto markiert = marken();
    dienste.antworten.push_back(false);
    klicken("btn_aussortieren");
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].art, "frage");
    EXPECT_FALSE(lauf()->laeuft());
    EXPECT_FALSE(da(o / "aussortiert"));
    EXPECT_EQ(marken(), markiert);
    EXPECT_FALSE(bewertungen()[0].automatisch_aussortieren);

    // With a result but no marks the question is skipped and a plain notice appears instead.
    markieren({});
    dienste.meldungen.clear();
    klicken("btn_aussortieren");
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].art, "information");
    EXPECT_EQ(dienste.meldungen[0].text, "Nichts markiert.");

    // An empty folder field never means the working folder.
    feld_ordner()->setText("  ");
    dienste.meldungen.clear();
    // The earlier result is still listed at this point, yet the undo warns: it goes by the folder
    // field, not by the list.
    klicken("btn_zuruecknehmen");
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].art, "warnung");
    EXPECT_EQ(dienste.meldungen[0].text, "Bitte einen gültigen Ordner wählen.");
    EXPECT_FALSE(lauf()->laeuft());
}

TEST_F(Aktionen, ScheiterndesVerschiebenMeldetDenGrund) {
    const fs::path o = shooting();
    pruefen(o);
    // A regular file now occupies the name of the reject folder, so the folder cannot be created
    // and the move fails after the question was accepted.
    fx::text_schreiben(o / "aussortiert", "eine Datei, kein Ordner");
    markieren({0});
    dienste.meldungen.clear();
    klicken("btn_aussortieren");
    ASSERT_EQ(dienste.meldungen.size(), 2u);
    EXPECT_EQ(dienste.meldungen[1].art, "fehler");
    EXPECT_EQ(dienste.meldungen[1].text.rfind("Aussortieren unterbrochen:\n", 0), 0u)
        << dienste.meldungen[1].text;
    // The compared string is one character longer than the prefix checked above, so at least two
    // characters must follow the heading: an error without a reason would fail here.
    EXPECT_GT(dienste.meldungen[1].text.size(),
              std::string("Aussortieren unterbrochen:\n\n").size());
    EXPECT_TRUE(da(o / "a_00.jpg"));
    // A failed move starts no re-check, unlike a successful one.
    EXPECT_FALSE(lauf()->laeuft());
}

TEST_F(Aktionen, ErgebnisboxZeigtHoechstensZehnProblemzeilen) {
    const fs::path o = ordner("viele");
    // The names run from b_10 to b_21. Two digits throughout keep alphabetical and numerical order
    // the same, which the check for the first and the last name below relies on.
    for (int i = 0; i < 12; ++i)
        fx::bild_schreiben(o / ("b_" + std::to_string(10 + i) + ".jpg"),
                           detailbild(i, false, 16, 16));
    // Every shot judged a reject, without measuring.
    lauf()->laeufer_setzen(
        [](const culling::Pruefauftrag& auftrag, culling::Fortschritt, culling::Abbruch) {
            const auto& aufnahmen = auftrag.aufnahmen;
            std::vector<culling::Bewertung> alle(aufnahmen.size());
            for (size_t i = 0; i < aufnahmen.size(); ++i) {
                // Each verdict has to carry its shot, because the move finds the files to take
                // through it.
                alle[i].aufnahme = aufnahmen[i];
                alle[i].aussortieren = true;
            }
            return culling::Pruefergebnis{alle};
        });
    pruefen(o);
    // No call to markieren() is needed: the verdicts of the replaced run already mark all twelve
    // shots.
    klicken("btn_aussortieren");
    ASSERT_TRUE(lauf_abwarten());
    ASSERT_EQ(dienste.von("information").front(),
              "12 Dateien verschoben.\nProtokoll: " +
                  texte::pfad_text(culling::protokolle_finden(o).front().filename()));
    // The moved files disappear from the reject folder: every one of them becomes a problem.
    for (const auto& e : fs::directory_iterator(o / "aussortiert"))
        if (e.path().extension() == ".jpg") fs::remove(e.path());
    // Only the .jpg files were deleted above. The log is still there, so the undo knows twelve
    // files to bring back and finds none of them.
    dienste.meldungen.clear();
    klicken("btn_zuruecknehmen");
    const auto infos = dienste.von("information");
    ASSERT_EQ(infos.size(), 1u);
    const std::string kopf = "0 Dateien zurückgeholt.\n\nProbleme:\n";
    ASSERT_EQ(infos[0].rfind(kopf, 0), 0u) << infos[0];
    const std::string zeilen = infos[0].substr(kopf.size());
    // Nine line breaks separate ten lines, as the last line has none after it. Ten of the twelve
    // problems are shown: b_10.jpg is among them and b_21.jpg is cut off.
    EXPECT_EQ(std::count(zeilen.begin(), zeilen.end(), '\n'), 9) << zeilen;
    EXPECT_NE(zeilen.find("b_10.jpg"), std::string::npos);
    EXPECT_EQ(zeilen.find("b_21.jpg"), std::string::npos);
}

// First the wording of the undo question for different dates and languages, then what is left on
// disk after a run has been undone.
TEST_F(Aktionen, ZuruecknehmenNenntDenLaufUndRaeumtErledigteProtokolleWeg) {
    const fs::path o = shooting();
    pruefen(o);
    markieren({2, 4});
    klicken("btn_aussortieren");
    ASSERT_TRUE(lauf_abwarten());
    const auto protokolle = culling::protokolle_finden(o);
    ASSERT_EQ(protokolle.size(), 1u);

    // Answered no each time: the log stays and is offered again under its new name.
    dienste.heute = "2026-03-10";
    // With today set to 2026-03-10, a run of the same year is shown without its year and one of
    // 2025 with it. The stamp 20260309_142417 becomes "09.03. 14:24": the seconds are dropped. The
    // three files are a_02.jpg, a_04.jpg and a_04.nef.
    struct Fall {
        const char* sprache;
        const char* stempel;
        std::string frage;
    };
    const Fall faelle[] = {
        {"de", "20260309_142417", "Lauf vom 09.03. 14:24 (3 Dateien) zurücknehmen?"},
        {"de", "20251231_235900", "Lauf vom 31.12.2025 23:59 (3 Dateien) zurücknehmen?"},
        {"en", "20260309_142417", "Undo the run of 9 Mar, 14:24 (3 files)?"},
        {"en", "20251231_235900", "Undo the run of 31 Dec 2025, 23:59 (3 files)?"},
    };
    fs::path log = protokolle[0];
    for (const auto& f : faelle) {
        // Renaming the log is enough to change the time in the question, so that time comes from
        // the file name and not from the contents or the file's own date.
        const fs::path neu = log.parent_path() / (std::string("_protokoll_") + f.stempel + ".json");
        if (neu != log) fs::rename(log, neu);
        // Keeps the current name, since the next case has to rename the file from where it is now.
        log = neu;
        set_sprache(f.sprache);
        dienste.meldungen.clear();
        // One refusal per round, used up by the one question; a leftover one would refuse the real
        // undo after the loop.
        dienste.antworten.push_back(false);
        klicken("btn_zuruecknehmen");
        ASSERT_EQ(dienste.meldungen.size(), 1u) << f.stempel;
        EXPECT_EQ(dienste.meldungen[0].text, f.frage);
    }
    set_sprache("de");
    EXPECT_TRUE(da(o / "aussortiert" / "a_02.jpg"));

    // Undone: the reject folder holds only the retired log and goes into a hidden folder.
    klicken("btn_zuruecknehmen");
    ASSERT_TRUE(lauf_abwarten());
    EXPECT_TRUE(da(o / "a_02.jpg"));
    EXPECT_FALSE(da(o / "aussortiert"));
    // The log keeps the stamp of the last case and gets "_erledigt" put in front of its name.
    EXPECT_TRUE(da(o / ".aussortiert_erledigt" / "_erledigt_protokoll_20251231_235900.json"));
    EXPECT_TRUE(da(o / ".aussortiert_erledigt" / ".kadrona_laeufe")) << "the runs' lock goes along";
    EXPECT_EQ(modell()->rowCount(), 7);

    // A second run undone: its log joins the first; a file of the user's keeps the folder.
    for (const bool fremd : {false, true}) {
        markieren({2});
        klicken("btn_aussortieren");
        ASSERT_TRUE(lauf_abwarten());
        // Written after the move, when the reject folder exists again, and before the undo that
        // decides whether to clear it away.
        if (fremd) fx::text_schreiben(o / "aussortiert" / "notiz.txt", "meins");
        klicken("btn_zuruecknehmen");
        ASSERT_TRUE(lauf_abwarten());
        EXPECT_EQ(da(o / "aussortiert"), fremd);
    }
    EXPECT_TRUE(da(o / "aussortiert" / "notiz.txt"));
    // The first undo and the round without a foreign file each add a log and a lock, 2 + 2 = 4.
    // The round with notiz.txt adds nothing, because its reject folder stays where it is.
    int erledigt = 0;
    for (const auto& e : fs::directory_iterator(o / ".aussortiert_erledigt")) {
        (void)e;
        ++erledigt;
    }
    EXPECT_EQ(erledigt, 4) << "two logs and each tidying's (empty) run lock";
}

// --- noting the folder on a model ---

struct Vermerken : CullingGui {
    // Puts entries straight into the window's collection with ids 1, 2, 3 and so on in the given
    // order, which is how the tests address them. Counting restarts at 1 with each call, so a
    // second call would reuse the same ids.
    void eintraege(const std::vector<std::pair<std::string, std::string>>& name_status) {
        long long id = 1;
        for (const auto& [name, status] : name_status) {
            models_db::Eintrag e;
            e.id = id++;
            e.name = name;
            e.status = status;
            fenster->kartei().vorlaeufig_ersetzen(e);
        }
        // The entries were added past the tab, so its list has to be refilled by hand.
        models()->liste_fuellen();
    }
    // Searches the window's children by type and takes the last one found, or null if there is
    // none. A picker that is closed but not yet deleted is still found.
    ModelWaehlen* picker() {
        auto alle = fenster->findChildren<ModelWaehlen*>();
        return alle.isEmpty() ? nullptr : alle.back();
    }
    // Needs an existing picker, as does the button lookup below: the result of picker() is used
    // without a null check.
    QListWidget* picker_liste() { return picker()->findChild<QListWidget*>("liste"); }
    QPushButton* picker_vermerken() { return picker()->findChild<QPushButton*>("btn_vermerken"); }
    // The ASSERT leaves only this helper, not the calling test, which then goes on with the
    // selection unchanged.
    void picker_waehlen(const QString& name) {
        auto treffer = picker_liste()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(treffer.size(), 1) << name.toStdString();
        picker_liste()->setCurrentItem(treffer.front());
    }
    // The history texts of a stored entry, one per line.
    std::string verlauf(long long id) {
        std::string texte;
        for (const auto& zeile : fenster->kartei().sammlung().holen(id)->verlauf)
            texte += zeile.text + "\n";
        return texte;
    }
    // Reads the file from disk, so a match proves that the change was saved and not merely made in
    // memory. An unreadable file yields an empty text.
    std::string datei() {
        std::ifstream ein(fenster->kartei().pfad());
        std::stringstream s;
        s << ein.rdbuf();
        return s.str();
    }
};

TEST_F(Vermerken, ZugesagtWirdGeshootetAuchWennDieListeDenEintragVerbirgt) {
    // Dora stands before Clara on purpose for the order check: the picker must sort by name and
    // still put the delivered entry last.
    eintraege({{"Anna", "Zugesagt"},
               {"Berta", "Idee"},
               {"Dora", "Bilder geliefert"},
               {"Clara", "Termin steht"}});
    // The search hides all but Berta in the model list; the picker must offer all four regardless.
    fenster->findChild<QLineEdit*>("feld_suche")->setText("Berta");
    // The blanks around the path must be gone in the label, in the entry and in the history.
    feld_ordner()->setText("  /shoot/2026-03 ");
    klicken("btn_vermerken");
    ModelWaehlen* w = picker();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), "Ordner beim Model vermerken");
    EXPECT_EQ(w->size(), QSize(420, 420));
    EXPECT_EQ(w->findChild<QLabel*>("lbl_ordner")->text(), "Ordner:\n/shoot/2026-03");
    QStringList zeilen;
    for (int i = 0; i < picker_liste()->count(); ++i) zeilen << picker_liste()->item(i)->text();
    EXPECT_EQ(zeilen, QStringList({"Anna", "Berta", "Clara", "Dora"}));  // finished entries last

    // No line chosen: nothing happens, the picker stays.
    QTest::mouseClick(picker_vermerken(), Qt::LeftButton);
    EXPECT_EQ(picker(), w);
    EXPECT_TRUE(w->isVisible());

    picker_waehlen("Anna");
    QTest::mouseClick(picker_vermerken(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    const models_db::Eintrag& anna = *fenster->kartei().sammlung().holen(1);
    EXPECT_EQ(anna.status, "Geshootet");
    EXPECT_EQ(anna.shooting_ordner, "/shoot/2026-03");
    EXPECT_NE(verlauf(1).find("Shooting-Ordner: /shoot/2026-03"), std::string::npos);
    EXPECT_NE(datei().find("Geshootet"), std::string::npos);
    EXPECT_NE(datei().find("/shoot/2026-03"), std::string::npos);
    // The list shows only Berta: she becomes the current entry and her form is shown.
    EXPECT_EQ(models()->aktuelle_id(), 2);
    EXPECT_EQ(fenster->findChild<QLineEdit*>("feld_name")->text(), "Berta");
    // Noting the folder changes the current model but does not switch away from the culling tab.
    EXPECT_EQ(finde<QTabWidget>(fenster.get(), "tabs")->currentWidget(), tab);
}

// Only the two statuses before a shooting advance to "Geshootet"; the other three stay, so noting
// a folder never moves an entry back.
TEST_F(Vermerken, StatusschrittNurAusZugesagtUndTerminSteht) {
    const std::pair<std::string, std::string> faelle[] = {
        {"Zugesagt", "Geshootet"},
        {"Termin steht", "Geshootet"},
        {"Idee", "Idee"},
        {"Geshootet", "Geshootet"},
        {"Bilder geliefert", "Bilder geliefert"},
    };
    // The status is part of the name, which makes each name unique for picker_waehlen(), and the
    // position in the table gives the id: "M Idee" is 3.
    std::vector<std::pair<std::string, std::string>> liste;
    for (const auto& [vorher, nachher] : faelle) liste.push_back({"M " + vorher, vorher});
    eintraege(liste);
    feld_ordner()->setText("/s");
    long long id = 1;
    for (const auto& [vorher, nachher] : faelle) {
        klicken("btn_vermerken");
        picker_waehlen(QString::fromStdString("M " + vorher));
        QTest::mouseClick(picker_vermerken(), Qt::LeftButton);
        EXPECT_EQ(fenster->kartei().sammlung().holen(id)->status, nachher) << vorher;
        EXPECT_EQ(models()->aktuelle_id(), id);
        ++id;
        // Deferred deletions wait for an event loop, which does not run between the rounds.
        // Delivering them here keeps picker() from coming across a closed picker in the next
        // round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Noting twice: two history lines, the folder unchanged.
    klicken("btn_vermerken");
    picker_waehlen("M Idee");
    QTest::mouseClick(picker_vermerken(), Qt::LeftButton);
    const std::string texte = verlauf(3);
    // The first and the last occurrence differ only if the line is there at least twice: once from
    // the loop and once from the click above.
    EXPECT_NE(texte.find("Shooting-Ordner: /s"), texte.rfind("Shooting-Ordner: /s"));
    EXPECT_EQ(fenster->kartei().sammlung().holen(3)->shooting_ordner, "/s");
}

// Three obstacles in turn: an empty collection gives a notice, a blank folder field does nothing
// at all, and a failed save keeps the picker open for another try.
TEST_F(Vermerken, LeeresFeldLeereSammlungUndScheiterndesSpeichern) {
    feld_ordner()->setText("/s");
    klicken("btn_vermerken");
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].titel, "Vermerken");
    EXPECT_EQ(dienste.meldungen[0].text, "Es gibt noch keine Model-Einträge.");
    EXPECT_EQ(picker(), nullptr);

    eintraege({{"Anna", "Zugesagt"}});
    dienste.meldungen.clear();
    feld_ordner()->setText("   ");
    klicken("btn_vermerken");
    EXPECT_TRUE(dienste.meldungen.empty());
    EXPECT_EQ(picker(), nullptr);

    // The collection file cannot be replaced: error box, picker open, nothing noted twice later.
    fs::remove(fenster->kartei().pfad());
    // A directory with something in it at the file's path can neither be written as a file nor be
    // replaced by renaming a file over it, so saving fails.
    fs::create_directories(fenster->kartei().pfad() / "blockiert");
    feld_ordner()->setText("/s");
    klicken("btn_vermerken");
    picker_waehlen("Anna");
    QTest::mouseClick(picker_vermerken(), Qt::LeftButton);
    ASSERT_EQ(dienste.meldungen.size(), 1u);
    EXPECT_EQ(dienste.meldungen[0].art, "fehler");
    ASSERT_NE(picker(), nullptr);
    EXPECT_TRUE(picker()->isVisible());
    // The failed save must not leave the new status in memory, otherwise the window would show
    // something the file does not hold.
    EXPECT_EQ(fenster->kartei().sammlung().holen(1)->status, "Zugesagt");

    // With the obstacle gone, the same picker is used again without choosing Anna anew: it kept
    // its selection through the error.
    fs::remove_all(fenster->kartei().pfad());
    QTest::mouseClick(picker_vermerken(), Qt::LeftButton);
    EXPECT_EQ(fenster->kartei().sammlung().holen(1)->status, "Geshootet");
    const std::string texte = verlauf(1);
    // The two positions would differ if the failed attempt had left its own history line beside
    // that of the successful one.
    EXPECT_EQ(texte.find("Shooting-Ordner: /s"), texte.rfind("Shooting-Ordner: /s"));
}

}  // namespace
}  // namespace kadrona::test
