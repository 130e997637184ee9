#include "culling/ausschuss/xmp_markieren.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/aufnahmen/begleiter.h"
#include "culling/ausschuss/intern/protokoll_intern.h"
#include "culling/ausschuss/intern/xmp_intern.h"
#include "datei/datei.h"
#include "datei/text.h"
#include "texte/texte.h"

namespace culling {

namespace {

// Our temporary sidecars are named apart from other programs' ("IMG_0001.xmp.kadrona.tmp"), so
// that what a killed run left can be told from theirs and cleared.
constexpr std::string_view TEMP_ANHANG = ".kadrona.tmp";

Problem problem(const fs::path& datei, Problemart art) { return {.art = art, .datei = datei}; }

// Clears the temporary sidecars killed runs left in these folders (under Laufsperre's clearing).
void xmp_reste_entfernen(const std::set<fs::path>& ordner) {
    for (const fs::path& o : ordner) {
        std::error_code fehler;
        for (fs::directory_iterator it(o, fehler), ende; !fehler && it != ende;
             it.increment(fehler)) {
            std::string ziel;
            if (detail::temp_name(texte::pfad_text(it->path().filename()), TEMP_ANHANG, ziel) &&
                ist_xmp_name(texte::pfad_aus(ziel)))
                detail::rest_entfernen(it->path());
        }
    }
}

Problem problem(const fs::path& datei, std::error_code fehler) {
    return {.art = Problemart::Systemfehler, .datei = datei, .fehler = fehler};
}

// One sidecar to write: its log item (its previous bytes named by their SHA-256, none when it is
// created). Neither the previous nor the new bytes stay in memory: they are read and worked out
// again when the sidecar's turn comes, so a run holds about one sidecar at a time.
struct Aenderung {
    Begleitaenderung eintrag;
    std::size_t aufnahme;  // index in the list of shots
    detail::XmpMarken marken;
};

// Keeps a sidecar's previous bytes beside the log before anything is written; false stops the run.
using Ablegen = std::function<bool(std::string_view bytes, std::string& sha256)>;

enum class Planung { Aenderung, SchonMarkiert, Problem, Abbruch };

// Writes the marks into one sidecar whose previous bytes are those named in its log item.
datei::Status markieren(const Begleitaenderung& eintrag, const detail::XmpMarken& marken) {
    const fs::path& pfad = eintrag.datei;
    if (!eintrag.vorher_sha256)
        return datei::atomar_anlegen(pfad, detail::xmp_neu(marken), TEMP_ANHANG);
    std::string jetzt, neu;
    if (datei::Status s = datei::lesen(pfad, jetzt, BEGLEITER_HOECHSTENS); !s.ok()) {
        if (s.code() != std::errc::file_too_large && datei::vorhanden(pfad)) return s;
        return datei::Status::fehler("Datei ersetzen", pfad,
                                     std::make_error_code(std::errc::operation_canceled));
    }
    if (detail::sha256_hex(jetzt) != *eintrag.vorher_sha256)
        return datei::Status::fehler("Datei ersetzen", pfad,
                                     std::make_error_code(std::errc::operation_canceled));
    // The same bytes give the same merge; should they not, the log would not know what is written.
    if (detail::xmp_uebertragen(jetzt, marken, neu) != detail::XmpAusgang::Geaendert ||
        detail::sha256_hex(neu) != eintrag.nachher_sha256)
        return datei::Status::fehler("Datei ersetzen", pfad,
                                     std::make_error_code(std::errc::state_not_recoverable));
    return datei::atomar_ersetzen_falls(pfad, neu, jetzt, TEMP_ANHANG);
}

// Reads an existing sidecar and works out its new bytes; a problem line when it must stay.
Planung begleiter_planen(const fs::path& pfad, Aenderung& a, std::vector<Problem>& probleme,
                         const Ablegen& ablegen) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(pfad, ec);
    if (!fs::is_regular_file(status)) {
        // A folder or a link named like a sidecar: a rename would replace the link itself.
        probleme.push_back(problem(pfad, Problemart::XmpKeineDatei));
        return Planung::Problem;
    }
    // Read-only is how many tools say "leave this file alone"; a rename would not ask.
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        probleme.push_back(problem(pfad, Problemart::XmpSchreibgeschuetzt));
        return Planung::Problem;
    }
    std::string alt;
    if (const datei::Status s = datei::lesen(pfad, alt, BEGLEITER_HOECHSTENS); !s.ok()) {
        probleme.push_back(problem(pfad, s.code()));
        return Planung::Problem;
    }
    // XMP is UTF-8; anything else is not a sidecar we could write back.
    if (!datei::ist_utf8(alt)) {
        probleme.push_back(problem(pfad, Problemart::XmpKeinXmp));
        return Planung::Problem;
    }
    std::string neu;
    switch (detail::xmp_uebertragen(alt, a.marken, neu)) {
        case detail::XmpAusgang::Geaendert: {
            // The undo reads it back under the same limit as any sidecar.
            if (neu.size() > BEGLEITER_HOECHSTENS) {
                probleme.push_back(problem(pfad, Problemart::XmpZuGross));
                return Planung::Problem;
            }
            a.eintrag.datei = pfad;
            a.eintrag.nachher_sha256 = detail::sha256_hex(neu);
            std::string sha;
            if (!ablegen(alt, sha)) return Planung::Abbruch;
            a.eintrag.vorher_sha256 = std::move(sha);
            return Planung::Aenderung;
        }
        case detail::XmpAusgang::SchonMarkiert:
            return Planung::SchonMarkiert;
        case detail::XmpAusgang::Namensraum:
            probleme.push_back(problem(pfad, Problemart::XmpVerlust));
            return Planung::Problem;
        case detail::XmpAusgang::ZuGross:
            probleme.push_back(problem(pfad, Problemart::XmpZuGross));
            return Planung::Problem;
        case detail::XmpAusgang::KeinXmp:
            break;
    }
    probleme.push_back(problem(pfad, Problemart::XmpKeinXmp));
    return Planung::Problem;
}

