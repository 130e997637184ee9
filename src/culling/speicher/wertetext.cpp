/*
 * Converts a measurement to one JSON object and back. werte_lesen rebuilds key by key what
 * werte_text wrote and gives up as soon as something required is missing, of the wrong type or out
 * of range, so a caller gets a complete measurement or none. Both sides share the key names and
 * the positions inside the number lists, which must change together. aufbewahrbar decides which
 * failures may come back from a text.
 */
#include "culling/speicher/wertetext.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <tuple>

#include <nlohmann/json.hpp>

namespace culling {

namespace {

using json = nlohmann::json;

// Pads with zeros to 16 lowercase digits, the one form hash_lesen accepts: 255 becomes
// 00000000000000ff. The 17th char holds the terminating zero.
std::string hash_text(std::uint64_t hash) {
    char puffer[17];
    std::snprintf(puffer, sizeof puffer, "%016llx", static_cast<unsigned long long>(hash));
    return puffer;
}

// Sixteen digits of four bits fill the 64 bits exactly, so the length check also keeps the shift
// from pushing digits out. Uppercase is refused, as hash_text does not write it.
std::optional<std::uint64_t> hash_lesen(const std::string& text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t hash = 0;
    for (char c : text) {
        const int ziffer = c >= '0' && c <= '9'   ? c - '0'
                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                  : -1;
        if (ziffer < 0) return std::nullopt;
        hash = hash << 4 | std::uint64_t(ziffer);
    }
    return hash;
}

}  // namespace

// Keiner passes too, so a successful measurement can go through the same test as a failed one.
bool aufbewahrbar(Messfehler fehler) {
    switch (fehler) {
        case Messfehler::Keiner:
        case Messfehler::FormatUnbekannt:
        case Messfehler::Beschaedigt:
        case Messfehler::ZuGross:
        case Messfehler::RawVorschau:
        case Messfehler::RawBibliothek:
            return true;
        case Messfehler::DateiFehlt:
        case Messfehler::NichtLesbar:
        case Messfehler::Abgebrochen:
        case Messfehler::NichtGemessen:
            return false;
    }
    return false;
}

// Writes any fehler without asking aufbewahrbar, though werte_lesen does ask: a measurement with
// Abgebrochen gives a text that cannot be read back.
std::string werte_text(const Messwerte& w, bool augen_geprueft) {
    // Doubles are written in their shortest form that reads back to the same bits: a stored
    // measurement judges exactly as the fresh one did.
    json j = json::object();
    j["schaerfe_gesamt"] = w.schaerfe_gesamt;
    // An absent value is written as null and the key is kept, because werte_lesen takes a missing
    // key for a broken text.
    j["schaerfe_gesicht"] = w.schaerfe_gesicht ? json(*w.schaerfe_gesicht) : json(nullptr);
    j["gesichter"] = w.gesichter;
    j["augen_zu"] = w.augen_zu ? json(*w.augen_zu) : json(nullptr);
    j["augen_geprueft"] = augen_geprueft;
    j["ueberbelichtet"] = w.ueberbelichtet;
    j["unterbelichtet"] = w.unterbelichtet;
    j["fehler"] = static_cast<int>(w.fehler);
    j["schaerfe_augen"] = w.schaerfe_augen ? json(*w.schaerfe_augen) : json(nullptr);
    j["aufnahmezeit"] = w.aufnahmezeit ? json(*w.aufnahmezeit) : json(nullptr);
    // As text: a 64-bit pattern, which readers that take every number for a double would blur.
    j["bildhash"] = w.bildhash ? json(hash_text(*w.bildhash)) : json(nullptr);
    // Each face: its box, whether it was measured, its eye state, then four numbers per eye.
    json boxen = json::array();
    // Six numbers plus four per eye box, so a face with two eyes takes 14. The reader finds the
    // eyes by position alone.
    for (const Gesichtsbox& b : w.boxen) {
        json zahlen = {b.gesicht.x, b.gesicht.y,        b.gesicht.b,
                       b.gesicht.h, b.gemessen ? 1 : 0, static_cast<int>(b.augen)};
        for (const Box& auge : b.augenboxen)
            for (const float z : {auge.x, auge.y, auge.b, auge.h}) zahlen.push_back(z);
        boxen.push_back(std::move(zahlen));
    }
    j["boxen"] = std::move(boxen);
    // Only the accurate check's values: a standard measurement's text stays as it was.
    if (w.genau) {
        j["genau"] = true;
        j["augen_unklar"] = w.augen_unklar;
        json gesichter = json::array();
        for (const NetzGesicht& g : w.netzgesichter) {
            json zahlen = {g.box.x, g.box.y, g.box.width, g.box.height, g.wert};
            for (const cv::Point2f& p : g.punkte) {
                zahlen.push_back(p.x);
                zahlen.push_back(p.y);
            }
            gesichter.push_back(std::move(zahlen));
        }
        j["netzgesichter"] = std::move(gesichter);
    }
    // The library's default object keeps its keys sorted, so the text does not depend on the order
    // of the assignments above.
    return j.dump();
}

std::optional<GespeicherteWerte> werte_lesen(std::string_view text) {
    // With exceptions switched off, a syntax error yields a discarded value, which is not an
    // object and so ends in the same refusal.
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    // Fetches a required finite number. ziel may already be overwritten when this returns false,
    // so a caller must then give up the whole text.
    auto zahl = [&](const char* name, double& ziel) {
        const auto it = j.find(name);
        if (it == j.end() || !it->is_number()) return false;
        ziel = it->get<double>();
        return std::isfinite(ziel);
    };
    GespeicherteWerte g;
    Messwerte& w = g.werte;
    if (!zahl("schaerfe_gesamt", w.schaerfe_gesamt) || !zahl("ueberbelichtet", w.ueberbelichtet) ||
        !zahl("unterbelichtet", w.unterbelichtet))
        return std::nullopt;
    const auto gesicht = j.find("schaerfe_gesicht");
    if (gesicht == j.end()) return std::nullopt;
    if (!gesicht->is_null()) {
        double wert = 0;
        if (!zahl("schaerfe_gesicht", wert)) return std::nullopt;
        w.schaerfe_gesicht = wert;
    }
    const auto gesichter = j.find("gesichter");
    if (gesichter == j.end() || !gesichter->is_number_integer()) return std::nullopt;
    w.gesichter = gesichter->get<int>();
    const auto augen = j.find("augen_zu");
    if (augen == j.end() || !(augen->is_null() || augen->is_boolean())) return std::nullopt;
    if (augen->is_boolean()) w.augen_zu = augen->get<bool>();
    const auto geprueft = j.find("augen_geprueft");
    if (geprueft == j.end() || !geprueft->is_boolean()) return std::nullopt;
    g.augen_geprueft = geprueft->get<bool>();
    const auto fehler = j.find("fehler");
    if (fehler == j.end() || !fehler->is_number_integer()) return std::nullopt;
    // The range is checked before the cast, so no number beyond the known failures reaches the
    // enum; aufbewahrbar then refuses the passing ones.
    const int code = fehler->get<int>();
    if (code < static_cast<int>(Messfehler::Keiner) ||
        code > static_cast<int>(Messfehler::NichtGemessen))
        return std::nullopt;
    w.fehler = static_cast<Messfehler>(code);
    if (!aufbewahrbar(w.fehler)) return std::nullopt;
    const auto augen_schaerfe = j.find("schaerfe_augen");
    if (augen_schaerfe == j.end()) return std::nullopt;
    if (!augen_schaerfe->is_null()) {
        double wert = 0;
        if (!zahl("schaerfe_augen", wert)) return std::nullopt;
        w.schaerfe_augen = wert;
    }
    const auto zeit = j.find("aufnahmezeit");
    if (zeit == j.end() || !(zeit->is_null() || zeit->is_number_integer())) return std::nullopt;
    if (!zeit->is_null()) w.aufnahmezeit = zeit->get<std::int64_t>();
    const auto hash = j.find("bildhash");
    if (hash == j.end() || !(hash->is_null() || hash->is_string())) return std::nullopt;
    if (hash->is_string()) {
        w.bildhash = hash_lesen(hash->get_ref<const std::string&>());
        if (!w.bildhash) return std::nullopt;
    }
    const auto boxen = j.find("boxen");
    if (boxen == j.end() || !boxen->is_array()) return std::nullopt;
    for (const json& zahlen : *boxen) {
        // The size test comes first because the subtraction is unsigned and would wrap below 6. A
        // list of 14 passes with (14 - 6) % 4 = 0; one of 8 leaves 2 and is refused.
        if (!zahlen.is_array() || zahlen.size() < 6 || (zahlen.size() - 6) % 4 != 0)
            return std::nullopt;
        std::vector<float> z;
        for (const json& zahl : zahlen) {
            if (!zahl.is_number()) return std::nullopt;
            z.push_back(zahl.get<float>());
            if (!std::isfinite(z.back())) return std::nullopt;
        }
        // Taken from the JSON number, not from the float copy, so that 1.5 is refused instead of
        // being cut to a state.
        const int zustand = zahlen[5].is_number_integer() ? zahlen[5].get<int>() : -1;
        if (zustand < 0 || zustand > static_cast<int>(Augenzustand::Unklar)) return std::nullopt;
        Gesichtsbox b;
        b.gesicht = {z[0], z[1], z[2], z[3]};
        b.gemessen = z[4] != 0;
        b.augen = static_cast<Augenzustand>(zustand);
        for (std::size_t k = 6; k + 3 < z.size(); k += 4)
            b.augenboxen.push_back({z[k], z[k + 1], z[k + 2], z[k + 3]});
        w.boxen.push_back(std::move(b));
    }
    const auto genau = j.find("genau");
    // Without this key the text is a standard measurement and the defaults stay. A key that is
    // there must be true, since werte_text does not write false.
    if (genau != j.end()) {
        if (!genau->is_boolean() || !genau->get<bool>()) return std::nullopt;
        w.genau = true;
        const auto unklar = j.find("augen_unklar");
        if (unklar == j.end() || !unklar->is_boolean()) return std::nullopt;
        w.augen_unklar = unklar->get<bool>();
        const auto gesichter = j.find("netzgesichter");
        if (gesichter == j.end() || !gesichter->is_array()) return std::nullopt;
        for (const json& zahlen : *gesichter) {
            // The length follows from the type of punkte, so changing the number of points makes
            // texts with the old number unreadable.
            constexpr std::size_t ANZAHL = 5 + 2 * std::tuple_size_v<decltype(NetzGesicht::punkte)>;
            if (!zahlen.is_array() || zahlen.size() != ANZAHL) return std::nullopt;
            float z[ANZAHL];
            for (std::size_t k = 0; k < ANZAHL; ++k) {
                if (!zahlen[k].is_number()) return std::nullopt;
                z[k] = zahlen[k].get<float>();
                if (!std::isfinite(z[k])) return std::nullopt;
            }
            NetzGesicht n;
            n.box = {z[0], z[1], z[2], z[3]};
            n.wert = z[4];
            // Point 0 comes from positions 5 and 6, point 1 from 7 and 8, right after the box and
            // wert.
            for (std::size_t k = 0; k < n.punkte.size(); ++k)
                n.punkte[k] = {z[5 + 2 * k], z[6 + 2 * k]};
            w.netzgesichter.push_back(n);
        }
    }
    return g;
}

}  // namespace culling
