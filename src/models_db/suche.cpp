/*
 * Prepares entries for searching, looks for a term in the prepared text, decides which follow-ups
 * are due and puts entries in display order. Entry text and search term go through the same two
 * steps, lower case and then umschrift_falten; if one side changed alone, matches would be lost.
 * The reference day is turned into a Tag once and then passed along, so a loop need not read it
 * again. sortieren packs each entry into an integer key and gives ordnen the keys together with
 * access to the full texts.
 */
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

// Both names appear only if they differ beyond case: "Lea" and "Lea99" give "lea (lea99)", "Lea"
// and "LEA" just "lea". Appending lets sortieren collect all names in one buffer.
void anzeigename_klein_anhaengen(std::string& ziel, const Eintrag& e) {
    const auto name = trimmen_sicht(e.name);
    const auto portalname = trimmen_sicht(e.portalname);
    if (!name.empty() && !portalname.empty() && !gleich_klein(name, portalname)) {
        klein_anhaengen(ziel, name);
        ziel += " (";
        klein_anhaengen(ziel, portalname);
        ziel += ')';
    } else if (!name.empty() || !portalname.empty()) {
        klein_anhaengen(ziel, name.empty() ? portalname : name);
    } else {
        klein_anhaengen(ziel, OHNE_NAMEN);
    }
}

// Works in place, since each of the two-byte letters becomes two ASCII letters and the length
// stays the same: "für" becomes "fuer". The text must already be in lower case, because capital
// umlauts are not replaced.
void umschrift_falten(std::string& text) {
    // Comparing i + 1 with the size keeps the empty text from wrapping around and leaves a lone
    // \xc3 at the end alone.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '\xc3') continue;
        const char* ersatz = nullptr;
        switch (text[i + 1]) {
            case '\xa4':
                ersatz = "ae";
                break;
            case '\xb6':
                ersatz = "oe";
                break;
            case '\xbc':
                ersatz = "ue";
                break;
            case '\x9f':
                ersatz = "ss";
                break;
            default:
                continue;
        }
        text[i] = ersatz[0];
        text[i + 1] = ersatz[1];
        ++i;
    }
}

Suchdaten suchdaten(const Eintrag& e) {
    Suchdaten d;
    std::string& t = d.text;
    t.reserve(e.name.size() + e.portalname.size() + e.portal.size() + e.ort.size() +
              e.notizen.size() + e.profil_url.size() + 64);
    // A flag rather than a test for an empty t: an empty name is still a part, and the next one
    // gets its space.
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
    // Folded once, after all parts are in. d.name is filled afterwards and keeps its umlauts, like
    // the names sortieren compares.
    umschrift_falten(t);
    anzeigename_klein_anhaengen(d.name, e);
    // The date becomes a number that sorts by day: 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 =
    // 20240305. Without a readable date the field keeps its initial value.
    if (auto datum = iso_lesen(e.wiedervorlage))
        d.wiedervorlage = static_cast<std::uint32_t>(
            static_cast<int>(datum->year()) * 10000 +
            static_cast<int>(static_cast<unsigned>(datum->month())) * 100 +
            static_cast<int>(static_cast<unsigned>(datum->day())));
    d.erledigt = ist_erledigt(e.status);
    d.ordnung = ordnung(e.wiedervorlage.empty() ? OHNE_WIEDERVORLAGE : e.wiedervorlage, d.name);
    return d;
}

bool enthaelt(std::string_view text, std::string_view nadel) {
    const std::size_t n = nadel.size();
    // The short needles must leave before the block search, which computes n - 2; for n below 2
    // that would wrap around to a huge length.
    if (n == 0) return true;
    if (n > text.size()) return false;
    if (n == 1) return std::memchr(text.data(), nadel[0], text.size()) != nullptr;
    std::size_t i = 0;
#ifdef __SSE2__
    // Sixteen places at a time: those where the first and the last byte of the needle stand
    // are compared in full. A keystroke searches the text of the whole collection.
    const __m128i erstes = _mm_set1_epi8(nadel[0]);
    const __m128i letztes = _mm_set1_epi8(nadel[n - 1]);
    // The second load reads up to byte i + n - 1 + 15, which must still lie inside the text. With
    // 40 bytes and a needle of 3, blocks start at 0 and 16; at 32 the load would end at 50, so the
    // rest is left to find.
    for (; i + n - 1 + 16 <= text.size(); i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i b =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + n - 1));
        auto maske = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(a, erstes), _mm_cmpeq_epi8(b, letztes))));
        while (maske) {
            const auto stelle = static_cast<std::size_t>(__builtin_ctz(maske));
            // The first and last bytes are known to match, so only the n - 2 between them are
            // compared; for a needle of two that is none, and memcmp gives 0.
            if (std::memcmp(text.data() + i + stelle + 1, nadel.data() + 1, n - 2) == 0)
                return true;
            // Clears the lowest set bit, so the next round takes the next candidate place.
            maske &= maske - 1;
        }
    }
