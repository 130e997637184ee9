// Screenshots of both tabs for the README: the real main window on a prepared data folder and a
// folder of real portraits, driven through its widgets as a user would, then grabbed as PNG.
// Run by scripts/bildschirmfotos under Xvfb; it needs no human and changes nothing outside its
// own temporary folder and the output folder.

#include <QAbstractItemModel>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/gesichtsleiste.h"
#include "kadrona/culling_tab/laufsteuerung.h"
#include "kadrona/culling_tab/lupe.h"
#include "kadrona/culling_tab/vergleich.h"
#include "kadrona/culling_tab/vorschau.h"
#include "kadrona/dienste.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/texte_ui.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// The date the pictures are taken "on": follow-ups before it show as due.
constexpr const char* HEUTE = "2026-03-10";

// Answers nothing and opens nothing: a question here would mean the run went wrong.
class StilleDienste final : public kadrona::Dienste {
  public:
    // Filled by the three message methods and by frage; main prints the list at the end and fails
    // if it holds anything.
    std::vector<std::string> meldungen;
    void information(QWidget*, const QString& t, const QString& x) override { merken(t, x); }
    void warnung(QWidget*, const QString& t, const QString& x) override { merken(t, x); }
    void fehler(QWidget*, const QString& t, const QString& x) override { merken(t, x); }
    // The question is recorded and declined at once, so no dialog blocks the run, but the exit
    // status still tells of it.
    bool frage(QWidget*, const QString& t, const QString& x) override {
        merken(t, x);
        return false;
    }
    // Behaves like a cancelled chooser, which is why main types the photo folder into the line
    // edit instead.
    std::optional<QString> ordner_waehlen(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    void zwischenablage_setzen(const QString&) override {}
    // Both open calls report success although nothing is opened, and they leave no entry in
    // meldungen.
    bool url_oeffnen(const std::string&) override { return true; }
    bool pfad_oeffnen(const fs::path&) override { return true; }
    // The fixed date keeps the due follow-ups the same on whatever day the pictures are taken.
    std::string heute_iso() override { return HEUTE; }

  private:
    void merken(const QString& titel, const QString& text) {
        meldungen.push_back((titel + ": " + text).toStdString());
    }
};

// Builds one entry of the collection file. The JSON type is ordered, so the keys are written in
// the order they are assigned here. Texts may be empty, as the dates of an entry without contact
// are, but not null.
json eintrag(int id, const char* name, const char* portalname, const char* portal, const char* ort,
             const char* art, const char* status, std::vector<std::string> bereiche,
             const char* erstkontakt, const char* wiedervorlage, bool vertrag, bool alter,
             const char* notizen, std::vector<std::pair<std::string, std::string>> verlauf) {
    json e;
    e["id"] = id;
    e["name"] = name;
    e["portalname"] = portalname;
    e["portal"] = portal;
    // The portal name is appended as it stands, without escaping, so it may only hold characters
    // that are valid in a URL.
    e["profil_url"] = std::string("https://www.example.com/") + portalname;
    e["ort"] = ort;
    e["art"] = art;
    e["status"] = status;
    e["bereiche"] = bereiche;
    e["erstkontakt"] = erstkontakt;
    e["wiedervorlage"] = wiedervorlage;
    e["vertrag_ok"] = vertrag;
    e["alter_geprueft"] = alter;
    e["shooting_ordner"] = "";
    e["notizen"] = notizen;
    // Set even when there is no history: the loop below would then never create the key, as for
    // entries 5 and 8.
    e["verlauf"] = json::array();
    for (const auto& [datum, text] : verlauf)
        e["verlauf"].push_back(json{{"datum", datum}, {"text", text}});
    return e;
}

// A believable collection: every status once or twice, some follow-ups due.
json sammlung() {
    // Against HEUTE, 2026-03-10, three follow-ups lie in the past: entry 1 (03-08), entry 2
    // (03-06) and entry 6 (03-09). Entries 3 and 4 are still ahead, and the others have none.
    // Moving HEUTE or one of these dates changes what the picture shows.
    json models = json::array();
    models.push_back(eintrag(1, "Lea Kramer", "lea.kramer", "Instagram", "Leipzig", "TFP",
                             "Termin steht", {"Portrait", "Fashion"}, "2026-02-12", "2026-03-08",
                             true, true,
                             "Mag natuerliches Licht, bringt zwei Outfits mit.\n"
                             "Treffpunkt Clara-Zetkin-Park, Eingang Sachsenbruecke.",
                             {{"2026-03-02", "Termin fuer Samstag, 14. Maerz, 15 Uhr bestaetigt"},
                              {"2026-02-20", "Zugesagt, Moodboard geschickt"},
                              {"2026-02-12", "Angeschrieben (Vorlage: Erstkontakt)"}}));
    models.push_back(eintrag(2, "Anna Berger", "anna.b.photo", "Model-Kartei", "Berlin", "TFP",
                             "Angeschrieben", {"Portrait"}, "2026-02-27", "2026-03-06", false,
                             false, "", {{"2026-02-27", "Angeschrieben (Vorlage: Erstkontakt)"}}));
    models.push_back(eintrag(3, "Mia Hoffmann", "mia_hoff", "Instagram", "Hamburg", "TFP oder Pay",
                             "Antwort erhalten", {"Portrait", "Lifestyle"}, "2026-02-18",
                             "2026-03-12", false, true, "Fragt nach Gage",
                             {{"2026-03-01", "Antwort: Interesse, fragt nach Gage"}}));
    models.push_back(eintrag(4, "Sofia Romano", "sofiaromano", "Model-Kartei", "Muenchen", "Pay",
                             "Zugesagt", {"Fashion"}, "2026-01-30", "2026-03-20", true, true, "",
                             {{"2026-02-25", "Zugesagt fuer April"}}));
    models.push_back(eintrag(5, "Jana Novak", "jana.novak", "Instagram", "Dresden", "TFP", "Idee",
                             {}, "", "", false, false, "Gesehen auf der Fotomesse", {}));
    models.push_back(eintrag(6, "Elif Yilmaz", "elif.y", "Model-Kartei", "Koeln", "TFP",
                             "Geshootet", {"Portrait", "Lifestyle"}, "2025-12-02", "2026-03-09",
                             true, true, "Bilder bis Ende Maerz liefern",
                             {{"2026-02-14", "Shooting im Studio"}}));
    models.push_back(eintrag(7, "Clara Weiss", "clara.weiss", "Instagram", "Leipzig", "TFP",
                             "Bilder geliefert", {"Portrait"}, "2025-10-11", "", true, true, "",
                             {{"2025-11-20", "Bilder geliefert"}}));
    models.push_back(eintrag(8, "Nora Lindqvist", "noralind", "Model-Kartei", "Berlin", "offen",
                             "Kein Interesse", {}, "2025-11-03", "", false, false, "", {}));
    // A braced list of pairs that each start with a string becomes a JSON object; models goes in
    // as the array built above.
    return json{
        {"version", 1}, {"gespeichert", std::string(HEUTE) + "T09:00:00"}, {"models", models}};
}

// Shots of a portrait session: sharp ones, a blurred one, closed eyes, one without a face.
// The preview shows the clearly blurred one.
const char* const FOTOS[] = {
    "facerec_obama.jpg",
    "immich_portrait_curie.jpg",
    "matplotlib_grace_hopper.jpg",
    "max_emotion_neutral.jpg",
    "max_emotion_angry_eyes-closed.jpg",
    "max_recognizer_Chris.jpg",
    "mei_Canon_IXUS_v2_blurred.jpg",
    "mei_Konica_Q-M100_1_eyes-half-closed.jpg",
    "facerec_two_people.jpg",
    "thumbor_no_face.jpg",
};
// Compared with the text of the table cells, so it must match a name in FOTOS exactly, including
// upper and lower case.
constexpr const char* VORSCHAU = "mei_Canon_IXUS_v2_blurred.jpg";
constexpr const char* ZWEI_GESICHTER = "facerec_two_people.jpg";
// At least two of these must turn up in the result table, because main waits for two panes or
// more.
const char* const VERGLEICH[] = {"max_emotion_neutral.jpg", "max_emotion_angry_eyes-closed.jpg",
                                 "max_recognizer_Chris.jpg"};

// Polls the condition while handling Qt events on this thread, so the window keeps working during
// the wait. The condition is tested before the clock: one that already holds returns true without
// handling any event. Returns false once more than ms milliseconds have passed; a round of events
// and sleep can overrun that a little.
bool warten(const std::function<bool()>& bedingung, int ms) {
    QElapsedTimer uhr;
    uhr.start();
    while (!bedingung()) {
        if (uhr.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Without this pause the loop would keep a processor core busy while other threads have
        // work to do.
        QThread::msleep(10);
    }
    return true;
}

// Looks a widget up by type and object name, at any depth below the window. It never returns null:
// a missing widget ends the program with status 1, so callers use the result without a check.
template <class W>
W* finden(QWidget& fenster, const char* name) {
    W* w = fenster.findChild<W*>(name);
    if (!w) {
        std::fprintf(stderr, "bildschirmfotos: no widget named %s\n", name);
        std::exit(1);
    }
    return w;
}

// Grabs the window as it is drawn now and writes it as PNG. The folder of datei must exist, since
// saving does not create it. On failure it prints the path and returns false, and main then gives
// up.
bool speichern(QWidget& fenster, const fs::path& datei) {
    // Let the last layout and paint events settle before grabbing.
    warten([] { return false; }, 300);
    const QPixmap bild = fenster.grab();
    if (bild.isNull() || !bild.save(QString::fromStdString(datei.string()), "PNG")) {
        std::fprintf(stderr, "bildschirmfotos: could not write %s\n", datei.c_str());
        return false;
    }
    std::printf("%s (%dx%d)\n", datei.c_str(), bild.width(), bild.height());
    return true;
}

}  // namespace

// Takes the four pictures in one window, one after the other, so each step starts from the
// selection and view the step before left behind. Returns 2 for a wrong call, 1 when a step fails
// or a message box came up, else 0.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s PHOTO_FOLDER OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // Both paths are read before QApplication gets argc and argv, which it may change by removing
    // options of its own.
    const fs::path fotos = argv[1], ausgabe = argv[2];
    QApplication app(argc, argv);
    // The folder shows in the picture: a plain name when it is free, else a temporary one.
    // Only a folder made here is removed at the end.
    QTemporaryDir tmp;
    if (!tmp.isValid()) return 1;
    fs::path wurzel = tmp.path().toStdString();
    std::error_code fehler;
    const fs::path schlicht = "/tmp/Bilder";
    // Returns true only if the folder was created by this call. One that already exists gives
    // false, and then the temporary folder stays the root.
    const bool eigener = fs::create_directory(schlicht, fehler);
    if (eigener) wurzel = schlicht;
    // Removes the folder on each return from main below. It is declared before the window, so it
    // is destroyed after it, and the files are still there while the window shuts down.
    struct Aufraeumen {
        bool aktiv;
        fs::path ordner;
        ~Aufraeumen() {
            std::error_code f;
            if (aktiv) fs::remove_all(ordner, f);
        }
    } aufraeumen{eigener, schlicht};
    const fs::path daten = wurzel / "daten", shooting = wurzel / "Shooting Lea 2026-03-14";
    fs::create_directories(daten);
    fs::create_directories(shooting);
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the window is built on the data folder.
    std::ofstream(daten / "models.json") << sammlung().dump(2) << "\n";
    int kopiert = 0;
    for (const char* name : FOTOS) {
        // With an error code a missing photo does not throw: it is reported and left out.
        if (fs::copy_file(fotos / name, shooting / name, fehler))
            ++kopiert;
        else
            std::fprintf(stderr, "bildschirmfotos: %s not copied: %s\n", name,
                         fehler.message().c_str());
    }
    // Up to six of the ten photos may be missing; with fewer than four there is too little to
    // show.
    if (kopiert < 4) return 1;

