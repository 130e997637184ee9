#include "models_db/suche.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace models_db {

namespace {

using Tage = std::optional<std::chrono::sys_days>;

Tage _tag(std::string_view iso) {
    if (iso.empty()) return std::nullopt;
    auto d = iso_lesen(erste_zeichen(iso, 10));
    if (!d) return std::nullopt;
    return std::chrono::sys_days{*d};
}

Tage _stichtag(std::string_view stichtag) {
    if (stichtag.empty()) return _tag(heute_iso());
    return _tag(stichtag);
}

bool _faellig(const Eintrag& e, const Tage& stichtag) {
    if (!stichtag || ist_erledigt(feld_text(e, Feld::status))) return false;
    auto wv = _tag(feld_text(e, Feld::wiedervorlage));
    return wv && (*wv - *stichtag).count() <= 0;
}

// The lower-cased searchable text of one entry, built in a buffer that is reused for every
// entry, so no entry costs an allocation.
class Suchtext {
  public:
    explicit Suchtext(std::string_view nadel) : nadel_(nadel) {}

    void anhaengen(std::string_view text, bool trenner) {
        std::size_t bedarf = laenge_ + 1 + klein_groesste_laenge(text.size());
        if (bedarf > puffer_.size()) puffer_.resize(std::max(bedarf, puffer_.size() * 2));
        char* z = puffer_.data() + laenge_;
        if (trenner) *z++ = ' ';
        laenge_ = static_cast<std::size_t>(klein_schreiben(z, text) - puffer_.data());
    }
    // Searches what was added since the last call (plus the overlap a match may span).
    bool gefunden() {
        std::size_t ab = geprueft_ + 1 >= nadel_.size() ? geprueft_ + 1 - nadel_.size() : 0;
        geprueft_ = laenge_;
        if (laenge_ < ab + nadel_.size()) return false;
#ifdef __GLIBC__
        return memmem(puffer_.data() + ab, laenge_ - ab, nadel_.data(), nadel_.size()) != nullptr;
#else
        return std::string_view(puffer_.data() + ab, laenge_ - ab).find(nadel_) !=
               std::string_view::npos;
#endif
    }
    void leeren() { laenge_ = geprueft_ = 0; }

