/*
 * Rebuilds the shots that earlier move runs took away, from the move logs of the reject folders.
 * Items are filtered by target and origin, paired into shots under their old names, then mapped to
 * where the files lie now. One set of main files spans all folders and logs, so a file named twice
 * counts for the log read first, the newest within a folder.
 */
#include "culling/ausschuss/referenz.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "culling/ausschuss/intern/protokoll_intern.h"
#include "culling/ausschuss/protokoll.h"

namespace culling {

namespace {

// Takes a path relative to the base: given an absolute one, a shoot that itself lies below a
// folder of this name would lose all its shots. Whole components are compared.
bool in_aussortiert(const fs::path& von_basis) {
    return std::any_of(von_basis.begin(), von_basis.end(),
                       [](const fs::path& teil) { return teil == ORDNER_AUSSORTIERT; });
}

// The reject folders whose logs may name shots of this check.
std::vector<fs::path> ausschussordner(const fs::path& basis, bool rekursiv) {
    std::vector<fs::path> ordner;
    std::error_code ec;
    if (fs::is_directory(basis / ORDNER_AUSSORTIERT, ec))
        ordner.push_back(basis / ORDNER_AUSSORTIERT);
    if (!rekursiv) return ordner;
    fs::recursive_directory_iterator it(basis, fs::directory_options::skip_permission_denied, ec);
    // An error while walking ends the loop; the folders found until then still count.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code fehler;
        if (!it->is_directory(fehler) || it->is_symlink(fehler)) continue;
        if (it->path().filename() != ORDNER_AUSSORTIERT) continue;
        it.disable_recursion_pending();
        // The base's own reject folder is in the list already.
        if (it->path().parent_path() != basis) ordner.push_back(it->path());
    }
    return ordner;
}

}  // namespace

std::vector<Aufnahme> aussortierte_aufnahmen(const fs::path& ordner, bool rekursiv) {
    std::vector<Aufnahme> referenz;
    const fs::path basis = detail::aufgeloest(ordner);
    if (basis.empty()) return referenz;
    std::set<fs::path> gesehen;
    for (const fs::path& aus : ausschussordner(basis, rekursiv)) {
        const fs::path aus_echt = detail::aufgeloest(aus);
        for (const fs::path& protokoll : protokolle_finden(aus.parent_path())) {
            // Shots are formed from the names they had in the folder, as the check that moved
            // them formed them; a partner renamed on the way keeps its main file.
            std::map<fs::path, fs::path> ziel_von;
            std::vector<fs::path> herkunft;
            for (const Posten<Bewegung>& posten : bewegungen_lesen(protokoll).posten) {
                if (!posten.wert) continue;
                const Bewegung& b = *posten.wert;
                if (!b.von.is_absolute() || !b.nach.is_absolute()) continue;
                if (!(ist_bild(b.nach) || ist_raw(b.nach))) continue;
                // Both sides are resolved, so a reject folder reached through a link still
                // matches.
                if (detail::aufgeloest(b.nach.parent_path()) != aus_echt) continue;
                const fs::path von_ordner = detail::aufgeloest(b.von.parent_path());
                // A file from basis/tag1 counts only with rekursiv; one from
                // basis/tag1/aussortiert never does.
                const bool im_umfang =
                    von_ordner == basis || (rekursiv && detail::innerhalb(basis, von_ordner) &&
                                            !in_aussortiert(von_ordner.lexically_relative(basis)));
                if (!im_umfang) continue;
                // Paired with every file of its shot, also those gone meanwhile: a partner left
                // alone in the reject folder is no shot of its own.
                herkunft.push_back(b.von);
                std::error_code ec;
                // symlink_status does not follow links, so a link at the target is not taken for
                // the photo.
                if (fs::is_regular_file(fs::symlink_status(b.nach, ec)))
                    ziel_von.emplace(b.von, b.nach);
            }
            for (const Aufnahme& a : paare_bilden(herkunft)) {
                const auto haupt = ziel_von.find(a.bild);
                // The main file is gone: its remaining partners are dropped with it.
                if (haupt == ziel_von.end()) continue;
                if (!gesehen.insert(haupt->second).second) continue;
                Aufnahme r;
                r.bild = haupt->second;
                for (const fs::path& p : a.partner)
                    if (const auto it = ziel_von.find(p); it != ziel_von.end())
                        r.partner.push_back(it->second);
                referenz.push_back(std::move(r));
            }
        }
    }
    // Makes the order independent of how folders and logs were visited.
    std::sort(referenz.begin(), referenz.end(),
              [](const Aufnahme& a, const Aufnahme& b) { return a.bild < b.bild; });
    return referenz;
}

}  // namespace culling
