/*
 * Checks the main window, its switch between German and English, the start-up choices and the
 * self-test report. The window tests build a Kadrona on a temporary data folder, with TestDienste
 * answering in place of dialogs and the desktop. The language is state shared by the whole
 * process, so tests that change it have to leave it German for the next one. The remaining tests
 * mostly call plain functions with folders, arguments and environment passed in, and one starts
 * the real program as a process of its own.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <regex>
#include <set>

#include "culling/grund/sprache.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/konstanten.h"
#include "kadrona/selbsttest.h"
#include "kadrona/start.h"
#include "kadrona/texte_ui.h"
#include "plattform/system.h"
#include "temp_ordner.h"
#include "test_dienste.h"

namespace kadrona {
namespace {

// The language is reset on both sides of each test: before, so that the German texts expected
// first hold, and after, in case a test stopped while English was set. The window is a local of
// the test body, so it is gone before the services and the folder it refers to.
struct Fenster : ::testing::Test {
    testhilfe::TempOrdner ordner;
    test::TestDienste dienste;
    void SetUp() override { set_sprache("de"); }
    void TearDown() override { set_sprache("de"); }
};

QTabWidget* tabs(Kadrona& fenster) { return fenster.findChild<QTabWidget*>("tabs"); }
QPushButton* sprach_knopf(Kadrona& fenster) {
    return fenster.findChild<QPushButton*>("sprach_knopf");
}

TEST_F(Fenster, TitelGroesseUndTabs) {
    Kadrona fenster(dienste, ordner / "daten");
    EXPECT_EQ(fenster.windowTitle(), "Ovrenta Kadrona 1.0");
    EXPECT_TRUE(std::filesystem::is_directory(ordner / "daten"));
    EXPECT_EQ(fenster.minimumSize(), QSize(1080, 720));
    // Qt holds a resize to the minimum size, so asking for 900 x 600 must still give at least 1080
    // x 720.
    fenster.resize(900, 600);
    EXPECT_GE(fenster.width(), 1080);
    EXPECT_GE(fenster.height(), 720);
    ASSERT_EQ(tabs(fenster)->count(), 2);
    EXPECT_EQ(tabs(fenster)->tabText(0), "  Models  ");
    EXPECT_EQ(tabs(fenster)->tabText(1), "  Aussortieren  ");
    EXPECT_EQ(tabs(fenster)->currentIndex(), 0);
    // The button names the language a click leads to, not the current one: EN while the window is
    // German.
    EXPECT_EQ(sprach_knopf(fenster)->text(), "EN");
}

TEST_F(Fenster, SprachknopfBeschriftetAllesUndUeberspringtZerstoerte) {
    Kadrona fenster(dienste, ordner / "daten");
    auto* a = beschriften(new QLabel(&fenster), "a_ordner");
    auto* weg = beschriften(new QLabel(&fenster), "suche");
    auto* b = beschriften(new QPushButton(&fenster), "neu");
    // The deleted label was registered between two others. The relabelling must step over it and
    // still reach the button registered after it, without touching the freed widget.
    delete weg;
    sprach_knopf(fenster)->click();
    // The window and the culling library each report a language of their own; one click has to
    // change both, or the tab would mix languages.
    EXPECT_EQ(sprache(), "en");
    EXPECT_EQ(culling::sprache(), "en");
    EXPECT_EQ(a->text(), "Folder:");
    EXPECT_EQ(b->text(), "New");
    EXPECT_EQ(sprach_knopf(fenster)->text(), "DE");
    EXPECT_EQ(tabs(fenster)->tabText(1), "  Sort out  ");
    EXPECT_EQ(fenster.windowTitle(), "Ovrenta Kadrona 1.0");
    sprach_knopf(fenster)->click();
    EXPECT_EQ(a->text(), "Ordner:");
    EXPECT_EQ(b->text(), "Neu");
}

TEST_F(Fenster, ComboCanonNimmtPositionNullOhneAuswahl) {
    QComboBox combo;
    const std::vector<std::string> kanonisch{"Idee", "Angeschrieben"};
    // An empty combo box has the current index -1, which counts as position 0 here.
    EXPECT_EQ(combo_canon(&combo, kanonisch), "Idee");
    combo.addItems({"Idea", "Contacted"});
    combo.setCurrentIndex(1);
    // The index picks from the canonical list, whatever text is shown: position 1 shows Contacted
    // and gives Angeschrieben. Both lists must therefore keep the same order.
    EXPECT_EQ(combo_canon(&combo, kanonisch), "Angeschrieben");
}

TEST(Texte, BeideTabellenHabenInBeidenSprachenDieselbenSchluesselUndPlatzhalter) {
    // Group 1 is the placeholder's name; a format part after a colon is matched but not compared,
    // so {n:02d} counts as n.
    const std::regex platzhalter(R"(\{([a-z_]+)(:[^}]*)?\})");
    auto namen = [&](const std::string& text) {
        // Doubled braces stand for literal ones, so they are removed first: {{name}} becomes plain
        // name and is not taken for a placeholder. The names go into a set because a translation
        // may order or repeat them differently.
        std::string ohne_doppelte = std::regex_replace(text, std::regex(R"(\{\{|\}\})"), "");
        std::set<std::string> gefunden;
        for (std::sregex_iterator it(ohne_doppelte.begin(), ohne_doppelte.end(), platzhalter), ende;
             it != ende; ++it)
            gefunden.insert((*it)[1]);
        return gefunden;
    };
    for (const texte::Tabelle* tabelle : {&texttabelle(), &culling::texttabelle()}) {
        const auto& de = tabelle->at("de");
        const auto& en = tabelle->at("en");
        // Equal sizes together with every German key being found in English also rule out an extra
        // English key.
        ASSERT_EQ(de.size(), en.size());
        for (const auto& [schluessel, text] : de) {
            ASSERT_TRUE(en.count(schluessel)) << schluessel;
            EXPECT_EQ(namen(text), namen(en.at(schluessel))) << schluessel;
        }
    }
}

TEST(Texte, SchluesselFallback) {
    set_sprache("en");
    EXPECT_EQ(T("gibt_es_nicht"), "gibt_es_nicht");
    // Without values the text comes back raw, with its doubled braces. With values they turn into
    // single ones, and {name} stays as text even though a value for name was given.
    EXPECT_EQ(T("an_speichern_frage").find("{{name}}") != std::string::npos, true);
    EXPECT_NE(T("an_speichern_frage", {{"name", std::string("x")}}).find("put {name} and {bezug}"),
              std::string::npos);
    // An unknown language falls back to German. This also leaves German set for the tests that
    // follow, as no fixture resets it here.
    set_sprache("fr");
    EXPECT_EQ(sprache(), "de");
    EXPECT_EQ(T("neu"), "Neu");
}

TEST(Start, OptionenUeberall) {
    struct Fall {
        std::vector<std::string> argumente;
        bool selbsttest;
        std::string sprache;
    };
    // The first language option wins, unknown arguments are skipped, and spelling counts: --EN,
    // -en and en are not options. An empty language means that none was asked for.
    const Fall faelle[] = {
        {{}, false, ""},
        {{"--en", "--de"}, false, "en"},
        {{"--de"}, false, "de"},
        {{"x", "--selbsttest", "--en"}, true, "en"},
        {{"--EN", "-en", "en"}, false, ""},
    };
    for (const auto& f : faelle) {
        Startoptionen o = optionen_lesen(f.argumente);
        EXPECT_EQ(o.selbsttest, f.selbsttest);
        EXPECT_EQ(o.sprache, f.sprache);
    }
}

TEST(Start, Datenordner) {
    const std::filesystem::path basis = "/quelle", heim = "/home/anna";
    // With false, the folder lies under the base path and the other two paths are ignored. With
    // true, the given path is used, and an empty one counts like a missing one: both fall back to
    // the home folder.
    EXPECT_EQ(datenordner(false, basis, std::string("/x"), heim), "/quelle/daten");
    EXPECT_EQ(datenordner(true, basis, std::string("/appdata"), heim), "/appdata/Ovrenta Kadrona");
    EXPECT_EQ(datenordner(true, basis, std::string(""), heim), "/home/anna/Ovrenta Kadrona");
    EXPECT_EQ(datenordner(true, basis, std::nullopt, heim), "/home/anna/Ovrenta Kadrona");
}

TEST(Start, SpracheAusUmgebung) {
    struct Fall {
        std::map<std::string, std::string> umgebung;
        const char* erwartet;
    };
    // LANGUAGE goes before LANG, and its first entry decides: de:en gives de despite LANG=en_US.
    // LC_ALL also goes before LANG. An empty LANGUAGE is passed over. No setting, C or POSIX give
    // German, and a language other than German gives English, as fr_FR shows.
    const Fall faelle[] = {
        {{}, "de"},
        {{{"LANG", "C"}}, "de"},
        {{{"LANG", "de_CH.UTF-8"}}, "de"},
        {{{"LANG", "de_AT"}}, "de"},
        {{{"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LANG", "fr_FR"}}, "en"},
        {{{"LANGUAGE", "de:en"}, {"LANG", "en_US"}}, "de"},
        {{{"LC_ALL", "en_GB"}, {"LANG", "de_DE"}}, "en"},
        {{{"LC_ALL", "C"}, {"LC_MESSAGES", "de_DE"}}, "de"},
        {{{"LANGUAGE", ""}, {"LANG", "en_US"}}, "en"},
        {{{"LANG", "POSIX"}}, "de"},
    };
    for (const auto& f : faelle) {
        // Unset gives nullopt while set but empty gives an empty string, as in a real environment,
        // so the two cases can be told apart without changing the process's own variables.
        auto umgebung = [&](const char* name) -> std::optional<std::string> {
            auto it = f.umgebung.find(name);
            if (it == f.umgebung.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(plattform::sprache_aus_umgebung(umgebung), f.erwartet);
    }
}

TEST(Selbsttest, BerichtMitAusgerichtetenDoppelpunkten) {
    std::string bericht =
        selbsttest_bericht("/prog", "/daten", false, "OpenCV ist nicht installiert");
    // The labels are padded to the 17 characters of the longest, Gesichtserkennung: Programmordner
    // gets three spaces and Datenordner six.
    EXPECT_EQ(bericht,
              "Ovrenta Kadrona 1.0\n"
              "  Programmordner   : /prog\n"
              "  Datenordner      : /daten\n"
              "  Gesichtserkennung: AUS - OpenCV ist nicht installiert");
    EXPECT_NE(selbsttest_bericht("/p", "/d", true, "").find("Gesichtserkennung: aktiv"),
              std::string::npos);
    EXPECT_EQ(selbsttest_genau_zeile(true, ""), "  Gesichtserkennung (genau): aktiv");
    EXPECT_EQ(selbsttest_genau_zeile(false, "Modell x nicht gefunden"),
              "  Gesichtserkennung (genau): AUS - Modell x nicht gefunden");
}

TEST(Selbsttest, LaeuftOhneFensterAufDeutschUndMeldetDieErkennung) {
    QProcess programm;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // No display: a window attempt would end in the start-up error line instead of the report.
    umgebung.remove("DISPLAY");
    umgebung.remove("WAYLAND_DISPLAY");
    umgebung.remove("QT_QPA_PLATFORM");
    programm.setProcessEnvironment(umgebung);
    programm.start(KADRONA_PROGRAMM, {"--en", "--selbsttest"});
    // False when the program could not be started or has not ended within 60 seconds, so a hanging
    // start fails the test and does not block it.
    ASSERT_TRUE(programm.waitForFinished(60000));
    const QStringList zeilen =
        QString::fromUtf8(programm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Four lines of the report plus the separate line for the exact recognition. They are expected
    // in German although --en was passed.
    ASSERT_EQ(zeilen.size(), 5) << zeilen.join('|').toStdString();
    EXPECT_EQ(zeilen[0], "Ovrenta Kadrona 1.0");
    EXPECT_TRUE(zeilen[1].startsWith("  Programmordner   : "));
    EXPECT_TRUE(zeilen[2].startsWith("  Datenordner      : "));
    // The result depends on the OpenCV of the machine, so both outcomes are accepted, but the exit
    // code has to agree with the line: 0 when active, 1 when off.
    const bool aktiv = zeilen[3] == "  Gesichtserkennung: aktiv";
    EXPECT_TRUE(aktiv || zeilen[3].startsWith("  Gesichtserkennung: AUS - OpenCV "))
        << zeilen[3].toStdString();
    EXPECT_EQ(programm.exitCode(), aktiv ? 0 : 1);
    // The model is found in the source tree.
    EXPECT_EQ(zeilen[4], "  Gesichtserkennung (genau): aktiv");
}

TEST_F(Fenster, QtsEigeneTexteFolgenDerSprache) {
    ASSERT_TRUE(
        QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        << "Qt's German translations are missing (Debian package qt6-translations-l10n; "
           "scripts/bootstrap installs it)";
    Kadrona fenster(dienste, ordner / "daten");
    // A new box for each call, because its button takes its text from the translation installed at
    // that moment. The & that marks the shortcut letter is removed before comparing.
    auto ja_text = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text().remove('&');
    };
    EXPECT_EQ(ja_text(), "Ja");
    sprach_knopf(fenster)->click();
    EXPECT_EQ(ja_text(), "Yes");
    sprach_knopf(fenster)->click();
    EXPECT_EQ(ja_text(), "Ja");
}

}  // namespace
}  // namespace kadrona
