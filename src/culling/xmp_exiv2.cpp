// Exiv2 for XMP sidecars (bild_exif.cpp is the other file that calls it): its exceptions stay in
// here. The packet goes through the XMP toolkit directly, not through Exiv2's sidecar image: that
// one replaces a packet it cannot parse by an empty one and routes dates and keywords through its
// EXIF and IPTC conversions on the way in and out.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <exiv2/exiv2.hpp>

#include "xmp_intern.h"

namespace culling::detail {

namespace {

struct Marke {
    const char* schluessel;
    const char* wert;
};

// What "rejected" means to the tools that read sidecars; photoshop:Urgency is left alone, it
// means different things to different tools.
constexpr std::array<Marke, 4> MARKEN{{
    {"Xmp.xmp.Rating", "-1"},
    {"Xmp.digiKam.PickLabel", "1"},
    {"Xmp.xmpDM.pick", "-1"},
    {"Xmp.xmpDM.good", "False"},
}};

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

bool marken_setzen(Exiv2::XmpData& daten) {
    bool schon_da = true;
    for (const Marke& m : MARKEN) {
        const auto it = daten.findKey(Exiv2::XmpKey(m.schluessel));
        if (it == daten.end() || !gleich_ohne_gross(it->toString(), m.wert)) schon_da = false;
    }
    for (const Marke& m : MARKEN) daten[m.schluessel] = std::string(m.wert);
    return schon_da;
}

}  // namespace

XmpAusgang xmp_ablehnen(std::string_view alt, std::string& neu) {
    neu.clear();
    if (!sieht_wie_xmp_aus(alt)) return XmpAusgang::KeinXmp;
    if (xmp_zu_gross(alt)) return XmpAusgang::ZuGross;
    exiv2_vorbereiten();
    try {
        const std::string paket(alt);
        Exiv2::XmpData daten;
        if (Exiv2::XmpParser::decode(daten, paket) != 0) return XmpAusgang::KeinXmp;
        std::map<std::string, std::string> erwartet = werte_von(daten);
        if (marken_setzen(daten)) return XmpAusgang::SchonMarkiert;
        for (const Marke& m : MARKEN) erwartet[m.schluessel] = m.wert;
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

std::string xmp_neu() {
    exiv2_vorbereiten();
    try {
        Exiv2::XmpData daten;
        (void)marken_setzen(daten);
        std::string neu;
        if (!kodieren(daten, neu)) return {};
        return neu;
    } catch (...) {
        return {};
    }
}

}  // namespace culling::detail