    kadrona::set_sprache("de");
    StilleDienste dienste;
    // Services and data folder are ready before the window is built, and dienste, declared first,
    // also outlives it.
    kadrona::Kadrona fenster(dienste, daten);
    fenster.resize(1320, 860);
    fenster.show();
    warten([&] { return fenster.isVisible(); }, 5000);

    // Models tab with the entry of the coming shoot selected.
    auto* tabs = finden<QTabWidget>(fenster, "tabs");
    auto* liste = finden<QTreeView>(fenster, "tree");
    // Searches the first column from row 0 for at most one hit. Without a hit the selection stays
    // as it is and the picture is taken all the same.
    const auto treffer = liste->model()->match(liste->model()->index(0, 0), Qt::DisplayRole,
                                               "Lea Kramer", 1, Qt::MatchStartsWith);
    if (!treffer.isEmpty()) liste->setCurrentIndex(treffer.front());
    if (!speichern(fenster, ausgabe / "models.png")) return 1;

    // Culling tab: check the shoot folder, then show the first reject with its preview.
    auto* culling = finden<kadrona::CullingTab>(fenster, "culling_tab");
    auto* lauf = finden<kadrona::Laufsteuerung>(fenster, "laufsteuerung");
    // The grab shows the tab in front, so the switch has to come before the picture.
    tabs->setCurrentWidget(culling);
    finden<QLineEdit>(fenster, "var_ordner")->setText(QString::fromStdString(shooting.string()));
    auto* pruefen = finden<QPushButton>(fenster, "btn_pruefen");
    auto* ergebnisse = finden<QTreeView>(fenster, "tree_bilder");
    pruefen->click();
    // Waits up to five minutes. An idle run and an enabled button could also describe the moment
    // before the check starts; requiring rows in the table, too, rules that out while it is still
    // empty.
    const bool fertig = warten(
        [&] {
            return !lauf->laeuft() && pruefen->isEnabled() && ergebnisse->model()->rowCount() > 0;
        },
        300000);
    if (!fertig) {
        std::fprintf(stderr, "bildschirmfotos: the check did not finish\n");
        return 1;
    }
    // The blurred shot when it is marked, else the first marked one.
    const QColor raus(kadrona::FARBE_RAUS);
    auto* modell = ergebnisse->model();
    int zeile = -1;
    for (int z = 0; z < modell->rowCount(); ++z) {
        // The text colour may arrive as a brush or as a plain colour. A cell without one gives an
        // invalid colour, which differs from raus and is skipped.
        const QVariant farbe = modell->data(modell->index(z, 0), Qt::ForegroundRole);
        const QColor text = farbe.typeId() == QMetaType::QBrush ? farbe.value<QBrush>().color()
                                                                : farbe.value<QColor>();
        if (text != raus) continue;
        // Keeps the first marked row as the fallback. With marked rows 2 and 5 and the blurred
        // shot in row 5, zeile is first 2, then 5, and the loop ends; if the blurred shot is not
        // marked, it stays 2.
        if (zeile < 0) zeile = z;
        bool gesucht = false;
        // All columns are compared, so the search does not depend on which one holds the file
        // name.
        for (int spalte = 0; spalte < modell->columnCount(); ++spalte)
            gesucht |= modell->data(modell->index(z, spalte)).toString() == VORSCHAU;
        if (gesucht) {
            zeile = z;
            break;
        }
    }
    if (zeile < 0) {
        std::fprintf(stderr, "bildschirmfotos: the check marked no reject\n");
        return 1;
    }
    ergebnisse->setCurrentIndex(modell->index(zeile, 0));
    auto* vorschau = finden<QLabel>(fenster, "lbl_vorschau");
    // The preview may arrive after the row was selected, so the grab waits until the label holds a
    // picture.
    if (!warten([&] { return !vorschau->pixmap().isNull(); }, 30000)) {
        std::fprintf(stderr, "bildschirmfotos: no preview shown\n");
        return 1;
    }
    if (!speichern(fenster, ausgabe / "aussortieren.png")) return 1;

