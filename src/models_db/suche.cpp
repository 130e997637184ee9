#include "models_db/suche.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    if (auto datum = iso_lesen(e.wiedervorlage))
        d.wiedervorlage = static_cast<std::uint32_t>(
            static_cast<int>(datum->year()) * 10000 +
            static_cast<int>(static_cast<unsigned>(datum->month())) * 100 +
            static_cast<int>(static_cast<unsigned>(datum->day())));
    d.erledigt = ist_erledigt(e.status);
    for (std::size_t i = 0; i < 8; ++i)
        d.name_praefix = (d.name_praefix << 8) |
                         (i < d.name.size() ? static_cast<unsigned char>(d.name[i]) : 0u);
    return d;
}

bool enthaelt(std::string_view text, std::string_view nadel) {
    const std::size_t n = nadel.size();
    if (n == 0) return true;
    if (n > text.size()) return false;
    if (n == 1) return std::memchr(text.data(), nadel[0], text.size()) != nullptr;
    std::size_t i = 0;
#ifdef __SSE2__
    // Sixteen places at a time: those where the first and the last byte of the needle stand
    // are compared in full. A keystroke searches the text of the whole collection.
    const __m128i erstes = _mm_set1_epi8(nadel[0]);
    const __m128i letztes = _mm_set1_epi8(nadel[n - 1]);
    for (; i + n - 1 + 16 <= text.size(); i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i b =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + n - 1));
        auto maske = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(a, erstes), _mm_cmpeq_epi8(b, letztes))));
        while (maske) {
            const auto stelle = static_cast<std::size_t>(__builtin_ctz(maske));
            if (std::memcmp(text.data() + i + stelle + 1, nadel.data() + 1, n - 2) == 0)
                return true;
            maske &= maske - 1;
        }
    }
#endif
    return text.substr(i).find(nadel) != std::string_view::npos;
}

bool _passt(const Eintrag& eintrag, std::string_view suche) {
    const std::string nadel = klein(trimmen_sicht(suche));
    return nadel.empty() || enthaelt(suchdaten(eintrag).text, nadel);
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
    // Sorted as one block of small records: the first eight bytes of both texts as numbers
    // decide most comparisons without touching the texts.
    struct Satz {
        std::uint64_t wv, wv2, name;
        std::uint32_t position;
        std::uint8_t gruppe;
        bool wv_lang;  // longer than 16 bytes: the prefixes do not decide
    };
    auto praefix = [](std::string_view text, std::size_t ab) {
        std::uint64_t wert = 0;
        for (std::size_t i = ab; i < ab + 8; ++i)
            wert = (wert << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
        return wert;
    };
    std::vector<Satz> saetze;
    saetze.reserve(schluessel.size());
    for (std::size_t i = 0; i < schluessel.size(); ++i) {
        const Ordnung& o = schluessel[i];
        saetze.push_back({praefix(o.wiedervorlage, 0), praefix(o.wiedervorlage, 8),
                          praefix(o.name, 0), static_cast<std::uint32_t>(i), o.gruppe,
                          o.wiedervorlage.size() > 16});
    }
    // Zero padding keeps the text order of the prefixes; a NUL inside a text only makes them
    // tie, and the full comparison decides.
    std::stable_sort(saetze.begin(), saetze.end(), [&](const Satz& a, const Satz& b) {
        if (a.gruppe != b.gruppe) return a.gruppe < b.gruppe;
        if (a.wv != b.wv) return a.wv < b.wv;
        if (a.wv2 != b.wv2) return a.wv2 < b.wv2;
        const Ordnung& x = schluessel[a.position];
        const Ordnung& y = schluessel[b.position];
        if (a.wv_lang || b.wv_lang || x.wiedervorlage.size() != y.wiedervorlage.size())
            if (int v = x.wiedervorlage.compare(y.wiedervorlage); v != 0) return v < 0;
        if (a.name != b.name) return a.name < b.name;
        return x.name < y.name;
    });
    std::vector<std::uint32_t> positionen;
    positionen.reserve(saetze.size());
    for (const auto& s : saetze) positionen.push_back(s.position);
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
    // All lower-cased display names in one buffer: no allocation per entry.
    std::string namen;
    namen.reserve(eintraege.size() * 24);
    std::vector<std::pair<std::size_t, std::size_t>> bereiche;
    bereiche.reserve(eintraege.size());
    for (const Eintrag* e : eintraege) {
        const std::size_t anfang = namen.size();
        const auto name = trimmen_sicht(e->name);
        const auto portalname = trimmen_sicht(e->portalname);
        if (!name.empty() && !portalname.empty() && !gleich_klein(name, portalname)) {
            klein_anhaengen(namen, name);
            namen += " (";
            klein_anhaengen(namen, portalname);
            namen += ')';
        } else if (!name.empty() || !portalname.empty()) {
            klein_anhaengen(namen, name.empty() ? portalname : name);
        } else {
            namen += "(ohne namen)";
        }
        bereiche.emplace_back(anfang, namen.size() - anfang);
    }
    std::vector<intern::Ordnung> schluessel;
    schluessel.reserve(eintraege.size());
    for (std::size_t i = 0; i < eintraege.size(); ++i)
        schluessel.push_back(intern::ordnung(
            *eintraege[i], std::string_view(namen).substr(bereiche[i].first, bereiche[i].second),
            bezug));
    std::vector<const Eintrag*> ergebnis;
    ergebnis.reserve(eintraege.size());
    for (auto i : intern::reihenfolge(schluessel)) ergebnis.push_back(eintraege[i]);
    return ergebnis;
}

}  // namespace models_db
