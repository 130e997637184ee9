#include "culling/verschieben.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "culling/xmp_markieren.h"
#include "datei/json.h"
#include "datei/text.h"
#include "datei/zeit.h"
#include "protokoll_intern.h"
#include "texte/texte.h"

namespace culling {

namespace {

using json = nlohmann::ordered_json;

// A log is small; anything near this size is not one of ours.
constexpr std::uintmax_t PROTOKOLL_HOECHSTENS = std::uintmax_t{16} << 20;
using detail::aufgeloester_ordner;
using detail::innerhalb;
using detail::name_von;
using detail::problem;
using detail::VERSUCHE;

std::string fehlt_bereits(const fs::path& datei) { return "fehlt bereits: " + name_von(datei); }

bool ist_fotodatei(const fs::path& pfad) { return ist_bild(pfad) || ist_raw(pfad); }

bool umbenennen_standard(const fs::path& von, const fs::path& nach, std::error_code& fehler) {
    const datei::Status s = datei::umbenennen_ohne_ersetzen(von, nach);
    fehler = s.code();
    return s.ok();
}

enum class Ausgang { Bewegt, Fehlt, Fehler };

struct Verlegt {
    Ausgang ausgang = Ausgang::Fehler;
    fs::path nach;
    std::error_code fehler;
};

// Moves von to wunsch or, when that is taken, to the next free numbered name. The name is
// claimed by the rename itself (never replacing) or by creating the copy exclusively, so a
// concurrent run can never own the same name; a failed copy removes only what it created.
Verlegt verlegen(const fs::path& von, const fs::path& wunsch) {
    Verlegt v;
    for (int versuch = 0; versuch < VERSUCHE; ++versuch) {
        const fs::path ziel = datei::freier_name(wunsch);
        if (_umbenennen(von, ziel, v.fehler)) {
            v.ausgang = Ausgang::Bewegt;
            v.nach = ziel;
            return v;
        }
        if (v.fehler == std::errc::file_exists) continue;
        // Gone meanwhile (another run moved it): nothing to copy, and nothing of ours to remove.
        if (!datei::vorhanden(von)) {
            v.ausgang = Ausgang::Fehlt;
            return v;
        }
        // Another file system: copy, then remove the source.
        const datei::Status kopie = datei::kopieren(von, ziel);
        if (!kopie.ok()) {
            v.fehler = kopie.code();
            if (v.fehler == std::errc::file_exists) continue;
            v.ausgang = datei::vorhanden(von) ? Ausgang::Fehler : Ausgang::Fehlt;
            return v;
        }
        std::error_code weg;
        if (fs::remove(von, weg) || (!weg && !datei::vorhanden(von))) {
            // Removed, or vanished after the copy was complete: the copy is the photo now.
            v.ausgang = Ausgang::Bewegt;
            v.nach = ziel;
            return v;
        }
        // The source cannot go: it stays the one copy, ours is removed again.
        std::error_code egal;
        fs::remove(ziel, egal);
        v.fehler = weg ? weg : std::make_error_code(std::errc::io_error);
        return v;
    }
    v.fehler = std::make_error_code(std::errc::file_exists);
    return v;
}

// The undo log of one move run: created exclusively before the first move, rewritten atomically
// after each one.
class Protokoll {
  public:
    Protokoll(fs::path ordner, const fs::path& basis) : ordner_(std::move(ordner)) {
        const auto jetzt = std::chrono::system_clock::now();
        stempel_ = datei::zeit_stempel(jetzt);
        inhalt_["version"] = 1;
        inhalt_["zeitpunkt"] = datei::zeit_iso(jetzt);
        inhalt_["ordner"] = texte::pfad_text(basis);
        inhalt_["bewegungen"] = json::array();
    }

    bool angelegt() const { return !pfad_.empty(); }
    const fs::path& pfad() const { return pfad_; }
    std::size_t anzahl() const { return inhalt_["bewegungen"].size(); }

