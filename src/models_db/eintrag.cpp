#include "models_db/eintrag.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace models_db {

const LabelTabelle STATUS_LABELS = {{"de",
                                     {{"Idee", "Idee"},
                                      {"Angeschrieben", "Angeschrieben"},
                                      {"Antwort erhalten", "Antwort erhalten"},
                                      {"Zugesagt", "Zugesagt"},
                                      {"Termin steht", "Termin steht"},
                                      {"Geshootet", "Geshootet"},
                                      {"Bilder geliefert", "Bilder geliefert"},
                                      {"Kein Interesse", "Kein Interesse"},
                                      {"Abgesagt", "Abgesagt"}}},
                                    {"en",
                                     {{"Idee", "Idea"},
                                      {"Angeschrieben", "Contacted"},
                                      {"Antwort erhalten", "Reply received"},
                                      {"Zugesagt", "Agreed"},
                                      {"Termin steht", "Date set"},
                                      {"Geshootet", "Shot"},
                                      {"Bilder geliefert", "Photos delivered"},
                                      {"Kein Interesse", "Not interested"},
                                      {"Abgesagt", "Cancelled"}}}};

const LabelTabelle ART_LABELS = {
    {"de", {{"TFP", "TFP"}, {"Pay", "Pay"}, {"TFP oder Pay", "TFP oder Pay"}, {"offen", "offen"}}},
    {"en", {{"TFP", "TFP"}, {"Pay", "Paid"}, {"TFP oder Pay", "TFP or paid"}, {"offen", "open"}}}};

const LabelTabelle BEREICHE_LABELS = {{"de",
                                       {{"Portrait", "Portrait"},
                                        {"Fashion", "Fashion"},
                                        {"Lifestyle", "Lifestyle"},
                                        {"Dessous", "Dessous"},
                                        {"Teilakt", "Teilakt"},
                                        {"Akt", "Akt"}}},
                                      {"en",
                                       {{"Portrait", "Portrait"},
                                        {"Fashion", "Fashion"},
                                        {"Lifestyle", "Lifestyle"},
                                        {"Dessous", "Lingerie"},
                                        {"Teilakt", "Partial nude"},
                                        {"Akt", "Nude"}}}};

