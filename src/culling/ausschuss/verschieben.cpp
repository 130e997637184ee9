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

namespace {

// One shot's move, planned before anything is logged or moved.
struct Umzug {
    std::vector<fs::path> fotos;      // the shot's files
    std::vector<fs::path> begleiter;  // their sidecars, named after the photos' new names
    std::vector<fs::path> fotoziele;  // where each photo goes: as planned, then as it went
    std::vector<std::size_t> posten;  // each file's item in the log
    std::vector<Bewegt> bewegt;       // the files moved so far
    std::vector<std::size_t> weg;     // items whose file went elsewhere, stayed or came back

    std::size_t anzahl() const { return fotos.size() + begleiter.size(); }
    bool ist_foto(std::size_t i) const { return i < fotos.size(); }
    const fs::path& datei(std::size_t i) const {
        return ist_foto(i) ? fotos[i] : begleiter[i - fotos.size()];
    }
};

// A move run over one shoot folder, shot by shot: plan which files go, log them as planned,
// move them, log what happened. The log names every moved file at every moment, so a kill at any
// point strands no photo.
class Verschiebelauf {
  public:
    Verschiebelauf(const fs::path& basis, VerschiebeErgebnis& e)
        : e_(e),
          basis_echt_(detail::aufgeloest(basis)),
          beginn_(basis),
          protokoll_(beginn_.ausschuss(), basis) {}

    // Moves one shot, all or none; false when the run must stop (e.status says why).
    bool aufnahme(const Aufnahme& aufnahme) {
        Umzug u = planen(aufnahme);
        if (u.fotos.empty()) return true;
        return beginn_.bereit(e_.status) && vormerken(u) && anwenden(u);
    }

    // Called once, after the last shot or a stop.
    void abschliessen() {
        if (!protokoll_.angelegt()) return;
        if (protokoll_.anzahl() == 0) {
            // Made by this run and naming nothing: an empty log would only hide older ones.
            std::error_code egal;
            fs::remove(protokoll_.pfad(), egal);
            e_.protokoll.clear();
        } else if (e_.status.ok()) {
            (void)datei::ordner_sync(beginn_.ausschuss());
        }
    }

  private:
    // Plan: the shot's files and the sidecars that go with them; none when it stays.
    Umzug planen(const Aufnahme& aufnahme) {
        Umzug u;
        u.fotos = dateien_der_aufnahme(aufnahme, basis_echt_, e_.probleme);
        if (!u.fotos.empty())
            u.begleiter = mitzunehmende_begleiter(u.fotos, inhalt_, genommen_, e_.probleme);
        return u;
    }

    // Where file i of u would go: a photo under its own name, a sidecar after its photo's.
    fs::path wunsch(const Umzug& u, std::size_t i) const {
        const fs::path& ordner = beginn_.ausschuss();
        if (u.ist_foto(i)) return ordner / u.fotos[i].filename();
        return begleiter_ziel(u.datei(i), u.fotos, u.fotoziele, ordner);
    }

    // Log: every move of the shot, with a free name and the file's size, is in the synced log
    // before the first of them happens.
    bool vormerken(Umzug& u) {
        for (std::size_t i = 0; i < u.anzahl(); ++i) {
            std::error_code fehler;
            const std::uintmax_t groesse = fs::file_size(u.datei(i), fehler);
            const fs::path ziel = datei::freier_name(wunsch(u, i));
            if (u.ist_foto(i)) u.fotoziele.push_back(ziel);
            u.posten.push_back(protokoll_.planen(
                u.datei(i), ziel, fehler ? std::nullopt : std::optional<std::uintmax_t>(groesse)));
        }
        datei::Status s = protokoll_.angelegt() ? protokoll_.schreiben() : protokoll_.anlegen();
        if (!s.ok()) {
            for (auto it = u.posten.rbegin(); it != u.posten.rend(); ++it)
                protokoll_.entfernen(*it);
            e_.status = std::move(s);
            return false;
        }
        e_.protokoll = protokoll_.pfad();
        return true;
    }

