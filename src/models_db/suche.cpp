#include "models_db/suche.h"

#include <algorithm>
#include <numeric>

#include "models_db/intern/suche_intern.h"

namespace models_db {

namespace intern {

Suchdaten suchdaten(const Eintrag& e) {
    Suchdaten d;
    std::string& t = d.text;
    t.reserve(e.name.size() + e.portalname.size() + e.portal.size() + e.ort.size() +
              e.notizen.size() + e.profil_url.size() + 64);
    bool erstes = true;
    auto teil = [&](std::string_view text) {
        if (!erstes) t += ' ';
        erstes = false;
        klein_anhaengen(t, text);
    };
    for (const std::string* feld :
         {&e.name, &e.portalname, &e.portal, &e.ort, &e.notizen, &e.profil_url})
        teil(*feld);
    // The areas form one part of their own, joined by single spaces (empty when there are none).
    teil("");
    for (std::size_t i = 0; i < e.bereiche.size(); ++i) {
        if (i > 0) t += ' ';
        klein_anhaengen(t, e.bereiche[i]);
    }
    for (const auto& zeile : e.verlauf) teil(zeile.text);
    d.name = klein(anzeigename(e));
    return d;
}

bool _passt(const Eintrag& eintrag, std::string_view suche) {
    const std::string nadel = klein(trimmen_sicht(suche));
    return nadel.empty() || suchdaten(eintrag).text.find(nadel) != std::string::npos;
}

Tag tag(std::string_view iso) {
    if (iso.empty()) return std::nullopt;
    auto d = iso_lesen(erste_zeichen(iso, 10));
    if (!d) return std::nullopt;
    return std::chrono::sys_days{*d};
}

Tag stichtag_lesen(std::string_view stichtag) {
    return tag(stichtag.empty() ? std::string_view(heute_iso()) : stichtag);
}

bool faellig(const Eintrag& e, const Tag& stichtag) {
    if (!stichtag || ist_erledigt(e.status)) return false;
    auto wv = tag(e.wiedervorlage);
    return wv && (*wv - *stichtag).count() <= 0;
}

Ordnung ordnung(const Eintrag& e, std::string_view name_klein, const Tag& stichtag) {
    Ordnung o;
    o.gruppe = static_cast<std::uint8_t>((ist_erledigt(e.status) ? 2 : 0) +
                                         (faellig(e, stichtag) ? 0 : 1));
    o.wiedervorlage = e.wiedervorlage.empty() ? std::string_view("9999-99-99") : e.wiedervorlage;
    o.name = name_klein;
    return o;
}

std::vector<std::uint32_t> reihenfolge(const std::vector<Ordnung>& schluessel) {
    std::vector<std::uint32_t> positionen(schluessel.size());
    std::iota(positionen.begin(), positionen.end(), 0u);
    std::stable_sort(positionen.begin(), positionen.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Ordnung& x = schluessel[a];
        const Ordnung& y = schluessel[b];
        if (x.gruppe != y.gruppe) return x.gruppe < y.gruppe;
        if (int v = x.wiedervorlage.compare(y.wiedervorlage); v != 0) return v < 0;
        return x.name < y.name;
    });
    return positionen;
}

}  // namespace intern

std::optional<long long> tage_bis(std::string_view iso, std::string_view stichtag) {
    auto ziel = intern::tag(iso);
    if (!ziel) return std::nullopt;
    auto bezug = intern::stichtag_lesen(stichtag);
    if (!bezug) return std::nullopt;
    return (*ziel - *bezug).count();
}

bool ist_faellig(const Eintrag& eintrag, std::string_view stichtag) {
    return intern::faellig(eintrag, intern::stichtag_lesen(stichtag));
}

std::vector<const Eintrag*> sortieren(std::vector<const Eintrag*> eintraege,
                                      std::string_view stichtag) {
    const auto bezug = intern::stichtag_lesen(stichtag);
    std::vector<std::string> namen;
    namen.reserve(eintraege.size());
    std::vector<intern::Ordnung> schluessel;
    schluessel.reserve(eintraege.size());
    for (const Eintrag* e : eintraege) namen.push_back(klein(anzeigename(*e)));
    for (std::size_t i = 0; i < eintraege.size(); ++i)
        schluessel.push_back(intern::ordnung(*eintraege[i], namen[i], bezug));
    std::vector<const Eintrag*> ergebnis;
    ergebnis.reserve(eintraege.size());
    for (auto i : intern::reihenfolge(schluessel)) ergebnis.push_back(eintraege[i]);
    return ergebnis;
}

}  // namespace models_db
