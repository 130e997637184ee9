/*
 * Runs the export and import dialogues from the file chooser to the result box. Both ways turn the
 * chosen name and file type into a Format, hand the work to models_db or the Kartei, and build the
 * final message from the report that comes back. Exporting only reads the collection; importing
 * goes through the Kartei and emits importiert when entries came in. A cancelled chooser ends
 * either one without a message.
 */
#include "kadrona/models_tab/export_import.h"

#include <QDir>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "kadrona/bestand.h"
#include "kadrona/dienste.h"
#include "kadrona/texte_ui.h"
#include "models_db/austausch.h"
#include "models_db/text.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

namespace fs = std::filesystem;
using models_db::Format;

// Shown in the result box; further lines are left out.
constexpr std::size_t ZEILEN_HOECHSTENS = 10;

// Compares the ending after klein has been applied: liste.vcard gives vcard, while liste.txt or a
// name without an ending gives nullopt and leaves the choice to the caller.
std::optional<Format> format_der_endung(const fs::path& datei) {
    const std::string endung = models_db::klein(texte::pfad_text(datei.extension()));
    if (endung == ".vcf" || endung == ".vcard") return Format::vcard;
    if (endung == ".ics") return Format::ics;
    if (endung == ".csv") return Format::csv;
    return std::nullopt;
}

}  // namespace

// eltern is the QObject parent as well, so this object is deleted with it and eltern_ stays valid
// as long as the object has that parent.
Austausch::Austausch(Dienste& dienste, Kartei& kartei, QWidget* eltern)
    : QObject(eltern), dienste_(dienste), kartei_(kartei), eltern_(eltern) {}

void Austausch::exportieren() {
    QWidget* fenster = eltern_->window();
    // The order of the file types in the chooser.
    // The order of the file types in the chooser; CSV twice, with either separator.
    static constexpr Format FORMATE[] = {Format::vcard, Format::ics, Format::csv, Format::csv};
    // Runs parallel to FORMATE and to the filter list passed to the chooser; all three are indexed
    // by the same number, so a new file type needs its place in each.
    static constexpr const char* ENDUNGEN[] = {".vcf", ".ics", ".csv", ".csv"};
    // Index of the last row, used both to recognise the semicolon variant and as the upper limit
    // of the clamp.
    constexpr int CSV_SEMIKOLON = 3;
    const auto wahl = dienste_.datei_speichern(
        fenster, QT("dlg_export"),
        {QT("filter_vcard"), QT("filter_ics"), QT("filter_csv"), QT("filter_csv_semikolon")},
        QDir::home().filePath("kadrona-models.vcf"));
    if (!wahl || wahl->pfad.isEmpty()) return;
    fs::path ziel = texte::pfad_aus(u8(wahl->pfad));
    // Keeps the index inside the two arrays whatever the chooser reports: -1 becomes 0 and 7
    // becomes 3.
    const int filter = std::clamp(wahl->filter, 0, CSV_SEMIKOLON);
    // The name's ending decides; a name without a known one gets that of the chosen type.
    auto format = format_der_endung(ziel);
    if (!format) {
        format = FORMATE[filter];
        // Appends to the name without a path separator and replaces nothing: with filter 2, liste
        // becomes liste.csv and liste.txt becomes liste.txt.csv.
        ziel += ENDUNGEN[filter];
    }

    const auto& sammlung = kartei_.sammlung();
    models_db::Exportbericht bericht;
    auto kopf = models_db::exportkopf(sammlung, sprache());
    // The separator follows the chosen file type even when the name had its own ending: liste.csv
    // is written with semicolons under filter 3 and keeps the separator from exportkopf under
    // filter 2.
    if (filter == CSV_SEMIKOLON) kopf.trennzeichen = ';';
    const datei::Status s = models_db::exportieren(sammlung, *format, ziel, kopf, bericht);
    if (!s.ok()) {
        dienste_.fehler(fenster, QT("m_export_titel"),
                        QT("m_export_fehler", {{"grund", s.text()}}));
        return;
    }
    const bool ics = format == Format::ics;
    const std::string datei = texte::pfad_text(ziel);
    QString text;
    // The cases exclude each other in this order: nothing to export, file already up to date, file
    // written. Only the last names a count and, if the report has one, the path in vorher.
    if (bericht.leer) {
        text = QT(ics ? "m_export_leer_ics" : "m_export_leer");
    } else if (bericht.unveraendert) {
        text = QT("m_export_unveraendert", {{"datei", datei}});
    } else {
        text = QT(ics ? "m_export_ok_ics" : "m_export_ok",
                  {{"anzahl", static_cast<long long>(bericht.anzahl)}, {"datei", datei}});
        if (!bericht.vorher.empty())
            text += QT("m_export_vorher", {{"kopie", texte::pfad_text(bericht.vorher)}});
    }
    dienste_.information(fenster, QT("m_export_titel"), text);
}

