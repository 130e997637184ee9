// What the window remembers between starts: its size and split panes, the language chosen with
// its button, and the culling tab's settings. One small file in the data folder, written whole
// and atomically when the window closes; a file that cannot be read is set aside and the
// defaults are used.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "culling/aufnahmen/begleiter.h"
#include "datei/ablage.h"
#include "datei/status.h"

namespace kadrona {

namespace fs = std::filesystem;

inline constexpr const char* VORLIEBEN_DATEI = "vorlieben.json";

struct CullingVorlieben {
    std::string ordner;
    bool rekursiv = false;
    bool schaerfe = true;
    double strenge = 0.45;
    bool augen = true;
    bool belichtung = false;
    bool serien = false;
    bool genau = false;
    // A name of culling::begleitstile(); the first by default.
    std::string xmp_stil{culling::begleitstile().front().name};
    // The list steps to the next shot after a decision key.
    bool weiter_nach_entscheidung = false;
};

struct Vorlieben {
    int breite = 0, hoehe = 0;  // 0: the window's own size
    // Split panes by object name: their state as Qt saves it, base64.
    std::map<std::string, std::string> teiler;
    std::string sprache;  // "de", "en", or empty: not chosen
    CullingVorlieben culling;
};

class Vorliebendatei {
  public:
    // Reads the file: missing gives the defaults; unreadable, or not an object, is copied aside
    // ("<file>.kaputt_<stamp>") and gives the defaults; a value of the wrong kind or out of range
    // gives its default (the file is copied aside as "<file>.vor_bereinigung_<stamp>").
    explicit Vorliebendatei(const fs::path& pfad);

    const Vorlieben& werte() const { return werte_; }
    const std::optional<datei::Beiseite>& beiseite() const { return ablage_.beiseite(); }
    // Writes werte whole; the last window to close wins.
    [[nodiscard]] datei::Status speichern(const Vorlieben& werte);

  private:
    datei::Ablage ablage_;
    Vorlieben werte_;
};

// Only the language, read without setting anything aside: the start needs it before the window.
std::string gespeicherte_sprache(const fs::path& pfad);

}  // namespace kadrona