// An XMP run over one shoot folder: first every sidecar is planned (read, merged, its previous
// bytes kept aside), then one log names every change, then the sidecars are written. The log is
// written once and never rewritten, so it must be complete before the first sidecar changes.
class Markierlauf {
  public:
    Markierlauf(const fs::path& basis, XmpStil stil, XmpErgebnis& e)
        : e_(e),
          basis_(basis),
          basis_echt_(detail::aufgeloest(basis)),
          stil_(stil),
          beginn_(basis, [this] { xmp_reste_entfernen(inhalt_.ordner()); }) {}

    // Plan: works out what the sidecars of shot i get (marken); false when the run must stop
    // (e.status says why; nothing was written).
    bool planen(std::size_t i, const Aufnahme& aufnahme, const detail::XmpMarken& marken) {
        if (marken.empty()) return true;  // nothing to hand on: its sidecars stay as they are
        const std::vector<fs::path> dateien = vorhandene_dateien(aufnahme);
        if (dateien.empty()) return true;  // removed by hand: nothing to mark
        std::vector<fs::path> begleiter = vorhandene_begleiter(dateien, inhalt_);
        const bool neu = begleiter.empty();
        if (neu) begleiter = neue_begleiter(dateien, stil_);
        for (const fs::path& pfad : begleiter) {
            if (!geplant_.insert(pfad).second || !zulaessig(pfad)) continue;
            Aenderung a;
            a.aufnahme = i;
            a.marken = marken;
            if (neu)
                neu_planen(pfad, a);
            else if (!vorhandenen_planen(pfad, a))
                return false;
        }
        return true;
    }

    // Log: one synced log names every change (and the previous bytes kept) before the first.
    bool protokollieren() {
        if (aenderungen_.empty()) return true;
        if (!beginn_.bereit(e_.status)) return false;
        std::vector<const Begleitaenderung*> eintraege;
        for (const Aenderung& a : aenderungen_) eintraege.push_back(&a.eintrag);
        e_.status = xmp_protokoll_schreiben(beginn_.ausschuss(), basis_, xmp_stil_name(stil_),
                                            eintraege, e_.protokoll);
        return e_.status.ok();
    }

    // Apply: each sidecar as logged, only while it still holds what was read.
    void anwenden() {
        for (const Aenderung& a : aenderungen_) begleiter_schreiben(a);
    }