void Austausch::importieren() {
    QWidget* fenster = eltern_->window();
    const auto wahl = dienste_.datei_oeffnen(fenster, QT("dlg_import"),
                                             {QT("filter_csv_ein"), QT("filter_vcard_ein")});
    if (!wahl || wahl->pfad.isEmpty()) return;
    const fs::path quelle = texte::pfad_aus(u8(wahl->pfad));
    auto format = format_der_endung(quelle);
    // A known ending beats the chosen type, so kontakte.vcf is read as vCard under filter 0 too.
    // Calendar files are not an import format here; they are treated like an unknown ending, where
    // filter 1 means vCard and the others CSV.
    if (!format || format == Format::ics) format = wahl->filter == 1 ? Format::vcard : Format::csv;

    models_db::Importbericht bericht;
    const datei::Status s = kartei_.importieren(fenster, *format, quelle, bericht);
    if (!s.ok()) {
        // Memory and file are as before the import.
        dienste_.fehler(fenster, QT("m_import_titel"),
                        QT("m_import_fehler", {{"grund", s.text()}}));
        return;
    }
    // A second kind of failure: the status is fine, but the report says that the content could not
    // be read. It gets its own reason, preceded by the path of the file.
    if (bericht.unlesbar != models_db::Unlesbar::nein) {
        dienste_.fehler(fenster, QT("m_import_titel"),
                        QT("m_import_fehler",
                           {{"grund", texte::pfad_text(quelle) + ":\n" +
                                          models_db::unlesbar_text(bericht.unlesbar, sprache())}}));
        return;
    }
    // Comes before the result box, so directly connected receivers have already taken in the new
    // entries when it opens. An import of nothing but duplicates emits nothing.
    if (bericht.importiert > 0) emit importiert();

    QString text = QT("m_import_ok", {{"neu", static_cast<long long>(bericht.importiert)},
                                      {"doppelt", static_cast<long long>(bericht.doppelt)},
                                      {"fehler", static_cast<long long>(bericht.fehlerhaft)}});
    // Rows that came in (without an unreadable date, or with bytes that are no UTF-8) apart
    // from those that did not come in.
    std::string probleme, hinweise;
    std::size_t gezeigt = 0;
    for (const auto& m : bericht.meldungen) {
        // The limit counts both lists together. The counter is compared before it is raised, so
        // ten messages pass and the eleventh ends the loop.
        if (gezeigt++ == ZEILEN_HOECHSTENS) break;
        const bool hinweis = m.art == models_db::Importmeldung::Art::datum_weggelassen ||
                             m.art == models_db::Importmeldung::Art::nicht_utf8;
        // A reference to one of the two strings, so the lines below append to the list the message
        // belongs to.
        std::string& liste = hinweis ? hinweise : probleme;
        if (!liste.empty()) liste += '\n';
        liste += models_db::meldung_text(m, sprache());
    }
    if (!probleme.empty()) text += QT("m_import_probleme", {{"probleme", probleme}});
    if (!hinweise.empty()) text += QT("m_import_hinweise", {{"hinweise", hinweise}});
    dienste_.information(fenster, QT("m_import_titel"), text);
}

}  // namespace kadrona
