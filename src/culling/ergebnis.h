// A small result type for expected failures at the engine's boundaries.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace culling {

enum class Fehlerart {
    DateiFehlt,          // nothing at the path
    NichtLesbar,         // I/O error, no permission
    FormatUnbekannt,     // no decoder recognises the bytes
    Beschaedigt,         // recognised but truncated or corrupt
    ZuGross,             // header claims more pixels than we are willing to allocate
    RawOhneVorschau,     // RAW opened, no usable embedded preview
    RawNichtVerfuegbar,  // built without LibRaw
};

struct Fehler {
    Fehlerart art;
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