    // The loupe on the two faces, boxes drawn, at 100 % on the measured face, the face strip
    // beside it.
    auto* vorschau_teil = finden<kadrona::Vorschau>(fenster, "vorschau");
    // Gives the row in which some cell reads exactly name, or -1. The number holds only while the
    // table keeps its order, so it is looked up right before use.
    auto zeile_von = [&](const char* name) {
        for (int z = 0; z < modell->rowCount(); ++z)
            for (int spalte = 0; spalte < modell->columnCount(); ++spalte)
                if (modell->data(modell->index(z, spalte)).toString() == name) return z;
        return -1;
    };
    const int zwei = zeile_von(ZWEI_GESICHTER);
    if (zwei < 0) {
        std::fprintf(stderr, "bildschirmfotos: %s not listed\n", ZWEI_GESICHTER);
        return 1;
    }
    // The photo has to be the current one first; the boxes and the jump to the face then apply to
    // it.
    ergebnisse->setCurrentIndex(modell->index(zwei, 0));
    finden<QCheckBox>(fenster, "var_boxen")->setChecked(true);
    vorschau_teil->gesicht_zeigen();
    auto* lupe = vorschau_teil->lupe();
    auto* leiste = vorschau_teil->gesichtsleiste();
    // Both parts are needed for the picture: the full image in the loupe and at least one face in
    // the strip.
    if (!warten([&] { return lupe->hat_volles_bild() && leiste->anzahl() > 0; }, 30000)) {
        std::fprintf(stderr, "bildschirmfotos: the loupe got no full picture\n");
        return 1;
    }
    if (!speichern(fenster, ausgabe / "lupe.png")) return 1;

