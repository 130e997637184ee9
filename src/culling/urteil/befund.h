// What a check run finds, as data: why a shot could not be measured, and the reasons and hints
// of a verdict. Text is made only where it is shown (befund_text, messfehler_text), in the
// language of the run. The numeric values are stored elsewhere and never change meaning.
#pragma once

#include <string>
#include <string_view>

#include "culling/grund/ergebnis.h"
#include "culling/messen/ort.h"

namespace culling {

enum class Befundart : int {
    Unscharf = 1,        // wert below grenze, at the face or in the whole image
    AugenZu = 2,         //
    Lichter = 3,         // anteil of blown-out pixels above the limit
    Tiefen = 4,          // anteil of blocked-up pixels above the limit
    VielWeiss = 5,       // anteil of blown-out pixels, exposure not judged
    KeinGesicht = 6,     //
    NichtBewertbar = 7,  // fehler says why
    // wert below grenze, a share of the best frame of its series, both by the series' measure
    // (wo: the eyes, the face or the whole image)
    SerieUnschaerfer = 8,
    AugenUnklar = 9,  // the accurate check looked for eyes and cannot judge them: never a reason
};

struct Befund {
    Befundart art = Befundart::KeinGesicht;
    double wert = 0.0;                       // Unscharf, SerieUnschaerfer: the sharpness judged
    double grenze = 0.0;                     // Unscharf, SerieUnschaerfer: the limit
    Ort wo = Ort::Bild;                      // Unscharf, SerieUnschaerfer: where it was measured
    double anteil = 0.0;                     // Lichter, Tiefen, VielWeiss: share of pixels, 0..1
    Messfehler fehler = Messfehler::Keiner;  // NichtBewertbar

    bool operator==(const Befund&) const = default;
};

// The texts of the engine's table in the given language ("de" or "en").
std::string messfehler_text(Messfehler fehler, std::string_view sprache);
std::string befund_text(const Befund& befund, std::string_view sprache);

}  // namespace culling
