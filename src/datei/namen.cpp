/*
 * Searches for a free file name by trying candidates until a claim settles the matter. mit_anhang
 * and nummeriert leave the name unnumbered for n = 0, so a search built on them starts with the
 * plain name. belegt gives a claim that merely looks the one answer that moves the search on.
 */
#include "datei/namen.h"

#include <string>
#include <system_error>

#include "datei/datei.h"

namespace datei {

Status freien_namen_nehmen(const std::function<fs::path(int)>& name,
                           const std::function<Status(const fs::path&)>& nehmen, fs::path& genommen,
                           int versuche) {
    genommen.clear();
    // Remains the answer when versuche is 0 or less and the loop never runs.
    Status s = Status::fehler("Freien Namen suchen", genommen,
                              std::make_error_code(std::errc::file_exists));
    for (int n = 0; n < versuche; ++n) {
        genommen = name(n);
        s = nehmen(genommen);
        if (s.code() != std::errc::file_exists) return s;
    }
    return s;
}

fs::path mit_anhang(const fs::path& datei, std::string_view anhang, int n) {
    if (n <= 0) return name_plus(datei, anhang);
    std::string mit_zahl(anhang);
    mit_zahl += '_';
    mit_zahl += std::to_string(n);
    return name_plus(datei, mit_zahl);
}

fs::path nummeriert(const fs::path& ziel, int n) {
    if (n <= 0) return ziel;
    // stem() drops just the last extension: "a.tar.gz" with n = 2 becomes "a.tar_2.gz".
    fs::path kandidat = ziel.parent_path() / ziel.stem();
    kandidat += "_";
    kandidat += std::to_string(n);
    kandidat += ziel.extension();
    return kandidat;
}

Status belegt(const fs::path& pfad) {
    return Status::fehler("Namen belegen", pfad, std::make_error_code(std::errc::file_exists));
}

}  // namespace datei
