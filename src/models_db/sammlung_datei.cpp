// Reading models.json: the fast path for files as this program writes them, the general path
// for everything else, and the decision whether the file reads back as it is.
#include "models_db/intern/sammlung_datei.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>

#include "datei/datei.h"
#include "datei/json.h"
#include "datei/text.h"
#include "models_db/felder.h"
#include "models_db/intern/json_form.h"

namespace models_db::intern {

namespace {

namespace dom = simdjson::dom;

// The comparison is exact, byte by byte: a value that differs from the list only in case or by a
// stray space is not found, and the file then goes to the general path.
bool _enthalten(const std::vector<std::string>& liste, std::string_view wert) {
    for (const auto& w : liste)
        if (w == wert) return true;
    return false;
}

// The size is checked first, so the conversion runs only on texts of exactly ten bytes. A date
// counts as already normalised when deutsch_zu_iso gives it back unchanged.
bool _iso_oder_leer(std::string_view text) {
    return text.empty() || (text.size() == 10 && deutsch_zu_iso(text) == text);
}

// A JSON null or number is not a string and gives false, with ziel untouched. The view points into
// the parser's memory, so the text is copied for the entry to outlive the parser.
bool _text(dom::element wert, std::string& ziel) {
    std::string_view text;
    if (wert.get(text) != simdjson::SUCCESS) return false;
    ziel.assign(text);
    return true;
}

// The value must stand in the list letter for letter; anything the general path might still map to
// a list value is refused here. ziel is written only on success.
bool _kanonisch(dom::element wert, const std::vector<std::string>& liste, std::string& ziel) {
    std::string_view text;
    if (wert.get(text) != simdjson::SUCCESS || !_enthalten(liste, text)) return false;
    ziel.assign(text);
    return true;
}

// An empty date passes, because an entry may have none; a date in another notation gives false and
// leaves ziel as it was.
bool _datum(dom::element wert, std::string& ziel) {
    std::string_view text;
    if (wert.get(text) != simdjson::SUCCESS || !_iso_oder_leer(text)) return false;
    ziel.assign(text);
    return true;
}

// Each point may hold datum and text at most once and nothing else; a missing one stays empty. On
// false, ziel may already hold some of the lines, which is harmless only because the caller then
// discards the whole result.
bool _verlauf(dom::element wert, std::vector<Verlaufszeile>& ziel) {
    dom::array liste;
    if (wert.get(liste) != simdjson::SUCCESS) return false;
    for (dom::element punkt : liste) {
        dom::object objekt;
        if (punkt.get(objekt) != simdjson::SUCCESS) return false;
        Verlaufszeile zeile;
        bool datum = false, text = false;
        for (dom::key_value_pair paar : objekt) {
            // For a foreign key the reference falls on the flag of text, but the key check in the
            // next line returns before the flag is set. A second "datum" finds its flag already
            // true and ends the fast path.
            bool& gesehen = paar.key == "datum" ? datum : text;
            if ((paar.key != "datum" && paar.key != "text") || gesehen) return false;
            gesehen = true;
            if (!_text(paar.value, paar.key == "datum" ? zeile.datum : zeile.text)) return false;
        }
        ziel.push_back(std::move(zeile));
    }
    return true;
}

// An entry exactly as this program writes it (keys may be missing or in another order), or
// false: then normalisation would change something, and the general path decides.
bool _eintrag_schnell(dom::element wert, Eintrag& e) {
    // gesehen has 32 bits, and shifting 1u by 32 or more would be undefined. A table with more
    // fields needs a wider type here and in the shifts below.
    static_assert(FELDER.size() <= 32, "one bit per field");
    dom::object objekt;
    if (wert.get(objekt) != simdjson::SUCCESS) return false;
    std::uint32_t gesehen = 0;
    for (dom::key_value_pair paar : objekt) {
        const std::string_view k = paar.key;
        // The index serves twice: as the bit number in gesehen and as the way to the field's kind,
        // list and member pointer. Reaching FELDER.size() means that the key is unknown.
        std::size_t i = 0;
        while (i < FELDER.size() && FELDER[i].schluessel != k) ++i;
        // A foreign or repeated key: the general path keeps what nlohmann keeps.
        if (i == FELDER.size() || (gesehen & (1u << i))) return false;
        gesehen |= 1u << i;
        const Feld& feld = FELDER[i];
        const dom::element v = paar.value;
        bool ok = false;
        switch (feld.art) {
            case Feldart::id: {
                int64_t id = 0;
                // An id written as 7.0 is a double, and one above 9223372036854775807 is unsigned;
                // neither has the type INT64, so both are left to the general path.
                ok = v.type() == dom::element_type::INT64 && v.get(id) == simdjson::SUCCESS;
                e.id = id;
                break;
            }
            case Feldart::text:
                ok = _text(v, e.*feld.text);
                break;
            case Feldart::auswahl:
                ok = _kanonisch(v, *feld.liste, e.*feld.text);
                break;
            case Feldart::bereiche: {
                dom::array liste;
                ok = v.get(liste) == simdjson::SUCCESS;
                for (dom::element b : liste) {
                    std::string bereich;
                    // Once an area is not in the list, ok stays false, so a later valid one cannot
                    // cover it up.
                    ok = ok && _kanonisch(b, *feld.liste, bereich);
                    e.bereiche.push_back(std::move(bereich));
                }
                break;
            }
            case Feldart::datum:
                ok = _datum(v, e.*feld.text);
                break;
            case Feldart::haken:
                // Only the JSON values true and false pass; 1 or "true" is a different type and
                // ends the fast path.
                ok = v.get(e.*feld.haken) == simdjson::SUCCESS;
                break;
            case Feldart::verlauf:
                ok = _verlauf(v, e.verlauf);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Files as this program writes them: an object of version 1, the save time and the list of
// entries (or just the list), every entry as written. Anything else gives no value.
std::optional<std::vector<Eintrag>> _schnell(dom::element dokument) {
    dom::array liste;
    if (dokument.type() == dom::element_type::OBJECT) {
        // One flag per known key. A key that comes a second time fails its own branch and lands in
        // the last one, so repeated keys give no value just as foreign ones do.
        bool models = false, version = false, gespeichert = false;
        for (dom::key_value_pair paar : dom::object(dokument)) {
            if (paar.key == "models" && !models) {
                models = paar.value.get(liste) == simdjson::SUCCESS;
                if (!models) return std::nullopt;
            } else if (paar.key == "version" && !version) {
                int64_t v = 0;
                version = true;
                // A version written as 1.0 is a double and fails here. The general path compares
                // by numeric value and still accepts it as equal to 1.
                if (paar.value.get(v) != simdjson::SUCCESS || v != 1) return std::nullopt;
            } else if (paar.key == "gespeichert" && !gespeichert) {
                // The value is not looked at, whatever its type; the save time is not part of the
                // entries.
                gespeichert = true;
            } else {
                return std::nullopt;
            }
        }
        // An object without a list, such as {} or {"version": 1}, is an empty collection and not a
        // failure, as in _allgemein.
        if (!models) return std::vector<Eintrag>{};
    } else if (dokument.get(liste) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    std::vector<Eintrag> eintraege;
    // This only reserves memory. simdjson's array size stops at 0xFFFFFF, so the loop must not
    // rely on it as an exact count.
    eintraege.reserve(liste.size());
    for (dom::element roh : liste) {
        eintraege.emplace_back();
        // All or nothing: a single entry that is not as written discards those already read, and
        // the general path starts again from the text.
        if (!_eintrag_schnell(roh, eintraege.back())) return std::nullopt;
    }
    return eintraege;
}

// nlohmann keeps the last of two equal keys in an object, so the first value would be lost.
bool _doppelte_schluessel(dom::element wert) {
    if (wert.type() == dom::element_type::ARRAY) {
        for (dom::element kind : dom::array(wert))
            if (_doppelte_schluessel(kind)) return true;
    } else if (wert.type() == dom::element_type::OBJECT) {
        // The list belongs to this one object, so the same key in two neighbouring entries is no
        // duplicate. The search is linear, which suits objects with few keys.
        std::vector<std::string_view> schluessel;
        for (dom::key_value_pair paar : dom::object(wert)) {
            if (std::find(schluessel.begin(), schluessel.end(), paar.key) != schluessel.end())
                return true;
            schluessel.push_back(paar.key);
            // Values are searched too, so a key repeated deep inside an entry is found. The
            // nesting depth is bounded by the parser, which refuses documents beyond its maximum
            // depth.
            if (_doppelte_schluessel(paar.value)) return true;
        }
    }
    return false;
}

// Parses the text once more, into a JSON tree, and normalises each entry. gleich stays true only
// while nothing is dropped or changed; it decides between unveraendert and bereinigt at the end.
Gelesen _allgemein(const std::string& text) {
    Gelesen g;
    std::string grund;
    auto dokument = datei::json_lesen(text, &grund);
    if (!dokument) {
        g.art = datei::Lesart::unbrauchbar;
        g.grund = grund;
        return g;
    }
    // The pointer leads into dokument, which lives until the function returns. If the document is
    // itself the list, it points to the root.
    const Json* liste = &*dokument;
    bool gleich = true;
    if (dokument->is_object()) {
        liste = nullptr;
        for (const auto& [schluessel, wert] : dokument->items()) {
            if (schluessel == "models")
                liste = &wert;
            else if (schluessel == "version")
                gleich = gleich && wert == 1;
            else if (schluessel != "gespeichert")
                gleich = false;
        }
        // An object without a list: empty, unless it holds something we would drop.
        if (!liste) {
            // {"version": 1} is thus an empty, unchanged collection, while {"version": 2} is
            // refused instead of being taken for empty.
            g.art = gleich ? datei::Lesart::unveraendert : datei::Lesart::unbrauchbar;
            if (!gleich) g.grund = "keine Liste \"models\"";
            return g;
        }
    }
    // A "models" that is null or an object ends here, as does a document that is a bare string or
    // number.
    if (!liste->is_array()) {
        g.art = datei::Lesart::unbrauchbar;
        g.grund = "\"models\" ist keine Liste";
        return g;
    }
    g.eintraege.reserve(liste->size());
    for (const auto& roh : *liste) {
        // Something other than an object in the list cannot become an entry. It is skipped without
        // losing the rest, but the file then counts as bereinigt.
        if (!roh.is_object()) {
            gleich = false;
            continue;
        }
        g.eintraege.push_back(aus_json(roh));
        // The raw object is compared with the entry made from it. After the first difference the
        // comparison is skipped, while the entries themselves are still read.
        gleich = gleich && bleibt_gleich(roh, g.eintraege.back());
    }
    g.art = gleich ? datei::Lesart::unveraendert : datei::Lesart::bereinigt;
    return g;
}

}  // namespace

// Tries the fast path first and falls back to the general one. The reasons for an unusable file
// are passed on in grund; a missing file has its own result, without a reason.
Gelesen lesen(const fs::path& pfad) {
    Gelesen g;
    std::error_code ec;
    // With ec, status reports errors instead of throwing. Only not_found counts as missing; a path
    // whose status cannot be determined goes on to the read, whose failure makes the file
    // unbrauchbar.
    if (fs::status(pfad, ec).type() == fs::file_type::not_found) {
        g.art = datei::Lesart::fehlt;
        return g;
    }
    std::string text;
    if (datei::Status s =
            datei::lesen(pfad, text, datei::LESEN_HOECHSTENS, simdjson::SIMDJSON_PADDING);
        !s.ok()) {
        g.art = datei::Lesart::unbrauchbar;
        g.grund = s.text();
        return g;
    }
    // This check comes before both reading paths, so a text that fails it ends with a reason and
    // never reaches them.
    if (std::string grund; !datei::json_pruefen(text, &grund)) {
        g.art = datei::Lesart::unbrauchbar;
        g.grund = grund;
        return g;
    }
    // dokument points into the parser's buffers, so the parser has to live as long as it is used.
    // The entries hold copies and may leave the function.
    dom::parser parser;
    dom::element dokument;
    bool doppelt = false;
    // Parsed where it lies when datei::lesen left the padding behind it.
    const auto ergebnis =
        text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING
            ? parser.parse(simdjson::padded_string_view(text.data(), text.size(), text.capacity()))
            : parser.parse(text);
    // A failure of simdjson is not yet an error for the file; _allgemein reads the text again and
    // decides.
    if (ergebnis.get(dokument) == simdjson::SUCCESS) {
        if (auto eintraege = _schnell(dokument)) {
            g.art = datei::Lesart::unveraendert;
            g.eintraege = std::move(*eintraege);
            return g;
        }
        // Needed only after the fast path has given up, as it refuses repeated keys in every
        // object it reads. It must run on the simdjson document, where both values are still
        // present.
        doppelt = _doppelte_schluessel(dokument);
    }
    g = _allgemein(text);
    // _allgemein sees only the surviving value of a repeated key and may report the file as
    // unchanged. The file does not read back as it is, so that result is lowered; unbrauchbar
    // stays.
    if (doppelt && g.art == datei::Lesart::unveraendert) g.art = datei::Lesart::bereinigt;
    return g;
}

namespace {

// A JSON string exactly as nlohmann's dump writes it (UTF-8 as is, the short escapes, other
// control characters as \u00xx); text that is not valid UTF-8 goes through nlohmann itself.
void _zeichenkette(std::string& aus, std::string_view text) {
    // The whole text takes the slow way, in which the invalid bytes become U+FFFD instead of
    // making dump throw.
    if (!datei::ist_utf8(text)) {
        aus += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    static constexpr char HEX[] = "0123456789abcdef";
    aus += '"';
    // lauf is the start of the stretch not yet copied. For a"b the quote at 1 first copies a, sets
    // lauf to 2 and writes the escape; the append after the loop adds b. Text without special
    // characters is copied in one piece.
    std::size_t lauf = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        aus.append(text, lauf, i - lauf);
        lauf = i + 1;
        switch (c) {
            case '"':
                aus += "\\\"";
                break;
            case '\\':
                aus += "\\\\";
                break;
            case '\b':
                aus += "\\b";
                break;
            case '\f':
                aus += "\\f";
                break;
            case '\n':
                aus += "\\n";
                break;
            case '\r':
                aus += "\\r";
                break;
            case '\t':
                aus += "\\t";
                break;
            default:
                aus += "\\u00";
                aus += HEX[c >> 4];
                aus += HEX[c & 15];
        }
    }
    aus.append(text, lauf, text.size() - lauf);
    aus += '"';
}

// The line breaks and spaces are fixed for a value at this depth: fields stand at six spaces, list
// elements at eight, the keys of a verlauf object at ten. Moving entries to another level means
// changing them all.
void _wert(std::string& aus, const Feld& feld, const Eintrag& e) {
    switch (feld.art) {
        case Feldart::id:
            aus += std::to_string(e.id);
            break;
        case Feldart::text:
        case Feldart::auswahl:
        case Feldart::datum:
            _zeichenkette(aus, e.*feld.text);
            break;
        case Feldart::bereiche:
            aus += '[';
            for (std::size_t i = 0; i < e.bereiche.size(); ++i) {
                aus += i == 0 ? "\n        " : ",\n        ";
                _zeichenkette(aus, e.bereiche[i]);
            }
            // An empty list stays [] on one line, as dump(2) writes it; the closing bracket moves
            // to its own line only after elements.
            if (!e.bereiche.empty()) aus += "\n      ";
            aus += ']';
            break;
        case Feldart::haken:
            aus += e.*feld.haken ? "true" : "false";
            break;
        case Feldart::verlauf:
            aus += '[';
            for (std::size_t i = 0; i < e.verlauf.size(); ++i) {
                aus += i == 0 ? "\n        {\n          \"datum\": "
                              : ",\n        {\n          \"datum\": ";
                _zeichenkette(aus, e.verlauf[i].datum);
                aus += ",\n          \"text\": ";
                _zeichenkette(aus, e.verlauf[i].text);
                aus += "\n        }";
            }
            if (!e.verlauf.empty()) aus += "\n      ";
            aus += ']';
            break;
    }
}

// The keys come out in the order of FELDER, and empty fields are written too. The keys are not
// escaped, so the table may only hold names that need no escaping.
void _eintrag(std::string& aus, const Eintrag& e) {
    aus += "    {\n";
    for (std::size_t i = 0; i < FELDER.size(); ++i) {
        aus += "      \"";
        aus += FELDER[i].schluessel;
        aus += "\": ";
        _wert(aus, FELDER[i], e);
        aus += i + 1 < FELDER.size() ? ",\n" : "\n";
    }
    aus += "    }";
}

}  // namespace

// Written directly rather than through a JSON tree: the bytes are those of nlohmann's
// dump(2) of the same document (checked against it in the tests), at a fraction of the cost.
std::string als_text(const std::vector<Eintrag>& eintraege, std::string_view gespeichert) {
    std::string aus;
    // An estimate for the reservation only: fixed amounts for keys and short values plus the free
    // texts, which vary most. If it falls short, the string grows.
    std::size_t schaetzung = 64;
    for (const auto& e : eintraege) {
        schaetzung += 640;
        for (const Feld& feld : FELDER)
            if (feld.art == Feldart::text) schaetzung += (e.*feld.text).size();
        for (const auto& z : e.verlauf) schaetzung += 64 + z.text.size();
    }
    aus.reserve(schaetzung);
    // _schnell and _allgemein know exactly these top-level keys. A further one added here would
    // send each written file down the general path and have it reported as bereinigt until both
    // accept it.
    aus += "{\n  \"version\": 1,\n  \"gespeichert\": ";
    _zeichenkette(aus, gespeichert);
    aus += ",\n  \"models\": [";
    for (std::size_t i = 0; i < eintraege.size(); ++i) {
        aus += i == 0 ? "\n" : ",\n";
        _eintrag(aus, eintraege[i]);
    }
    // An empty collection closes its bracket right away as []. Either way the text ends with a
    // line break after the last brace.
    aus += eintraege.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return aus;
}

}  // namespace models_db::intern