    datei::Status anlegen() {
        const std::string text = als_text();
        datei::Status s;
        for (int versuch = 0; versuch < VERSUCHE; ++versuch) {
            const fs::path pfad =
                datei::freier_name(ordner_ / (std::string(PROTOKOLL_PRAEFIX) + stempel_ + ".json"));
            datei::Fd fd;
            s = datei::exklusiv_anlegen(pfad, fd);
            if (s.code() == std::errc::file_exists) continue;
            if (!s.ok()) return s;
            s = datei::alles_schreiben(fd, text, pfad);
            if (s.ok()) s = datei::sync(fd, pfad);
            if (datei::Status z = fd.schliessen(pfad); s.ok()) s = z;
            if (!s.ok()) {
                std::error_code egal;
                fs::remove(pfad, egal);  // created just now by this call
                return s;
            }
            pfad_ = pfad;
            (void)datei::ordner_sync(ordner_);
            return {};
        }
        return s;
    }

    void hinzufuegen(const fs::path& von, const fs::path& nach) {
        inhalt_["bewegungen"].push_back(
            json{{"von", texte::pfad_text(von)}, {"nach", texte::pfad_text(nach)}});
    }
    void entfernen(std::size_t index) {
        inhalt_["bewegungen"].erase(static_cast<json::size_type>(index));
    }

    // Synced at every step: after a power cut the log still names every moved file.
    datei::Status schreiben() const { return datei::atomar_schreiben(pfad_, als_text()); }

  private:
    std::string als_text() const { return inhalt_.dump(2) + "\n"; }

