// Why a photo could not be loaded or measured, and a small result type for expected failures at
// the engine's boundaries.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace culling {

// One kind for the loaders' failures and a measurement's. The numeric values are stored in the
// measurement store and never change meaning.
enum class Messfehler : int {
    Keiner = 0,
    DateiFehlt = 1,       // nothing at the path
    NichtLesbar = 2,      // a folder, no permission, a read error
    FormatUnbekannt = 3,  // no known image signature
    Beschaedigt = 4,      // recognised but truncated or corrupt
    ZuGross = 5,          // more pixels or memory than a load may take
    RawVorschau = 6,      // a RAW file whose embedded preview cannot be read
    RawBibliothek = 7,    // a RAW file, and the program was built without LibRaw
    Abgebrochen = 8,      // the run was cancelled before this shot was measured
    NichtGemessen = 9,    // no measurement came back for this shot
};

struct Fehler {
    Messfehler art;
    std::string
        detail;  // technical detail for logs and the command-line tool; never shown as reason
};

template <class T>
class Ergebnis {
  public:
    Ergebnis(T wert) : inhalt_(std::move(wert)) {}
    Ergebnis(Fehler fehler) : inhalt_(std::move(fehler)) {}

    bool ok() const { return std::holds_alternative<T>(inhalt_); }
    explicit operator bool() const { return ok(); }
    T& wert() { return std::get<T>(inhalt_); }
    const T& wert() const { return std::get<T>(inhalt_); }
    const Fehler& fehler() const { return std::get<Fehler>(inhalt_); }

  private:
    std::variant<T, Fehler> inhalt_;
};

}  // namespace culling
