/*
 * Finds out whether the running executable lies in its build folder and derives the data and
 * program folders from that. The answer of als_paket_installiert steers both datenordner() and
 * programmordner(). It is kept in a static, as are the source and data folders, so a later change
 * of the environment does not move them.
 */
#include "plattform/programm.h"

#include <string_view>
#include <system_error>

#include "datei/datei.h"
#include "plattform/system.h"

namespace plattform {

namespace {
// The detour over u8string makes path read the bytes as UTF-8 instead of the platform's narrow
// encoding.
fs::path aus_utf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}
}  // namespace

bool im_bauordner(const fs::path& programmdatei, const fs::path& bauordner) {
    if (programmdatei.empty() || bauordner.empty()) return false;
    std::error_code fehler;
    if (!fs::is_directory(bauordner, fehler)) return false;
    for (fs::path ordner = programmdatei.parent_path(); !ordner.empty();
         ordner = ordner.parent_path()) {
        // On an error equivalent returns false, and the climb goes on with the parent folder.
        if (fs::equivalent(ordner, bauordner, fehler)) return true;
        // The root is its own parent, so without this break the loop would not end.
        if (ordner == ordner.root_path()) break;
    }
    return false;
}

bool als_paket_installiert() {
    static const bool installiert =
        !im_bauordner(datei::programmdatei(), aus_utf8(KADRONA_BAUORDNER));
    return installiert;
}

const fs::path& quellordner() {
    static const fs::path quelle = aus_utf8(KADRONA_QUELLORDNER);
    return quelle;
}

fs::path datenordner(bool installiert, const fs::path& quelle,
                     const std::optional<std::string>& appdata, const fs::path& heim) {
    if (installiert) {
        fs::path wurzel = appdata && !appdata->empty() ? aus_utf8(*appdata) : heim;
        return wurzel / PRODUKT;
    }
    return quelle / "daten";
}

const fs::path& datenordner() {
    static const fs::path daten =
        datenordner(als_paket_installiert(), quellordner(), appdata(), heimordner());
    return daten;
}

fs::path programmordner() {
    if (als_paket_installiert()) {
        const fs::path ordner = datei::programmdatei().parent_path();
        // An unknown executable path counts as installed, because im_bauordner is false for it,
        // but has no folder; the source folder then stands in.
        if (!ordner.empty()) return ordner;
    }
    return quellordner();
}

}  // namespace plattform
