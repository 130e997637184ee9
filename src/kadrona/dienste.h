// Everything the window asks of a human or of the desktop goes through here, so tests can
// answer questions, pick folders and fix "today" without a person.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace kadrona {

class Dienste {
  public:
    virtual ~Dienste() = default;

    virtual void information(QWidget* eltern, const QString& titel, const QString& text) = 0;
    virtual void warnung(QWidget* eltern, const QString& titel, const QString& text) = 0;
    virtual void fehler(QWidget* eltern, const QString& titel, const QString& text) = 0;
    // Yes/no question; true for yes.
    virtual bool frage(QWidget* eltern, const QString& titel, const QString& text) = 0;
    // Folder chooser, opened at start (the chooser's own choice when empty); no value when
    // cancelled. The path comes in native notation.
    virtual std::optional<QString> ordner_waehlen(QWidget* eltern, const QString& titel,
                                                  const QString& start = {}) = 0;

    // A file chosen in a file chooser (native notation) and the position of the file type the
    // user had chosen in the list passed ("vCard (*.vcf)", …).
    struct Dateiwahl {
        QString pfad;
        int filter = 0;
    };
    // Save and open choosers; no value when cancelled (also where no human can answer).
    virtual std::optional<Dateiwahl> datei_speichern(QWidget* eltern, const QString& titel,
                                                     const QStringList& filter,
                                                     const QString& vorschlag);
    virtual std::optional<Dateiwahl> datei_oeffnen(QWidget* eltern, const QString& titel,
                                                   const QStringList& filter);

    // One row of a two-column overview (keys and what they do); a heading spans both.
    struct Uebersichtszeile {
        QString links, rechts;
        bool ueberschrift = false;  // rechts is the heading of the rows after it
    };
    // A two-column overview in a box; by default as text in information(): "links\trechts"
    // lines, a heading on a line of its own.
    virtual void uebersicht(QWidget* eltern, const QString& titel,
                            const std::vector<Uebersichtszeile>& zeilen);

    virtual void zwischenablage_setzen(const QString& text) = 0;
    // Browser and file manager; false when nothing could open it.
    virtual bool url_oeffnen(const std::string& adresse) = 0;
    virtual bool pfad_oeffnen(const std::filesystem::path& pfad) = 0;

    // Today's local date as ISO text (YYYY-MM-DD).
    virtual std::string heute_iso() = 0;
};

// Real message boxes, folder chooser, clipboard, browser and clock.
std::unique_ptr<Dienste> echte_dienste();

// The box the real overview shows: the rows in a table whose columns fit their texts, headings
// across both, a button to close it.
QDialog* uebersicht_fenster(QWidget* eltern, const QString& titel,
                            const std::vector<Dienste::Uebersichtszeile>& zeilen);

}  // namespace kadrona
