#include "models_db/sammlung.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "datei/datei.h"
#include "datei/zeit.h"
#include "models_db/intern/sammlung_datei.h"
#include "models_db/intern/suche_intern.h"
#include "models_db/regeln.h"
#include "texte/texte.h"

namespace models_db {

namespace {

const char* _anhang(Beiseite::Grund grund) {
    return grund == Beiseite::Grund::unbrauchbar ? ".kaputt_" : ".vor_bereinigung_";
}

// "<stem>_YYYYmmdd_HHMMSS.json" or "<stem>_YYYYmmdd_HHMMSS_<n>.json" -> (stamp, n).
std::optional<std::pair<std::string, long long>> _sicherung_lesen(std::string_view name,
                                                                  std::string_view vorsilbe) {
    if (!name.starts_with(vorsilbe) || !name.ends_with(".json")) return std::nullopt;
    name.remove_prefix(vorsilbe.size());
    name.remove_suffix(5);
    auto ziffern = [](std::string_view t) {
        return !t.empty() &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (name.size() < 15 || name[8] != '_' || !ziffern(name.substr(0, 8)) ||
        !ziffern(name.substr(9, 6)))
        return std::nullopt;
    std::string stempel(name.substr(0, 15));
    name.remove_prefix(15);
    if (name.empty()) return std::pair{stempel, 0LL};
    if (name.front() != '_' || !ziffern(name.substr(1)) || name.size() > 10) return std::nullopt;
    return std::pair{stempel, std::stoll(std::string(name.substr(1)))};
}

// text, or text + trenner + n for n > 0.
std::string _mit_zaehler(std::string text, const char* trenner, long long n) {
    if (n > 0) {
        text.append(trenner);
        text.append(std::to_string(n));
    }
    return text;
}

}  // namespace

Sammlung::Sammlung() = default;
Sammlung::Sammlung(fs::path pfad, std::vector<Eintrag> eintraege)
    : pfad_(std::move(pfad)), eintraege_(std::move(eintraege)) {
    such_.reserve(eintraege_.size());
    for (auto& e : eintraege_) {
        e = normalisieren(std::move(e));
        such_.push_back(intern::suchdaten(e));
    }
}
Sammlung::Sammlung(Sammlung&&) noexcept = default;
Sammlung& Sammlung::operator=(Sammlung&&) noexcept = default;
Sammlung::~Sammlung() = default;

std::chrono::system_clock::time_point Sammlung::_jetzt() const {
    return uhr_ ? uhr_() : std::chrono::system_clock::now();
}

std::optional<Sammlung::Dateistand> Sammlung::_dateistand(const fs::path& pfad) {
    std::error_code ec;
    Dateistand stand;
    stand.groesse = fs::file_size(pfad, ec);
    if (ec) return std::nullopt;
    stand.geaendert = fs::last_write_time(pfad, ec);
    if (ec) return std::nullopt;
    return stand;
}

Sammlung Sammlung::laden(const fs::path& pfad, Uhr uhr) {
    Sammlung s;
    s.pfad_ = pfad;
    s.uhr_ = std::move(uhr);
    s.stand_.emplace(_dateistand(pfad));
    std::optional<Beiseite::Grund> grund;
    try {
        intern::Gelesen gelesen = intern::lesen(pfad);
        if (gelesen.art == intern::Gelesen::Art::unbrauchbar)
            grund = Beiseite::Grund::unbrauchbar;
        else if (gelesen.art == intern::Gelesen::Art::bereinigt)
            grund = Beiseite::Grund::bereinigt;
        if (gelesen.art != intern::Gelesen::Art::unbrauchbar) {
            s.eintraege_ = std::move(gelesen.eintraege);
            s.such_.reserve(s.eintraege_.size());
            for (const auto& e : s.eintraege_) s.such_.push_back(intern::suchdaten(e));
        }
    } catch (...) {
        // Out of memory on a huge file: start empty rather than fail the program's start, and
        // keep the file as unusable.
        s.eintraege_.clear();
        s.such_.clear();
        grund = Beiseite::Grund::unbrauchbar;
    }
    if (grund) {
        s.beiseite_ = Beiseite{*grund, pfad, {}, {}};
        fs::path kopie;
        if (datei::Status st = datei::beiseite_kopieren(pfad, _anhang(*grund), s._jetzt(), kopie);
            st.ok())
            s.beiseite_->kopie = kopie;
        else
            s.beiseite_->fehler = st.text();
    }
    return s;
}

void Sammlung::_sichern() noexcept {
    try {
        std::error_code ec;
        if (!fs::is_regular_file(pfad_, ec)) return;
        const fs::path ordner = pfad_.parent_path() / "sicherung";
        fs::create_directories(ordner, ec);
        if (ec) return;
        const std::string vorsilbe = texte::pfad_text(pfad_.stem()) + "_";
        const std::string stempel = datei::zeit_stempel(_jetzt());
        const std::string name = vorsilbe + stempel;

        std::vector<std::pair<std::pair<std::string, long long>, fs::path>> sicherungen;
        for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
            if (auto schluessel =
                    _sicherung_lesen(texte::pfad_text(it->path().filename()), vorsilbe))
                sicherungen.emplace_back(std::move(*schluessel), it->path());
        // A second save in the same second counts on from the highest counter of that second,
        // so a newer backup never takes a lower number than an older one.
        long long zaehler = 0;
        for (const auto& [schluessel, pfad] : sicherungen)
            if (schluessel.first == stempel) zaehler = std::max(zaehler, schluessel.second + 1);

        // Copy under a temporary name first, so a killed save never leaves a torn backup.
        fs::path zwischen;
        datei::Status s;
        for (int k = 0; k < 100; ++k) {
            zwischen = ordner / texte::pfad_aus(_mit_zaehler(name + ".json.tmp", ".", k));
            s = datei::kopieren(pfad_, zwischen);
            if (s.ok() || s.code() != std::errc::file_exists) break;
        }
        if (!s.ok()) return;
        // No backup replaces another.
        bool umbenannt = false;
        for (const long long bis = zaehler + 1000; zaehler < bis && !umbenannt; ++zaehler) {
            const fs::path ziel =
                ordner / texte::pfad_aus(_mit_zaehler(name, "_", zaehler) + ".json");
            s = datei::umbenennen_ohne_ersetzen(zwischen, ziel);
            umbenannt = s.ok();
            if (umbenannt) sicherungen.emplace_back(std::pair{stempel, zaehler}, ziel);
            if (!umbenannt && s.code() != std::errc::file_exists) break;
        }
        if (!umbenannt) {
            fs::remove(zwischen, ec);  // ours, made a moment ago
            return;
        }
        (void)datei::ordner_sync(ordner);

        // The newest SICHERUNGEN_BEHALTEN by time and counter; nothing but our own backups.
        if (sicherungen.size() <= SICHERUNGEN_BEHALTEN) return;
        std::sort(sicherungen.begin(), sicherungen.end());
        for (std::size_t i = 0; i + SICHERUNGEN_BEHALTEN < sicherungen.size(); ++i)
            fs::remove(sicherungen[i].second, ec);
    } catch (...) {
        // A save never fails because of its backup.
    }
}

datei::Status Sammlung::speichern() {
    if (beiseite_ && beiseite_->kopie.empty() && datei::vorhanden(pfad_)) {
        // The file on disk is the only copy of what loading could not take over: it is not
        // replaced before it is copied aside.
        fs::path kopie;
        datei::Status s =
            datei::beiseite_kopieren(pfad_, _anhang(beiseite_->grund), _jetzt(), kopie);
        if (!s.ok()) {
            beiseite_->fehler = s.text();
            return datei::Status::fehler("Speichern abgelehnt: " + texte::pfad_text(pfad_) +
                                             " liess sich nicht lesen wie geschrieben und ist noch "
                                             "nicht beiseite kopiert (" +
                                             s.text() + ")",
                                         s.code());
        }
        beiseite_->kopie = kopie;
        beiseite_->fehler.clear();
    }
    if (stand_ && datei::vorhanden(pfad_) && _dateistand(pfad_) != *stand_) {
        // Another program wrote the file since this collection read it: its version is kept
        // beside, never only in the rotating backups.
        fs::path kopie;
        if (datei::Status s = datei::beiseite_kopieren(pfad_, ".fremd_", _jetzt(), kopie); !s.ok())
            return datei::Status::fehler("Speichern abgelehnt: " + texte::pfad_text(pfad_) +
                                             " wurde von einem anderen Programm geaendert und "
                                             "liess sich nicht beiseite kopieren (" +
                                             s.text() + ")",
                                         s.code());
        fremd_beiseite_.push_back(kopie);
        stand_.emplace(_dateistand(pfad_));
    }
    const fs::path ordner = pfad_.parent_path();
    if (!ordner.empty()) {
        std::error_code ec;
        fs::create_directories(ordner, ec);
        if (ec) return datei::Status::fehler("Ordner anlegen", ordner, ec);
    }
    _sichern();
    std::string text;
    try {
        text = intern::als_text(eintraege_, datei::zeit_iso(_jetzt()));
    } catch (const std::bad_alloc&) {
        return datei::Status::fehler(
            "Speichern fehlgeschlagen: " + texte::pfad_text(pfad_) + ": kein Speicher",
            std::make_error_code(std::errc::not_enough_memory));
    }
    datei::Status s = datei::atomar_schreiben(pfad_, text);
    if (s.ok() && stand_) stand_.emplace(_dateistand(pfad_));
    return s;
}

long long Sammlung::neue_id() const {
    if (eintraege_.empty()) return 1;
    long long hoechste = std::numeric_limits<long long>::min();
    for (const auto& e : eintraege_) hoechste = std::max(hoechste, e.id);
    if (hoechste < std::numeric_limits<long long>::max()) return hoechste + 1;
    // Only a hand-edited file gets here; take the smallest free positive id instead of overflowing.
    std::vector<long long> ids;
    for (const auto& e : eintraege_) ids.push_back(e.id);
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
    return const_cast<Sammlung*>(this)->_holen(id);
}

void Sammlung::_neu_indizieren(std::size_t position) {
    such_[position] = intern::suchdaten(eintraege_[position]);
}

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
        _neu_indizieren(static_cast<std::size_t>(alt - eintraege_.data()));
    } else {
        eintraege_.push_back(std::move(neu));
        such_.push_back(intern::suchdaten(eintraege_.back()));
    }
}

