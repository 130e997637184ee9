/*
 * Turns findings and measuring failures into sentences by picking a text key and handing the
 * values to text_in in the requested language. befund_text calls messfehler_text for
 * NichtBewertbar, so the cause becomes part of the larger sentence.
 */
#include "culling/urteil/befund.h"

#include <utility>

#include "culling/grund/sprache.h"

namespace culling {

std::string messfehler_text(Messfehler fehler, std::string_view sprache) {
    static constexpr std::pair<Messfehler, const char*> SCHLUESSEL[] = {
        {Messfehler::DateiFehlt, "c_datei_fehlt"},
        {Messfehler::NichtLesbar, "c_nicht_lesbar"},
        {Messfehler::FormatUnbekannt, "c_format_unbekannt"},
        {Messfehler::Beschaedigt, "c_beschaedigt"},
        {Messfehler::ZuGross, "c_zu_gross"},
        {Messfehler::RawVorschau, "c_raw_vorschau"},
        {Messfehler::RawBibliothek, "c_raw_bibliothek"},
        {Messfehler::Abgebrochen, "c_abgebrochen"},
        {Messfehler::NichtGemessen, "c_nicht_gemessen"},
    };
    if (fehler == Messfehler::Keiner) return {};
    for (const auto& [art, schluessel] : SCHLUESSEL)
        if (art == fehler) return text_in(sprache, schluessel);
    // A failure without a row is shown with the text of Beschaedigt, so a new enumerator needs a
    // row above to get its own words.
    return text_in(sprache, "c_beschaedigt");
}

std::string befund_text(const Befund& b, std::string_view sprache) {
    switch (b.art) {
        case Befundart::Unscharf:
            // The place is translated first and then set into the sentence; anything other than
            // Augen or Gesicht is named as the whole image.
            return text_in(sprache, "c_unscharf",
                           {{"wo", text_in(sprache, b.wo == Ort::Augen     ? "c_augen"
                                                    : b.wo == Ort::Gesicht ? "c_gesicht"
                                                                           : "c_bild")},
                            {"wert", b.wert},
                            {"grenze", b.grenze}});
        case Befundart::AugenZu:
            return text_in(sprache, "c_augen_zu");
        case Befundart::AugenUnklar:
            return text_in(sprache, "c_augen_unklar");
        case Befundart::Lichter:
            // anteil is handed over as a share, not multiplied by 100: 0.12 goes in as 0.12 under
            // the name pct.
            return text_in(sprache, "c_lichter", {{"pct", b.anteil}});
        case Befundart::Tiefen:
            return text_in(sprache, "c_tiefen", {{"pct", b.anteil}});
        case Befundart::VielWeiss:
            return text_in(sprache, "c_viel_weiss", {{"pct", b.anteil}});
        case Befundart::KeinGesicht:
            return text_in(sprache, "c_kein_gesicht");
        case Befundart::SerieUnschaerfer:
            return text_in(sprache, "c_serie_unschaerfer",
                           {{"wert", b.wert}, {"grenze", b.grenze}});
        case Befundart::NichtBewertbar:
            return text_in(sprache, "c_nicht_bewertbar",
                           {{"fehler", messfehler_text(b.fehler, sprache)}});
    }
    // Reached by a number outside the enumerators, which gets no text.
    return {};
}

}  // namespace culling
