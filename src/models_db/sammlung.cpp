/*
 * Holds the entries in memory beside search data at the same positions, and writes them through
 * ablage_. Loading also records a checksum per id, the basis, which later tells what changed here
 * since the file was last read or written. A saving change runs through _aendern into _speichern,
 * which merges with another program's version where it can, adopts the merged list after success
 * and renews the basis; on failure the change is undone. Whatever adds, moves or removes an entry
 * must do the same in such_, because filtern reads both vectors by one index.
 */
#include "models_db/sammlung.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "datei/zeit.h"
#include "models_db/felder.h"
#include "models_db/intern/sammlung_datei.h"
#include "models_db/intern/suche_intern.h"
#include "models_db/regeln.h"

namespace models_db {

namespace {

datei::Sicherung _sicherung() { return {SICHERUNG_ORDNER, SICHERUNGEN_BEHALTEN}; }

// The running value is mixed into each step, so the order of the fields matters. Unsigned
// arithmetic makes overflow harmless.
std::uint64_t _mischen(std::uint64_t h, std::uint64_t wert) {
    return h ^ (wert + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// The length goes in first, so "ab" followed by "c" feeds other values than "a" followed by "bc".
// std::hash promises equal results only within one run of the program, so these sums must not be
// stored in a file.
std::uint64_t _mischen(std::uint64_t h, std::string_view text) {
    return _mischen(_mischen(h, text.size()), std::hash<std::string_view>{}(text));
}

// Tells whether an entry changed; equal entries give equal sums.
std::uint64_t _pruefsumme(const Eintrag& e) {
    std::uint64_t h = 0;
    // Only fields listed in FELDER count; a change to anything else in an Eintrag would be
    // invisible to the merge.
    for (const Feld& feld : FELDER) {
        switch (feld.art) {
            case Feldart::id:
                h = _mischen(h, static_cast<std::uint64_t>(e.id));
                break;
            case Feldart::text:
            case Feldart::auswahl:
            case Feldart::datum:
                h = _mischen(h, std::string_view(e.*feld.text));
                break;
            case Feldart::bereiche:
                // The count marks where the areas end and the next field begins.
                h = _mischen(h, e.bereiche.size());
                for (const auto& b : e.bereiche) h = _mischen(h, std::string_view(b));
                break;
            case Feldart::haken:
                h = _mischen(h, e.*feld.haken ? 1u : 2u);
                break;
            case Feldart::verlauf:
                h = _mischen(h, e.verlauf.size());
                for (const auto& z : e.verlauf)
                    h = _mischen(_mischen(h, std::string_view(z.datum)), std::string_view(z.text));
                break;
        }
    }
    return h;
}

// Position of each id; empty when an id repeats.
std::optional<std::unordered_map<long long, std::size_t>> _nach_id(
    const std::vector<Eintrag>& eintraege) {
    std::unordered_map<long long, std::size_t> stellen;
    stellen.reserve(eintraege.size());
    for (std::size_t i = 0; i < eintraege.size(); ++i)
        if (!stellen.emplace(eintraege[i].id, i).second) return std::nullopt;
    return stellen;
}

// Result of a merge, kept apart from the collection until the save has succeeded.
struct Zusammengefuehrt {
    std::vector<Eintrag> eintraege;
    bool konflikt = false;  // both sides changed the same entry: ours won
    // Our entries that had to give up their id: old id to new id.
    std::unordered_map<long long, long long> umnummeriert;
};

// Three-way merge by id of our entries and theirs (the file as another program saved it) from
// the common state basis: what changed on one side only is taken from that side; where both
// changed an entry, ours wins. Entries added here whose id theirs also took get a new id.
// Their order first, then what only we have. Empty when an id repeats on either side.
std::optional<Zusammengefuehrt> _zusammenfuehren(
    const std::unordered_map<long long, std::uint64_t>& basis, const std::vector<Eintrag>& unsere,
    std::vector<Eintrag> ihre) {
    // Entries are matched by id alone, so a repeated id on either side would make the pairing
    // ambiguous.
    const auto bei_uns = _nach_id(unsere);
    const auto bei_ihnen = _nach_id(ihre);
    if (!bei_uns || !bei_ihnen) return std::nullopt;
    Zusammengefuehrt z;
    z.eintraege.reserve(std::max(unsere.size(), ihre.size()));
    for (auto& ihr : ihre) {
        const auto b = basis.find(ihr.id);
        const auto u = bei_uns->find(ihr.id);
        // If we added an entry under the same id, the second loop gives ours a new one.
        if (b == basis.end()) {
            z.eintraege.push_back(std::move(ihr));  // added there
            continue;
        }
        // Taken before ihr can be moved from below.
        const std::uint64_t ihre_summe = _pruefsumme(ihr);
        if (u == bei_uns->end()) {
            // Removed here: stays removed, unless they changed it meanwhile.
            z.konflikt = z.konflikt || ihre_summe != b->second;
            continue;
        }
        const Eintrag& unser = unsere[u->second];
        const std::uint64_t unsere_summe = _pruefsumme(unser);
        // Unchanged here, so their version is right whether or not they changed it.
        if (unsere_summe == b->second) {
            z.eintraege.push_back(std::move(ihr));
        } else {
            // The same change made on both sides gives equal sums and is no conflict.
            z.konflikt = z.konflikt || (ihre_summe != b->second && ihre_summe != unsere_summe);
            z.eintraege.push_back(unser);
        }
    }
    long long hoechste = 0;
    for (const auto& e : z.eintraege) hoechste = std::max(hoechste, e.id);
    // Our ids count as well, so that a new id cannot hit one of our entries still to be appended.
    // If both sides added 8 and we also added 9, our 8 becomes 10 and 9 stays.
    for (const auto& e : unsere) hoechste = std::max(hoechste, e.id);
    for (const auto& unser : unsere) {
        const auto b = basis.find(unser.id);
        if (bei_ihnen->contains(unser.id)) {
            if (b != basis.end()) continue;  // taken over above
            // Both added an entry under this id: ours is added under a new one.
            if (hoechste == std::numeric_limits<long long>::max()) return std::nullopt;
            z.umnummeriert[unser.id] = ++hoechste;
            z.eintraege.push_back(unser);
            z.eintraege.back().id = hoechste;
            continue;
        }
        if (b != basis.end()) {
            // Removed there: stays removed, unless we changed it.
            if (_pruefsumme(unser) == b->second) continue;
            z.konflikt = true;
        }
        // Reached by entries added here and by those changed here but removed there.
        z.eintraege.push_back(unser);
    }
    return z;
}

}  // namespace

// The special members are defined here because the header only declares Suchdaten, and the vector
// of it needs the complete type.
Sammlung::Sammlung() = default;
Sammlung::Sammlung(fs::path pfad, std::vector<Eintrag> eintraege)
    : ablage_(std::move(pfad), {}, _sicherung()), eintraege_(std::move(eintraege)) {
    // No basis is recorded, so until a first save succeeds a foreign version of the file is not
    // merged.
    such_.reserve(eintraege_.size());
    for (auto& e : eintraege_) {
        e = normalisieren(std::move(e));
        such_.push_back(intern::suchdaten(e));
    }
}
Sammlung::Sammlung(Sammlung&&) noexcept = default;
Sammlung& Sammlung::operator=(Sammlung&&) noexcept = default;
Sammlung::~Sammlung() = default;

Sammlung Sammlung::laden(const fs::path& pfad, Uhr uhr) {
    Sammlung s;
    s.ablage_ = datei::Ablage(pfad, std::move(uhr), _sicherung());
    const datei::Lesart art = s.ablage_.laden([&] {
        intern::Gelesen gelesen = intern::lesen(pfad);
        if (gelesen.art != datei::Lesart::unbrauchbar) {
            s.eintraege_ = std::move(gelesen.eintraege);
            s.such_.reserve(s.eintraege_.size());
            for (const auto& e : s.eintraege_) s.such_.push_back(intern::suchdaten(e));
        }
        return gelesen.art;
    });
    // Goes by the verdict of ablage_.laden as a whole, so an unusable result leaves both vectors
    // empty together.
    if (art == datei::Lesart::unbrauchbar) {
        s.eintraege_.clear();
        s.such_.clear();
    }
    s._basis_merken();
    return s;
}

// Must run whenever memory and file agree, after loading and after a successful save. A single
// repeated id invalidates the whole basis, since a sum could no longer be tied to one entry.
void Sammlung::_basis_merken() {
    basis_.clear();
    basis_.reserve(eintraege_.size());
    basis_gueltig_ = true;
    for (const auto& e : eintraege_)
        basis_gueltig_ = basis_.emplace(e.id, _pruefsumme(e)).second && basis_gueltig_;
    if (!basis_gueltig_) basis_.clear();
}

// The merge result is staged in zusammen and moved into the members only after the file is
// written, so a failed save leaves the entries as they were. umnummeriert_ describes the latest
// save only.
datei::Status Sammlung::_speichern() {
    umnummeriert_.clear();
    std::optional<std::vector<Eintrag>> zusammen;
    const datei::Status s = ablage_.speichern([&](bool fremd) -> datei::Fassung {
        zusammen.reset();
        const std::string stempel = datei::zeit_iso(ablage_.jetzt());
        if (fremd && basis_gueltig_) {
            // Under the lock: nobody else writes until this save has renamed its file.
            intern::Gelesen ihre = intern::lesen(pfad());
            // Only a file that reads back unaltered is merged; if normalisation had to change it,
            // merging could lose what it held.
            if (ihre.art == datei::Lesart::unveraendert) {
                if (auto z = _zusammenfuehren(basis_, eintraege_, std::move(ihre.eintraege))) {
                    umnummeriert_ = std::move(z->umnummeriert);
                    zusammen = std::move(z->eintraege);
                    // The second value asks for their file to be kept aside, here only when a
                    // conflict cost them something.
                    return {intern::als_text(*zusammen, stempel), z->konflikt};
                }
            }
        }
        // Not merged (their file is of another form, or repeats ids): theirs is kept aside.
        return {intern::als_text(eintraege_, stempel), fremd};
    });
    // basis_ stays as it was, so the next attempt still compares against the last state known from
    // the file.
    if (!s.ok()) {
        umnummeriert_.clear();
        return s;
    }
    if (zusammen) {
        // Pointers and references to entries obtained before the save are invalid from here on,
        // and positions may have shifted.
        eintraege_ = std::move(*zusammen);
        such_.clear();
        such_.reserve(eintraege_.size());
        for (const auto& e : eintraege_) such_.push_back(intern::suchdaten(e));
    }
    // Has to follow the takeover above, so that the sums describe what was written.
    _basis_merken();
    return s;
}

long long Sammlung::_nach_zusammenfuehrung(long long id) const {
    const auto neu = umnummeriert_.find(id);
    return neu == umnummeriert_.end() ? id : neu->second;
}

datei::Status Sammlung::speichern() { return _speichern(); }

// zuruecknehmen must restore eintraege_ and such_ alike. It can rely on positions from before the
// save, because _speichern replaces the entries only when it succeeds.
datei::Status Sammlung::_aendern(const std::function<void()>& aendern,
                                 const std::function<void()>& zuruecknehmen) {
    aendern();
    datei::Status s = _speichern();
    if (!s.ok()) zuruecknehmen();
    return s;
}

// One above the highest id, so gaps are not reused: 3 and 9 give 10.
long long Sammlung::neue_id() const {
    if (eintraege_.empty()) return 1;
    long long hoechste = std::numeric_limits<long long>::min();
    for (const auto& e : eintraege_) hoechste = std::max(hoechste, e.id);
    if (hoechste < std::numeric_limits<long long>::max()) return hoechste + 1;
    // Only a hand-edited file gets here; take the smallest free positive id instead of overflowing.
    std::vector<long long> ids;
    for (const auto& e : eintraege_) ids.push_back(e.id);
    // Sorted order lets one pass find the gap: with 1, 2, 4 and the maximum, frei moves to 2, then
    // 3, and stays there. Repeated and negative ids do not disturb it.
    std::sort(ids.begin(), ids.end());
    long long frei = 1;
    for (long long id : ids)
        if (id == frei) ++frei;
    return frei;
}

Eintrag* Sammlung::_holen(long long id) {
    for (auto& e : eintraege_)
        if (e.id == id) return &e;
    return nullptr;
}

const Eintrag* Sammlung::holen(long long id) const {
    // The cast only shares the search; _holen changes nothing and the result is const again.
    return const_cast<Sammlung*>(this)->_holen(id);
}

void Sammlung::_neu_indizieren(std::size_t position) {
    such_[position] = intern::suchdaten(eintraege_[position]);
}

// The returned reference holds only until eintraege_ next changes.
const Eintrag& Sammlung::anlegen(Eintrag felder) {
    felder.id = neue_id();
    eintraege_.push_back(normalisieren(std::move(felder)));
    such_.push_back(intern::suchdaten(eintraege_.back()));
    return eintraege_.back();
}

void Sammlung::ersetzen(const Eintrag& eintrag) {
    Eintrag neu = normalisieren(eintrag);
    if (Eintrag* alt = _holen(neu.id)) {
        *alt = std::move(neu);
        // The pointer difference is the position, valid because nothing has been inserted since
        // the lookup.
        _neu_indizieren(static_cast<std::size_t>(alt - eintraege_.data()));
    } else {
        eintraege_.push_back(std::move(neu));
        such_.push_back(intern::suchdaten(eintraege_.back()));
    }
}

// Closes the gaps in one pass and keeps the order. Removing 4 from 4, 7, 4, 9 moves 7 to position
// 0 and 9 to position 1, then cuts both vectors to two.
bool Sammlung::loeschen(long long id) {
    bool geloescht = false;
    std::size_t ziel = 0;
    for (std::size_t i = 0; i < eintraege_.size(); ++i) {
        if (eintraege_[i].id == id) {
            geloescht = true;
            continue;
        }
        // Until the first removal both indices are equal, and an element must not be moved onto
        // itself.
        if (ziel != i) {
            eintraege_[ziel] = std::move(eintraege_[i]);
            such_[ziel] = std::move(such_[i]);
        }
        ++ziel;
    }
    eintraege_.resize(ziel);
    such_.resize(ziel);
    return geloescht;
}

std::size_t Sammlung::ids_eindeutig_machen() {
    std::unordered_set<long long> gesehen;
    std::size_t geaendert = 0;
    for (auto& eintrag : eintraege_) {
        if (gesehen.insert(eintrag.id).second) continue;
        // neue_id looks at all entries, including later ones, so the fresh id cannot collide
        // further on: 5, 5, 7 becomes 5, 8, 7.
        eintrag.id = neue_id();
        gesehen.insert(eintrag.id);
        ++geaendert;
    }
    return geaendert;
}

datei::Status Sammlung::neu(Eintrag felder, long long& id) {
    datei::Status s = _aendern([&] { id = anlegen(std::move(felder)).id; },
                               [&] {
                                   // A failed save has not reordered anything, so the new entry is
                                   // still the last one.
                                   eintraege_.pop_back();
                                   such_.pop_back();
                               });
    // A merge may have moved the entry to another id; the caller gets the one in the file.
    if (s.ok()) id = _nach_zusammenfuehrung(id);
    return s;
}

datei::Status Sammlung::entfernen(long long id) {
    // An unknown id returns before the file is touched.
    if (!holen(id)) return {};
    // loeschen can remove several entries at scattered positions, so undoing it takes full copies.
    auto eintraege_vorher = eintraege_;
    auto such_vorher = such_;
    return _aendern([&] { loeschen(id); },
                    [&] {
                        eintraege_ = std::move(eintraege_vorher);
                        such_ = std::move(such_vorher);
                    });
}

datei::Status Sammlung::aufnehmen(std::vector<Eintrag> neue, std::vector<long long>& ids) {
    ids.clear();
    if (neue.empty()) return {};
    // Everything new lies behind this size, so undoing is just cutting back to it.
    const std::size_t vorher = eintraege_.size();
    datei::Status s = _aendern(
        [&] {
            // Ids are tracked here, new ones included, so that the check does not scan all entries
            // for each addition.
            std::unordered_set<long long> vergeben;
            long long hoechste = 0;
            for (const auto& e : eintraege_) {
                vergeben.insert(e.id);
                hoechste = std::max(hoechste, e.id);
            }
            long long frei = 1;  // for the rare case that the highest id leaves no room above it
            eintraege_.reserve(vorher + neue.size());
            such_.reserve(vorher + neue.size());
            for (auto& e : neue) {
                if (e.id <= 0 || vergeben.contains(e.id)) {
                    // With 1, 2 and 5 stored, new entries with ids 0, 9 and 5 get 6, 9 and 10: the
                    // 9 is free and kept, and it raises the highest id for the next one.
                    if (hoechste < std::numeric_limits<long long>::max()) {
                        e.id = hoechste + 1;
                    } else {
                        while (vergeben.contains(frei)) ++frei;
                        e.id = frei;
                    }
                }
                vergeben.insert(e.id);
                hoechste = std::max(hoechste, e.id);
                eintraege_.push_back(normalisieren(std::move(e)));
                such_.push_back(intern::suchdaten(eintraege_.back()));
                ids.push_back(eintraege_.back().id);
            }
        },
        [&] {
            eintraege_.resize(vorher);
            such_.resize(vorher);
            ids.clear();
        });
    if (s.ok())
        for (auto& id : ids) id = _nach_zusammenfuehrung(id);
    return s;
}

// aendern gets the stored entry itself and must not add or remove entries, since that could
// invalidate e.
datei::Status Sammlung::eintrag_aendern(long long id,
                                        const std::function<void(Eintrag&)>& aendern) {
    Eintrag* e = _holen(id);
    if (!e)
        return datei::Status::fehler("Eintrag " + std::to_string(id) + " nicht gefunden",
                                     std::make_error_code(std::errc::invalid_argument));
    const std::size_t position = static_cast<std::size_t>(e - eintraege_.data());
    Eintrag vorher = *e;
    return _aendern(
        [&] {
            aendern(*e);
            *e = normalisieren(std::move(*e));
            // The callback may have overwritten the id; restoring it keeps the entry reachable
            // under the id the caller used.
            e->id = id;
            _neu_indizieren(position);
        },
        [&] {
            // The search data is computed again from the restored entry, so no copy of it is
            // needed.
            eintraege_[position] = std::move(vorher);
            _neu_indizieren(position);
        });
}

datei::Status Sammlung::anschreiben_vermerken(long long id, std::string_view verlaufstext,
                                              std::string_view heute) {
    // The member function hides the rule of the same name, hence the qualified call.
    return eintrag_aendern(
        id, [&](Eintrag& e) { models_db::anschreiben_vermerken(e, verlaufstext, heute); });
}

datei::Status Sammlung::shooting_vermerken(long long id, std::string_view ordner,
                                           std::string_view verlaufstext, std::string_view heute) {
    return eintrag_aendern(
        id, [&](Eintrag& e) { models_db::shooting_vermerken(e, ordner, verlaufstext, heute); });
}

std::vector<const Eintrag*> Sammlung::filtern(std::string_view suche, std::string_view status,
                                              bool nur_faellig, std::string_view stichtag) const {
    std::string nadel = klein(trimmen_sicht(suche));
    intern::umschrift_falten(nadel);
    // Without a readable reference day no entry is due, so nur_faellig then gives an empty list.
    const auto bezug = intern::stichtag_lesen(stichtag);
    // Every entry is normalised, so its follow-up is ISO or empty and compares as YYYYMMDD.
    std::uint32_t heute = 0;
    if (bezug) {
        const std::chrono::year_month_day tag{*bezug};
        // Year, month and day become one number that sorts by date: year 2031, month 3, day 5
        // gives 20310305.
        heute =
            static_cast<std::uint32_t>(static_cast<int>(tag.year()) * 10000 +
                                       static_cast<int>(static_cast<unsigned>(tag.month())) * 100 +
                                       static_cast<int>(static_cast<unsigned>(tag.day())));
    }
    // The keys come from what is kept per entry; the order is the one sortieren gives.
    std::vector<intern::Ordnung> schluessel;
    schluessel.reserve(eintraege_.size());
    for (std::size_t i = 0; i < eintraege_.size(); ++i) {
        const intern::Suchdaten& d = such_[i];
        if (!status.empty() && eintraege_[i].status != status) continue;
        if (!nadel.empty() && !intern::enthaelt(d.text, nadel)) continue;
        const bool faellig = bezug && !d.erledigt && d.wiedervorlage <= heute;
        if (nur_faellig && !faellig) continue;
        intern::Ordnung o = d.ordnung;
        // Due entries form group 0, other open ones 1 and finished ones 3; 2 cannot occur because
        // a finished entry is never due.
        o.gruppe = static_cast<std::uint8_t>((d.erledigt ? 2 : 0) + (faellig ? 0 : 1));
        // Leads back from the sorted key to the entry and its search data.
        o.position = static_cast<std::uint32_t>(i);
        schluessel.push_back(o);
    }
    // The callback returns views into eintraege_ and such_ instead of copies, so neither may
    // change during sorting. Entries without a follow-up are represented by OHNE_WIEDERVORLAGE.
    intern::ordnen(schluessel, [&](std::uint32_t i) {
        const Eintrag& e = eintraege_[i];
        return intern::Ordnungstexte{e.wiedervorlage.empty() ? intern::OHNE_WIEDERVORLAGE
                                                             : std::string_view(e.wiedervorlage),
                                     such_[i].name};
    });
    // The pointers refer to the stored entries and last only until the collection changes.
    std::vector<const Eintrag*> ergebnis;
    ergebnis.reserve(schluessel.size());
    for (const auto& o : schluessel) ergebnis.push_back(&eintraege_[o.position]);
    return ergebnis;
}

std::size_t Sammlung::faellige(std::string_view stichtag) const {
    // Read once, so that the whole count uses the same day.
    const auto bezug = intern::stichtag_lesen(stichtag);
    return static_cast<std::size_t>(
        std::count_if(eintraege_.begin(), eintraege_.end(),
                      [&](const Eintrag& e) { return intern::faellig(e, bezug); }));
}

}  // namespace models_db