bool Sammlung::loeschen(long long id) {
    bool geloescht = false;
    std::size_t ziel = 0;
    for (std::size_t i = 0; i < eintraege_.size(); ++i) {
        if (eintraege_[i].id == id) {
            geloescht = true;
            continue;
        }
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
        eintrag.id = neue_id();
        gesehen.insert(eintrag.id);
        ++geaendert;
    }
    return geaendert;
}

datei::Status Sammlung::_speichern_oder_zuruecknehmen(const std::function<void()>& zuruecknehmen) {
    datei::Status s = speichern();
    if (!s.ok()) zuruecknehmen();
    return s;
}

datei::Status Sammlung::neu(Eintrag felder, long long& id) {
    id = anlegen(std::move(felder)).id;
    return _speichern_oder_zuruecknehmen([&] {
        eintraege_.pop_back();
        such_.pop_back();
    });
}

datei::Status Sammlung::entfernen(long long id) {
    auto eintraege_vorher = eintraege_;
    auto such_vorher = such_;
    if (!loeschen(id)) return {};
    return _speichern_oder_zuruecknehmen([&] {
        eintraege_ = std::move(eintraege_vorher);
        such_ = std::move(such_vorher);
    });
}

datei::Status Sammlung::aufnehmen(std::vector<Eintrag> neue, std::vector<long long>& ids) {
    ids.clear();
    if (neue.empty()) return {};
    const std::size_t vorher = eintraege_.size();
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
    return _speichern_oder_zuruecknehmen([&] {
        eintraege_.resize(vorher);
        such_.resize(vorher);
        ids.clear();
    });
}