    // Counts the shots whose sidecars carry the marks now.
    void zaehlen(const std::vector<Bewertung>& bewertungen) {
        e_.aufnahmen = static_cast<int>(erledigt_.size());
        for (const std::size_t i : erledigt_) e_.entschieden += !bewertungen[i].entscheidung.leer();
    }

  private:
    // Only what the undo may touch is changed: sidecars inside the shoot folder, outside its
    // reject folder, whose names the log (UTF-8 JSON) can hold.
    bool zulaessig(const fs::path& pfad) {
        if (!detail::im_shooting(basis_echt_, basis_echt_ / ORDNER_AUSSORTIERT,
                                 detail::aufgeloest(pfad.parent_path()))) {
            e_.probleme.push_back(problem(pfad, Problemart::XmpAusserhalb));
            return false;
        }
        if (!datei::ist_utf8(texte::pfad_text(pfad))) {
            e_.probleme.push_back(
                problem(pfad, std::make_error_code(std::errc::illegal_byte_sequence)));
            return false;
        }
        return true;
    }

    // A sidecar to create: it has no previous bytes.
    void neu_planen(const fs::path& pfad, Aenderung& a) {
        a.eintrag.datei = pfad;
        const std::string neu_text = detail::xmp_neu(a.marken);
        if (neu_text.empty()) {
            e_.probleme.push_back(problem(pfad, Problemart::XmpKeinXmp));
            return;
        }
        a.eintrag.nachher_sha256 = detail::sha256_hex(neu_text);
        aenderungen_.push_back(std::move(a));
    }

    // An existing sidecar: its previous bytes are kept beside the log at once (the reject folder
    // is made for them). False when they cannot be: the run stops before any sidecar changes.
    bool vorhandenen_planen(const fs::path& pfad, Aenderung& a) {
        const Ablegen ablegen = [&](std::string_view bytes, std::string& sha256) {
            if (!beginn_.bereit(e_.status)) return false;
            e_.status = vorher_ablegen(beginn_.ausschuss(), bytes, sha256);
            return e_.status.ok();
        };
        switch (begleiter_planen(pfad, a, e_.probleme, ablegen)) {
            case Planung::Aenderung:
                aenderungen_.push_back(std::move(a));
                return true;
            case Planung::SchonMarkiert:
                ++e_.schon_markiert;
                erledigt_.insert(a.aufnahme);
                return true;
            case Planung::Problem:
                return true;
            case Planung::Abbruch:
                break;
        }
        return false;
    }

    void begleiter_schreiben(const Aenderung& a) {
        const fs::path& pfad = a.eintrag.datei;
        const bool vorher = a.eintrag.vorher_sha256.has_value();
        const datei::Status s = markieren(a.eintrag, a.marken);
        if (s.ok()) {
            ++(vorher ? e_.geaendert : e_.angelegt);
            erledigt_.insert(a.aufnahme);
        } else if (s.code() == std::errc::operation_canceled ||
                   s.code() == std::errc::file_exists) {
            // Another program wrote it between reading and now: its bytes stay.
            e_.probleme.push_back(problem(pfad, Problemart::XmpInzwischen));
        } else if (s.code() == std::errc::state_not_recoverable) {
            e_.probleme.push_back(problem(pfad, Problemart::XmpVerlust));
        } else {
            e_.probleme.push_back(problem(pfad, s.code()));
        }
    }

    XmpErgebnis& e_;
    fs::path basis_, basis_echt_;
    XmpStil stil_;
    Ordnerinhalt inhalt_;  // its folders are where beginn_ clears killed runs' sidecars
    detail::Laufbeginn beginn_;
    std::vector<Aenderung> aenderungen_;
    std::set<fs::path> geplant_;
    std::set<std::size_t> erledigt_;  // shots whose sidecars carry the marks
};

}  // namespace

XmpErgebnis xmp_markieren(const std::vector<Bewertung>& bewertungen, const fs::path& basisordner,
                          XmpStil stil, bool nur_markierte) {
    XmpErgebnis e;
    fs::path basis;
    e.status = detail::log_basis(basisordner, basis);
    if (!e.status.ok()) return e;
    Markierlauf lauf(basis, stil, e);
    for (std::size_t i = 0; i < bewertungen.size(); ++i) {
        const Bewertung& b = bewertungen[i];
        const bool ablehnen = b.aussortieren || !nur_markierte;
        if (!lauf.planen(i, b.aufnahme, detail::xmp_marken(ablehnen, b.entscheidung))) return e;
    }
    if (!lauf.protokollieren()) return e;
    lauf.anwenden();
    lauf.zaehlen(bewertungen);
    return e;
}

