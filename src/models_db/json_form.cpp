/*
 * Converts between JSON objects and Eintrag records in both directions, with the FELDER table
 * deciding which keys exist and how each is treated. Reading is lenient: a value of an unsuitable
 * type becomes an empty, zero or default value instead of an error. Writing emits each field of
 * the table, so its output is complete. The comparison at the end builds on the writer: it writes
 * the record again and checks that everything in the raw object is still there.
 */
#include "models_db/intern/json_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "models_db/felder.h"

namespace models_db::intern {

namespace {

bool _enthalten(const std::vector<std::string>& liste, std::string_view wert) {
    return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

// Text form of any value: empty and false values give "", texts stay, the rest is JSON text.
std::string _text(const Json& wert) {
    switch (wert.type()) {
        case Json::value_t::string:
            return wert.get_ref<const std::string&>();
        case Json::value_t::boolean:
            return wert.get<bool>() ? "true" : "";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            // Zero counts as no value: 0 and 0.0 give "", while 7 gives "7".
            if (wert == 0) return "";
            return wert.dump();
        case Json::value_t::array:
        case Json::value_t::object:
            if (wert.empty()) return "";
            // With the replace handler, invalid UTF-8 inside a string becomes the replacement
            // character; the default handler would throw here.
            return wert.dump(-1, ' ', false, Json::error_handler_t::replace);
        default:
            return "";
    }
}

// A string is true as soon as it has one character, whatever it says; null, arrays and objects are
// false.
bool _wahr(const Json& wert) {
    if (wert.is_boolean()) return wert.get<bool>();
    if (wert.is_number()) return wert != 0;
    if (wert.is_string()) return !wert.get_ref<const std::string&>().empty();
    return false;
}

// Reads a whole decimal number or nothing: " +12 " gives 12 and "-5" gives -5, while "1.5", "12a"
// and a lone "-" give nullopt. The sign is taken off by hand because from_chars accepts no plus
// sign and the magnitude is parsed as unsigned.
std::optional<long long> _ganzzahl_text(std::string_view text) {
    auto t = trimmen_sicht(text);
    bool negativ = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negativ = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    unsigned long long betrag = 0;
    auto [ende, fehler] = std::from_chars(t.data(), t.data() + t.size(), betrag);
    // The text is digits only by now, so what fails here is a number too large for unsigned long
    // long.
    if (fehler != std::errc{} || ende != t.data() + t.size()) return std::nullopt;
    constexpr auto MAX = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (!negativ && betrag > MAX) return std::nullopt;
    // The negative range reaches one further than the positive one: 9223372036854775808 is valid
    // only with a minus sign.
    if (negativ && betrag > MAX + 1) return std::nullopt;
    // Negating in unsigned arithmetic wraps instead of overflowing, so even the smallest long long
    // comes out right.
    return negativ ? static_cast<long long>(0ULL - betrag) : static_cast<long long>(betrag);
}

// Yields 0 for whatever cannot serve as an id: wrong type, unreadable text or a number outside
// long long. Fractions are cut towards zero, so 3.9 gives 3.
long long _id(const Json& wert) {
    switch (wert.type()) {
        case Json::value_t::number_integer:
            return wert.get<long long>();
        // The parser stores non-negative integers as unsigned, so ordinary ids from a file arrive
        // here.
        case Json::value_t::number_unsigned: {
            auto u = wert.get<unsigned long long>();
            return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                       ? 0
                       : static_cast<long long>(u);
        }
        case Json::value_t::number_float: {
            double d = std::trunc(wert.get<double>());
            // 2^63 is the first double outside the range of long long.
            if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
                return 0;
            return static_cast<long long>(d);
        }
        case Json::value_t::string:
            return _ganzzahl_text(wert.get_ref<const std::string&>()).value_or(0);
        default:
            return 0;
    }
}

}  // namespace

// Starts from a default Eintrag and overwrites only the fields whose key is present. Keys outside
// FELDER are dropped silently; bleibt_gleich is what notices such a loss.
Eintrag aus_json(const Json& roh) {
    Eintrag e;
    if (!roh.is_object()) return e;
    for (const Feld& feld : FELDER) {
        const auto it = roh.find(std::string(feld.schluessel));
        if (it == roh.end()) continue;
        const Json& v = *it;
        switch (feld.art) {
            case Feldart::id:
                e.id = _id(v);
                break;
            case Feldart::text:
                e.*feld.text = _text(v);
                break;
            case Feldart::auswahl:
                // A choice must match an entry of the field's list exactly; otherwise the default
                // stays.
                if (v.is_string() && _enthalten(*feld.liste, v.get_ref<const std::string&>()))
                    e.*feld.text = v.get<std::string>();
                break;
            case Feldart::bereiche:
                // Areas are filtered one by one: an unknown one is left out without discarding the
                // rest, and order and repeats are kept.
                if (v.is_array())
                    for (const auto& b : v)
                        if (b.is_string() &&
                            _enthalten(*feld.liste, b.get_ref<const std::string&>()))
                            e.bereiche.push_back(b.get<std::string>());
                break;
            case Feldart::datum:
                e.*feld.text = deutsch_zu_iso(_text(v));
                break;
            case Feldart::haken:
                e.*feld.haken = _wahr(v);
                break;
            case Feldart::verlauf:
                if (!v.is_array()) break;
                for (const auto& punkt : v) {
                    // An item that is not an object is skipped, while an object with neither key
                    // still gives an empty line.
                    if (!punkt.is_object()) continue;
                    Verlaufszeile zeile;
                    if (auto d = punkt.find("datum"); d != punkt.end()) zeile.datum = _text(*d);
                    if (auto t = punkt.find("text"); t != punkt.end()) zeile.text = _text(*t);
                    e.verlauf.push_back(std::move(zeile));
                }
                break;
        }
    }
    return e;
}

Json als_json(const Eintrag& e) {
    Json j = Json::object();
    for (const Feld& feld : FELDER) {
        // Creates the key with null and is then filled through the reference.
        Json& wert = j[std::string(feld.schluessel)];
        switch (feld.art) {
            case Feldart::id:
                wert = e.id;
                break;
            case Feldart::text:
            case Feldart::auswahl:
            case Feldart::datum:
                wert = e.*feld.text;
                break;
            case Feldart::bereiche:
                wert = e.bereiche;
                break;
            case Feldart::haken:
                wert = e.*feld.haken;
                break;
            case Feldart::verlauf:
                // Set before the loop so that an empty history is written as [] and not as null.
                wert = Json::array();
                for (const auto& zeile : e.verlauf) {
                    Json z = Json::object();
                    z["datum"] = zeile.datum;
                    z["text"] = zeile.text;
                    wert.push_back(std::move(z));
                }
                break;
        }
    }
    return j;
}

// Checks in one direction only: each key of roh must come back with an equal value, while keys
// that als_json adds do not count as a difference. A key outside FELDER gives false.
bool bleibt_gleich(const Json& roh, const Eintrag& normal) {
    if (!roh.is_object()) return false;
    const Json geschrieben = als_json(normal);
    for (const auto& [schluessel, wert] : roh.items()) {
        auto it = geschrieben.find(schluessel);
        if (it == geschrieben.end()) return false;
        if (schluessel != "verlauf") {
            // The type counts too: a number 7 in a text field is written as "7", which differs.
            if (*it != wert) return false;
            continue;
        }
        // History items may lack datum or text; the defaults added lose nothing.
        if (!wert.is_array() || wert.size() != it->size()) return false;
        for (std::size_t i = 0; i < wert.size(); ++i)
            for (const auto& [k, v] : wert[i].items())
                if (!(*it)[i].contains(k) || (*it)[i][k] != v) return false;
    }
    return true;
}

}  // namespace models_db::intern
