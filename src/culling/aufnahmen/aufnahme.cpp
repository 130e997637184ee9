/*
 * Turns photo files into shots. bilder_sammeln gathers the regular files of a folder, leaves out
 * whatever lies in a reject folder, and hands the list to paare_bilden, which groups files by
 * directory and case-blind stem and sorts the result by path. Extension tests, grouping and
 * sorting go through one lower-case function, so names are treated alike at each step. Nothing is
 * kept between calls.
 */
#include "culling/aufnahmen/aufnahme.h"
#include "texte/texte.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <tuple>

#include <utf8proc.h>

namespace culling {

namespace {

// Lower case for comparing names: Unicode-aware for UTF-8, bytes that are no valid UTF-8
// (Linux allows them in names) are kept as they are.
std::string klein(const std::string& text) {
    std::string aus;
    aus.reserve(text.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t rest = static_cast<utf8proc_ssize_t>(text.size());
    while (rest > 0) {
        utf8proc_int32_t zeichen = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p, rest, &zeichen);
        // No valid sequence starts at p: one byte is copied and skipped, so the loop still
        // advances and rest reaches 0.
        if (n <= 0) {
            aus.push_back(static_cast<char>(*p));
            ++p;
            --rest;
            continue;
        }
        // Lower-casing can change the encoded length, so m bytes are appended while p moves on by
        // n. Four bytes are the most a code point takes in UTF-8.
        utf8proc_uint8_t puffer[4];
        const utf8proc_ssize_t m = utf8proc_encode_char(utf8proc_tolower(zeichen), puffer);
        aus.append(reinterpret_cast<const char*>(puffer), static_cast<std::size_t>(m));
        p += n;
        rest -= n;
    }
    return aus;
}

// The path as UTF-8 bytes on Windows, as the native bytes on Linux: never throws for names
// that the local code page cannot represent.
using texte::pfad_text;

bool endung_in(const fs::path& pfad, const std::vector<std::string>& endungen) {
    // extension() keeps the dot, as the lists do: "IMG_1.JPG" is looked up as ".jpg". The lists
    // must hold lower-case entries to match.
    const std::string endung = klein(pfad_text(pfad.extension()));
    return std::find(endungen.begin(), endungen.end(), endung) != endungen.end();
}

// Compares whole path components, case included: "x/aussortiert/a.jpg" matches,
// "x/aussortiert2/a.jpg" does not.
bool liegt_in_aussortiert(const fs::path& pfad) {
    return std::any_of(pfad.begin(), pfad.end(),
                       [](const fs::path& teil) { return teil == ORDNER_AUSSORTIERT; });
}

// Ignoring case; the raw bytes break ties so that the order never depends on the listing.
bool nach_name(const fs::path& a, const fs::path& b) {
    const std::string na = pfad_text(a.filename()), nb = pfad_text(b.filename());
    // The tuples refer to the temporaries from klein, which live only to the end of this
    // expression; stored in variables, the tuples would dangle.
    return std::forward_as_tuple(klein(na), na) < std::forward_as_tuple(klein(nb), nb);
}

}  // namespace

std::vector<fs::path> Aufnahme::alle_dateien() const {
    std::vector<fs::path> alle{bild};
    alle.insert(alle.end(), partner.begin(), partner.end());
    return alle;
}

std::string name_klein(const std::string& text) { return klein(text); }

std::string Aufnahme::name() const { return pfad_text(bild.filename()); }

bool ist_bild(const fs::path& pfad) { return endung_in(pfad, ENDUNGEN_BILD); }
bool ist_raw(const fs::path& pfad) { return endung_in(pfad, ENDUNGEN_RAW); }

std::vector<Aufnahme> paare_bilden(const std::vector<fs::path>& dateien) {
    struct Gruppe {
        std::vector<fs::path> bilder, raws;
    };
    std::map<std::string, Gruppe> gruppen;
    for (const auto& datei : dateien) {
        const bool bild = ist_bild(datei);
        if (!bild && !ist_raw(datei)) continue;
        // "a/IMG_1.JPG" and "a/img_1.cr3" both give "a|img_1" and become one shot. The folder part
        // keeps its case, so folders that differ only in case stay apart.
        const std::string schluessel =
            pfad_text(datei.parent_path()) + "|" + klein(pfad_text(datei.stem()));
        auto& gruppe = gruppen[schluessel];
        (bild ? gruppe.bilder : gruppe.raws).push_back(datei);
    }
    std::vector<Aufnahme> aufnahmen;
    aufnahmen.reserve(gruppen.size());
    for (auto& [schluessel, g] : gruppen) {
        std::sort(g.bilder.begin(), g.bilder.end(), nach_name);
        std::sort(g.raws.begin(), g.raws.end(), nach_name);
        // Images go before RAWs, so bild is a RAW only when the group has no image: IMG_1.CR2,
        // IMG_1.png and IMG_1.jpg give bild IMG_1.jpg with partners IMG_1.png and IMG_1.CR2.
        // front() has an element because a group is created only when a file is put into it.
        std::vector<fs::path> alle = std::move(g.bilder);
        alle.insert(alle.end(), g.raws.begin(), g.raws.end());
        Aufnahme a;
        a.bild = alle.front();
        a.partner.assign(alle.begin() + 1, alle.end());
        aufnahmen.push_back(std::move(a));
    }
    // Lower-cases each path once instead of in each comparison, and sorts small text and index
    // pairs. Equal texts are decided by the path itself.
    std::vector<std::pair<std::string, std::size_t>> ordnung;
    ordnung.reserve(aufnahmen.size());
    for (std::size_t i = 0; i < aufnahmen.size(); ++i)
        ordnung.emplace_back(klein(pfad_text(aufnahmen[i].bild)), i);
    std::sort(ordnung.begin(), ordnung.end(), [&](const auto& a, const auto& b) {
        return std::tie(a.first, aufnahmen[a.second].bild) <
               std::tie(b.first, aufnahmen[b.second].bild);
    });
    std::vector<Aufnahme> sortiert;
    sortiert.reserve(aufnahmen.size());
    // Moving has to wait until the sort is done, because the comparison reads the paths in
    // aufnahmen.
    for (const auto& [text, i] : ordnung) sortiert.push_back(std::move(aufnahmen[i]));
    return sortiert;
}

std::vector<Aufnahme> bilder_sammeln(const fs::path& ordner, bool rekursiv) {
    std::vector<fs::path> dateien;
    // A chosen folder that itself lies in a reject folder yields nothing.
    if (liegt_in_aussortiert(ordner)) return {};
    std::error_code ec;
    auto aufnehmen = [&](const fs::directory_entry& eintrag) {
        // Separate from ec, so a file whose status cannot be read is skipped without ending the
        // walk. An error in ec does end it, and what was gathered until then is still paired.
        std::error_code fehler;
        if (eintrag.is_regular_file(fehler) && !liegt_in_aussortiert(eintrag.path()))
            dateien.push_back(eintrag.path());
    };
    if (rekursiv) {
        fs::recursive_directory_iterator it(ordner, fs::directory_options::skip_permission_denied,
                                            ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code fehler;
            if (it->is_directory(fehler) && it->path().filename() == "aussortiert") {
                // Spares listing the reject folder at all. It must come before the increment,
                // which is the step that would descend.
                it.disable_recursion_pending();
                continue;
            }
            aufnehmen(*it);
        }
    } else {
        fs::directory_iterator it(ordner, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) aufnehmen(*it);
    }
    return paare_bilden(dateien);
}

}  // namespace culling
