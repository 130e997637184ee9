/*
 * Turns measuring errors and findings into sentences in the requested language, by choosing a text
 * key and handing its values to text_in. befund_text uses messfehler_text for the reason a shot
 * could not be rated, so both parts come out in the same language.
 */
#include "culling/befund.h"

#include "culling/sprache.h"

namespace culling {

std::string messfehler_text(Messfehler fehler, std::string_view sprache) {
    switch (fehler) {
        case Messfehler::Keiner:
            // No error gives an empty string without looking up a text.
            return {};
        case Messfehler::DateiFehlt:
            return text_in(sprache, "c_datei_fehlt");
        case Messfehler::NichtLesbar:
            return text_in(sprache, "c_nicht_lesbar");
        case Messfehler::FormatUnbekannt:
            return text_in(sprache, "c_format_unbekannt");
        case Messfehler::Beschaedigt:
            return text_in(sprache, "c_beschaedigt");
        case Messfehler::ZuGross:
            return text_in(sprache, "c_zu_gross");
        case Messfehler::RawVorschau:
            return text_in(sprache, "c_raw_vorschau");
        case Messfehler::RawBibliothek:
            return text_in(sprache, "c_raw_bibliothek");
        case Messfehler::Abgebrochen:
            return text_in(sprache, "c_abgebrochen");
        case Messfehler::NichtGemessen:
            return text_in(sprache, "c_nicht_gemessen");
    }
    // Reached only by a value without a case above; it still yields an error message instead of
    // passing for no error.
    return text_in(sprache, "c_beschaedigt");
}

std::string befund_text(const Befund& b, std::string_view sprache) {
    switch (b.art) {
        case Befundart::Unscharf:
            // The place is looked up first and then inserted into the sentence as a word, so both
            // keys must exist in each language.
            return text_in(
                sprache, "c_unscharf",
                {{"wo", text_in(sprache, b.wo == Ort::Gesicht ? "c_gesicht" : "c_bild")},
                 {"wert", b.wert},
                 {"grenze", b.grenze}});
        case Befundart::AugenZu:
            return text_in(sprache, "c_augen_zu");
        case Befundart::Lichter:
            // anteil goes in as it is, with no conversion here; the same holds for the two cases
            // below that use it.
            return text_in(sprache, "c_lichter", {{"pct", b.anteil}});
        case Befundart::Tiefen:
            return text_in(sprache, "c_tiefen", {{"pct", b.anteil}});
        case Befundart::VielWeiss:
            return text_in(sprache, "c_viel_weiss", {{"pct", b.anteil}});
        case Befundart::KeinGesicht:
            return text_in(sprache, "c_kein_gesicht");
        case Befundart::NichtBewertbar:
            return text_in(sprache, "c_nicht_bewertbar",
                           {{"fehler", messfehler_text(b.fehler, sprache)}});
    }
    // Unlike an error without a case, a finding without one gives an empty text.
    return {};
}

}  // namespace culling