void xmp_fremd_lesen(std::vector<Bewertung>& bewertungen) {
    Ordnerinhalt inhalt;
    for (Bewertung& b : bewertungen) {
        b.fremd = {};
        const std::vector<fs::path> dateien = vorhandene_dateien(b.aufnahme);
        if (dateien.empty()) continue;
        bool wahl = false, sterne = false, farbe = false;
        for (const fs::path& pfad : vorhandene_begleiter(dateien, inhalt)) {
            // Regular files only: a link or a pipe named like a sidecar is not read.
            std::error_code ec;
            if (!fs::is_regular_file(fs::symlink_status(pfad, ec))) continue;
            std::string text;
            if (!datei::lesen(pfad, text, BEGLEITER_HOECHSTENS).ok() || !datei::ist_utf8(text))
                continue;
            const std::optional<Entscheidung> e = detail::xmp_lesen(text);
            if (!e) continue;
            // Several sidecars: each value from the first that has one.
            if (!wahl && e->wahl != Wahl::Offen) {
                b.fremd.wahl = e->wahl;
                wahl = true;
            }
            if (!sterne && e->sterne) {
                b.fremd.sterne = e->sterne;
                sterne = true;
            }
            if (!farbe && e->farbe != Farbe::Keine) {
                b.fremd.farbe = e->farbe;
                farbe = true;
            }
        }
    }
}

