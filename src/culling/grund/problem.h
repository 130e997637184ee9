// What kept one file of a move, an undo or an XMP marking from going as planned, as data. The
// edges (the culling tab, kadrona-pruefen) render it in the language of their run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace culling {

namespace fs = std::filesystem;

enum class Problemart : int {
    Systemfehler,  // the system refused: fehler says why
    FehltBereits,  // the file was gone when its turn came
    // A shot that stays where it is: a symbolic link among its files, or a file outside the
    // chosen folder (ordner), whose undo could not bring it back.
    Verknuepfung,
    AusserhalbOrdner,
    // A log that can restore nothing: not read (fehler), not JSON (detail: the reader's reason),
    // no object, or its list under the key detail is no list.
    ProtokollUnlesbar,
    ProtokollKeinObjekt,
    ProtokollKeineListe,
    // A newer log the undo passed over because it cannot be read (fehler): an older one is offered.
    ProtokollUebersprungen,
    // An item of a log that the undo refuses: it names datei, or detail holds it as written.
    UngueltigerPosten,
    // A sidecar left as it is.
    XmpKeinXmp,            // not an XMP packet the toolkit reads
    XmpKeineDatei,         // a folder or a link named like a sidecar
    XmpSchreibgeschuetzt,  // read-only: how tools say "leave this alone"
    XmpVerlust,            // writing it back would change someone else's entries
    XmpInzwischen,         // another program wrote it between reading and writing
    XmpVeraendert,         // changed since the marking: the undo leaves it
    XmpAusserhalb,         // outside the chosen folder, where its undo could not reach it
    XmpVorherFehlt,        // its previous bytes kept beside the log are gone or damaged
    XmpZuGross,            // too many entries to merge in reasonable time
};

struct Problem {
    Problemart art = Problemart::Systemfehler;
    fs::path datei{};          // the file it concerns; its name is shown
    std::error_code fehler{};  // where the system gave a reason
    fs::path ordner{};         // AusserhalbOrdner
    std::string detail{};      // see Problemart

    bool operator==(const Problem&) const = default;
};

// "<file name>: <reason>" and the like, in the given language ("de" or "en").
std::string problem_text(const Problem& problem, std::string_view sprache);

// The system's reason in the given language: the engine's own texts for the common ones (not
// found, no permission, disk full, read-only, exists, another drive, too large, no UTF-8 name),
// the system's own text for the others.
std::string grund_text(std::error_code fehler, std::string_view sprache);

}  // namespace culling