    // Apply: the shot's files move as logged. A shot moves all or none (a RAW without its JPEG
    // would be judged again on its own): when one fails, the ones already moved go back.
    bool anwenden(Umzug& u) {
        datei::Status s;  // how the log took a name that had to change on the way
        if (!alle_verlegen(u, s)) zuruecklegen(u.bewegt, u.weg, e_);
        return abhaken(u, std::move(s));
    }

    // Moves file after file; false at the first that fails (or whose new name the log did not
    // take), with the ones not tried in u.weg. A file gone meanwhile is a problem line only.
    bool alle_verlegen(Umzug& u, datei::Status& s) {
        for (std::size_t i = 0; i < u.anzahl(); ++i) {
            const Verlegt v = datei_verlegen(u, i, s);
            if (v.ausgang == Ausgang::Bewegt) {
                if (u.ist_foto(i)) u.fotoziele[i] = v.nach;
                u.bewegt.push_back({u.datei(i), v.nach, u.posten[i]});
                ++e_.anzahl;
                continue;
            }
            u.weg.push_back(u.posten[i]);
            if (v.ausgang == Ausgang::Fehlt) {
                e_.probleme.push_back(fehlt_bereits(u.datei(i)));
                continue;
            }
            if (v.ausgang == Ausgang::Fehler) e_.probleme.push_back(problem(u.datei(i), v.fehler));
            for (std::size_t rest = i + 1; rest < u.anzahl(); ++rest)
                u.weg.push_back(u.posten[rest]);
            return false;
        }
        return true;
    }

    // Moves file i; a name taken since it was planned is logged before the rename (into s: when
    // that fails, the file stays and the run stops).
    Verlegt datei_verlegen(const Umzug& u, std::size_t i, datei::Status& s) {
        const std::size_t index = u.posten[i];
        auto neu_vormerken = [&](const fs::path& ziel) {
            if (ziel == protokoll_.bewegung(index).nach) return true;
            protokoll_.umplanen(index, ziel);
            s = protokoll_.schreiben();
            return s.ok();
        };
        return verlegen(u.datei(i), wunsch(u, i), neu_vormerken);
    }

    // Log: the moved items are done, the others leave the log. Should the log not take that (or
    // a new name before), what moved goes back too: on disk it is still only planned, and a
    // failure must leave no doubt.
    bool abhaken(Umzug& u, datei::Status s) {
        for (const Bewegt& m : u.bewegt) protokoll_.erledigen(m.index);
        std::sort(u.weg.begin(), u.weg.end());
        for (auto it = u.weg.rbegin(); it != u.weg.rend(); ++it) protokoll_.entfernen(*it);
        if (s.ok()) s = protokoll_.schreiben();
        if (s.ok()) return true;
        zuruecklegen(u.bewegt, u.weg, e_);
        e_.status = std::move(s);
        return false;
    }

