#include "models_db/suche.h"

#include <algorithm>
#include <chrono>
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

// Searches the needle while the haystack grows field by field, so most entries that match
// stop early and no entry is lower-cased more than once.
class Suchtext {
 public:
  explicit Suchtext(std::string_view nadel) : nadel_(nadel) {}

  bool anhaengen(std::string_view text, bool trenner) {
    std::size_t alt = heu_.size();
    if (trenner) heu_.push_back(' ');
    klein_anhaengen(heu_, text);
    std::size_t ab = alt >= nadel_.size() ? alt - (nadel_.size() - 1) : 0;
    return _finden(ab);
  }
  void leeren() { heu_.clear(); }

 private:
  bool _finden(std::size_t ab) const {
    if (heu_.size() < ab + nadel_.size()) return false;
#ifdef __GLIBC__
    return memmem(heu_.data() + ab, heu_.size() - ab, nadel_.data(), nadel_.size()) != nullptr;
#else
    return std::string_view(heu_).find(nadel_, ab) != std::string_view::npos;
#endif
  }
  std::string_view nadel_;
  std::string heu_;
};

bool _passt_nadel(const Eintrag& e, Suchtext& heu) {
  heu.leeren();
  bool erstes = true;
  auto teil = [&](std::string_view text) {
    bool gefunden = heu.anhaengen(text, !erstes);
    erstes = false;
    return gefunden;
  };
  for (Feld f : {Feld::name, Feld::portalname, Feld::portal, Feld::ort, Feld::notizen, Feld::profil_url})
    if (teil(feld_text(e, f))) return true;
  // The areas form one field of their own, joined by single spaces (empty when there are none).
  if (const auto* bereiche = feld(e, Feld::bereiche); bereiche && bereiche->is_array() && !bereiche->empty()) {
    for (const auto& b : *bereiche)
      if (teil(b.is_string() ? std::string_view(b.get_ref<const std::string&>()) : "")) return true;
  } else if (teil("")) {
    return true;
  }
  if (const auto* verlauf = feld(e, Feld::verlauf); verlauf && verlauf->is_array()) {
    for (const auto& zeile : *verlauf) {
      std::string_view text;
      if (zeile.is_object())
        if (auto t = zeile.find("text"); t != zeile.end() && t->is_string())
          text = t->get_ref<const std::string&>();
      if (teil(text)) return true;
    }
  }
  return false;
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

std::vector<const Eintrag*> sortieren(std::vector<const Eintrag*> eintraege, std::string_view stichtag) {
  auto bezug = _stichtag(stichtag);
  struct Schluessel {
    bool erledigt;
    bool nicht_faellig;
    std::string_view wiedervorlage;
    std::string name;
  };
  std::vector<Schluessel> schluessel;
  schluessel.reserve(eintraege.size());
  for (const Eintrag* e : eintraege) {
    std::string_view wv = feld_text(*e, Feld::wiedervorlage);
    schluessel.push_back({ist_erledigt(feld_text(*e, Feld::status)), !_faellig(*e, bezug),
                          wv.empty() ? std::string_view("9999-99-99") : wv, klein(anzeigename(*e))});
  }
  std::vector<std::size_t> reihenfolge(eintraege.size());
  std::iota(reihenfolge.begin(), reihenfolge.end(), std::size_t{0});
  std::stable_sort(reihenfolge.begin(), reihenfolge.end(), [&](std::size_t a, std::size_t b) {
    const auto& x = schluessel[a];
    const auto& y = schluessel[b];
    if (x.erledigt != y.erledigt) return x.erledigt < y.erledigt;
    if (x.nicht_faellig != y.nicht_faellig) return x.nicht_faellig < y.nicht_faellig;
    if (x.wiedervorlage != y.wiedervorlage) return x.wiedervorlage < y.wiedervorlage;
    return x.name < y.name;
  });
  std::vector<const Eintrag*> ergebnis;
  ergebnis.reserve(eintraege.size());
  for (std::size_t i : reihenfolge) ergebnis.push_back(eintraege[i]);
  return ergebnis;
}

std::vector<const Eintrag*> filtern(const std::vector<Eintrag>& eintraege, std::string_view suche,
                                    std::string_view status, bool nur_faellig, std::string_view stichtag) {
  std::string nadel = klein(trimmen_sicht(suche));
  Suchtext heu(nadel);
  Tage bezug = nur_faellig ? _stichtag(stichtag) : Tage{};
  std::vector<const Eintrag*> treffer;
  treffer.reserve(eintraege.size());
  for (const Eintrag& e : eintraege) {
    if (!status.empty() && feld_text(e, Feld::status) != status) continue;
    if (!nadel.empty() && !_passt_nadel(e, heu)) continue;
    if (nur_faellig && !_faellig(e, bezug)) continue;
    treffer.push_back(&e);
  }
  return sortieren(std::move(treffer), stichtag);
}

}  // namespace models_db
