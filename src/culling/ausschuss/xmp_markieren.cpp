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
Planung planen(const fs::path& pfad, Aenderung& a, std::vector<Problem>& probleme,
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

}  // namespace

XmpErgebnis xmp_markieren(const std::vector<Bewertung>& bewertungen, const fs::path& basisordner,
                          XmpStil stil, bool nur_markierte) {
    XmpErgebnis e;
    std::error_code ec;
    fs::path basis;
    e.status = detail::log_basis(basisordner, basis);
    if (!e.status.ok()) return e;

    // Only what the undo may touch is changed: sidecars inside the folder, outside its log folder.
    const fs::path basis_echt = detail::aufgeloest(basis);
    auto im_ordner = [&](const fs::path& pfad) {
        return detail::im_shooting(basis_echt, basis_echt / ORDNER_AUSSORTIERT,
                                   detail::aufgeloest(pfad.parent_path()));
    };

    // The reject folder, made with the first change: the runs' lock, the previous bytes and the log
    // go there.
    const fs::path ordner = basis / ORDNER_AUSSORTIERT;
    std::optional<detail::Laufsperre> sperre;
    Ordnerinhalt inhalt;
    auto ausschuss_bereit = [&] {
        if (sperre) return true;
        fs::create_directories(ordner, ec);
        if (ec || !fs::is_directory(ordner, ec)) {
            e.status =
                datei::Status::fehler("Ordner anlegen", ordner,
                                      ec ? ec : std::make_error_code(std::errc::not_a_directory));
            return false;
        }
        sperre.emplace(ordner, [&] {
            detail::log_reste_entfernen(ordner);
            xmp_reste_entfernen(inhalt.ordner());
        });
        return true;
    };
    const Ablegen ablegen = [&](std::string_view bytes, std::string& sha256) {
        if (!ausschuss_bereit()) return false;
        e.status = vorher_ablegen(ordner, bytes, sha256);
        return e.status.ok();
    };

    // First everything is read and worked out; only the previous bytes are kept aside yet.
    std::vector<Aenderung> aenderungen;
    std::set<fs::path> geplant;
    std::set<std::size_t> erledigt;  // shots whose sidecars carry the marks
    for (std::size_t i = 0; i < bewertungen.size(); ++i) {
        const Bewertung& b = bewertungen[i];
        const detail::XmpMarken marken =
            detail::xmp_marken(b.aussortieren || !nur_markierte, b.entscheidung);
        if (marken.empty()) continue;  // nothing to hand on: its sidecars stay as they are
        const std::vector<fs::path> dateien = vorhandene_dateien(b.aufnahme);
        if (dateien.empty()) continue;  // removed by hand: nothing to mark
        std::vector<fs::path> begleiter = vorhandene_begleiter(dateien, inhalt);
        const bool neu = begleiter.empty();
        if (neu) begleiter = neue_begleiter(dateien, stil);
        for (const fs::path& pfad : begleiter) {
            if (!geplant.insert(pfad).second) continue;
            if (!im_ordner(pfad)) {
                e.probleme.push_back(problem(pfad, Problemart::XmpAusserhalb));
                continue;
            }
            if (!datei::ist_utf8(texte::pfad_text(pfad))) {
                e.probleme.push_back(
                    problem(pfad, std::make_error_code(std::errc::illegal_byte_sequence)));
                continue;
            }
            Aenderung a;
            a.aufnahme = i;
            a.marken = marken;
            if (neu) {
                a.eintrag.datei = pfad;
                const std::string neu_text = detail::xmp_neu(marken);
                if (neu_text.empty()) {
                    e.probleme.push_back(problem(pfad, Problemart::XmpKeinXmp));
                    continue;
                }
                a.eintrag.nachher_sha256 = detail::sha256_hex(neu_text);
                aenderungen.push_back(std::move(a));
                continue;
            }
            switch (planen(pfad, a, e.probleme, ablegen)) {
                case Planung::Aenderung:
                    aenderungen.push_back(std::move(a));
                    break;
                case Planung::SchonMarkiert:
                    ++e.schon_markiert;
                    erledigt.insert(i);
                    break;
                case Planung::Problem:
                    break;
                case Planung::Abbruch:
                    return e;  // e.status says why; nothing was written
            }
        }
    }

    if (!aenderungen.empty()) {
        if (!ausschuss_bereit()) return e;
        std::vector<const Begleitaenderung*> eintraege;
        for (const Aenderung& a : aenderungen) eintraege.push_back(&a.eintrag);
        if (datei::Status s =
                xmp_protokoll_schreiben(ordner, basis, xmp_stil_name(stil), eintraege, e.protokoll);
            !s.ok()) {
            e.status = std::move(s);
            return e;
        }
    }

    for (const Aenderung& a : aenderungen) {
        const fs::path& pfad = a.eintrag.datei;
        const bool vorher = a.eintrag.vorher_sha256.has_value();
        const datei::Status s = markieren(a.eintrag, a.marken);
        if (s.ok()) {
            ++(vorher ? e.geaendert : e.angelegt);
            erledigt.insert(a.aufnahme);
        } else if (s.code() == std::errc::operation_canceled ||
                   s.code() == std::errc::file_exists) {
            // Another program wrote it between reading and now: its bytes stay.
            e.probleme.push_back(problem(pfad, Problemart::XmpInzwischen));
        } else if (s.code() == std::errc::state_not_recoverable) {
            e.probleme.push_back(problem(pfad, Problemart::XmpVerlust));
        } else {
            e.probleme.push_back(problem(pfad, s.code()));
        }
    }
    e.aufnahmen = static_cast<int>(erledigt.size());
    for (const std::size_t i : erledigt) e.entschieden += !bewertungen[i].entscheidung.leer();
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

RuecknahmeErgebnis xmp_zuruecknehmen(const fs::path& protokoll) {
    RuecknahmeErgebnis r;
    Protokollinhalt<Begleitaenderung> inhalt = begleitdateien_lesen(protokoll);
    if (inhalt.problem) {
        r.probleme.push_back(std::move(*inhalt.problem));
        // Its content can never restore anything; it must not hide the older logs.
        if (inhalt.unbrauchbar) protokoll_ablegen(protokoll, r);
        return r;
    }

    std::error_code fehler;
    const fs::path ort = fs::absolute(protokoll, fehler).lexically_normal().parent_path();
    const fs::path ordner = fs::canonical(ort, fehler);
    // Sidecars are written only inside the folder that holds the log's folder.
    const fs::path basis = detail::aufgeloest(ort.parent_path());
    std::set<fs::path> begleitordner;
    for (const Posten<Begleitaenderung>& p : inhalt.posten)
        if (p.wert && !fehler) {
            const fs::path o = detail::aufgeloest(p.wert->datei.parent_path());
            if (detail::im_shooting(basis, ordner, o)) begleitordner.insert(o);
        }
    const detail::Laufsperre sperre(ort, [&] {
        detail::log_reste_entfernen(ort);
        xmp_reste_entfernen(begleitordner);
    });
    int offen = 0;  // items that failed and can be tried again
    // Backwards: should a crafted or repeated log name one sidecar twice, the oldest bytes win.
    for (auto it = inhalt.posten.rbegin(); it != inhalt.posten.rend(); ++it) {
        const std::optional<Begleitaenderung>& e = it->wert;
        auto ungueltig = [&] {
            r.probleme.push_back({.art = Problemart::UngueltigerPosten,
                                  .datei = e ? e->datei : fs::path(),
                                  .detail = it->text});
        };
        if (!e || fehler || !e->datei.is_absolute() || !ist_xmp_name(e->datei) ||
            (e->vorher && !datei::ist_utf8(*e->vorher))) {
            ungueltig();
            continue;
        }
        const fs::path ziel_ordner = detail::aufgeloest(e->datei.parent_path());
        if (!detail::im_shooting(basis, ordner, ziel_ordner)) {
            ungueltig();
            continue;
        }
        const fs::path pfad = ziel_ordner / e->datei.filename();
        const bool hatte_vorher = e->vorher || e->vorher_sha256;
        // The previous bytes, read only when they are put back: one sidecar at a time.
        std::optional<std::string> vorher = e->vorher;
        auto vorher_holen = [&] {
            if (vorher) return true;
            std::string bytes;
            const datei::Status s = vorher_lesen(ort, *e->vorher_sha256, bytes);
            if (s.ok()) {
                vorher = std::move(bytes);
                return true;
            }
            // Gone or damaged can never come back; anything else may be tried again.
            if (s.code() == std::errc::no_such_file_or_directory ||
                s.code() == std::errc::bad_message || s.code() == std::errc::file_too_large) {
                r.probleme.push_back(problem(pfad, Problemart::XmpVorherFehlt));
            } else {
                r.probleme.push_back(problem(pfad, s.code()));
                ++offen;
            }
            return false;
        };
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(pfad, ec);
        if (!fs::exists(status)) {
            // Created by the run and gone since, or never written: as before the run.
            if (!hatte_vorher) continue;
            // Removed by someone since: the previous sidecar comes back, replacing nothing.
            if (!vorher_holen()) continue;
            const datei::Status s = datei::atomar_anlegen(pfad, *vorher, TEMP_ANHANG);
            if (s.ok()) {
                ++r.anzahl;
            } else if (s.code() == std::errc::file_exists) {
                r.probleme.push_back(problem(pfad, Problemart::XmpVeraendert));
            } else {
                r.probleme.push_back(problem(pfad, s.code()));
                ++offen;
            }
            continue;
        }
        if (!fs::is_regular_file(status)) {
            r.probleme.push_back(problem(pfad, Problemart::XmpVeraendert));
            continue;
        }
        std::string jetzt;
        if (const datei::Status s = datei::lesen(pfad, jetzt, BEGLEITER_HOECHSTENS); !s.ok()) {
            if (s.code() == std::errc::file_too_large) {
                r.probleme.push_back(problem(pfad, Problemart::XmpVeraendert));
            } else {
                r.probleme.push_back(problem(pfad, s.code()));
                ++offen;
            }
            continue;
        }
        const std::string jetzt_sha256 = detail::sha256_hex(jetzt);
        // The run never got to it.
        if ((e->vorher && jetzt == *e->vorher) || e->vorher_sha256 == jetzt_sha256) continue;
        if (jetzt_sha256 != e->nachher_sha256) {
            r.probleme.push_back(problem(pfad, Problemart::XmpVeraendert));
            continue;
        }
        datei::Status s;
        if (hatte_vorher) {
            if (!vorher_holen()) continue;
            s = datei::atomar_ersetzen_falls(pfad, *vorher, jetzt, TEMP_ANHANG);
        } else {
            // Ours, byte for byte as the run wrote it: nothing of anyone else's goes with it.
            std::error_code weg;
            fs::remove(pfad, weg);
            if (weg) s = datei::Status::fehler("Entfernen", pfad, weg);
            (void)datei::ordner_sync(pfad.parent_path());
        }
        if (s.ok()) {
            ++r.anzahl;
        } else if (s.code() == std::errc::operation_canceled) {
            r.probleme.push_back(problem(pfad, Problemart::XmpVeraendert));
        } else {
            r.probleme.push_back(problem(pfad, s.code()));
            ++offen;
        }
    }
    if (offen == 0) protokoll_ablegen(protokoll, r);
    return r;
}

}  // namespace culling
