/*
 * Helpers for the undo logs: they settle the base folder, read a list out of a log, compare and
 * resolve paths, find logs by prefix and put finished ones aside. A log whose content is unusable
 * goes straight from protokoll_liste_lesen to protokoll_ablegen, while one that cannot be read
 * stays in place. Both collect their failures in the caller's RuecknahmeErgebnis.
 */
#include "protokoll_intern.h"

#include <algorithm>

#include "datei/datei.h"
#include "datei/json.h"
#include "datei/text.h"
#include "texte/texte.h"

namespace culling::detail {

// basis is written even when an error is returned, so it may be used only after ok(). Normalising
// works on the text alone: "a/../b" loses its detour, links are not resolved.
datei::Status log_basis(const fs::path& basisordner, fs::path& basis) {
    std::error_code ec;
    basis = fs::absolute(basisordner, ec).lexically_normal();
    if (ec) return datei::Status::fehler("Ordner pruefen", basisordner, ec);
    if (!datei::ist_utf8(texte::pfad_text(basis)))
        return datei::Status::fehler("Protokoll anlegen", basis,
                                     std::make_error_code(std::errc::illegal_byte_sequence));
    return {};
}

// No value means the log could not be used and r.probleme says why. An empty array means a valid
// log without that key, which is no error.
std::optional<nlohmann::json> protokoll_liste_lesen(const fs::path& protokoll,
                                                    const std::string& schluessel,
                                                    std::uintmax_t hoechstens,
                                                    RuecknahmeErgebnis& r) {
    std::string text;
    if (const datei::Status s = datei::lesen(protokoll, text, hoechstens); !s.ok()) {
        // Not read at all (gone, no permission, too large): left exactly as it is.
        r.probleme.push_back("Protokoll nicht lesbar: " + s.code().message());
        return std::nullopt;
    }
    std::string grund;
    std::optional<nlohmann::json> inhalt = datei::json_lesen(text, &grund);
    if (inhalt && !inhalt->is_object()) grund = "kein JSON-Objekt";
    if (inhalt && inhalt->is_object() && inhalt->contains(schluessel) &&
        !(*inhalt)[schluessel].is_array())
        grund = schluessel + " ist keine Liste";
    // An empty inhalt counts as failure by itself, whether or not the parser filled in grund.
    if (!inhalt || !grund.empty()) {
        // Its content can never restore anything; it must not hide the older logs.
        r.probleme.push_back("Protokoll nicht lesbar: " + grund);
        protokoll_ablegen(protokoll, r);
        return std::nullopt;
    }
    if (!inhalt->contains(schluessel)) return nlohmann::json::array();
    return std::move((*inhalt)[schluessel]);
}

std::string name_von(const fs::path& pfad) { return texte::pfad_text(pfad.filename()); }

std::string problem(const fs::path& datei, const std::error_code& fehler) {
    return name_von(datei) + ": " + fehler.message();
}

// Compares text only, so both paths must have the same form: one absolute and one relative give an
// empty rest and false. For /a/b, the path /a/b/c leaves "c" (inside) and /a/x leaves "../x"
// (outside). The folder itself leaves "." and counts as inside.
bool innerhalb(const fs::path& ordner, const fs::path& pfad) {
    const fs::path rest = pfad.lexically_relative(ordner);
    return !rest.empty() && *rest.begin() != "..";
}

// Returns an empty path when the folder cannot be resolved. Each leading part is checked first,
// because weakly_canonical resolves only what exists and would keep a dangling link as if it were
// a plain name.
fs::path aufgeloester_ordner(const fs::path& ordner) {
    fs::path teil;
    for (const fs::path& stueck : ordner) {
        teil /= stueck;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(teil, ec);
        if (!fs::exists(status)) break;
        // symlink_status looks at the link itself, exists follows it: a link whose target is
        // missing passes the first test and fails the second.
        if (fs::is_symlink(status) && !fs::exists(teil, ec)) return {};
    }
    std::error_code ec;
    fs::path aufgeloest = fs::weakly_canonical(ordner, ec);
    return ec ? fs::path{} : aufgeloest;
}

std::vector<fs::path> protokolle_mit_praefix(const fs::path& basisordner,
                                             std::string_view praefix_text) {
    const fs::path ordner = basisordner / ORDNER_AUSSORTIERT;
    std::vector<fs::path> protokolle;
    std::error_code fehler;
    if (!fs::is_directory(ordner, fehler)) return protokolle;
    const std::string praefix(praefix_text);
    const std::string endung = ".json";
    for (fs::directory_iterator it(ordner, fehler), ende; !fehler && it != ende;
         it.increment(fehler)) {
        const std::string name = texte::pfad_text(it->path().filename());
        // The length test keeps prefix and ending from sharing characters: with the prefix "x.js"
        // the name "x.json" would pass both other tests.
        if (name.size() < praefix.size() + endung.size() || !name.starts_with(praefix) ||
            !name.ends_with(endung))
            continue;
        std::error_code status_fehler;
        // symlink_status does not follow links, so a link to a log is left out.
        if (!fs::is_regular_file(it->symlink_status(status_fehler))) continue;
        protokolle.push_back(it->path());
    }
    // Descending by plain character order of the names. This is newest first only if what follows
    // the prefix sorts by time, with numbers of equal width: "p_9" comes before "p_10".
    std::sort(protokolle.begin(), protokolle.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().native() > b.filename().native();
    });
    return protokolle;
}

void protokoll_ablegen(const fs::path& protokoll, RuecknahmeErgebnis& r) {
    const fs::path wunsch = protokoll.parent_path() / (std::string(ERLEDIGT_PRAEFIX) +
                                                       texte::pfad_text(protokoll.filename()));
    datei::Status s;
    // Another program can take the free name before the rename, which never replaces a file. Only
    // that case is worth a new name and another try; any other error ends the loop.
    for (int versuch = 0; versuch < VERSUCHE; ++versuch) {
        const fs::path ziel = datei::freier_name(wunsch);
        s = datei::umbenennen_ohne_ersetzen(protokoll, ziel);
        if (s.ok()) {
            r.erledigt = ziel;
            (void)datei::ordner_sync(protokoll.parent_path());
            return;
        }
        if (s.code() != std::errc::file_exists) break;
    }
    // Reached when no try succeeded: the log keeps its old name and r.erledigt is not set here.
    r.probleme.push_back(problem(protokoll, s.code()));
}

}  // namespace culling::detail
