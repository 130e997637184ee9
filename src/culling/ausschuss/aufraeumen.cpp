/*
 * Reads the start time and the number of entries of a run's log, and clears away a reject folder
 * that holds nothing but retired logs and the runs' own leftovers. The clearing keeps a strict
 * order: check each entry, take the lock, create the target, move, remove the emptied folder.
 * Giving up returns an empty path, and up to the first rename the folder's contents are untouched.
 */
#include "culling/ausschuss/aufraeumen.h"

#include <chrono>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "culling/ausschuss/protokoll.h"
#include "datei/datei.h"
#include "datei/namen.h"
#include "texte/texte.h"

namespace culling {

namespace {

bool ziffern(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Expects digits only. protokoll_zeit checks them first and passes at most four, so int cannot
// overflow.
int zahl(std::string_view text) {
    int wert = 0;
    for (char c : text) wert = wert * 10 + (c - '0');
    return wert;
}

bool beginnt_mit(std::string_view text, std::string_view anfang) {
    return text.substr(0, anfang.size()) == anfang;
}

}  // namespace

std::optional<Laufzeit> protokoll_zeit(const fs::path& protokoll) {
    const std::string name = texte::pfad_text(protokoll.filename());
    std::string_view rest = name;
    if (beginnt_mit(rest, XMP_PROTOKOLL_PRAEFIX))
        rest.remove_prefix(std::string_view(XMP_PROTOKOLL_PRAEFIX).size());
    else if (beginnt_mit(rest, PROTOKOLL_PRAEFIX))
        rest.remove_prefix(std::string_view(PROTOKOLL_PRAEFIX).size());
    else
        return std::nullopt;
    // YYYYmmdd_HHMMSS
    if (rest.size() < 15 || rest[8] != '_' || !ziffern(rest.substr(0, 8)) ||
        !ziffern(rest.substr(9, 6)))
        return std::nullopt;
    // "20240307_142530" gives 2024, 3, 7, 14 and 25. The seconds are only required to be digits,
    // and whatever follows the 15 characters is ignored.
    Laufzeit zeit{zahl(rest.substr(0, 4)), zahl(rest.substr(4, 2)), zahl(rest.substr(6, 2)),
                  zahl(rest.substr(9, 2)), zahl(rest.substr(11, 2))};
    // Hour and minute need no lower limit, since digits cannot make a negative number. The day is
    // held to 31 whatever the month.
    if (zeit.monat < 1 || zeit.monat > 12 || zeit.tag < 1 || zeit.tag > 31 || zeit.stunde > 23 ||
        zeit.minute > 59)
        return std::nullopt;
    return zeit;
}

std::size_t protokoll_umfang(const fs::path& protokoll) {
    if (ist_xmp_protokoll(protokoll)) return begleitdateien_lesen(protokoll).posten.size();
    return bewegungen_lesen(protokoll).posten.size();
}

fs::path erledigte_wegraeumen(const fs::path& basis) {
    const fs::path ordner = basis / ORDNER_AUSSORTIERT;
    std::error_code fehler;
    // symlink_status does not follow links, so a symbolic link in place of the folder is refused
    // just like a missing folder.
    if (!fs::is_directory(fs::symlink_status(ordner, fehler))) return {};
    // Besides the retired logs only what the runs keep for themselves may be there: their lock
    // file and the folder of kept sidecar bytes. Both go with the logs.
    std::vector<fs::path> logs, eigene;
    fs::path sperre;
    for (fs::directory_iterator it(ordner, fehler), ende; !fehler && it != ende;
         it.increment(fehler)) {
        const fs::file_status art = it->symlink_status(fehler);
        const std::string name = texte::pfad_text(it->path().filename());
        if (fehler) return {};
        if (fs::is_regular_file(art) && name == LAUFSPERRE) {
            sperre = it->path();
            eigene.push_back(it->path());
        } else if (fs::is_directory(art) && name == XMP_VORHER_ORDNER) {
            eigene.push_back(it->path());
        } else if (fs::is_regular_file(art) && beginnt_mit(name, ERLEDIGT_PRAEFIX)) {
            logs.push_back(it->path());
        } else {
            // A single foreign entry, links included, calls off the whole clearing. Nothing has
            // been moved yet.
            return {};
        }
    }
    // A listing that broke off may have missed foreign entries, so it counts as a refusal. A
    // folder without retired logs is left as it is.
    if (fehler || logs.empty()) return {};
    // Held throughout: a run at work here keeps its shared lock, and then nothing moves.
    datei::Fd gesperrt;
    // Waits zero milliseconds, so a busy folder is given up at once. Without a lock file this step
    // is skipped.
    if (!sperre.empty() && !datei::sperren(sperre, std::chrono::milliseconds(0), gesperrt).ok())
        return {};

    const fs::path ziel = basis / ORDNER_ERLEDIGT;
    fs::create_directory(ziel, fehler);
    // An existing target directory is no error for create_directory and is used again; the second
    // test refuses a symbolic link in its place.
    if (fehler || !fs::is_directory(fs::symlink_status(ziel, fehler))) return {};
    // The lock file and the sidecar folder go last, so a failure among the logs leaves both where
    // they were.
    logs.insert(logs.end(), eigene.begin(), eigene.end());
    for (const fs::path& log : logs) {
        fs::path genommen;
        // The rename itself is the attempt at each numbered name, with no separate look beforehand
        // whether the name is free.
        const datei::Status status = datei::freien_namen_nehmen(
            [&](int n) { return datei::nummeriert(ziel / log.filename(), n); },
            [&](const fs::path& nach) { return datei::umbenennen_ohne_ersetzen(log, nach); },
            genommen);
        // Entries moved before the failure stay in ziel; nothing is rolled back.
        if (!status.ok()) return {};
    }
    (void)datei::ordner_sync(ziel);
    // Empty now; removing an empty folder fails, and so leaves alone, anything put there since.
    fs::remove(ordner, fehler);
    // The outcome of the removal is not examined: ziel is returned even if the folder had to stay.
    return ziel;
}

}  // namespace culling