    // Three shots side by side, fitted.
    lupe->ansicht_setzen({});
    // Takes back the boxes switched on for the loupe picture, so that they do not carry over into
    // the comparison.
    finden<QCheckBox>(fenster, "var_boxen")->setChecked(false);
    auto* auswahl = ergebnisse->selectionModel();
    // Drops the row selected for the loupe, which would otherwise be compared along with the
    // three.
    auswahl->clearSelection();
    for (const char* name : VERGLEICH) {
        const int z = zeile_von(name);
        // A photo that was not copied has no row and is passed over; the wait below decides
        // whether enough are left.
        if (z >= 0)
            auswahl->select(modell->index(z, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // This is a toggle, so it is called once, after the selection is complete.
    culling->vergleich_umschalten();
    auto* vergleich = finden<kadrona::Vergleich>(fenster, "vergleich");
    const bool geladen = warten(
        [&] {
            // Checked first because with no panes the loop below would find nothing missing and
            // report success at once.
            if (vergleich->panes() < 2) return false;
            for (int i = 0; i < vergleich->panes(); ++i)
                if (vergleich->lupe(i)->pixmap().isNull()) return false;
            return true;
        },
        30000);
    if (!geladen) {
        std::fprintf(stderr, "bildschirmfotos: the compare view showed no pictures\n");
        return 1;
    }
    if (!speichern(fenster, ausgabe / "vergleich.png")) return 1;

    // Comes after the last picture, so all four files are written even when a recorded message
    // turns the exit status into 1.
    for (const auto& m : dienste.meldungen) std::fprintf(stderr, "message box: %s\n", m.c_str());
    return dienste.meldungen.empty() ? 0 : 1;
}
