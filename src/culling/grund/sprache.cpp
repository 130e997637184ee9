/*
 * Holds the engine's texts in German and English and the choice between them. The choice is a
 * single process-wide flag, set by set_sprache and read anew by each call of T, so a switch takes
 * effect with the next text. text_in takes the language as an argument instead and ignores the
 * flag, which lets a run that noted sprache() at its start keep that language to the end. All
 * lookups go through the one table in texttabelle, and placeholders are filled only when values
 * are passed.
 */
#include "culling/grund/sprache.h"

#include <atomic>

namespace culling {

namespace {
// Atomic because the language may be set on one thread while another asks for a text. One flag is
// enough for two languages; a third would need another type here as well as changes in set_sprache
// and sprache and a further block in the table. Until set_sprache is called, the language is
// German.
std::atomic<bool> englisch{false};
}

// Compares the whole code exactly and falls back to German without an error: "en" selects English,
// while "EN", "en-US" and an empty code all select German. A caller holding a full locale name has
// to cut it down to the two letters first.
void set_sprache(std::string_view code) { englisch.store(code == "en"); }

// Gives back exactly "de" or "en", the two keys of the table, whatever was passed to set_sprache.
// The result is a copy, so it can be stored with a run's findings and stays the same when the
// interface switches later.
std::string sprache() { return englisch.load() ? "en" : "de"; }

// Each key has to stand in both language blocks, with the same placeholder names, since callers
// pass one set of values without knowing the language. With "c_problem", for instance,
// problem_text fills name and grund. Renaming a placeholder therefore means changing both blocks
// and the places that pass the value. The keys are plain strings, so a mistyped one is not noticed
// by the compiler.
const texte::Tabelle& texttabelle() {
    // Built on the first call and kept until the program ends. The language guarantees that this
    // happens once even if several threads arrive together, and it does not depend on the order in
    // which globals of other source files are set up. Neighbouring string literals are joined
    // without anything between them, so where a text is split over lines the space has to be
    // inside one of the quotes.
    static const texte::Tabelle tabelle{
        {"de",
         {
             {"c_raw_vorschau", "RAW-Vorschau nicht lesbar"},
             {"c_opencv_fehlt", "OpenCV ist nicht installiert"},
             {"c_opencv_alt",
              "OpenCV {version} bringt keine Haar-Kaskaden mit (ab Version 5 entfernt) - nötig "
              "ist "
              "OpenCV 4 mit seinen Haar-Kaskaden"},
             {"c_raw_bibliothek",
              "RAW-Dateien brauchen die Bibliothek LibRaw - diese Kadrona-Fassung wurde ohne sie "
              "gebaut; "
              "bitte eine Fassung mit RAW-Unterstützung installieren"},
             {"c_modell_fehlt", "Modell {datei} nicht gefunden - es gibt nur die Standardprüfung"},
             {"c_modell_veraendert",
              "Modell {pfad} ist verändert (Prüfsumme falsch) - es gibt nur die "
              "Standardprüfung"},
             {"c_modell_laedt_nicht",
              "Modell {pfad} lässt sich nicht laden - es gibt nur die Standardprüfung"},
             {"c_modell_ohne_erkennung",
              "ohne Gesichtserkennung gebaut - es gibt nur die Standardprüfung"},
             {"c_gesicht", "Gesicht"},
             {"c_augen", "Augen"},
             {"c_bild", "Bild"},
             {"c_unscharf", "unscharf ({wo}: {wert:.0f} < {grenze:.0f})"},
             {"c_augen_zu", "Augen vermutlich geschlossen"},
             {"c_augen_unklar", "Augen: nicht beurteilbar"},
             {"c_lichter", "Lichter ausgefressen ({pct:.0%})"},
             {"c_tiefen", "Tiefen abgesoffen ({pct:.0%})"},
             {"c_viel_weiss", "viel Weiß ohne Zeichnung ({pct:.0%})"},
             {"c_kein_gesicht", "kein Gesicht gefunden - ganzes Bild gemessen"},
             {"c_nicht_bewertbar", "nicht bewertbar: {fehler}"},
             {"c_abgebrochen", "abgebrochen"},
             {"c_nicht_gemessen", "nicht gemessen"},
             {"c_datei_fehlt", "Datei fehlt"},
             {"c_nicht_lesbar", "Datei nicht lesbar"},
             {"c_format_unbekannt", "Format unbekannt"},
             {"c_beschaedigt", "Datei beschädigt"},
             {"c_zu_gross", "Bild zu groß"},
             {"c_serie_unschaerfer",
              "unschärfer als das Beste der Serie ({wert:.0f} < {grenze:.0f})"},
             {"c_problem", "{name}: {grund}"},
             {"c_fehlt_bereits", "fehlt bereits: {name}"},
             {"c_verknuepfung", "{name}: symbolische Verknüpfung - die Aufnahme bleibt liegen"},
             {"c_ausserhalb",
              "{name}: liegt nicht im Ordner {ordner} - die Aufnahme bleibt liegen"},
             {"c_protokoll_unlesbar", "Protokoll nicht lesbar: {grund}"},
             {"c_kein_objekt", "kein JSON-Objekt"},
             {"c_keine_liste", "{schluessel} ist keine Liste"},
             {"c_protokoll_uebersprungen", "Protokoll {name} übersprungen, nicht lesbar: {grund}"},
             {"c_ungueltig", "ungültiger Eintrag: {name}"},
             {"c_grund_fehlt", "nicht vorhanden"},
             {"c_grund_zugriff", "keine Berechtigung"},
             {"c_grund_voll", "kein Platz mehr auf dem Laufwerk"},
             {"c_grund_nur_lesbar", "Laufwerk nur lesbar"},
             {"c_grund_vorhanden", "existiert bereits"},
             {"c_grund_laufwerk", "liegt auf einem anderen Laufwerk"},
             {"c_grund_zu_gross", "Datei zu groß"},
             {"c_grund_utf8", "Name ist kein gültiges UTF-8"},
             {"c_xmp_kein_xmp", "keine lesbare XMP-Datei - bleibt wie sie ist"},
             {"c_xmp_keine_datei", "keine gewöhnliche Datei - bleibt wie sie ist"},
             {"c_xmp_schreibgeschuetzt", "schreibgeschützt - bleibt wie sie ist"},
             {"c_xmp_verlust",
              "ließe sich nicht ohne Verlust zurückschreiben - bleibt wie sie ist"},
             {"c_xmp_inzwischen", "währenddessen von anderer Seite geändert - bleibt wie sie ist"},
             {"c_xmp_veraendert", "seit dem Markieren geändert - bleibt wie sie ist"},
             {"c_xmp_ausserhalb", "liegt nicht im gewählten Ordner - bleibt wie sie ist"},
             {"c_xmp_vorher_fehlt",
              "die beim Markieren beiseitegelegte Fassung fehlt oder ist beschädigt - bleibt wie "
              "sie ist"},
             {"c_xmp_zu_gross", "zu groß zum Markieren - bleibt wie sie ist"},
             {"c_speicher_nicht_offen",
              "Messwerte-Speicher {datei} lässt sich nicht öffnen - alle Aufnahmen werden neu "
              "gemessen"},
             {"c_speicher_gesperrt",
              "Messwerte-Speicher {datei} ist von einem anderen Programm belegt - alle Aufnahmen "
              "werden neu gemessen"},
             {"c_speicher_kaputt",
              "Messwerte-Speicher war beschädigt und liegt jetzt unter {beiseite} - ein neuer "
              "wurde angelegt"},
             {"c_speicher_kaputt_bleibt",
              "Messwerte-Speicher {datei} ist beschädigt und ließ sich nicht beiseitelegen - "
              "alle Aufnahmen werden neu gemessen"},
             {"c_speicher_voll",
              "Kein Platz für den Messwerte-Speicher {datei} - neue Messwerte werden nicht "
              "aufbewahrt"},
             {"c_speicher_schreibgeschuetzt",
              "Messwerte-Speicher {datei} ist schreibgeschützt - neue Messwerte werden nicht "
              "aufbewahrt"},
             {"c_speicher_fehler",
              "Messwerte-Speicher {datei} nicht nutzbar ({grund}) - es wird ohne ihn gemessen"},
         }},
        {"en",
         {
             {"c_raw_vorschau", "RAW preview not readable"},
             {"c_opencv_fehlt", "OpenCV is not installed"},
             {"c_opencv_alt",
              "OpenCV {version} ships no Haar cascades (removed in version 5) - OpenCV 4 with its "
              "Haar cascades is required"},
             {"c_raw_bibliothek",
              "RAW files need the LibRaw library - this Kadrona build was made without it; please "
              "install a build with RAW support"},
             {"c_modell_fehlt", "model {datei} not found - only the standard check works"},
             {"c_modell_veraendert",
              "model {pfad} has been altered (wrong checksum) - only the standard check works"},
             {"c_modell_laedt_nicht",
              "model {pfad} cannot be loaded - only the standard check works"},
             {"c_modell_ohne_erkennung",
              "built without face detection - only the standard check works"},
             {"c_gesicht", "face"},
             {"c_augen", "eyes"},
             {"c_bild", "image"},
             {"c_unscharf", "blurry ({wo}: {wert:.0f} < {grenze:.0f})"},
             {"c_augen_zu", "eyes probably closed"},
             {"c_augen_unklar", "eyes: can't tell"},
             {"c_lichter", "highlights clipped ({pct:.0%})"},
             {"c_tiefen", "shadows crushed ({pct:.0%})"},
             {"c_viel_weiss", "a lot of white without detail ({pct:.0%})"},
             {"c_kein_gesicht", "no face found - whole image measured"},
             {"c_nicht_bewertbar", "cannot be assessed: {fehler}"},
             {"c_abgebrochen", "cancelled"},
             {"c_nicht_gemessen", "not measured"},
             {"c_datei_fehlt", "file missing"},
             {"c_nicht_lesbar", "file not readable"},
             {"c_format_unbekannt", "unknown format"},
             {"c_beschaedigt", "file damaged"},
             {"c_zu_gross", "image too large"},
             {"c_serie_unschaerfer",
              "softer than the best of its series ({wert:.0f} < {grenze:.0f})"},
             {"c_problem", "{name}: {grund}"},
             {"c_fehlt_bereits", "already missing: {name}"},
             {"c_verknuepfung", "{name}: symbolic link - the shot stays where it is"},
             {"c_ausserhalb",
              "{name}: not inside the folder {ordner} - the shot stays where it is"},
             {"c_protokoll_unlesbar", "Log not readable: {grund}"},
             {"c_kein_objekt", "not a JSON object"},
             {"c_keine_liste", "{schluessel} is not a list"},
             {"c_protokoll_uebersprungen", "Log {name} skipped, not readable: {grund}"},
             {"c_ungueltig", "invalid item: {name}"},
             {"c_grund_fehlt", "No such file or directory"},
             {"c_grund_zugriff", "Permission denied"},
             {"c_grund_voll", "No space left on device"},
             {"c_grund_nur_lesbar", "Read-only file system"},
             {"c_grund_vorhanden", "File exists"},
             {"c_grund_laufwerk", "Invalid cross-device link"},
             {"c_grund_zu_gross", "File too large"},
             {"c_grund_utf8", "name is not valid UTF-8"},
             {"c_xmp_kein_xmp", "not a readable XMP file - left as it is"},
             {"c_xmp_keine_datei", "not a regular file - left as it is"},
             {"c_xmp_schreibgeschuetzt", "read-only - left as it is"},
             {"c_xmp_verlust", "could not be written back without loss - left as it is"},
             {"c_xmp_inzwischen", "changed by someone else meanwhile - left as it is"},
             {"c_xmp_veraendert", "changed since the marking - left as it is"},
             {"c_xmp_ausserhalb", "not inside the chosen folder - left as it is"},
             {"c_xmp_vorher_fehlt",
              "the version set aside when marking is missing or damaged - left as it is"},
             {"c_xmp_zu_gross", "too large to mark - left as it is"},
             {"c_speicher_nicht_offen",
              "The measurement store {datei} cannot be opened - every shot is measured anew"},
             {"c_speicher_gesperrt",
              "The measurement store {datei} is in use by another program - every shot is "
              "measured anew"},
             {"c_speicher_kaputt",
              "The measurement store was damaged and now lies at {beiseite} - a new one was "
              "started"},
             {"c_speicher_kaputt_bleibt",
              "The measurement store {datei} is damaged and could not be set aside - every shot "
              "is measured anew"},
             {"c_speicher_voll",
              "No room for the measurement store {datei} - new measurements are not kept"},
             {"c_speicher_schreibgeschuetzt",
              "The measurement store {datei} is read-only - new measurements are not kept"},
             {"c_speicher_fehler",
              "The measurement store {datei} cannot be used ({grund}) - measuring without it"},
         }},
    };
    // Handing out a reference is possible because the table is static and const: it outlives its
    // users and can be read from several threads without a lock.
    return tabelle;
}

// For texts without values: a placeholder in the text stays as written, because no formatting
// takes place. Two calls in a row can answer in different languages if set_sprache runs between
// them; use text_in where texts have to match.
std::string T(std::string_view schluessel) {
    return texte::nachschlagen(texttabelle(), sprache(), schluessel);
}

std::string T(std::string_view schluessel, const texte::Werte& werte) {
    // sprache() is read once here, so the text and the way its numbers are written come from the
    // same language even if the flag changes during the call.
    return text_in(sprache(), schluessel, werte);
}

// The parameter sprache hides the function of that name in here, so the current interface language
// plays no part. The result is a new string, so neither the language nor the key has to outlive
// the call.
std::string text_in(std::string_view sprache, std::string_view schluessel,
                    const texte::Werte& werte) {
    std::string text = texte::nachschlagen(texttabelle(), sprache, schluessel);
    // Without values the text is returned as it stands, braces included. With values, the number
    // form is chosen by the language too, which matters for specifications such as {wert:.0f} and
    // {pct:.0%}. As an example, "c_problem" with name "a.xmp" and the English reason for
    // "c_xmp_zu_gross" becomes "a.xmp: too large to mark - left as it is".
    return werte.empty() ? text : texte::formatieren(text, werte, texte::zahlform(sprache));
}

}  // namespace culling