namespace {

using XmpRuecknahme = detail::Ruecknahme<Begleitaenderung>;

// Where the sidecar of an item lies (its folder resolved); none when the undo may not follow it:
// a .xmp file inside the shoot folder holding the log's folder, outside the log's folder.
std::optional<fs::path> zulaessiger_pfad(const Begleitaenderung& a, const detail::Logort& wo) {
    if (!wo.bekannt || !a.datei.is_absolute() || !ist_xmp_name(a.datei) ||
        (a.vorher && !datei::ist_utf8(*a.vorher)))
        return std::nullopt;
    const fs::path ordner = detail::aufgeloest(a.datei.parent_path());
    if (!detail::im_shooting(wo.basis, wo.ordner, ordner)) return std::nullopt;
    return ordner / a.datei.filename();
}

// The folders of the sidecars the log names: where a killed run's temporary sidecars may lie.
std::set<fs::path> begleitordner(const XmpRuecknahme& rn) {
    std::set<fs::path> ordner;
    if (!rn.wo.bekannt) return ordner;
    for (const Posten<Begleitaenderung>& p : rn.posten)
        if (p.wert) {
            const fs::path o = detail::aufgeloest(p.wert->datei.parent_path());
            if (detail::im_shooting(rn.wo.basis, rn.wo.ordner, o)) ordner.insert(o);
        }
    return ordner;
}

// The sidecar's bytes before the run, read only when they are put back: one sidecar at a time.
// None when they cannot be had (a problem line then).
std::optional<std::string> vorher_holen(const Begleitaenderung& a, const fs::path& pfad,
                                        XmpRuecknahme& rn) {
    if (a.vorher) return a.vorher;
    std::string bytes;
    const datei::Status s = vorher_lesen(rn.wo.ort, *a.vorher_sha256, bytes);
    if (s.ok()) return bytes;
    // Gone or damaged can never come back; anything else may be tried again.
    if (s.code() == std::errc::no_such_file_or_directory || s.code() == std::errc::bad_message ||
        s.code() == std::errc::file_too_large) {
        rn.r.probleme.push_back(problem(pfad, Problemart::XmpVorherFehlt));
    } else {
        rn.fehlgeschlagen(pfad, s.code());
    }
    return std::nullopt;
}

// Counts a sidecar put back, or says why not: one someone else changed meanwhile (veraendert)
// stays as it is; any other failure may pass on a later try.
void melden(const datei::Status& s, std::errc veraendert, const fs::path& pfad, XmpRuecknahme& rn) {
    if (s.ok()) {
        ++rn.r.anzahl;
    } else if (s.code() == veraendert) {
        rn.r.probleme.push_back(problem(pfad, Problemart::XmpVeraendert));
    } else {
        rn.fehlgeschlagen(pfad, s.code());
    }
}

// The sidecar is gone. Created by the run and gone since, or never written: as before the run.
// Removed by someone since: the previous sidecar comes back, replacing nothing.
void fehlenden_zuruecklegen(const Begleitaenderung& a, const fs::path& pfad, XmpRuecknahme& rn) {
    if (!a.vorher && !a.vorher_sha256) return;
    const std::optional<std::string> vorher = vorher_holen(a, pfad, rn);
    if (!vorher) return;
    melden(datei::atomar_anlegen(pfad, *vorher, TEMP_ANHANG), std::errc::file_exists, pfad, rn);
}

// The sidecar is there. It goes back only when it holds, byte for byte, what the run wrote:
// anything else is someone else's writing, and stays.
void vorhandenen_zuruecksetzen(const Begleitaenderung& a, const fs::path& pfad, XmpRuecknahme& rn) {
    std::string jetzt;
    if (const datei::Status s = datei::lesen(pfad, jetzt, BEGLEITER_HOECHSTENS); !s.ok()) {
        if (s.code() == std::errc::file_too_large)
            rn.r.probleme.push_back(problem(pfad, Problemart::XmpVeraendert));
        else
            rn.fehlgeschlagen(pfad, s.code());
        return;
    }
    const std::string jetzt_sha256 = detail::sha256_hex(jetzt);
    // The run never got to it.
    if ((a.vorher && jetzt == *a.vorher) || a.vorher_sha256 == jetzt_sha256) return;
    if (jetzt_sha256 != a.nachher_sha256) {
        rn.r.probleme.push_back(problem(pfad, Problemart::XmpVeraendert));
        return;
    }
    if (a.vorher || a.vorher_sha256) {
        const std::optional<std::string> vorher = vorher_holen(a, pfad, rn);
        if (!vorher) return;
        melden(datei::atomar_ersetzen_falls(pfad, *vorher, jetzt, TEMP_ANHANG),
               std::errc::operation_canceled, pfad, rn);
        return;
    }
    // Created by the run and still as it wrote it: nothing of anyone else's goes with it.
    datei::Status s;
    std::error_code weg;
    fs::remove(pfad, weg);
    if (weg) s = datei::Status::fehler("Entfernen", pfad, weg);
    (void)datei::ordner_sync(pfad.parent_path());
    melden(s, std::errc::operation_canceled, pfad, rn);
}

// Check, then apply: one sidecar of the log back as it was before the run.
void begleiter_zuruecknehmen(const Posten<Begleitaenderung>& p, XmpRuecknahme& rn) {
    const std::optional<fs::path> pfad = p.wert ? zulaessiger_pfad(*p.wert, rn.wo) : std::nullopt;
    if (!pfad) {
        rn.ablehnen(p, p.wert ? p.wert->datei : fs::path());
        return;
    }
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(*pfad, ec);
    if (!fs::exists(status))
        fehlenden_zuruecklegen(*p.wert, *pfad, rn);
    else if (!fs::is_regular_file(status))
        rn.r.probleme.push_back(problem(*pfad, Problemart::XmpVeraendert));
    else
        vorhandenen_zuruecksetzen(*p.wert, *pfad, rn);
}

}  // namespace

RuecknahmeErgebnis xmp_zuruecknehmen(const fs::path& protokoll) {
    XmpRuecknahme rn(protokoll, begleitdateien_lesen(protokoll));
    if (!rn.gelesen) return rn.abschliessen();
    const std::set<fs::path> ordner = begleitordner(rn);
    const detail::Laufsperre sperre(rn.wo.ort, [&] {
        detail::log_reste_entfernen(rn.wo.ort);
        xmp_reste_entfernen(ordner);
    });
    // Backwards: should a crafted or repeated log name one sidecar twice, the oldest bytes win.
    for (auto it = rn.posten.rbegin(); it != rn.posten.rend(); ++it)
        begleiter_zuruecknehmen(*it, rn);
    return rn.abschliessen();
}

}  // namespace culling
