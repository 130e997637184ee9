#include "culling/ausschuss/verschieben.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/aufnahmen/begleiter.h"
#include "culling/ausschuss/intern/protokoll_intern.h"
#include "culling/ausschuss/intern/verschieben_intern.h"
#include "datei/datei.h"
#include "datei/text.h"
#include "texte/texte.h"

namespace culling {

namespace {

using detail::VERSUCHE;

Problem fehlt_bereits(const fs::path& datei) {
    return {.art = Problemart::FehltBereits, .datei = datei};
}

Problem problem(const fs::path& datei, std::error_code fehler) {
    return {.art = Problemart::Systemfehler, .datei = datei, .fehler = fehler};
}

bool ist_fotodatei(const fs::path& pfad) { return ist_bild(pfad) || ist_raw(pfad); }
// What a move log may name: photos and the sidecars that travel with them.
bool darf_wandern(const fs::path& pfad) { return ist_fotodatei(pfad) || ist_xmp_name(pfad); }

bool umbenennen_standard(const fs::path& von, const fs::path& nach, std::error_code& fehler) {
    const datei::Status s = datei::umbenennen_ohne_ersetzen(von, nach);
    fehler = s.code();
    return s.ok();
}

enum class Ausgang { Bewegt, Fehlt, Fehler, Abgebrochen };

struct Verlegt {
    Ausgang ausgang = Ausgang::Fehler;
    fs::path nach;
    std::error_code fehler;
};

// Called with each name before the file goes there (to log it first); false stops the move.
using Vormerken = std::function<bool(const fs::path& ziel)>;

// Moves von to wunsch or, when that is taken, to the next free numbered name. The name is
// claimed by the rename itself (never replacing) or by creating the copy exclusively, so a
// concurrent run can never own the same name; a failed copy removes only what it created.
Verlegt verlegen(const fs::path& von, const fs::path& wunsch, const Vormerken& vormerken = {}) {
    Verlegt v;
    for (int versuch = 0; versuch < VERSUCHE; ++versuch) {
        const fs::path ziel = datei::freier_name(wunsch);
        if (vormerken && !vormerken(ziel)) {
            v.ausgang = Ausgang::Abgebrochen;
            return v;
        }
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

struct Bewegt {
    fs::path von, nach;
    std::size_t index;  // in the log
};

// Puts back what one shot already moved, newest first: what went back is no move any more (its
// log index joins weg); what cannot go back stays moved and logged.
void zuruecklegen(std::vector<Bewegt>& bewegt, std::vector<std::size_t>& weg,
                  VerschiebeErgebnis& e) {
    std::vector<Bewegt> bleibt;
    for (auto it = bewegt.rbegin(); it != bewegt.rend(); ++it) {
        const Verlegt z = verlegen(it->nach, it->von);
        if (z.ausgang == Ausgang::Fehler) {
            e.probleme.push_back(problem(it->nach, z.fehler));
            bleibt.push_back(*it);
            continue;
        }
        weg.push_back(it->index);
        --e.anzahl;
    }
    bewegt = std::move(bleibt);
}

// The shot's files that exist now; empty when the shot must stay where it is. A file outside
// the base folder stays too: its undo could not bring it back, as undo only restores into the
// folder that holds the reject folder.
std::vector<fs::path> dateien_der_aufnahme(const Aufnahme& aufnahme, const fs::path& basis,
                                           std::vector<Problem>& probleme) {
    std::vector<fs::path> dateien;
    bool bleibt = false;
    for (const fs::path& roh : aufnahme.alle_dateien()) {
        std::error_code ec;
        const fs::path datei = fs::absolute(roh, ec).lexically_normal();
        const fs::file_status status = fs::symlink_status(datei, ec);
        if (!fs::exists(status)) continue;  // removed by hand before: skipped without a word
        if (fs::is_symlink(status)) {
            probleme.push_back({.art = Problemart::Verknuepfung, .datei = datei});
            bleibt = true;
            continue;
        }
        const fs::path ordner = detail::aufgeloest(datei.parent_path());
        if (!detail::im_shooting(basis, basis / ORDNER_AUSSORTIERT, ordner)) {
            probleme.push_back(
                {.art = Problemart::AusserhalbOrdner, .datei = datei, .ordner = basis});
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

// The sidecars that go with these files (the shot's, as dateien_der_aufnahme gave them): each
// once per run (genommen), regular files only. A link or a folder named like a sidecar stays with
// a problem line; the shot moves without it.
std::vector<fs::path> mitzunehmende_begleiter(const std::vector<fs::path>& dateien,
                                              Ordnerinhalt& inhalt, std::set<fs::path>& genommen,
                                              std::vector<Problem>& probleme) {
    std::vector<fs::path> begleiter;
    for (const fs::path& pfad : vorhandene_begleiter(dateien, inhalt)) {
        if (genommen.count(pfad)) continue;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(pfad, ec);
        if (!fs::exists(status)) continue;
        if (!fs::is_regular_file(status)) {
            probleme.push_back({.art = Problemart::XmpKeineDatei, .datei = pfad});
            continue;
        }
        if (!datei::ist_utf8(texte::pfad_text(pfad))) {
            probleme.push_back(
                problem(pfad, std::make_error_code(std::errc::illegal_byte_sequence)));
            continue;
        }
        genommen.insert(pfad);
        begleiter.push_back(pfad);
    }
    return begleiter;
}

// Where a sidecar goes: named after the new name of the file it belongs to ("IMG_0001_2.CR3"
// takes "IMG_0001_2.xmp" and "IMG_0001_2.CR3.xmp"), so that the pair still finds each other in
// the reject folder. ziele: where each of fotos goes. A sidecar named after the stem follows the
// RAW, as the tools that write such sidecars develop the RAW.
fs::path begleiter_ziel(const fs::path& begleiter, const std::vector<fs::path>& fotos,
                        const std::vector<fs::path>& ziele, const fs::path& ordner) {
    const std::string name = name_klein(texte::pfad_text(begleiter.filename()));
    const std::string endung = texte::pfad_text(begleiter.extension());
    std::optional<std::size_t> nach_stamm;
    for (std::size_t i = 0; i < fotos.size(); ++i) {
        if (name == name_klein(texte::pfad_text(fotos[i].filename())) + ".xmp") {
            // Its own name (whatever its case) while the photo keeps its name.
            if (ziele[i].filename() == fotos[i].filename()) return ordner / begleiter.filename();
            return ordner / texte::pfad_aus(texte::pfad_text(ziele[i].filename()) + endung);
        }
        if (name == name_klein(texte::pfad_text(fotos[i].stem())) + ".xmp" &&
            (!nach_stamm || ist_raw(fotos[i])))
            nach_stamm = i;
    }
    if (!nach_stamm || ziele[*nach_stamm].filename() == fotos[*nach_stamm].filename())
        return ordner / begleiter.filename();
    return ordner / texte::pfad_aus(texte::pfad_text(ziele[*nach_stamm].stem()) + endung);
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
    const fs::path basis_aufgeloest = detail::aufgeloest(basis);
    Bewegungsprotokoll protokoll(ordner, basis);
    std::optional<detail::Laufsperre> sperre;
    Ordnerinhalt inhalt;
    std::set<fs::path> genommen;  // sidecars already taken by a shot of this run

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
        std::vector<fs::path> dateien =
            dateien_der_aufnahme(b.aufnahme, basis_aufgeloest, e.probleme);
        if (dateien.empty()) continue;
        // The photos first, then their sidecars, whose names follow the photos' new names.
        const std::size_t fotos = dateien.size();
        const std::vector<fs::path> nur_fotos = dateien;
        for (fs::path& begleiter : mitzunehmende_begleiter(nur_fotos, inhalt, genommen, e.probleme))
            dateien.push_back(std::move(begleiter));
        std::vector<fs::path> ziele;  // where each photo goes, as planned or as it went
        if (!sperre) {
            fs::create_directories(ordner, ec);
            if (ec || !fs::is_directory(ordner, ec)) {
                e.status = datei::Status::fehler(
                    "Ordner anlegen", ordner,
                    ec ? ec : std::make_error_code(std::errc::not_a_directory));
                return abschliessen();
            }
            sperre.emplace(ordner, [&] { detail::log_reste_entfernen(ordner); });
        }

        // The shot's moves are in the synced log before the first of them happens.
        std::vector<std::size_t> geplant;
        auto wunsch = [&](std::size_t i) {
            return i < fotos ? ordner / dateien[i].filename()
                             : begleiter_ziel(dateien[i], nur_fotos, ziele, ordner);
        };
        for (std::size_t i = 0; i < dateien.size(); ++i) {
            std::error_code egal;
            const std::uintmax_t groesse = fs::file_size(dateien[i], egal);
            const fs::path ziel = datei::freier_name(wunsch(i));
            if (i < fotos) ziele.push_back(ziel);
            geplant.push_back(protokoll.planen(
                dateien[i], ziel, egal ? std::nullopt : std::optional<std::uintmax_t>(groesse)));
        }
        datei::Status s = protokoll.angelegt() ? protokoll.schreiben() : protokoll.anlegen();
        if (!s.ok()) {
            for (auto it = geplant.rbegin(); it != geplant.rend(); ++it) protokoll.entfernen(*it);
            e.status = std::move(s);
            return abschliessen();
        }
        e.protokoll = protokoll.pfad();

        std::vector<Bewegt> bewegt;
        std::vector<std::size_t> weg;  // planned items whose file went elsewhere or stays
        bool gescheitert = false;
        for (std::size_t i = 0; i < dateien.size(); ++i) {
            const fs::path& datei = dateien[i];
            const std::size_t index = geplant[i];
            // A name taken since it was planned: the new one is logged before the rename.
            auto vormerken = [&](const fs::path& ziel) {
                if (ziel == protokoll.bewegung(index).nach) return true;
                protokoll.umplanen(index, ziel);
                s = protokoll.schreiben();
                return s.ok();
            };
            const Verlegt v = verlegen(datei, wunsch(i), vormerken);
            if (v.ausgang == Ausgang::Bewegt) {
                if (i < fotos) ziele[i] = v.nach;
                bewegt.push_back({datei, v.nach, index});
                ++e.anzahl;
                continue;
            }
            weg.push_back(index);
            if (v.ausgang == Ausgang::Fehlt) {
                e.probleme.push_back(fehlt_bereits(datei));
                continue;
            }
            if (v.ausgang == Ausgang::Fehler) e.probleme.push_back(problem(datei, v.fehler));
            gescheitert = true;
            break;
        }
        // A shot moves all or none: a RAW without its JPEG would be judged again on its own.
        if (gescheitert) {
            for (std::size_t i = weg.size() + bewegt.size(); i < dateien.size(); ++i)
                weg.push_back(geplant[i]);  // never tried
            zuruecklegen(bewegt, weg, e);
        }
        for (const Bewegt& m : bewegt) protokoll.erledigen(m.index);
        std::sort(weg.begin(), weg.end());
        for (auto it = weg.rbegin(); it != weg.rend(); ++it) protokoll.entfernen(*it);
        if (s.ok()) s = protokoll.schreiben();
        if (!s.ok()) {
            // Logged as planned on disk only: they go back, so that a failure leaves no doubt.
            zuruecklegen(bewegt, weg, e);
            e.status = std::move(s);
            return abschliessen();
        }
    }
    if (protokoll.angelegt() && protokoll.anzahl() > 0) (void)datei::ordner_sync(ordner);
    return abschliessen();
}

RuecknahmeErgebnis zuruecknehmen(const fs::path& protokoll) {
    RuecknahmeErgebnis r;
    Protokollinhalt<Bewegung> inhalt = bewegungen_lesen(protokoll);
    if (inhalt.problem) {
        r.probleme.push_back(std::move(*inhalt.problem));
        // Its content can never restore anything; it must not hide the older logs.
        if (inhalt.unbrauchbar) protokoll_ablegen(protokoll, r);
        return r;
    }

    std::error_code fehler;
    const fs::path ort = fs::absolute(protokoll, fehler).lexically_normal().parent_path();
    const fs::path ordner = fs::canonical(ort, fehler);
    // Files come back only inside the folder that holds the reject folder (where it lies, also
    // when the reject folder itself is a link to elsewhere).
    const fs::path basis = detail::aufgeloest(ort.parent_path());
    int offen = 0;  // items that failed or are refused while their file lies in the log's folder
    for (const Posten<Bewegung>& posten : inhalt.posten) {
        const std::optional<Bewegung>& e = posten.wert;
        auto ungueltig = [&] {
            r.probleme.push_back({.art = Problemart::UngueltigerPosten,
                                  .datei = e ? e->nach : fs::path(),
                                  .detail = posten.text});
            // A photo still where the log put it keeps the log: retired, nothing would name it.
            std::error_code ec;
            if (e && !fehler && darf_wandern(e->von) && darf_wandern(e->nach) &&
                e->nach.is_absolute() &&
                fs::weakly_canonical(e->nach.parent_path(), ec) == ordner && !ec &&
                fs::is_regular_file(fs::symlink_status(e->nach, ec)))
                ++offen;
        };
        std::error_code ec1;
        if (!e || fehler || !e->von.is_absolute() || !e->nach.is_absolute() ||
            !darf_wandern(e->von) || !darf_wandern(e->nach) ||
            fs::weakly_canonical(e->nach.parent_path(), ec1) != ordner || ec1) {
            ungueltig();
            continue;
        }
        if (!detail::im_shooting(basis, ordner, detail::aufgeloest(e->von.parent_path()))) {
            ungueltig();
            continue;
        }
        if (!e->erledigt) {
            // Logged before its rename (a run killed in between): it moved only when it is gone
            // from von, and what lies at nach is it only when the size still matches.
            if (fs::exists(fs::symlink_status(e->von, ec1))) continue;
            if (e->groesse && fs::is_regular_file(fs::symlink_status(e->nach, ec1)) &&
                fs::file_size(e->nach, ec1) != *e->groesse) {
                r.probleme.push_back(fehlt_bereits(e->von));
                continue;
            }
        }
        const fs::file_status status = fs::symlink_status(e->nach, ec1);
        if (!fs::exists(status)) {
            r.probleme.push_back(fehlt_bereits(e->nach));
            continue;
        }
        if (!fs::is_regular_file(status)) {
            ungueltig();
            continue;
        }
        fs::create_directories(e->von.parent_path(), ec1);
        if (ec1) {
            r.probleme.push_back(problem(e->nach, ec1));
            ++offen;
            continue;
        }
        const Verlegt v = verlegen(e->nach, e->von);
        if (v.ausgang == Ausgang::Fehlt) {
            r.probleme.push_back(fehlt_bereits(e->nach));
        } else if (v.ausgang == Ausgang::Fehler) {
            r.probleme.push_back(problem(e->nach, v.fehler));
            ++offen;
        } else {
            ++r.anzahl;
        }
    }
    if (offen == 0) protokoll_ablegen(protokoll, r);
    return r;
}

}  // namespace culling
