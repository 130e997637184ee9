/*
 * Turns the settings file into a Vorlieben and back. lesen checks the JSON value by value through
 * nehmen and reports the outcome as a Lesart; the constructor takes the values only on
 * unveraendert or bereinigt and otherwise keeps the defaults. speichern goes the other way through
 * als_text and updates the held copy only after a successful write. gespeicherte_sprache calls
 * lesen directly, without the Ablage. A new setting needs a line in both lesen and als_text,
 * because the file is always written whole from the struct.
 */
#include "kadrona/vorlieben.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "culling/aufnahmen/begleiter.h"
#include "culling/lauf/pruefung.h"
#include "datei/datei.h"
#include "datei/json.h"

namespace kadrona {

namespace {

using Json = nlohmann::ordered_json;

// A window size beyond this fits no screen: the value is taken for damage.
constexpr int GROESSE_MAX = 20000;

// Returns true only when ziel was assigned. A missing key leaves ziel at its default and does not
// count as cleaning; a value of the wrong kind leaves it too, but sets bereinigt.
template <class T>
bool nehmen(const Json& objekt, const char* schluessel, T& ziel, bool& bereinigt) {
    const auto it = objekt.find(schluessel);
    if (it == objekt.end()) return false;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) return ziel = it->get<bool>(), true;
    } else if constexpr (std::is_same_v<T, int>) {
        if (it->is_number_integer()) {
            const auto wert = it->get<long long>();
            // 20000 is taken, 20001 and -1 are not. An unsigned number too large for long long
            // turns negative and fails the lower bound.
            if (wert >= 0 && wert <= GROESSE_MAX) return ziel = static_cast<int>(wert), true;
        }
    } else if constexpr (std::is_same_v<T, double>) {
        if (it->is_number()) return ziel = it->get<double>(), true;
    } else {
        if (it->is_string()) return ziel = it->get<std::string>(), true;
    }
    bereinigt = true;
    return false;
}

datei::Lesart lesen(const fs::path& pfad, Vorlieben& werte) {
    std::error_code ec;
    if (fs::status(pfad, ec).type() == fs::file_type::not_found) return datei::Lesart::fehlt;
    std::string text;
    std::optional<Json> inhalt;
    // The limit is 1 MiB. A failed read leaves inhalt empty, so the next line treats it like text
    // that holds no object.
    if (datei::lesen(pfad, text, std::uintmax_t{1} << 20).ok()) inhalt = datei::json_lesen(text);
    if (!inhalt || !inhalt->is_object()) return datei::Lesart::unbrauchbar;
    bool bereinigt = false;
    Vorlieben v;
    nehmen(*inhalt, "breite", v.breite, bereinigt);
    nehmen(*inhalt, "hoehe", v.hoehe, bereinigt);
    // An empty language is valid and means not chosen; "fr" is cleared and reported as bereinigt.
    if (nehmen(*inhalt, "sprache", v.sprache, bereinigt) && !v.sprache.empty() &&
        v.sprache != "de" && v.sprache != "en") {
        v.sprache.clear();
        bereinigt = true;
    }
    if (const auto it = inhalt->find("teiler"); it != inhalt->end()) {
        if (it->is_object()) {
            for (const auto& [name, zustand] : it->items()) {
                // One bad pane state drops only that pane, the others are kept.
                if (zustand.is_string())
                    v.teiler[name] = zustand.get<std::string>();
                else
                    bereinigt = true;
            }
        } else {
            bereinigt = true;
        }
    }
    if (const auto it = inhalt->find("culling"); it != inhalt->end()) {
        if (it->is_object()) {
            CullingVorlieben& c = v.culling;
            nehmen(*it, "ordner", c.ordner, bereinigt);
            nehmen(*it, "rekursiv", c.rekursiv, bereinigt);
            nehmen(*it, "schaerfe", c.schaerfe, bereinigt);
            nehmen(*it, "augen", c.augen, bereinigt);
            nehmen(*it, "belichtung", c.belichtung, bereinigt);
            nehmen(*it, "serien", c.serien, bereinigt);
            nehmen(*it, "genau", c.genau, bereinigt);
            nehmen(*it, "weiter_nach_entscheidung", c.weiter_nach_entscheidung, bereinigt);
            // The range is checked only after a value was taken; the fallback comes from a fresh
            // CullingVorlieben, so the default stands in one place.
            if (nehmen(*it, "strenge", c.strenge, bereinigt) &&
                !(c.strenge >= culling::STRENGE_MIN && c.strenge <= culling::STRENGE_MAX)) {
                c.strenge = CullingVorlieben{}.strenge;
                bereinigt = true;
            }
            if (nehmen(*it, "xmp_stil", c.xmp_stil, bereinigt) &&
                !culling::xmp_stil_aus(c.xmp_stil)) {
                c.xmp_stil = CullingVorlieben{}.xmp_stil;
                bereinigt = true;
            }
        } else {
            bereinigt = true;
        }
    }
    // werte is written only here, so it stays untouched on fehlt and unbrauchbar.
    werte = std::move(v);
    return bereinigt ? datei::Lesart::bereinigt : datei::Lesart::unveraendert;
}

std::string als_text(const Vorlieben& v) {
    // Starts as an object so that an empty map is written as {}; a null would make lesen report
    // bereinigt.
    Json teiler = Json::object();
    for (const auto& [name, zustand] : v.teiler) teiler[name] = zustand;
    const CullingVorlieben& c = v.culling;
    const Json dokument = {
        {"breite", v.breite},
        {"hoehe", v.hoehe},
        {"teiler", teiler},
        {"sprache", v.sprache},
        {"culling",
         {{"ordner", c.ordner},
          {"rekursiv", c.rekursiv},
          {"schaerfe", c.schaerfe},
          {"strenge", c.strenge},
          {"augen", c.augen},
          {"belichtung", c.belichtung},
          {"serien", c.serien},
          {"genau", c.genau},
          {"xmp_stil", c.xmp_stil},
          {"weiter_nach_entscheidung", c.weiter_nach_entscheidung}}},
    };
    // With replace, bytes that are not UTF-8, say in a folder name, become U+FFFD; the default
    // handler would throw.
    return dokument.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

Vorliebendatei::Vorliebendatei(const fs::path& pfad) : ablage_(pfad) {
    Vorlieben gelesen;
    const datei::Lesart art = ablage_.laden([&] { return lesen(pfad, gelesen); });
    if (art == datei::Lesart::unveraendert || art == datei::Lesart::bereinigt)
        werte_ = std::move(gelesen);
}

datei::Status Vorliebendatei::speichern(const Vorlieben& werte) {
    const std::string text = als_text(werte);
    // Settings are no one's work: what another window wrote meanwhile is simply replaced.
    const datei::Status status = ablage_.speichern([&](bool) {
        return datei::Fassung{text, false};
    });
    // After a failed write, werte() still gives the values held before.
    if (status.ok()) werte_ = werte;
    return status;
}

std::string gespeicherte_sprache(const fs::path& pfad) {
    Vorlieben werte;
    const datei::Lesart art = lesen(pfad, werte);
    return art == datei::Lesart::unveraendert || art == datei::Lesart::bereinigt ? werte.sprache
                                                                                 : std::string();
}

}  // namespace kadrona
