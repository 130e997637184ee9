// Exiv2 for XMP sidecars (bild_exif.cpp is the other file that calls it): its exceptions stay in
// here. The packet goes through the XMP toolkit directly, not through Exiv2's sidecar image: that
// one replaces a packet it cannot parse by an empty one and routes dates and keywords through its
// EXIF and IPTC conversions on the way in and out.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <exiv2/exiv2.hpp>

#include "culling/ausschuss/intern/xmp_intern.h"
#include "culling/bild/exiv2.h"

namespace culling::detail {

namespace {

// Namespaces our own writing may bring into a sidecar.
const std::set<std::string, std::less<>>& eigene_namensraeume() {
    static const std::set<std::string, std::less<>> alle{
        "adobe:ns:meta/",
        "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
        "http://ns.adobe.com/xap/1.0/",
        "http://www.digikam.org/ns/1.0/",
        "http://ns.adobe.com/xmp/1.0/DynamicMedia/",
    };
    return alle;
}

constexpr std::string_view XML_KOPF = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

bool gleich_ohne_gross(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Every namespace URI declared in the text (xmlns:p="..." and xmlns="...").
std::set<std::string, std::less<>> namensraeume(std::string_view text) {
    std::set<std::string, std::less<>> uris;
    for (std::size_t pos = text.find("xmlns"); pos != std::string_view::npos;
         pos = text.find("xmlns", pos + 5)) {
        std::size_t i = pos + 5;
        if (i < text.size() && text[i] == ':')
            while (i < text.size() && text[i] != '=' && text[i] != '>' && text[i] != ' ') ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
        const char quote = text[i];
        const std::size_t ende = text.find(quote, i + 1);
        if (ende == std::string_view::npos) break;
        uris.emplace(text.substr(i + 1, ende - i - 1));
    }
    return uris;
}

std::map<std::string, std::string> werte_von(const Exiv2::XmpData& daten) {
    std::map<std::string, std::string> werte;
    for (const auto& datum : daten) werte[datum.key()] = datum.toString();
    return werte;
}

bool kodieren(const Exiv2::XmpData& daten, std::string& neu) {
    std::string paket;
    if (Exiv2::XmpParser::encode(
            paket, daten,
            Exiv2::XmpParser::omitPacketWrapper | Exiv2::XmpParser::useCompactFormat) != 0)
        return false;
    neu.assign(XML_KOPF);
    neu += paket;
    if (neu.back() != '\n') neu += '\n';
    return true;
}

// Sets the marks; true when every one was already as it would be written.
bool marken_setzen(Exiv2::XmpData& daten, const XmpMarken& marken,
                   std::map<std::string, std::string>* erwartet = nullptr) {
    bool schon_da = true;
    for (const XmpMarke& m : marken) {
        const auto it = daten.findKey(Exiv2::XmpKey(m.schluessel));
        const bool da = it != daten.end();
        if (m.wert) {
            if (!da || !gleich_ohne_gross(it->toString(), *m.wert)) schon_da = false;
            daten[m.schluessel] = *m.wert;
            if (erwartet) (*erwartet)[m.schluessel] = *m.wert;
        } else if (da && gleich_ohne_gross(it->toString(), m.weg_wenn)) {
            schon_da = false;
            daten.erase(it);
            if (erwartet) erwartet->erase(m.schluessel);
        }
    }
    return schon_da;
}

// The first integer of an entry's text ("3", "3.0", " -1"); none for anything else.
std::optional<int> ganzzahl(const std::string& text) {
    double zahl = 0;
    std::size_t anfang = text.find_first_not_of(" \t");
    if (anfang == std::string::npos) return std::nullopt;
    if (text[anfang] == '+') ++anfang;
    const auto [ende, fehler] =
        std::from_chars(text.data() + anfang, text.data() + text.size(), zahl);
    if (fehler != std::errc() || !std::isfinite(zahl) || zahl != std::floor(zahl) ||
        std::abs(zahl) > 100)
        return std::nullopt;
    return static_cast<int>(zahl);
}

std::optional<std::string> wert_von(const Exiv2::XmpData& daten, const char* schluessel) {
    const auto it = daten.findKey(Exiv2::XmpKey(schluessel));
    if (it == daten.end()) return std::nullopt;
    return it->toString();
}

}  // namespace

XmpMarken xmp_marken(bool ablehnen, const Entscheidung& e) {
    XmpMarken m;
    if (ablehnen) {
        m = {{"Xmp.xmp.Rating", "-1", {}},
             {"Xmp.digiKam.PickLabel", "1", {}},
             {"Xmp.xmpDM.pick", "-1", {}},
             {"Xmp.xmpDM.good", "False", {}}};
    } else {
        if (e.wahl == Wahl::Behalten) {
            m.push_back({"Xmp.xmpDM.pick", "1", {}});
            m.push_back({"Xmp.digiKam.PickLabel", "3", {}});
            m.push_back({"Xmp.xmpDM.good", std::nullopt, "False"});
        }
        if (e.sterne)
            m.push_back({"Xmp.xmp.Rating", std::to_string(std::clamp(*e.sterne, 0, 5)), {}});
        else if (e.wahl == Wahl::Behalten)
            m.push_back({"Xmp.xmp.Rating", std::nullopt, "-1"});
    }
    if (const Farbeintrag* f = farbeintrag(e.farbe)) {
        m.push_back({"Xmp.xmp.Label", std::string(f->xmp), {}});
        m.push_back({"Xmp.digiKam.ColorLabel", std::to_string(f->digikam), {}});
    }
    return m;
}

XmpAusgang xmp_uebertragen(std::string_view alt, const XmpMarken& marken, std::string& neu) {
    neu.clear();
    if (!sieht_wie_xmp_aus(alt)) return XmpAusgang::KeinXmp;
    if (xmp_zu_gross(alt)) return XmpAusgang::ZuGross;
    exiv2_vorbereiten();
    try {
        const std::string paket(alt);
        Exiv2::XmpData daten;
        if (Exiv2::XmpParser::decode(daten, paket) != 0) return XmpAusgang::KeinXmp;
        std::map<std::string, std::string> erwartet = werte_von(daten);
        if (marken_setzen(daten, marken, &erwartet)) return XmpAusgang::SchonMarkiert;
        if (!kodieren(daten, neu)) return XmpAusgang::KeinXmp;

        // Read back what would be written: every entry as it was, plus the marks ...
        Exiv2::XmpData zurueck;
        if (Exiv2::XmpParser::decode(zurueck, neu) != 0 || werte_von(zurueck) != erwartet) {
            neu.clear();
            return XmpAusgang::Namensraum;
        }
        // ... and under the namespaces it had: the toolkit's prefix table is shared by every
        // packet it reads and may, for instance, append a "/" to a namespace URI.
        const auto vorher = namensraeume(alt);
        for (const std::string& uri : namensraeume(neu)) {
            if (!vorher.contains(uri) && !eigene_namensraeume().contains(uri)) {
                neu.clear();
                return XmpAusgang::Namensraum;
            }
        }
        return XmpAusgang::Geaendert;
    } catch (...) {
        // Exiv2::Error on keys and values it refuses, std::bad_alloc on absurd packets.
        neu.clear();
        return XmpAusgang::KeinXmp;
    }
}

std::string xmp_neu(const XmpMarken& marken) {
    exiv2_vorbereiten();
    try {
        Exiv2::XmpData daten;
        (void)marken_setzen(daten, marken);
        std::string neu;
        if (!kodieren(daten, neu)) return {};
        return neu;
    } catch (...) {
        return {};
    }
}

std::optional<Entscheidung> xmp_lesen(std::string_view text) {
    if (!sieht_wie_xmp_aus(text) || xmp_zu_gross(text)) return std::nullopt;
    // Names are never escaped in XML: without these words no parse can find a value.
    if (text.find("Rating") == std::string_view::npos &&
        text.find("Label") == std::string_view::npos && text.find("pick") == std::string_view::npos)
        return Entscheidung{};
    exiv2_vorbereiten();
    try {
        Exiv2::XmpData daten;
        if (Exiv2::XmpParser::decode(daten, std::string(text)) != 0) return std::nullopt;
        Entscheidung e;
        if (const auto pick = wert_von(daten, "Xmp.xmpDM.pick")) {
            if (const auto p = ganzzahl(*pick); p == 1)
                e.wahl = Wahl::Behalten;
            else if (p == -1)
                e.wahl = Wahl::Aussortieren;
        }
        if (e.wahl == Wahl::Offen)
            if (const auto label = wert_von(daten, "Xmp.digiKam.PickLabel")) {
                if (const auto p = ganzzahl(*label); p == 3)
                    e.wahl = Wahl::Behalten;
                else if (p == 1)
                    e.wahl = Wahl::Aussortieren;
            }
        if (const auto rating = wert_von(daten, "Xmp.xmp.Rating")) {
            const auto r = ganzzahl(*rating);
            if (r && *r < 0)
                e.wahl = Wahl::Aussortieren;  // what every reader takes for a reject
            else if (r && *r <= 5)
                e.sterne = *r;
        }
        const auto label = wert_von(daten, "Xmp.xmp.Label");
        const auto digikam = wert_von(daten, "Xmp.digiKam.ColorLabel");
        for (const Farbeintrag& f : FARBEN) {
            const bool passt = label ? gleich_ohne_gross(*label, f.xmp) ||
                                           std::any_of(f.xmp_auch.begin(), f.xmp_auch.end(),
                                                       [&](std::string_view n) {
                                                           return gleich_ohne_gross(*label, n);
                                                       })
                                     : digikam && ganzzahl(*digikam) == f.digikam;
            if (passt) e.farbe = f.farbe;
        }
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace culling::detail
