/*
 * Builds one text from the constants, library versions and file contents that shape a measurement,
 * and hashes it into the number that stored measurements are matched by. standard_text gives the
 * part both modes depend on, and genau_zusatz is appended for the accurate mode only. Both read
 * the state of the detectors when called, while messversion keeps its results in function-local
 * statics, so what it first sees holds until the process ends.
 */
#include "culling/messen/messversion.h"

#include <cstdio>
#include <string>

#include <tiffio.h>
#include <exiv2/exiv2.hpp>

#ifdef KADRONA_MIT_RAW
#include <libraw/libraw.h>
#endif

#include "culling/bild/bild.h"
#include "culling/bild/intern/bild_intern.h"
#include "culling/grund/abdruck.h"
#include "culling/messen/augen_genau.h"
#include "culling/messen/bandschaerfe.h"
#include "culling/messen/gesichtsnetz.h"
#include "culling/messen/messen.h"
#include "culling/messen/messen_genau.h"
#include "datei/datei.h"
#include "texte/texte.h"

namespace culling {

namespace {

// A cascade larger than this is not one of OpenCV's (theirs are about 1 MB).
constexpr std::uintmax_t KASKADE_HOECHSTENS = std::uintmax_t{64} << 20;

// 16 digits and the closing zero fill the 17 bytes exactly. The padding keeps the length fixed:
// 255 becomes 00000000000000ff.
std::string hex(std::uint64_t wert) {
    char puffer[17];
    std::snprintf(puffer, sizeof puffer, "%016llx", static_cast<unsigned long long>(wert));
    return puffer;
}

// A cascade is data: the same file name with other content detects other faces.
std::string inhalt_von(const fs::path& datei) {
    // "-" (no path) and "unlesbar" (not readable, or over the limit) can never equal a
    // fingerprint, which has 16 hex digits. Gaining or losing a readable cascade therefore changes
    // the version too.
    if (datei.empty()) return "-";
    std::string inhalt;
    if (!datei::lesen(datei, inhalt, KASKADE_HOECHSTENS).ok()) return "unlesbar";
    return hex(streuwert(inhalt));
}

// For library texts that may run over several lines. Without a line break find returns npos and
// substr keeps the whole text; a null pointer becomes "?".
std::string erste_zeile(const char* text) {
    const std::string t = text ? text : "?";
    return t.substr(0, t.find('\n'));
}

// Loading, limits, the cascades and the libraries: what both modes' values depend on.
std::string standard_text() {
    auto zahl = [](double wert) { return texte::fest(wert, 4); };
    auto ganz = [](long long wert) { return std::to_string(wert); };
    const ErkennungsStatus& status = erkennungs_status();
    std::string t;
    // Every character from here on goes into the hash: rewording a label or swapping two parts
    // makes all stored measurements useless, just like a changed constant. A change of the
    // measuring code that touches none of these constants shows only through MESSCODE_VERSION.
    t += "messcode " + ganz(MESSCODE_VERSION);
    t += "; kante " + ganz(MESSGROESSE);
    t += "; grenzen " + ganz(MAX_PIXEL) + "/" + ganz(static_cast<long long>(DEKODER_BUDGET)) + "/" +
         ganz(static_cast<long long>(MAX_DATEIGROESSE));
    t += "; belichtung " + ganz(HELL_AB) + "/" + ganz(DUNKEL_BIS);
    t += "; gesicht " + zahl(GESICHT_SKALIERUNG) + "/" + ganz(GESICHT_NACHBARN) + "/" +
         ganz(GESICHT_MINDESTGROESSE);
    t += "; augen " + zahl(AUGEN_SKALIERUNG) + "/" + ganz(AUGEN_NACHBARN) + "/" +
         ganz(AUGEN_MINDESTGROESSE) + "/" + ganz(AUGEN_GESICHT_TEILER) + "/" + zahl(AUGEN_BEREICH) +
         "/" + zahl(MIN_GESICHT_ANTEIL);
    // The reason code is part of the text, so measurements taken without detection are not served
    // once it works, nor under another reason.
    t += "; erkennung " + (status.da ? std::string("da") : "aus " + status.grund_code);
    if (status.da) {
        t += "; kaskade_gesicht " + inhalt_von(status.gesicht);
        t += "; kaskade_auge " + inhalt_von(status.auge);
    }
    t += "; opencv " + status.cv_version;
    t += "; " + detail::jpeg_version();
    t += "; libtiff " + erste_zeile(TIFFGetVersion());
    t += "; exiv2 " + Exiv2::versionString();
#ifdef KADRONA_MIT_RAW
    t += "; libraw " + erste_zeile(libraw_version());
#else
    // A build without RAW support gets its own version, even if all else is equal.
    t += "; libraw ohne";
#endif
    return t;
}

// The model's SHA-256 and every constant that shapes an accurate value.
std::string genau_zusatz() {
    auto zahl = [](double wert) { return texte::fest(wert, 4); };
    auto ganz = [](long long wert) { return std::to_string(wert); };
    const NetzStatus& netz = netz_status();
    std::string t;
    // Any state other than Da gives the same text, whatever the reason.
    t +=
        "; genau " + (netz.zustand == Modellzustand::Da ? netz.sha256 : std::string("ohne modell"));
    t +=
        "; netz " + ganz(NETZ_KANTE) + "/" + zahl(NETZ_MINDESTWERT) + "/" + zahl(NETZ_UEBERLAPPUNG);
    t += "; band " + zahl(BAND_SIGMA_FEIN) + "/" + zahl(BAND_SIGMA_MITTE) + "/" +
         zahl(BAND_SIGMA_GROB) + "/" + ganz(BAND_RAND) + "/" + zahl(BAND_FAKTOR);
    t += "; gesicht " + ganz(GESICHT_KANTE) + "/" + zahl(GESICHT_GLEICH_GROSS) + "/" +
         zahl(GESICHT_RAND);
    t += "; augen " + zahl(AUGEN_BAND_ANTEIL) + "/" + zahl(AUGEN_MESS_ABSTAND) + "/" +
         zahl(AUGEN_MIN_ABSTAND) + "/" + zahl(AUGEN_NASE_RAND) + "/" + zahl(AUGEN_FENSTER_ANTEIL) +
         "/" + ganz(AUGEN_FENSTER_KANTE) + "/" + zahl(AUGEN_GENAU_SKALIERUNG) + "/" +
         ganz(AUGEN_GENAU_NACHBARN) + "/" + zahl(AUGEN_GENAU_MINDESTANTEIL);
    return t;
}

}  // namespace

std::string messversion_text(Messmodus modus) {
    // The standard mode's text is the one stored measurements were made under: the accurate mode
    // appends what shapes its values.
    if (modus == Messmodus::Genau) return standard_text() + genau_zusatz();
    return standard_text();
}

std::uint64_t messversion(Messmodus modus) {
    // Initialised once, even with several threads calling. The second static is reached only for
    // the accurate mode, so a standard run never asks for the state of the net.
    static const std::uint64_t standard = streuwert(messversion_text(Messmodus::Standard));
    if (modus != Messmodus::Genau) return standard;
    static const std::uint64_t genau = streuwert(messversion_text(Messmodus::Genau));
    return genau;
}

}  // namespace culling