#endif
    // All starting places before i have been tested, so a match can only begin at i or later and
    // lies entirely within this rest.
    return text.substr(i).find(nadel) != std::string_view::npos;
}

// A blank search term fits every entry. The search text is built anew on each call, which is
// costly in a loop over many entries.
bool _passt(const Eintrag& eintrag, std::string_view suche) {
    std::string nadel = klein(trimmen_sicht(suche));
    umschrift_falten(nadel);
    return nadel.empty() || enthaelt(suchdaten(eintrag).text, nadel);
}

Tag tag(std::string_view iso) {
    if (iso.empty()) return std::nullopt;
    auto d = iso_lesen(erste_zeichen(iso, 10));
    if (!d) return std::nullopt;
    return std::chrono::sys_days{*d};
}

Tag stichtag_lesen(std::string_view stichtag) {
    // The result of heute_iso lives until the end of this full expression, so the view is still
    // valid while tag reads it.
    return tag(stichtag.empty() ? std::string_view(heute_iso()) : stichtag);
}

// A difference of 0 is today and -1 yesterday, both due; 1 is tomorrow and not. With an unreadable
// reference day nothing is due.
bool faellig(const Eintrag& e, const Tag& stichtag) {
    if (!stichtag || ist_erledigt(e.status)) return false;
    auto wv = tag(e.wiedervorlage);
    return wv && (*wv - *stichtag).count() <= 0;
}

// Eight bytes are packed with the first one highest, so comparing the integers orders like
// comparing the bytes. "ab" gives 0x6162000000000000, below "b" with 0x6200000000000000; missing
// bytes count as 0.
Ordnung ordnung(std::string_view wiedervorlage, std::string_view name_klein) {
    auto praefix = [](std::string_view text, std::size_t ab) {
        std::uint64_t wert = 0;
        for (std::size_t i = ab; i < ab + 8; ++i)
            wert = (wert << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
        return wert;
    };
    Ordnung o;
    o.wiedervorlage = praefix(wiedervorlage, 0);
    o.wiedervorlage2 = praefix(wiedervorlage, 8);
    o.name = praefix(name_klein, 0);
    // Sixteen bytes fit into the two prefixes, so 17 stands for any longer text, of which the
    // prefixes show only a part.
    o.wiedervorlage_laenge =
        static_cast<std::uint8_t>(std::min<std::size_t>(wiedervorlage.size(), 17));
    // gruppe and position are not set here; sortieren fills them in for its own list.
    return o;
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
    // Offsets instead of views, because namen may move in memory while it is still growing.
    std::vector<std::pair<std::size_t, std::size_t>> bereiche;
    bereiche.reserve(eintraege.size());
    for (const Eintrag* e : eintraege) {
        const std::size_t anfang = namen.size();
        intern::anzeigename_klein_anhaengen(namen, *e);
        bereiche.emplace_back(anfang, namen.size() - anfang);
    }
    std::vector<intern::Ordnung> schluessel;
    schluessel.reserve(eintraege.size());
    // Only to be called once namen is complete: the views it returns point into that buffer and
    // into the entries.
    auto texte = [&](std::uint32_t i) {
        const Eintrag& e = *eintraege[i];
        return intern::Ordnungstexte{
            e.wiedervorlage.empty() ? intern::OHNE_WIEDERVORLAGE
                                    : std::string_view(e.wiedervorlage),
            std::string_view(namen).substr(bereiche[i].first, bereiche[i].second)};
    };
    for (std::size_t i = 0; i < eintraege.size(); ++i) {
        const intern::Ordnungstexte t = texte(static_cast<std::uint32_t>(i));
        intern::Ordnung o = intern::ordnung(t.wiedervorlage, t.name);
        // Open and due gives 0, open and not due 1, finished 3. 2 does not occur, as faellig is
        // false for finished entries.
        o.gruppe = static_cast<std::uint8_t>((ist_erledigt(eintraege[i]->status) ? 2 : 0) +
                                             (intern::faellig(*eintraege[i], bezug) ? 0 : 1));
        // The list of entries is not reordered itself; the position leads from the sorted key back
        // to its pointer.
        o.position = static_cast<std::uint32_t>(i);
        schluessel.push_back(o);
    }
    intern::ordnen(schluessel, texte);
    std::vector<const Eintrag*> ergebnis;
    ergebnis.reserve(eintraege.size());
    for (const auto& o : schluessel) ergebnis.push_back(eintraege[o.position]);
    return ergebnis;
}

}  // namespace models_db