    VerschiebeErgebnis& e_;
    fs::path basis_echt_;
    detail::Laufbeginn beginn_;
    Bewegungsprotokoll protokoll_;
    Ordnerinhalt inhalt_;
    std::set<fs::path> genommen_;  // sidecars already taken by a shot of this run
};

// An item of a move log that the undo may follow: a photo or sidecar directly in the log's
// folder, which came from inside the shoot folder holding it.
bool zulaessig(const Bewegung& b, const detail::Logort& wo) {
    std::error_code ec;
    return wo.bekannt && b.von.is_absolute() && b.nach.is_absolute() && darf_wandern(b.von) &&
           darf_wandern(b.nach) && fs::weakly_canonical(b.nach.parent_path(), ec) == wo.ordner &&
           !ec && detail::im_shooting(wo.basis, wo.ordner, detail::aufgeloest(b.von.parent_path()));
}

// A photo file still lying in the log's folder, where the item says the run put it.
bool liegt_im_ausschuss(const Bewegung& b, const detail::Logort& wo) {
    std::error_code ec;
    return wo.bekannt && darf_wandern(b.von) && darf_wandern(b.nach) && b.nach.is_absolute() &&
           fs::weakly_canonical(b.nach.parent_path(), ec) == wo.ordner && !ec &&
           fs::is_regular_file(fs::symlink_status(b.nach, ec));
}

// Where the file of an item lies now.
enum class Lage {
    Ausschuss,   // at nach: it goes back
    NieBewegt,   // logged as planned and still at von: there is nothing to undo
    Fremd,       // logged as planned, gone from von, and nach holds a file of another size
    Fehlt,       // nothing at nach
    KeineDatei,  // something other than a regular file at nach
};

Lage lage(const Bewegung& b) {
    std::error_code ec;
    if (!b.erledigt) {
        // Logged before its rename (a run killed in between): it moved only when it is gone from
        // von, and what lies at nach is it only when the size still matches.
        if (fs::exists(fs::symlink_status(b.von, ec))) return Lage::NieBewegt;
        if (b.groesse && fs::is_regular_file(fs::symlink_status(b.nach, ec)) &&
            fs::file_size(b.nach, ec) != *b.groesse)
            return Lage::Fremd;
    }
    const fs::file_status status = fs::symlink_status(b.nach, ec);
    if (!fs::exists(status)) return Lage::Fehlt;
    return fs::is_regular_file(status) ? Lage::Ausschuss : Lage::KeineDatei;
}

// The file of an item back to where it came from (numbered when its name is taken meanwhile),
// replacing nothing.
void zurueckverlegen(const Bewegung& b, detail::Ruecknahme<Bewegung>& rn) {
    std::error_code ec;
    fs::create_directories(b.von.parent_path(), ec);
    if (ec) {
        rn.fehlgeschlagen(b.nach, ec);
        return;
    }
    const Verlegt v = verlegen(b.nach, b.von);
    if (v.ausgang == Ausgang::Fehlt) {
        rn.r.probleme.push_back(fehlt_bereits(b.nach));
    } else if (v.ausgang == Ausgang::Fehler) {
        rn.fehlgeschlagen(b.nach, v.fehler);
    } else {
        ++rn.r.anzahl;
    }
}

// Check, then apply: one item of a move log goes back where it came from.
void posten_zuruecknehmen(const Posten<Bewegung>& p, detail::Ruecknahme<Bewegung>& rn) {
    auto ablehnen = [&] {
        rn.ablehnen(p, p.wert ? p.wert->nach : fs::path());
        // A photo still where the log put it keeps the log: retired, nothing would name it.
        if (p.wert && liegt_im_ausschuss(*p.wert, rn.wo)) ++rn.offen;
    };
    if (!p.wert || !zulaessig(*p.wert, rn.wo)) {
        ablehnen();
        return;
    }
    const Bewegung& b = *p.wert;
    switch (lage(b)) {
        case Lage::NieBewegt:
            return;
        case Lage::Fremd:
            rn.r.probleme.push_back(fehlt_bereits(b.von));
            return;
        case Lage::Fehlt:
            rn.r.probleme.push_back(fehlt_bereits(b.nach));
            return;
        case Lage::KeineDatei:
            ablehnen();
            return;
        case Lage::Ausschuss:
            zurueckverlegen(b, rn);
            return;
    }
}

}  // namespace

VerschiebeErgebnis verschieben(const std::vector<Bewertung>& bewertungen,
                               const fs::path& basisordner, bool nur_markierte) {
    VerschiebeErgebnis e;
    fs::path basis;
    e.status = detail::log_basis(basisordner, basis);
    if (!e.status.ok()) return e;
    Verschiebelauf lauf(basis, e);
    for (const Bewertung& b : bewertungen) {
        if (nur_markierte && !b.aussortieren) continue;
        if (!lauf.aufnahme(b.aufnahme)) break;
    }
    lauf.abschliessen();
    return e;
}

RuecknahmeErgebnis zuruecknehmen(const fs::path& protokoll) {
    detail::Ruecknahme<Bewegung> rn(protokoll, bewegungen_lesen(protokoll));
    for (const Posten<Bewegung>& p : rn.posten) posten_zuruecknehmen(p, rn);
    return rn.abschliessen();
}

}  // namespace culling