namespace {

std::string _label(const LabelTabelle& tabelle, std::string_view schluessel,
                   std::string_view sprache) {
    auto t = tabelle.find(sprache);
    if (t == tabelle.end()) t = tabelle.find("de");
    auto l = t->second.find(schluessel);
    return l == t->second.end() ? std::string(schluessel) : l->second;
}

std::vector<std::string> _labels(const LabelTabelle& tabelle, const std::vector<std::string>& liste,
                                 std::string_view sprache) {
    std::vector<std::string> ergebnis;
    ergebnis.reserve(liste.size());
    for (const auto& schluessel : liste) ergebnis.push_back(_label(tabelle, schluessel, sprache));
    return ergebnis;
}

bool _enthalten(const std::vector<std::string>& liste, std::string_view wert) {
    return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

// Text form of any value: empty and false values give "", texts stay, the rest is JSON text.
template <class J>
std::string _text(const J& wert) {
    switch (wert.type()) {
        case nlohmann::json::value_t::string:
            return wert.template get_ref<const typename J::string_t&>();
        case nlohmann::json::value_t::boolean:
            return wert.template get<bool>() ? "true" : "";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            if (wert == 0) return "";
            return wert.dump();
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::object:
            if (wert.empty()) return "";
            return wert.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        default:
            return "";
    }
}

template <class J>
bool _wahr(const J& wert) {
    if (wert.is_boolean()) return wert.template get<bool>();
    if (wert.is_number()) return wert != 0;
    if (wert.is_string()) return !wert.template get_ref<const typename J::string_t&>().empty();
    return false;
}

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
    if (fehler != std::errc{} || ende != t.data() + t.size()) return std::nullopt;
    constexpr auto MAX = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (!negativ && betrag > MAX) return std::nullopt;
    if (negativ && betrag > MAX + 1) return std::nullopt;
    return negativ ? static_cast<long long>(0ULL - betrag) : static_cast<long long>(betrag);
}

template <class J>
long long _id(const J& wert) {
    switch (wert.type()) {
        case nlohmann::json::value_t::number_integer:
            return wert.template get<long long>();
        case nlohmann::json::value_t::number_unsigned: {
            auto u = wert.template get<unsigned long long>();
            return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                       ? 0
                       : static_cast<long long>(u);
        }
        case nlohmann::json::value_t::number_float: {
            double d = std::trunc(wert.template get<double>());
            // 2^63 is the first double outside the range of long long.
            if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
                return 0;
            return static_cast<long long>(d);
        }
        case nlohmann::json::value_t::string:
            return _ganzzahl_text(wert.template get_ref<const typename J::string_t&>()).value_or(0);
        default:
            return 0;
    }
}

template <class J>
Eintrag _normalisieren(const J& roh) {
    Eintrag e = leerer_eintrag();
    if (!roh.is_object()) return e;
    auto wert = [&](const char* schluessel) -> const J* {
        auto it = roh.find(schluessel);
        return it == roh.end() ? nullptr : &*it;
    };
    if (auto* v = wert("id")) e["id"] = _id(*v);
    for (const char* s : {"name", "portalname", "portal", "profil_url", "ort"})
        if (auto* v = wert(s)) e[s] = _text(*v);
    auto kanonisch = [&](const char* s, const std::vector<std::string>& liste) {
        auto* v = wert(s);
        if (v && v->is_string() &&
            _enthalten(liste, v->template get_ref<const typename J::string_t&>()))
            e[s] = v->template get<std::string>();
    };
    kanonisch("art", ART_LISTE);
    kanonisch("status", STATUS_LISTE);
    if (auto* v = wert("bereiche"); v && v->is_array()) {
        auto& bereiche = e["bereiche"];
        for (const auto& b : *v)
            if (b.is_string() &&
                _enthalten(BEREICHE, b.template get_ref<const typename J::string_t&>()))
                bereiche.push_back(b.template get<std::string>());
    }
    for (const char* s : {"erstkontakt", "wiedervorlage"})
        if (auto* v = wert(s)) e[s] = deutsch_zu_iso(_text(*v));
    for (const char* s : {"vertrag_ok", "alter_geprueft"})
        if (auto* v = wert(s)) e[s] = _wahr(*v);
    for (const char* s : {"shooting_ordner", "notizen"})
        if (auto* v = wert(s)) e[s] = _text(*v);
    if (auto* v = wert("verlauf"); v && v->is_array()) {
        auto& verlauf = e["verlauf"];
        for (const auto& punkt : *v) {
            if (!punkt.is_object()) continue;
            Eintrag zeile = Eintrag::object();
            auto d = punkt.find("datum");
            auto t = punkt.find("text");
            zeile["datum"] = d == punkt.end() ? std::string() : _text(*d);
            zeile["text"] = t == punkt.end() ? std::string() : _text(*t);
            verlauf.push_back(std::move(zeile));
        }
    }
    return e;
}

bool _ist_iso_oder_leer(const Eintrag& wert) {
    if (!wert.is_string()) return false;
    const auto& text = wert.get_ref<const std::string&>();
    return text.empty() || (text.size() == 10 && deutsch_zu_iso(text) == text);
}

// True when normalisieren would give the record back unchanged (apart from the integer kind
// of the id, which the caller fixes).
bool _ist_normal(const Eintrag& e) {
    if (!e.is_object() || e.size() != SCHLUESSEL.size()) return false;
    const auto& objekt = e.get_ref<const Eintrag::object_t&>();
    for (std::size_t i = 0; i < SCHLUESSEL.size(); ++i)
        if (objekt.begin()[static_cast<std::ptrdiff_t>(i)].first != SCHLUESSEL[i]) return false;
    auto wert = [&](Feld f) -> const Eintrag& {
        return objekt.begin()[static_cast<std::ptrdiff_t>(f)].second;
    };
    const auto& id = wert(Feld::id);
    if (!id.is_number_integer()) return false;
    if (id.is_number_unsigned() &&
        id.get<unsigned long long>() >
            static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        return false;
    for (Feld f : {Feld::name, Feld::portalname, Feld::portal, Feld::profil_url, Feld::ort,
                   Feld::shooting_ordner, Feld::notizen})
        if (!wert(f).is_string()) return false;
    for (auto [f, liste] :
         {std::pair{Feld::art, &ART_LISTE}, std::pair{Feld::status, &STATUS_LISTE}})
        if (!wert(f).is_string() || !_enthalten(*liste, wert(f).get_ref<const std::string&>()))
            return false;
    if (!_ist_iso_oder_leer(wert(Feld::erstkontakt)) ||
        !_ist_iso_oder_leer(wert(Feld::wiedervorlage)))
        return false;
    if (!wert(Feld::vertrag_ok).is_boolean() || !wert(Feld::alter_geprueft).is_boolean())
        return false;
    const auto& bereiche = wert(Feld::bereiche);
    if (!bereiche.is_array()) return false;
    for (const auto& b : bereiche)
        if (!b.is_string() || !_enthalten(BEREICHE, b.get_ref<const std::string&>())) return false;
    const auto& verlauf = wert(Feld::verlauf);
    if (!verlauf.is_array()) return false;
    for (const auto& zeile : verlauf) {
        if (!zeile.is_object() || zeile.size() != 2) return false;
        const auto& paare = zeile.get_ref<const Eintrag::object_t&>();
        if (paare.begin()[0].first != "datum" || !paare.begin()[0].second.is_string()) return false;
        if (paare.begin()[1].first != "text" || !paare.begin()[1].second.is_string()) return false;
    }
    return true;
}

}  // namespace

std::string status_label(std::string_view schluessel, std::string_view sprache) {
    return _label(STATUS_LABELS, schluessel, sprache);
}
std::string art_label(std::string_view schluessel, std::string_view sprache) {
    return _label(ART_LABELS, schluessel, sprache);
}
std::string bereich_label(std::string_view schluessel, std::string_view sprache) {
    return _label(BEREICHE_LABELS, schluessel, sprache);
}
std::vector<std::string> status_labels(std::string_view sprache) {
    return _labels(STATUS_LABELS, STATUS_LISTE, sprache);
}
std::vector<std::string> art_labels(std::string_view sprache) {
    return _labels(ART_LABELS, ART_LISTE, sprache);
}

bool ist_erledigt(std::string_view status) { return _enthalten(STATUS_ERLEDIGT, status); }

Eintrag leerer_eintrag(long long id) {
    Eintrag e = Eintrag::object();
    e["id"] = id;
    e["name"] = "";
    e["portalname"] = "";
    e["portal"] = "";
    e["profil_url"] = "";
    e["ort"] = "";
    e["art"] = "TFP";
    e["status"] = "Idee";
    e["bereiche"] = Eintrag::array();
    e["erstkontakt"] = "";
    e["wiedervorlage"] = "";
    e["vertrag_ok"] = false;
    e["alter_geprueft"] = false;
    e["shooting_ordner"] = "";
    e["notizen"] = "";
    e["verlauf"] = Eintrag::array();
    return e;
}

Eintrag normalisieren(const nlohmann::ordered_json& roh) { return _normalisieren(roh); }
Eintrag normalisieren(const nlohmann::json& roh) { return _normalisieren(roh); }
Eintrag normalisieren(nlohmann::ordered_json&& roh) {
    if (!_ist_normal(roh)) return _normalisieren(roh);
    Eintrag e = std::move(roh);
    e["id"] = e["id"].get<long long>();
    return e;
}

const nlohmann::ordered_json* feld(const Eintrag& eintrag, Feld f) noexcept {
    if (!eintrag.is_object()) return nullptr;
    const auto& objekt = eintrag.get_ref<const Eintrag::object_t&>();
    auto index = static_cast<std::size_t>(f);
    const std::string& schluessel = SCHLUESSEL[index];
    if (index < objekt.size()) {
        auto it = objekt.begin() + static_cast<std::ptrdiff_t>(index);
        if (it->first == schluessel) return &it->second;
    }
    auto it = objekt.find(schluessel);
    return it == objekt.end() ? nullptr : &it->second;
}

std::string_view feld_text(const Eintrag& eintrag, Feld f) noexcept {
    const auto* wert = feld(eintrag, f);
    if (!wert || !wert->is_string()) return {};
    return wert->get_ref<const std::string&>();
}

std::string anzeigename(const Eintrag& eintrag) {
    auto name = trimmen_sicht(feld_text(eintrag, Feld::name));
    auto portalname = trimmen_sicht(feld_text(eintrag, Feld::portalname));
    if (!name.empty() && !portalname.empty() && !gleich_klein(name, portalname))
        return std::string(name) + " (" + std::string(portalname) + ")";
    if (!name.empty()) return std::string(name);
    if (!portalname.empty()) return std::string(portalname);
    return "(ohne Namen)";
}

void anzeigename_klein_anhaengen(std::string& ziel, const Eintrag& eintrag) {
    auto name = trimmen_sicht(feld_text(eintrag, Feld::name));
    auto portalname = trimmen_sicht(feld_text(eintrag, Feld::portalname));
    if (!name.empty() && !portalname.empty() && !gleich_klein(name, portalname)) {
        klein_anhaengen(ziel, name);
        ziel += " (";
        klein_anhaengen(ziel, portalname);
        ziel += ')';
    } else if (!name.empty()) {
        klein_anhaengen(ziel, name);
    } else if (!portalname.empty()) {
        klein_anhaengen(ziel, portalname);
    } else {
        ziel += "(ohne namen)";
    }
}

Eintrag& verlauf_ergaenzen(Eintrag& eintrag, std::string_view text, std::string_view datum) {
    auto t = trimmen_sicht(text);
    if (t.empty()) return eintrag;
    if (!eintrag.is_object()) eintrag = Eintrag::object();
    auto& verlauf = eintrag["verlauf"];
    if (!verlauf.is_array()) verlauf = Eintrag::array();
    Eintrag zeile = Eintrag::object();
    zeile["datum"] = datum.empty() ? heute_iso() : std::string(datum);
    zeile["text"] = std::string(t);
    verlauf.insert(verlauf.begin(), std::move(zeile));
    return eintrag;
}

}  // namespace models_db