  private:
    std::string_view nadel_;
    std::vector<char> puffer_;
    std::size_t laenge_ = 0;
    std::size_t geprueft_ = 0;
};

bool _passt_nadel(const Eintrag& e, Suchtext& heu) {
    heu.leeren();
    bool erstes = true;
    auto teil = [&](std::string_view text) {
        heu.anhaengen(text, !erstes);
        erstes = false;
    };
    // Short fields first: a short needle is mostly found there, and the long notes are skipped.
    for (Feld f : {Feld::name, Feld::portalname, Feld::portal, Feld::ort}) teil(feld_text(e, f));
    if (heu.gefunden()) return true;
    for (Feld f : {Feld::notizen, Feld::profil_url}) teil(feld_text(e, f));
    // The areas form one field of their own, joined by single spaces (empty when there are none).
    if (const auto* bereiche = feld(e, Feld::bereiche);
        bereiche && bereiche->is_array() && !bereiche->empty()) {
        for (const auto& b : *bereiche)
            teil(b.is_string() ? std::string_view(b.get_ref<const std::string&>()) : "");
    } else {
        teil("");
    }
    if (const auto* verlauf = feld(e, Feld::verlauf); verlauf && verlauf->is_array()) {
        for (const auto& zeile : *verlauf) {
            std::string_view text;
            if (zeile.is_object())
                if (auto t = zeile.find("text"); t != zeile.end() && t->is_string())
                    text = t->get_ref<const std::string&>();
            teil(text);
        }
    }
    return heu.gefunden();
}

inline void _vorab(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// The records are JSON trees spread over the heap: reading a few fields of 10,000 entries is a
// chain of cache misses per entry. Prefetching a batch of entries level by level lets these
// misses overlap. Only addresses are taken here; what is read is read later as usual.
constexpr std::size_t STAPEL = 32;

void _vorab_text(const nlohmann::ordered_json& wert, int stufe) {
    if (!wert.is_string()) return;
    const auto& text = wert.get_ref<const std::string&>();
    if (stufe == 0)
        _vorab(&text);
    else
        _vorab(text.data());
}

void _vorladen(const Eintrag* const* eintraege, std::size_t n, bool alle_texte) {
    // Level 1: the object's member list header.
    for (std::size_t i = 0; i < n; ++i)
        if (eintraege[i]->is_object()) _vorab(&eintraege[i]->get_ref<const Eintrag::object_t&>());
    // Level 2: the members themselves (16 pairs of key and value).
    for (std::size_t i = 0; i < n; ++i) {
        if (!eintraege[i]->is_object()) continue;
        const auto& objekt = eintraege[i]->get_ref<const Eintrag::object_t&>();
        const char* anfang = reinterpret_cast<const char*>(objekt.data());
        const char* ende = reinterpret_cast<const char*>(objekt.data() + objekt.size());
        for (const char* p = anfang; p < ende; p += 64) _vorab(p);
    }
    // Levels 3 and 4: the text values' headers, then their characters.
    for (int stufe = 0; stufe < 2; ++stufe) {
        for (std::size_t i = 0; i < n; ++i) {
            if (alle_texte) {
                if (!eintraege[i]->is_object()) continue;
                for (const auto& [schluessel, wert] :
                     eintraege[i]->get_ref<const Eintrag::object_t&>())
                    _vorab_text(wert, stufe);
            } else {
                for (Feld f : {Feld::name, Feld::portalname, Feld::status, Feld::wiedervorlage})
                    if (const auto* wert = feld(*eintraege[i], f)) _vorab_text(*wert, stufe);
            }
        }
    }
}

}  // namespace

std::optional<long long> tage_bis(std::string_view iso, std::string_view stichtag) {
    auto ziel = _tag(iso);
    if (!ziel) return std::nullopt;
    auto bezug = _stichtag(stichtag);
    if (!bezug) return std::nullopt;
    return (*ziel - *bezug).count();
}

bool ist_faellig(const Eintrag& eintrag, std::string_view stichtag) {
    return _faellig(eintrag, _stichtag(stichtag));
}

bool _passt(const Eintrag& eintrag, std::string_view suche) {
    std::string nadel = klein(trimmen_sicht(suche));
    if (nadel.empty()) return true;
    Suchtext heu(nadel);
    return _passt_nadel(eintrag, heu);
}

std::vector<const Eintrag*> sortieren(std::vector<const Eintrag*> eintraege,
                                      std::string_view stichtag) {
    auto bezug = _stichtag(stichtag);
    // The keys are built once per entry, their texts in one buffer: the comparisons then stay
    // in a small, contiguous block instead of reaching into every JSON record again.
    struct Schluessel {
        std::uint32_t gruppe;  // finished * 2 + not due
        std::uint32_t wv_anfang, wv_laenge, name_anfang, name_laenge;
        // The first bytes of both texts as big-endian numbers: most comparisons end there.
        std::uint64_t wv_praefix, wv_praefix2, name_praefix;
    };
    auto praefix = [](std::string_view text, std::size_t ab = 0) {
        std::uint64_t wert = 0;
        for (std::size_t i = ab; i < ab + 8; ++i)
            wert = (wert << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
        return wert;
    };
    std::vector<Schluessel> schluessel;
    schluessel.reserve(eintraege.size());
    std::string texte;
    texte.reserve(eintraege.size() * 32);
    for (std::size_t i = 0; i < eintraege.size(); ++i) {
        if (i % STAPEL == 0)
            _vorladen(eintraege.data() + i, std::min(STAPEL, eintraege.size() - i), false);
        const Eintrag* e = eintraege[i];
        Schluessel k{};
        k.gruppe =
            (ist_erledigt(feld_text(*e, Feld::status)) ? 2u : 0u) + (_faellig(*e, bezug) ? 0u : 1u);
        std::string_view wv = feld_text(*e, Feld::wiedervorlage);
        if (wv.empty()) wv = "9999-99-99";
        k.wv_anfang = static_cast<std::uint32_t>(texte.size());
        texte += wv;
        k.wv_laenge = static_cast<std::uint32_t>(wv.size());
        k.wv_praefix = praefix(wv);
        k.wv_praefix2 = praefix(wv, 8);
        k.name_anfang = static_cast<std::uint32_t>(texte.size());
        anzeigename_klein_anhaengen(texte, *e);
        k.name_laenge = static_cast<std::uint32_t>(texte.size() - k.name_anfang);
        k.name_praefix = praefix(std::string_view(texte).substr(k.name_anfang));
        schluessel.push_back(k);
    }
    const std::string_view t = texte;
    std::vector<std::uint32_t> reihenfolge(eintraege.size());
    std::iota(reihenfolge.begin(), reihenfolge.end(), 0u);
    // Zero padding keeps the text order of the prefixes (a NUL inside a text only makes the
    // prefixes tie, and the full comparison decides).
    std::stable_sort(reihenfolge.begin(), reihenfolge.end(), [&](std::uint32_t a, std::uint32_t b) {
        const auto& x = schluessel[a];
        const auto& y = schluessel[b];
        if (x.gruppe != y.gruppe) return x.gruppe < y.gruppe;
        if (x.wv_praefix != y.wv_praefix) return x.wv_praefix < y.wv_praefix;
        if (x.wv_praefix2 != y.wv_praefix2) return x.wv_praefix2 < y.wv_praefix2;
        if (x.wv_laenge > 16 || y.wv_laenge > 16 || x.wv_laenge != y.wv_laenge) {
            int v = t.substr(x.wv_anfang, x.wv_laenge).compare(t.substr(y.wv_anfang, y.wv_laenge));
            if (v != 0) return v < 0;
        }
        if (x.name_praefix != y.name_praefix) return x.name_praefix < y.name_praefix;
        return t.substr(x.name_anfang, x.name_laenge) < t.substr(y.name_anfang, y.name_laenge);
    });
    std::vector<const Eintrag*> ergebnis;
    ergebnis.reserve(eintraege.size());
    for (auto i : reihenfolge) ergebnis.push_back(eintraege[i]);
    return ergebnis;
}

std::vector<const Eintrag*> filtern(const std::vector<Eintrag>& eintraege, std::string_view suche,
                                    std::string_view status, bool nur_faellig,
                                    std::string_view stichtag) {
    std::string nadel = klein(trimmen_sicht(suche));
    Suchtext heu(nadel);
    Tage bezug = nur_faellig ? _stichtag(stichtag) : Tage{};
    std::vector<const Eintrag*> treffer;
    treffer.reserve(eintraege.size());
    const Eintrag* stapel[STAPEL];
    for (std::size_t i = 0; i < eintraege.size(); ++i) {
        const Eintrag& e = eintraege[i];
        if (i % STAPEL == 0 && (!nadel.empty() || !status.empty() || nur_faellig)) {
            std::size_t n = std::min(STAPEL, eintraege.size() - i);
            for (std::size_t k = 0; k < n; ++k) stapel[k] = &eintraege[i + k];
            _vorladen(stapel, n, !nadel.empty());
        }
        if (!status.empty() && feld_text(e, Feld::status) != status) continue;
        if (!nadel.empty() && !_passt_nadel(e, heu)) continue;
        if (nur_faellig && !_faellig(e, bezug)) continue;
        treffer.push_back(&e);
    }
    return sortieren(std::move(treffer), stichtag);
}

}  // namespace models_db