datei::Status Sammlung::eintrag_aendern(long long id,
                                        const std::function<void(Eintrag&)>& aendern) {
    Eintrag* e = _holen(id);
    if (!e)
        return datei::Status::fehler("Eintrag " + std::to_string(id) + " nicht gefunden",
                                     std::make_error_code(std::errc::invalid_argument));
    const std::size_t position = static_cast<std::size_t>(e - eintraege_.data());
    Eintrag vorher = *e;
    aendern(*e);
    *e = normalisieren(std::move(*e));
    e->id = id;
    _neu_indizieren(position);
    return _speichern_oder_zuruecknehmen([&] {
        eintraege_[position] = std::move(vorher);
        _neu_indizieren(position);
    });
}

datei::Status Sammlung::anschreiben_vermerken(long long id, std::string_view verlaufstext,
                                              std::string_view heute) {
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
    const std::string nadel = klein(trimmen_sicht(suche));
    const auto bezug = intern::stichtag_lesen(stichtag);
    // Every entry is normalised, so its follow-up is ISO or empty and compares as YYYYMMDD.
    std::uint32_t heute = 0;
    if (bezug) {
        const std::chrono::year_month_day tag{*bezug};
        heute =
            static_cast<std::uint32_t>(static_cast<int>(tag.year()) * 10000 +
                                       static_cast<int>(static_cast<unsigned>(tag.month())) * 100 +
                                       static_cast<int>(static_cast<unsigned>(tag.day())));
    }
    struct Schluessel {
        std::uint64_t name_praefix;
        std::uint32_t wiedervorlage;
        std::uint32_t position;
        std::uint8_t gruppe;  // finished * 2 + not due
    };
    std::vector<Schluessel> treffer;
    treffer.reserve(eintraege_.size());
    for (std::size_t i = 0; i < eintraege_.size(); ++i) {
        const intern::Suchdaten& d = such_[i];
        if (!status.empty() && eintraege_[i].status != status) continue;
        if (!nadel.empty() && !intern::enthaelt(d.text, nadel)) continue;
        const bool faellig = bezug && !d.erledigt && d.wiedervorlage <= heute;
        if (nur_faellig && !faellig) continue;
        treffer.push_back({d.name_praefix, d.wiedervorlage, static_cast<std::uint32_t>(i),
                           static_cast<std::uint8_t>((d.erledigt ? 2 : 0) + (faellig ? 0 : 1))});
    }
    std::stable_sort(treffer.begin(), treffer.end(), [&](const Schluessel& x, const Schluessel& y) {
        if (x.gruppe != y.gruppe) return x.gruppe < y.gruppe;
        if (x.wiedervorlage != y.wiedervorlage) return x.wiedervorlage < y.wiedervorlage;
        if (x.name_praefix != y.name_praefix) return x.name_praefix < y.name_praefix;
        return such_[x.position].name < such_[y.position].name;
    });
    std::vector<const Eintrag*> ergebnis;
    ergebnis.reserve(treffer.size());
    for (const auto& t : treffer) ergebnis.push_back(&eintraege_[t.position]);
    return ergebnis;
}

std::size_t Sammlung::faellige(std::string_view stichtag) const {
    const auto bezug = intern::stichtag_lesen(stichtag);
    return static_cast<std::size_t>(
        std::count_if(eintraege_.begin(), eintraege_.end(),
                      [&](const Eintrag& e) { return intern::faellig(e, bezug); }));
}

}  // namespace models_db