    fs::path ordner_;
    std::string stempel_;
    json inhalt_ = json::object();
    fs::path pfad_;
};

struct Bewegung {
    fs::path von, nach;
    std::size_t index;  // in the log
};

// Puts back what one shot already moved, newest first; what cannot go back stays logged.
void zuruecklegen(std::vector<Bewegung>& bewegt, Protokoll& protokoll, VerschiebeErgebnis& e) {
    for (auto it = bewegt.rbegin(); it != bewegt.rend(); ++it) {
        const Verlegt z = verlegen(it->nach, it->von);
        if (z.ausgang == Ausgang::Fehler) {
            e.probleme.push_back(problem(it->nach, z.fehler));
            continue;
        }
        protokoll.entfernen(it->index);
        --e.anzahl;
    }
    bewegt.clear();
}

// The shot's files that exist now; empty when the shot must stay where it is. A file outside
// the base folder stays too: its undo could not bring it back, as undo only restores into the
// folder that holds the reject folder.
std::vector<fs::path> dateien_der_aufnahme(const Aufnahme& aufnahme, const fs::path& basis,
                                           std::vector<std::string>& probleme) {
    std::vector<fs::path> dateien;
    bool bleibt = false;
    for (const fs::path& roh : aufnahme.alle_dateien()) {
        std::error_code ec;
        const fs::path datei = fs::absolute(roh, ec).lexically_normal();
        const fs::file_status status = fs::symlink_status(datei, ec);
        if (!fs::exists(status)) continue;  // removed by hand before: skipped without a word
        if (fs::is_symlink(status)) {
            probleme.push_back(name_von(datei) +
                               ": symbolische Verknuepfung - die Aufnahme bleibt liegen");
            bleibt = true;
            continue;
        }
        const fs::path ordner = aufgeloester_ordner(datei.parent_path());
        if (basis.empty() || ordner.empty() || !innerhalb(basis, ordner) ||
            innerhalb(basis / ORDNER_AUSSORTIERT, ordner)) {
            probleme.push_back(name_von(datei) + ": liegt nicht im Ordner " +
                               texte::pfad_text(basis) + " - die Aufnahme bleibt liegen");
            bleibt = true;
            continue;
        }
        // The log is UTF-8 JSON: a name that is not UTF-8 could not be found again.
        if (!datei::ist_utf8(texte::pfad_text(datei))) {
            probleme.push_back(
                problem(datei, std::make_error_code(std::errc::illegal_byte_sequence)));
            bleibt = true;
            continue;
        }
        dateien.push_back(datei);
    }
    if (bleibt) dateien.clear();
    return dateien;
}

}  // namespace

Umbenenner& _umbenenner() {
    static Umbenenner aktuell = &umbenennen_standard;
    return aktuell;
}

bool _umbenennen(const fs::path& von, const fs::path& nach, std::error_code& fehler) {
    fehler.clear();
    return _umbenenner()(von, nach, fehler);
}

VerschiebeErgebnis verschieben(const std::vector<Bewertung>& bewertungen,
                               const fs::path& basisordner, bool nur_markierte) {
    VerschiebeErgebnis e;
    std::error_code ec;
    fs::path basis;
    e.status = detail::log_basis(basisordner, basis);
    if (!e.status.ok()) return e;
    const fs::path ordner = basis / ORDNER_AUSSORTIERT;
    const fs::path basis_aufgeloest = aufgeloester_ordner(basis);
    Protokoll protokoll(ordner, basis);

    auto abschliessen = [&]() -> VerschiebeErgebnis {
        if (protokoll.angelegt() && protokoll.anzahl() == 0) {
            // Made by this call and naming nothing: an empty log would only hide older ones.
            std::error_code egal;
            fs::remove(protokoll.pfad(), egal);
            e.protokoll.clear();
        }
        return std::move(e);
    };

    for (const Bewertung& b : bewertungen) {
        if (nur_markierte && !b.aussortieren) continue;
        const std::vector<fs::path> dateien =
            dateien_der_aufnahme(b.aufnahme, basis_aufgeloest, e.probleme);
        if (dateien.empty()) continue;
        if (!protokoll.angelegt()) {
            fs::create_directories(ordner, ec);
            if (ec || !fs::is_directory(ordner, ec)) {
                e.status = datei::Status::fehler(
                    "Ordner anlegen", ordner,
                    ec ? ec : std::make_error_code(std::errc::not_a_directory));
                return abschliessen();
            }
            // The log exists before the first file moves.
            if (datei::Status s = protokoll.anlegen(); !s.ok()) {
                e.status = std::move(s);
                return abschliessen();
            }
            e.protokoll = protokoll.pfad();
        }

        std::vector<Bewegung> bewegt;
        bool gescheitert = false;
        for (const fs::path& datei : dateien) {
            const Verlegt v = verlegen(datei, ordner / datei.filename());
            if (v.ausgang == Ausgang::Fehlt) {
                e.probleme.push_back(fehlt_bereits(datei));
                continue;
            }
            if (v.ausgang == Ausgang::Fehler) {
                e.probleme.push_back(problem(datei, v.fehler));
                gescheitert = true;
                break;
            }
            protokoll.hinzufuegen(datei, v.nach);
            bewegt.push_back({datei, v.nach, protokoll.anzahl() - 1});
            ++e.anzahl;
            if (datei::Status s = protokoll.schreiben(); !s.ok()) {
                // The log on disk does not name this shot's moves yet: put them back.
                zuruecklegen(bewegt, protokoll, e);
                e.status = std::move(s);
                return abschliessen();
            }
        }
        // A shot moves all or none: a RAW without its JPEG would be judged again on its own.
        if (gescheitert && !bewegt.empty()) {
            zuruecklegen(bewegt, protokoll, e);
            if (datei::Status s = protokoll.schreiben(); !s.ok()) {
                e.status = std::move(s);
                return abschliessen();
            }
        }
    }
    if (protokoll.angelegt() && protokoll.anzahl() > 0) (void)datei::ordner_sync(ordner);
    return abschliessen();
}

std::vector<fs::path> protokolle_finden(const fs::path& basisordner) {
    return detail::protokolle_mit_praefix(basisordner, PROTOKOLL_PRAEFIX);
}

std::vector<fs::path> alle_protokolle_finden(const fs::path& basisordner) {
    struct Lauf {
        std::string stempel;  // YYYYmmdd_HHMMSS from the name
        fs::file_time_type zeit;
        std::string rest;
        fs::path pfad;
    };
    std::vector<Lauf> laeufe;
    auto aufnehmen = [&](const std::vector<fs::path>& protokolle, std::string_view praefix) {
        for (const fs::path& p : protokolle) {
            const std::string rest = texte::pfad_text(p.filename()).substr(praefix.size());
            std::error_code egal;
            laeufe.push_back({rest.substr(0, 15), fs::last_write_time(p, egal), rest, p});
        }
    };
    aufnehmen(protokolle_finden(basisordner), PROTOKOLL_PRAEFIX);
    aufnehmen(xmp_protokolle_finden(basisordner), XMP_PROTOKOLL_PRAEFIX);
    // Two runs of different kinds in one second: the log written last belongs to the later run.
    std::sort(laeufe.begin(), laeufe.end(), [](const Lauf& a, const Lauf& b) {
        return std::tie(a.stempel, a.zeit, a.rest) > std::tie(b.stempel, b.zeit, b.rest);
    });
    std::vector<fs::path> alle;
    for (Lauf& l : laeufe) alle.push_back(std::move(l.pfad));
    return alle;
}

RuecknahmeErgebnis protokoll_zuruecknehmen(const fs::path& protokoll) {
    return ist_xmp_protokoll(protokoll) ? xmp_zuruecknehmen(protokoll) : zuruecknehmen(protokoll);
}

namespace {

struct Eintrag {
    fs::path von, quelle;
    std::string wer;  // for the problem line
};

std::optional<Eintrag> eintrag_lesen(const json& j) {
    if (!j.is_object() || !j.contains("von") || !j["von"].is_string() || !j.contains("nach") ||
        !j["nach"].is_string())
        return std::nullopt;
    Eintrag e;
    e.von = texte::pfad_aus(j["von"].get<std::string>()).lexically_normal();
    e.quelle = texte::pfad_aus(j["nach"].get<std::string>()).lexically_normal();
    return e;
}

}  // namespace

RuecknahmeErgebnis zuruecknehmen(const fs::path& protokoll) {
    RuecknahmeErgebnis r;
    const std::optional<json> bewegungen =
        detail::protokoll_liste_lesen(protokoll, "bewegungen", PROTOKOLL_HOECHSTENS, r);
    if (!bewegungen) return r;

    std::error_code fehler;
    const fs::path ordner = fs::canonical(fs::absolute(protokoll, fehler).parent_path(), fehler);
    // Files come back only inside the folder that holds the reject folder.
    const fs::path basis = ordner.parent_path();
    int offen = 0;  // items that failed and can be tried again
    for (const json& j : *bewegungen) {
        const std::optional<Eintrag> e = eintrag_lesen(j);
        auto ungueltig = [&] {
            const std::string wer = e && e->quelle.has_filename() ? name_von(e->quelle)
                                    : e                           ? j["nach"].get<std::string>()
                                                                  : j.dump();
            r.probleme.push_back("ungueltiger Eintrag: " + wer);
        };
        std::error_code ec1;
        if (!e || fehler || !e->von.is_absolute() || !e->quelle.is_absolute() ||
            !ist_fotodatei(e->von) || !ist_fotodatei(e->quelle) ||
            fs::weakly_canonical(e->quelle.parent_path(), ec1) != ordner || ec1) {
            ungueltig();
            continue;
        }
        const fs::path ziel_ordner = aufgeloester_ordner(e->von.parent_path());
        if (ziel_ordner.empty() || !innerhalb(basis, ziel_ordner) ||
            innerhalb(ordner, ziel_ordner)) {
            ungueltig();
            continue;
        }
        const fs::file_status status = fs::symlink_status(e->quelle, ec1);
        if (!fs::exists(status)) {
            r.probleme.push_back(fehlt_bereits(e->quelle));
            continue;
        }
        if (!fs::is_regular_file(status)) {
            ungueltig();
            continue;
        }
        fs::create_directories(e->von.parent_path(), ec1);
        if (ec1) {
            r.probleme.push_back(problem(e->quelle, ec1));
            ++offen;
            continue;
        }
        const Verlegt v = verlegen(e->quelle, e->von);
        if (v.ausgang == Ausgang::Fehlt) {
            r.probleme.push_back(fehlt_bereits(e->quelle));
        } else if (v.ausgang == Ausgang::Fehler) {
            r.probleme.push_back(problem(e->quelle, v.fehler));
            ++offen;
        } else {
            ++r.anzahl;
        }
    }
    if (offen == 0) detail::protokoll_ablegen(protokoll, r);
    return r;
}

}  // namespace culling
