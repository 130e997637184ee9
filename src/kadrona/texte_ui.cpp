/*
 * Holds the interface language and the table of German and English texts, and turns a key into the
 * text to show. set_sprache is the one place that changes the language: it passes the choice on to
 * the culling library and to Qt's translator, and only then tells the windows to relabel. T and QT
 * look up the language at the moment of the call, so a text already fetched does not change with
 * it. Before the application object exists, only the stored language and the culling library can
 * be set; qt_sprache_laden makes up for the translator later.
 */
#include "kadrona/texte_ui.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "culling/grund/sprache.h"
#include "models_db/regeln.h"

namespace kadrona {

namespace {

// Holds "de" or "en" and nothing else, because set_sprache reduces its argument to these two; the
// comparisons and lookups below rely on that. It starts as "de", so a first set_sprache("de")
// counts as no change. There is no lock, so a change of language must not overlap with a lookup on
// another thread.
std::string aktuelle_sprache = "de";

// Qt's own texts (the Yes/No of question boxes, the folder chooser) follow our language.
// English needs no translator: Qt's texts are English.
void qt_texte_anwenden() {
    // Qt does not take ownership of an installed translator, so it has to be kept alive here
    // between calls. The pointer is empty while no translator is installed: for English, before
    // the first call with an application, and after a failed load.
    static std::unique_ptr<QTranslator> uebersetzer;
    // A translator can only be installed into an existing application. Returning here is no error:
    // the language is already stored, and qt_sprache_laden repeats the step once the application
    // is there.
    if (!QCoreApplication::instance()) return;
    // The old translator goes first in every case, so calling this twice for German, or switching
    // back and forth, does not pile up translators.
    if (uebersetzer) {
        // Taken out of the application while the object still exists; reset destroys it right
        // after.
        QCoreApplication::removeTranslator(uebersetzer.get());
        uebersetzer.reset();
    }
    // Tested after the removal above, not before it. A switch from German to English has to pass
    // through the removal, or Qt's dialogs would stay German.
    if (aktuelle_sprache != "de") return;
    // Kept in a local pointer until it is loaded and installed. On failure it is destroyed at the
    // end of the function and uebersetzer stays empty.
    auto neu = std::make_unique<QTranslator>();
    // Looks for qtbase_de in the translations folder that Qt reports, and installs it only when
    // loading succeeded. A missing file is not reported: the program's own texts are then German,
    // while Qt's buttons and dialogs keep their English texts.
    if (neu->load(QStringLiteral("qtbase_de"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(neu.get()))
        uebersetzer = std::move(neu);
}

}  // namespace

// Changes the language for the whole program. The order matters: first the stored language, then
// the culling library, then Qt's translator, and the signal last, so that a listener that calls T
// or sprache() already gets the new language from every source. It may be called before the
// application exists, as programm does at start-up.
void set_sprache(std::string_view code) {
    // Only the exact code "en" selects English. "EN", "en_US" and an empty string all become "de",
    // so a locale name has to be reduced to its language code before it is passed in.
    const std::string neu = code == "en" ? "en" : "de";
    // Has to be compared before the assignment below; afterwards the two would be equal and no
    // change would be noticed.
    const bool gewechselt = neu != aktuelle_sprache;
    aktuelle_sprache = neu;
    // The culling library keeps a language of its own. It is set even when nothing changed here,
    // so the two agree after every call, including a first one with the default "de".
    culling::set_sprache(aktuelle_sprache);
    // Comes before the signal, so that a window built or relabelled by a listener already finds
    // Qt's own texts in the new language.
    qt_texte_anwenden();
    // Without an application there is no window to relabel yet.
    if (gewechselt && QCoreApplication::instance()) emit sprachwechsel().gewechselt();
}

// Gives out the one object whose signal announces a change of language. Widgets connect to it and
// set_sprache emits through it, so both sides have to get it from here; another instance would
// announce nothing.
Sprachwechsel& sprachwechsel() {
    // Created on the first call instead of at program start, so it does not depend on the order in
    // which static objects of different source files are set up.
    static Sprachwechsel ansager;
    return ansager;
}

// To be called once the application object exists. A set_sprache before that stores the language
// but cannot install Qt's translator; this catches up without announcing a change. A second call
// does no harm, as the old translator is replaced.
void qt_sprache_laden() { qt_texte_anwenden(); }

// Returns a copy, so a caller may keep it across a change of language; it then still names the old
// one.
std::string sprache() { return aktuelle_sprache; }

// The table is built on the first call and lives until the process ends, so the reference may be
// kept. It is constant and the language does not decide what is in it: both languages are always
// present, and switching only changes which half is read. Callers may therefore also look up a
// language other than the current one, as the status filter does by passing its own code.
const texte::Tabelle& texttabelle() {
    // Each key stands in both halves, and a new one needs an entry in each. Placeholders are
    // matched by name, so an English text keeps the German names: "{sichtbar} of {gesamt}". The
    // words around them may differ, as in "ab {sterne} ★" and "{sterne} ★ and up". What follows a
    // colon, as in {wert:.2f}, is the number's format and belongs to the placeholder. Neighbouring
    // string literals are joined without a separator, so a text split over lines needs its blank
    // at the end of the upper piece or the start of the lower.
    static const texte::Tabelle tabelle{
        {"de",
         {
             {"sprach_knopf", "EN"},
             {"tab_models", "  Models  "},
             {"tab_culling", "  Aussortieren  "},
             {"suche", "Suche:"},
             {"status", "Status:"},
             {"alle", "(alle)"},
             {"nur_faellig", "nur fällige Wiedervorlagen"},
             {"neu", "Neu"},
             {"loeschen", "Löschen"},
             {"anzahl", "{sichtbar} von {gesamt}"},
             {"anzahl_faellig", "{sichtbar} von {gesamt}  -  {faellig} fällig"},
             {"sp_name", "Name"},
             {"sp_status", "Status"},
             {"sp_art", "Art"},
             {"m_oeffnen_titel", "Öffnen"},
             {"m_url_nicht_geoeffnet",
              "Es ließ sich kein Browser öffnen. Die Adresse liegt in der Zwischenablage:\n\n"
              "{adresse}"},
             {"m_pfad_nicht_geoeffnet",
              "Es ließ sich keine Dateiverwaltung öffnen. Der Pfad liegt in der "
              "Zwischenablage:\n\n{pfad}"},
             {"filter_csv_semikolon", "Tabelle - CSV mit Semikolon (*.csv)"},
             {"m_import_hinweise", "\n\nImportiert, aber:\n{hinweise}"},
             {"m_fremd_neu_ausstehend",
              "Ein anderes Programm hat die Models-Datei geändert. Ihre Änderungen hier sind "
              "noch nicht gespeichert."},
             {"m_fremd_neu_laden", "Speichern und neu laden"},
             {"m_neu_geladen_beiseite",
              "{datei} ließ sich nach der Änderung durch ein anderes Programm nicht "
              "unverändert lesen. Eine Kopie liegt unter:\n{kopie}"},
             {"sp_ort", "Ort"},
             {"sp_wv", "Wiedervorlage"},
             {"m_loeschen_titel", "Löschen"},
             {"m_loeschen_frage",
              "{name} wirklich löschen?\n\nDie vorherige Fassung liegt danach noch in\n{ordner}"},
             {"f_stammdaten", "Stammdaten"},
             {"f_name", "Name:"},
             {"f_portalname", "Portalname:"},
             {"f_portal", "Portal:"},
             {"f_ort", "Ort:"},
             {"f_profil_url", "Profil-URL:"},
             {"f_profil_oeffnen", "Profil öffnen"},
             {"f_stand", "Stand der Anfrage"},
             {"f_art", "Art:"},
             {"f_erstkontakt", "Erstkontakt:"},
             {"f_wiedervorlage", "Wiedervorlage:"},
             {"f_bereiche", "Vereinbarte Bereiche:"},
             {"f_vertrag", "Vertrag unterschrieben"},
             {"f_alter", "Alter geprüft (18+)"},
             {"f_shooting_ordner", "Shooting-Ordner:"},
             {"f_oeffnen", "öffnen"},
             {"f_notizen", "Notizen"},
             {"f_verlauf", "Verlauf"},
             {"f_eintragen", "eintragen"},
             {"f_speichern", "Speichern"},
             {"f_anschreiben", "Anschreiben erzeugen ..."},
             {"f_verwerfen", "Änderungen verwerfen"},
             {"f_gespeichert", "gespeichert"},
             {"dlg_shooting_waehlen", "Shooting-Ordner wählen"},
             {"m_anschreiben_titel", "Anschreiben"},
             {"m_anschreiben_erst", "Erst ein Model auswählen."},
             {"exportieren", "Exportieren …"},
             {"importieren", "Importieren …"},
             {"dlg_export", "Sammlung exportieren"},
             {"dlg_import", "Models importieren"},
             {"filter_vcard", "Kontakte - vCard 4.0 (*.vcf)"},
             {"filter_ics", "Wiedervorlagen - iCalendar (*.ics)"},
             {"filter_csv", "Tabelle - CSV (*.csv)"},
             {"filter_csv_ein", "Tabelle - CSV (*.csv *.txt)"},
             {"filter_vcard_ein", "Kontakte - vCard 3.0 oder 4.0 (*.vcf *.vcard)"},
             {"m_export_titel", "Exportieren"},
             {"m_export_ok", "{anzahl} Einträge exportiert nach\n{datei}"},
             {"m_export_ok_ics", "{anzahl} Wiedervorlagen exportiert nach\n{datei}"},
             {"m_export_vorher", "\n\nDie vorige Fassung dieser Datei liegt jetzt in\n{kopie}"},
             {"m_export_unveraendert", "{datei}\nenthält genau diesen Export schon."},
             {"m_export_leer", "Keine Einträge - keine Datei geschrieben."},
             {"m_export_leer_ics",
              "Kein Eintrag hat eine Wiedervorlage - keine Datei geschrieben."},
             {"m_export_fehler", "Nichts exportiert:\n{grund}"},
             {"m_import_titel", "Importieren"},
             {"m_import_ok",
              "{neu} importiert, {doppelt} schon vorhanden (übersprungen), {fehler} fehlerhaft."},
             {"m_import_probleme", "\n\nNicht importiert:\n{probleme}"},
             {"m_import_fehler", "Nichts importiert:\n{grund}"},
             {"ew_tip", "Fehlt für Teilakt/Akt: {was}"},
             {"ew_formular", "Achtung - für Teilakt/Akt fehlt noch: {was}"},
             {"ew_frage",
              "Bei {name} fehlt für Teilakt/Akt noch: {was}.\n\nOrdner trotzdem vermerken?"},
             {"an_titel", "Anschreiben - {name}"},
             {"an_vorlage", "Vorlage:"},
             {"an_bezug", "Konkreter Bezug aufs Profil:"},
             {"an_einsetzen", "einsetzen"},
             {"an_beispiel",
              "Beispiel: \"dein Low-Key-Set in der alten Halle\" - ohne so einen Satz wirkt die "
              "Nachricht kopiert."},
             {"an_kopieren", "In Zwischenablage kopieren und vermerken"},
             {"an_vorlage_speichern", "Als Vorlage speichern"},
             {"an_schliessen", "Schließen"},
             {"an_platzhalter_titel", "Platzhalter offen"},
             {"an_platzhalter_frage", "Im Text stehen noch:\n\n{offen}\n\nTrotzdem kopieren?"},
             {"an_kopiert_titel", "Kopiert"},
             {"an_kopiert_text",
              "Der Text liegt in der Zwischenablage und ist im Verlauf vermerkt."},
             {"an_kopiert_status", "Status jetzt: {status}"},
             {"an_kopiert_wv", "Nächste Wiedervorlage: {datum}"},
             {"an_speichern_titel", "Vorlage speichern"},
             {"an_speichern_frage",
              "Vorlage '{name}' mit dem aktuellen Text überschreiben?\n\nAchtung: Name und Bezug "
              "sind hier schon eingesetzt - besser vorher wieder {{name}} und {{bezug}} "
              "eintragen."},
             {"log_anschreiben", "Anschreiben kopiert ({vorlage})"},
             {"an_eintrag_weg",
              "Dieses Model gibt es nicht mehr, es wurde inzwischen gelöscht.\n\nDer Text liegt "
              "in der Zwischenablage; vermerkt wurde nichts."},
             {"a_ordner", "Ordner:"},
             {"a_durchsuchen", "Durchsuchen ..."},
             {"a_unterordner", "mit Unterordnern"},
             {"a_ausschuss", "Was gilt als Ausschuss?"},
             {"a_unscharf", "Unscharfe aussortieren"},
             {"a_strenge", "   Strenge:"},
             {"a_strenge_nachsichtig", "nachsichtig - nur klar Verwackeltes"},
             {"a_strenge_ausgewogen", "ausgewogen - Empfehlung"},
             {"a_strenge_streng", "streng - auch leicht Weiches fliegt raus"},
             {"a_strenge_wert", "{wert:.2f}  ({text})"},
             {"a_augen", "Geschlossene Augen aussortieren"},
             {"a_belichtung", "Belichtung prüfen (bei Low-Key besser aus)"},
             {"a_serien", "Serien vergleichen"},
             {"a_opencv_aktiv", "Gesichtserkennung aktiv: Schärfe wird am Gesicht gemessen."},
             {"a_opencv_aus",
              "{grund}. Es wird nur die Gesamtschärfe gemessen, keine Augenprüfung."},
             {"a_genau", "Genaue Prüfung"},
             {"a_genau_info",
              "Gesichter per neuronalem Netz, Schärfe an Augen und Gesicht - Low-Key und "
              "Rauschen täuschen sie nicht"},
             {"a_genau_tipp",
              "Die genaue Prüfung findet Gesichter mit einem neuronalen Netz und misst die "
              "Schärfe an den Augen, sonst am Gesicht.\nDunkle Low-Key-Bilder gelten nicht als "
              "unscharf, verrauschte unscharfe Bilder werden erkannt.\nVerglichen wird nur mit "
              "Aufnahmen, die an derselben Stelle gemessen wurden, oder mit dem besten Bild der "
              "Serie."},
             {"a_genau_aus", "nicht verfügbar: {grund}"},
             {"a_pruefen", "Ordner prüfen"},
             {"a_abbrechen", "Abbrechen"},
             {"sp_marke", "raus"},
             {"sp_datei", "Datei"},
             {"sp_schaerfe", "Schärfe"},
             {"sp_gesicht", "Gesicht"},
             {"sp_serie", "Serie"},
             {"sp_befund", "Befund"},
             {"sp_hand", "Wahl"},
             {"sp_sterne", "Sterne"},
             {"sp_farbe", "Farbe"},
             {"a_von_hand", "von Hand"},
             {"a_vorlaeufig", "vorläufig"},
             {"a_anteil", "{anteil:.0%}"},
             {"a_fremd_tipp", "aus der XMP-Datei eines anderen Programms"},
             {"f_rot", "Rot"},
             {"f_gelb", "Gelb"},
             {"f_gruen", "Grün"},
             {"f_blau", "Blau"},
             {"a_filter", "Zeigen:"},
             {"fi_alle", "alle"},
             {"fi_markiert", "markierte"},
             {"fi_unmarkiert", "nicht markierte"},
             {"fi_offen", "unentschiedene"},
             {"fi_beste", "Beste der Serie"},
             {"fi_sterne", "ab {sterne} ★"},
             {"fi_anzahl", "{filter} ({anzahl})"},
             {"a_weiter", "Nach Entscheidung weiter"},
             {"a_tasten", "Tasten …"},
             {"a_lauf_geht",
              "Die Prüfung läuft noch. Warten Sie, bis sie fertig ist, oder brechen Sie sie ab."},
             {"a_nur_sitzung",
              "Entscheidungen gelten nur bis zum Schließen, der Messspeicher nimmt sie nicht."},
             {"t_tasten_titel", "Tasten"},
             {"t_tasten_text",
              "P\tbehalten\nX\taussortieren\nU\tunentschieden (automatisches Urteil)\n"
              "Leertaste\tMarkierung umschalten (Auswahl: alle wie die erste)\n"
              "0 - 5\tSterne\n6 7 8 9\tFarbe Rot, Gelb, Grün, Blau (nochmals: weg)\n"
              "Strg+Z\tletzte Entscheidung zurücknehmen\n"
              "N\tnächste unentschiedene Aufnahme\nS\tnächste Serie\n"
              "Pos1 / Ende\terste / letzte Aufnahme\nBild auf / ab\tseitenweise\n"
              "Z\tLupe: eingepasst / 100 % (auch Doppelklick, Mausrad: Zoom, Ziehen: "
              "verschieben)\n"
              "F\t100 % auf dem Gesicht, folgt beim Weiterblättern\nB\tBoxen von Gesicht und "
              "Augen\n"
              "C\tSerie nebeneinander vergleichen (Esc: zurück)\n"
              "F5, Eingabe im Ordnerfeld\tOrdner prüfen\n"
              "?\tdiese Übersicht"},
             {"a_vorschau", "Vorschau"},
             {"a_keine_vorschau", "(keine Vorschau möglich)"},
             {"l_boxen", "Boxen (B)"},
             {"l_gesichter", "Gesichter"},
             {"l_augen_offen", "Augen offen"},
             {"l_augen_zu", "Augen geschlossen"},
             {"l_augen_unklar", "Augen nicht erkannt"},
             {"l_augen_nicht_gesucht", "Augen nicht geprüft"},
             {"l_gesicht_gemessen", "Gemessenes Gesicht: Schärfe {wert:.0f}"},
             {"l_gesicht_anderes", "Weiteres Gesicht (nicht gemessen)"},
             {"l_anteil_median", "{anteil:.0f} % des Ordnermedians"},
             {"l_bildmitte", "Bildmitte 1:1 (kein Gesicht)"},
             {"l_vergleich", "Vergleich (C)"},
             {"v_anteil_beste", "{anteil:.0f} % des Serienbesten"},
             {"v_schaerfe", "Schärfe {wert:.0f}"},
             {"v_markiert", "markiert"},
             {"v_behalten", "behalten"},
             {"a_in_ordnung", "in Ordnung"},
             {"a_ergebnis", "{gesamt} Aufnahmen - {raus} markiert"},
             {"a_ergebnis_serien", "{gesamt} Aufnahmen - {raus} markiert - Serien: {serien}"},
             {"d_datei", "Datei:    {pfad}"},
             {"d_schaerfe", "Schärfe: {wert:.0f}{wo}"},
             {"d_am_gesicht", " (am Gesicht)"},
             {"d_augen", "Augen:    Schärfe {wert:.0f}"},
             {"d_befund", "Befund:   {befund}"},
             {"d_ganzes_bild", " (ganzes Bild)"},
             {"d_lichter", "Lichter:  {ueber:.1%} ohne Zeichnung   Tiefen: {unter:.1%}"},
             {"d_dazu", "dazu: {partner}"},
             {"d_nicht_bewertbar", "nicht bewertbar: {fehler}"},
             {"a_umschalten", "Markierung umschalten (Leertaste)"},
             {"a_markierte_raus", "Markierte aussortieren"},
             {"a_zuruecknehmen", "Letzten Lauf zurücknehmen"},
             {"a_vermerken", "Ordner beim Model vermerken"},
             {"a_raus_titel", "Aussortieren"},
             {"a_nichts_markiert", "Nichts markiert."},
             {"a_raus_frage",
              "{aufnahmen} Aufnahmen ({dateien} Dateien) nach\n{ziel}\nverschieben?\n\nGelöscht "
              "wird nichts - der Lauf lässt sich zurücknehmen."},
             {"a_raus_frage_begleiter",
              "{aufnahmen} Aufnahmen ({dateien} Dateien, davon {begleiter} XMP-Begleitdateien) "
              "nach\n{ziel}\nverschieben?\n\nGelöscht wird nichts - der Lauf lässt sich "
              "zurücknehmen."},
             {"a_raus_ergebnis", "{anzahl} Dateien verschoben.\nProtokoll: {protokoll}"},
             {"a_raus_probleme", "\n\nNicht verschoben:\n{probleme}"},
             {"a_zur_titel", "Zurücknehmen"},
             {"a_zur_kein", "Kein Protokoll gefunden."},
             {"a_zur_frage", "Lauf vom {wann} ({anzahl} Dateien) zurücknehmen?"},
             {"a_zur_xmp_frage",
              "XMP-Markierung vom {wann} ({anzahl} Begleitdateien) zurücknehmen?"},
             {"a_zur_ergebnis", "{anzahl} Dateien zurückgeholt."},
             {"a_zur_probleme", "\n\nProbleme:\n{probleme}"},
             {"a_vermerk_titel", "Vermerken"},
             {"a_vermerk_keine", "Es gibt noch keine Model-Einträge."},
             {"mw_titel", "Ordner beim Model vermerken"},
             {"mw_ordner", "Ordner:\n{ordner}"},
             {"mw_vermerken", "Vermerken"},
             {"mw_abbrechen", "Abbrechen"},
             {"mw_suche", "Suchen …"},
             {"mw_vermerkt", "Ordner bei {name} vermerkt:\n{ordner}"},
             {"log_shooting", "Shooting-Ordner: {ordner}"},
             {"a_fortschritt", "{fertig} / {gesamt}  {name}"},
             {"a_fertig", "fertig"},
             {"a_abgebrochen", "abgebrochen - {gemessen} von {gesamt} Aufnahmen gemessen"},
             {"a_ordner_titel", "Ordner"},
             {"a_ordner_ungueltig", "Bitte einen gültigen Ordner wählen."},
             {"a_keine_bilder", "Keine Bilder gefunden."},
             {"a_fehler_titel", "Fehler"},
             {"m_fehler_titel", "Fehler"},
             {"m_speichern_fehler",
              "{datei} konnte nicht gespeichert werden:\n{grund}\n\nDie Datei auf der Festplatte "
              "ist unverändert; Ihre Eingaben sind noch da."},
             {"m_beiseite_titel", "Datei beiseitegelegt"},
             {"m_beiseite_unbrauchbar",
              "{datei} ließ sich nicht lesen. Eine unveränderte Kopie liegt unter:\n{kopie}"},
             {"m_beiseite_bereinigt",
              "{datei} enthielt Angaben, die beim Lesen bereinigt wurden. Das Original liegt "
              "unter:\n{kopie}"},
             {"m_beiseite_fehler",
              "{datei} ließ sich nicht unverändert lesen und nicht beiseite kopieren:\n{grund}"
              "\n\nDie Datei wird erst ersetzt, wenn die Kopie gelingt."},
             {"m_fremd",
              "{datei} wurde von einem anderen Programm geändert, seit dieses Fenster sie "
              "gelesen hat. Jene Fassung ist aufbewahrt unter:\n{kopie}"},
             {"a_raus_fehler",
              "Aussortieren unterbrochen:\n{grund}\n\nSchon verschobene Dateien sind im Protokoll "
              "vermerkt und lassen sich zurücknehmen."},
             {"a_xmp_markieren", "Markierte als XMP markieren"},
             {"a_xmp_titel", "XMP markieren"},
             {"a_xmp_frage",
              "{aufnahmen} Aufnahmen in ihren XMP-Begleitdateien als abgelehnt markieren "
              "(Bewertung -1)?\nFehlt eine, wird sie angelegt: {beispiel}\n\nVerschoben wird "
              "nichts, andere Einträge bleiben erhalten - der Lauf lässt sich zurücknehmen."},
             {"a_xmp_frage_entschieden",
              "In die XMP-Begleitdateien schreiben: {aufnahmen} Aufnahmen als abgelehnt "
              "(Bewertung -1), dazu Ihre Wahl, Sterne und Farben bei {entschieden} weiteren?\n"
              "Fehlt eine, wird sie angelegt: {beispiel}\n\nVerschoben wird nichts, andere "
              "Einträge bleiben erhalten - der Lauf lässt sich zurücknehmen."},
             {"a_xmp_frage_nur_entschieden",
              "Ihre Wahl, Sterne und Farben bei {entschieden} Aufnahmen in die "
              "XMP-Begleitdateien schreiben?\nFehlt eine, wird sie angelegt: {beispiel}\n\n"
              "Verschoben wird nichts, andere Einträge bleiben erhalten - der Lauf lässt sich "
              "zurücknehmen."},
             {"a_xmp_ergebnis",
              "{aufnahmen} Aufnahmen markiert: {geaendert} Begleitdateien geändert, {angelegt} "
              "angelegt."},
             {"a_xmp_protokoll", "\nProtokoll: {protokoll}"},
             {"a_xmp_probleme", "\n\nNicht markiert:\n{probleme}"},
             {"a_xmp_fehler",
              "XMP-Markieren nicht begonnen:\n{grund}\n\nKeine Begleitdatei wurde verändert."},
             {"a_xmp_stil", "XMP-Begleitdatei:"},
             {"a_xmp_stil_adobe", "IMG_0001.xmp (Lightroom, Capture One)"},
             {"a_xmp_stil_voll", "IMG_0001.CR3.xmp (darktable, digiKam)"},
             {"a_zur_xmp_ergebnis", "{anzahl} XMP-Begleitdateien zurückgesetzt."},
         }},
        {"en",
         {
             {"sprach_knopf", "DE"},
             {"tab_models", "  Models  "},
             {"tab_culling", "  Sort out  "},
             {"suche", "Search:"},
             {"status", "Status:"},
             {"alle", "(all)"},
             {"nur_faellig", "only due follow-ups"},
             {"neu", "New"},
             {"loeschen", "Delete"},
             {"anzahl", "{sichtbar} of {gesamt}"},
             {"anzahl_faellig", "{sichtbar} of {gesamt}  -  {faellig} due"},
             {"sp_name", "Name"},
             {"sp_status", "Status"},
             {"sp_art", "Type"},
             {"m_oeffnen_titel", "Open"},
             {"m_url_nicht_geoeffnet",
              "No web browser could be opened. The address is on the clipboard:\n\n{adresse}"},
             {"m_pfad_nicht_geoeffnet",
              "No file manager could be opened. The path is on the clipboard:\n\n{pfad}"},
             {"filter_csv_semikolon", "Spreadsheet - CSV with semicolons (*.csv)"},
             {"m_import_hinweise", "\n\nImported, but:\n{hinweise}"},
             {"m_fremd_neu_ausstehend",
              "Another program changed the models file. Your changes here are not saved yet."},
             {"m_fremd_neu_laden", "Save and reload"},
             {"m_neu_geladen_beiseite",
              "{datei} could not be read as it was after another program changed it. A copy is "
              "at:\n{kopie}"},
             {"sp_ort", "Place"},
             {"sp_wv", "Follow-up"},
             {"m_loeschen_titel", "Delete"},
             {"m_loeschen_frage",
              "Really delete {name}?\n\nThe previous version remains afterwards in\n{ordner}"},
             {"f_stammdaten", "Basic data"},
             {"f_name", "Name:"},
             {"f_portalname", "Portal name:"},
             {"f_portal", "Portal:"},
             {"f_ort", "Place:"},
             {"f_profil_url", "Profile URL:"},
             {"f_profil_oeffnen", "Open profile"},
             {"f_stand", "Request status"},
             {"f_art", "Type:"},
             {"f_erstkontakt", "First contact:"},
             {"f_wiedervorlage", "Follow-up:"},
             {"f_bereiche", "Agreed areas:"},
             {"f_vertrag", "Contract signed"},
             {"f_alter", "Age verified (18+)"},
             {"f_shooting_ordner", "Shoot folder:"},
             {"f_oeffnen", "open"},
             {"f_notizen", "Notes"},
             {"f_verlauf", "History"},
             {"f_eintragen", "add"},
             {"f_speichern", "Save"},
             {"f_anschreiben", "Create message ..."},
             {"f_verwerfen", "Discard changes"},
             {"f_gespeichert", "saved"},
             {"dlg_shooting_waehlen", "Select shoot folder"},
             {"m_anschreiben_titel", "Message"},
             {"m_anschreiben_erst", "Select a model first."},
             {"exportieren", "Export …"},
             {"importieren", "Import …"},
             {"dlg_export", "Export collection"},
             {"dlg_import", "Import models"},
             {"filter_vcard", "Contacts - vCard 4.0 (*.vcf)"},
             {"filter_ics", "Follow-ups - iCalendar (*.ics)"},
             {"filter_csv", "Spreadsheet - CSV (*.csv)"},
             {"filter_csv_ein", "Spreadsheet - CSV (*.csv *.txt)"},
             {"filter_vcard_ein", "Contacts - vCard 3.0 or 4.0 (*.vcf *.vcard)"},
             {"m_export_titel", "Export"},
             {"m_export_ok", "{anzahl} entries exported to\n{datei}"},
             {"m_export_ok_ics", "{anzahl} follow-ups exported to\n{datei}"},
             {"m_export_vorher", "\n\nThe previous version of this file is now in\n{kopie}"},
             {"m_export_unveraendert", "{datei}\nalready holds exactly this export."},
             {"m_export_leer", "No entries - no file written."},
             {"m_export_leer_ics", "No entry has a follow-up date - no file written."},
             {"m_export_fehler", "Nothing exported:\n{grund}"},
             {"m_import_titel", "Import"},
             {"m_import_ok",
              "{neu} imported, {doppelt} already present (skipped), {fehler} faulty."},
             {"m_import_probleme", "\n\nNot imported:\n{probleme}"},
             {"m_import_fehler", "Nothing imported:\n{grund}"},
             {"ew_tip", "Missing for partial nude/nude: {was}"},
             {"ew_formular", "Attention - still missing for partial nude/nude: {was}"},
             {"ew_frage",
              "{name} still lacks for partial nude/nude: {was}.\n\nNote the folder anyway?"},
             {"an_titel", "Message - {name}"},
             {"an_vorlage", "Template:"},
             {"an_bezug", "Concrete reference to the profile:"},
             {"an_einsetzen", "insert"},
             {"an_beispiel",
              "Example: \"your low-key set in the old hall\" - without a line like this the "
              "message reads as copied."},
             {"an_kopieren", "Copy to clipboard and note"},
             {"an_vorlage_speichern", "Save as template"},
             {"an_schliessen", "Close"},
             {"an_platzhalter_titel", "Placeholder open"},
             {"an_platzhalter_frage", "The text still contains:\n\n{offen}\n\nCopy anyway?"},
             {"an_kopiert_titel", "Copied"},
             {"an_kopiert_text", "The text is on the clipboard and noted in the history."},
             {"an_kopiert_status", "Status now: {status}"},
             {"an_kopiert_wv", "Next follow-up: {datum}"},
             {"an_speichern_titel", "Save template"},
             {"an_speichern_frage",
              "Overwrite template '{name}' with the current text?\n\nNote: name and reference are "
              "already filled in here - better put {{name}} and {{bezug}} back first."},
             {"log_anschreiben", "Message copied ({vorlage})"},
             {"an_eintrag_weg",
              "This model no longer exists; it has been deleted meanwhile.\n\nThe text is on the "
              "clipboard; nothing was noted."},
             {"a_ordner", "Folder:"},
             {"a_durchsuchen", "Browse ..."},
             {"a_unterordner", "include subfolders"},
             {"a_ausschuss", "What counts as reject?"},
             {"a_unscharf", "Sort out blurry"},
             {"a_strenge", "   Strictness:"},
             {"a_strenge_nachsichtig", "lenient - only clearly shaky"},
             {"a_strenge_ausgewogen", "balanced - recommended"},
             {"a_strenge_streng", "strict - even slightly soft is out"},
             {"a_strenge_wert", "{wert:.2f}  ({text})"},
             {"a_augen", "Sort out closed eyes"},
             {"a_belichtung", "Check exposure (better off for low-key)"},
             {"a_serien", "Compare series"},
             {"a_opencv_aktiv", "Face detection active: sharpness is measured on the face."},
             {"a_opencv_aus", "{grund}. Only overall sharpness is measured, no eye check."},
             {"a_genau", "Accurate check"},
             {"a_genau_info",
              "faces by a neural network, sharpness at the eyes and face - low-key and noise "
              "cannot fool it"},
             {"a_genau_tipp",
              "The accurate check finds faces with a neural network and measures sharpness at the "
              "eyes, else at the face.\nDark low-key shots do not count as blurry, noisy blurred "
              "shots are caught.\nShots are compared only with shots measured at the same kind "
              "of place, or with the best frame of their series."},
             {"a_genau_aus", "not available: {grund}"},
             {"a_pruefen", "Check folder"},
             {"a_abbrechen", "Cancel"},
             {"sp_marke", "out"},
             {"sp_datei", "File"},
             {"sp_schaerfe", "Sharpness"},
             {"sp_gesicht", "Face"},
             {"sp_serie", "Series"},
             {"sp_befund", "Finding"},
             {"sp_hand", "Pick"},
             {"sp_sterne", "Stars"},
             {"sp_farbe", "Label"},
             {"a_von_hand", "by hand"},
             {"a_vorlaeufig", "provisional"},
             {"a_anteil", "{anteil:.0%}"},
             {"a_fremd_tipp", "from another program's XMP sidecar"},
             {"f_rot", "Red"},
             {"f_gelb", "Yellow"},
             {"f_gruen", "Green"},
             {"f_blau", "Blue"},
             {"a_filter", "Show:"},
             {"fi_alle", "all"},
             {"fi_markiert", "marked"},
             {"fi_unmarkiert", "unmarked"},
             {"fi_offen", "undecided"},
             {"fi_beste", "best of series"},
             {"fi_sterne", "{sterne} ★ and up"},
             {"fi_anzahl", "{filter} ({anzahl})"},
             {"a_weiter", "Advance after a decision"},
             {"a_tasten", "Keys …"},
             {"a_lauf_geht", "The check is still running. Wait for it to finish or cancel it."},
             {"a_nur_sitzung",
              "Decisions last until the program closes: the measurement store does not take them."},
             {"t_tasten_titel", "Keys"},
             {"t_tasten_text",
              "P\tkeep\nX\treject\nU\tundecided (automatic verdict)\n"
              "Space\ttoggle the mark (selection: all like the first)\n"
              "0 - 5\tstars\n6 7 8 9\tlabel red, yellow, green, blue (again: off)\n"
              "Ctrl+Z\tundo the last decision\n"
              "N\tnext undecided shot\nS\tnext series\n"
              "Home / End\tfirst / last shot\nPage Up / Down\tpage by page\n"
              "Z\tloupe: fit / 100 % (also double-click; wheel: zoom, drag: pan)\n"
              "F\t100 % on the face, following it while stepping\nB\tface and eye boxes\n"
              "C\tcompare the series side by side (Esc: back)\n"
              "F5, Enter in the folder field\tcheck the folder\n"
              "?\tthis overview"},
             {"a_vorschau", "Preview"},
             {"a_keine_vorschau", "(no preview possible)"},
             {"l_boxen", "Boxes (B)"},
             {"l_gesichter", "Faces"},
             {"l_augen_offen", "eyes open"},
             {"l_augen_zu", "eyes closed"},
             {"l_augen_unklar", "eyes not found"},
             {"l_augen_nicht_gesucht", "eyes not checked"},
             {"l_gesicht_gemessen", "Measured face: sharpness {wert:.0f}"},
             {"l_gesicht_anderes", "Other face (not measured)"},
             {"l_anteil_median", "{anteil:.0f} % of the folder median"},
             {"l_bildmitte", "Centre 1:1 (no face)"},
             {"l_vergleich", "Compare (C)"},
             {"v_anteil_beste", "{anteil:.0f} % of the series best"},
             {"v_schaerfe", "sharpness {wert:.0f}"},
             {"v_markiert", "marked"},
             {"v_behalten", "kept"},
             {"a_in_ordnung", "fine"},
             {"a_ergebnis", "{gesamt} shots - {raus} marked"},
             {"a_ergebnis_serien", "{gesamt} shots - {raus} marked - series: {serien}"},
             {"d_datei", "File:     {pfad}"},
             {"d_schaerfe", "Sharpness: {wert:.0f}{wo}"},
             {"d_am_gesicht", " (on the face)"},
             {"d_augen", "Eyes:      sharpness {wert:.0f}"},
             {"d_befund", "Finding:  {befund}"},
             {"d_ganzes_bild", " (whole image)"},
             {"d_lichter", "Highlights: {ueber:.1%} without detail   Shadows: {unter:.1%}"},
             {"d_dazu", "plus: {partner}"},
             {"d_nicht_bewertbar", "cannot be assessed: {fehler}"},
             {"a_umschalten", "Toggle mark (spacebar)"},
             {"a_markierte_raus", "Sort out marked"},
             {"a_zuruecknehmen", "Undo last run"},
             {"a_vermerken", "Note folder on model"},
             {"a_raus_titel", "Sort out"},
             {"a_nichts_markiert", "Nothing marked."},
             {"a_raus_frage",
              "Move {aufnahmen} shots ({dateien} files) to\n{ziel}?\n\nNothing is deleted - the "
              "run can be undone."},
             {"a_raus_frage_begleiter",
              "Move {aufnahmen} shots ({dateien} files, {begleiter} of them XMP sidecars) to\n"
              "{ziel}?\n\nNothing is deleted - the run can be undone."},
             {"a_raus_ergebnis", "{anzahl} files moved.\nLog: {protokoll}"},
             {"a_raus_probleme", "\n\nNot moved:\n{probleme}"},
             {"a_zur_titel", "Undo"},
             {"a_zur_kein", "No log found."},
             {"a_zur_frage", "Undo the run of {wann} ({anzahl} files)?"},
             {"a_zur_xmp_frage", "Undo the XMP marking of {wann} ({anzahl} sidecars)?"},
             {"a_zur_ergebnis", "{anzahl} files restored."},
             {"a_zur_probleme", "\n\nProblems:\n{probleme}"},
             {"a_vermerk_titel", "Note"},
             {"a_vermerk_keine", "There are no model entries yet."},
             {"mw_titel", "Note folder on model"},
             {"mw_ordner", "Folder:\n{ordner}"},
             {"mw_vermerken", "Note"},
             {"mw_abbrechen", "Cancel"},
             {"mw_suche", "Search …"},
             {"mw_vermerkt", "Folder noted on {name}:\n{ordner}"},
             {"log_shooting", "Shoot folder: {ordner}"},
             {"a_fortschritt", "{fertig} / {gesamt}  {name}"},
             {"a_fertig", "done"},
             {"a_abgebrochen", "cancelled - {gemessen} of {gesamt} shots measured"},
             {"a_ordner_titel", "Folder"},
             {"a_ordner_ungueltig", "Please choose a valid folder."},
             {"a_keine_bilder", "No images found."},
             {"a_fehler_titel", "Error"},
             {"m_fehler_titel", "Error"},
             {"m_speichern_fehler",
              "{datei} could not be saved:\n{grund}\n\nThe file on disk is unchanged; your input "
              "is still there."},
             {"m_beiseite_titel", "File set aside"},
             {"m_beiseite_unbrauchbar",
              "{datei} could not be read. An unchanged copy is at:\n{kopie}"},
             {"m_beiseite_bereinigt",
              "{datei} held data that was cleaned up on reading. The original is at:\n{kopie}"},
             {"m_beiseite_fehler",
              "{datei} could not be read unchanged nor copied aside:\n{grund}\n\nThe file is "
              "only replaced once the copy succeeds."},
             {"m_fremd",
              "{datei} was changed by another program since this window read it. That version "
              "is kept at:\n{kopie}"},
             {"a_raus_fehler",
              "Sorting out stopped:\n{grund}\n\nFiles already moved are recorded in the log and "
              "can be restored."},
             {"a_xmp_markieren", "Mark marked in XMP"},
             {"a_xmp_titel", "Mark in XMP"},
             {"a_xmp_frage",
              "Mark {aufnahmen} shots as rejected in their XMP sidecars (rating -1)?\nWhere one "
              "is missing it is created: {beispiel}\n\nNothing is moved, other entries are kept "
              "- the run can be undone."},
             {"a_xmp_frage_entschieden",
              "Write to the XMP sidecars: {aufnahmen} shots as rejected (rating -1), and your "
              "pick, stars and labels on {entschieden} more?\nWhere one is missing it is created: "
              "{beispiel}\n\nNothing is moved, other entries are kept - the run can be undone."},
             {"a_xmp_frage_nur_entschieden",
              "Write your pick, stars and labels on {entschieden} shots to their XMP sidecars?\n"
              "Where one is missing it is created: {beispiel}\n\nNothing is moved, other "
              "entries are kept - the run can be undone."},
             {"a_xmp_ergebnis",
              "{aufnahmen} shots marked: {geaendert} sidecars changed, {angelegt} created."},
             {"a_xmp_protokoll", "\nLog: {protokoll}"},
             {"a_xmp_probleme", "\n\nNot marked:\n{probleme}"},
             {"a_xmp_fehler", "Marking in XMP not started:\n{grund}\n\nNo sidecar was changed."},
             {"a_xmp_stil", "XMP sidecar:"},
             {"a_xmp_stil_adobe", "IMG_0001.xmp (Lightroom, Capture One)"},
             {"a_xmp_stil_voll", "IMG_0001.CR3.xmp (darktable, digiKam)"},
             {"a_zur_xmp_ergebnis", "{anzahl} XMP sidecars put back."},
         }},
    };
    // Some texts above have a form that a translation must keep. Those starting with two line
    // breaks, such as "m_export_vorher", can be appended straight to another message. File filters
    // carry their patterns in parentheses, as in (*.csv), the form Qt's file dialogs read.
    // "t_tasten_text" has one line per shortcut with a tab between key and effect, and both
    // languages list the same shortcuts in the same order. "sprach_knopf" names the other
    // language: "EN" in the German half, "DE" in the English one.
    return tabelle;
}

// Returns the text as it stands in the table, with placeholders unfilled: T("anzahl") gives
// "{sichtbar} von {gesamt}" in German. The result is a copy in UTF-8 and is not renewed when the
// language changes, so whatever shows it has to look it up again after the signal from
// sprachwechsel().
std::string T(std::string_view schluessel) {
    return texte::nachschlagen(texttabelle(), aktuelle_sprache, schluessel);
}

// Looks the text up as above and then fills in the values by name. In German T("anzahl",
// {{"sichtbar", 3}, {"gesamt", 12}}) gives "3 von 12", in English "3 of 12". The names have to
// match those in the table, which are the same in both languages.
std::string T(std::string_view schluessel, const texte::Werte& werte) {
    std::string text = T(schluessel);
    // With no values the text skips formatting altogether, so placeholders and doubled braces come
    // out as written: "an_speichern_frage" would keep {{name}} with both pairs. A text that relies
    // on formatting therefore needs at least one value. The number form is chosen by the current
    // language, so numbers follow the same language as the words around them.
    return werte.empty() ? text
                         : texte::formatieren(text, werte, texte::zahlform(aktuelle_sprache));
}

// For texts that go straight into a widget. fromStdString reads its input as UTF-8, so this source
// file has to stay in UTF-8 for the umlauts, the star and the ellipsis in the table to arrive
// intact.
QString QT(std::string_view schluessel) { return QString::fromStdString(T(schluessel)); }

// Values are filled in before the conversion, so strings among them, such as names and paths, have
// to be UTF-8 as well. A text taken from a widget gets there through u8.
QString QT(std::string_view schluessel, const texte::Werte& werte) {
    return QString::fromStdString(T(schluessel, werte));
}

// The way back from Qt: gives the text as UTF-8, the encoding that QT expects. The text is not
// trimmed or changed otherwise, and an empty QString gives an empty string.
std::string u8(const QString& text) { return text.toStdString(); }

// Lists what is missing for consent, in words that fit the {was} placeholder of the "ew_" texts.
// In German a gap in both gives "Vertrag unterschrieben, Alter geprüft (18+)", and a gap in the
// age alone gives "Alter geprüft (18+)". The words are the labels with the keys "f_vertrag" and
// "f_alter", so renaming a label changes these messages too. The result is in the language current
// at the call.
std::string einwilligung_was(const models_db::Einwilligungsluecke& luecke) {
    std::string was;
    // The contract comes first whenever it is missing, so the order of the list is fixed.
    if (luecke.vertrag) was = T("f_vertrag");
    if (luecke.alter) {
        // The comma is added only after a first item, so a missing age check on its own does not
        // start with a separator.
        if (!was.empty()) was += ", ";
        was += T("f_alter");
    }
    // Empty when neither flag is set. A caller should check for that before filling {was}, or the
    // message would end after its colon with nothing named.
    return was;
}

}  // namespace kadrona
