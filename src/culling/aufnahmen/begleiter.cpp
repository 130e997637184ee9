/*
 * Names new sidecars for a shot and finds those already beside its files. Both work from the table
 * STILE: naming uses the row asked for, searching tries each row. The search reads folders through
 * an Ordnerinhalt owned by the caller, which keeps each listing and matches names in lower case.
 * For a move, begleiter_der_aufnahme first narrows the shot to files that exist and then searches
 * beside those.
 */
#include "culling/aufnahmen/begleiter.h"

#include "datei/datei.h"
#include "texte/texte.h"

namespace culling {

const std::multimap<std::string, fs::path>& Ordnerinhalt::von(const fs::path& ordner) {
    auto it = ordner_.find(ordner);
    if (it != ordner_.end()) return it->second;
    // The entry is made before listing, so an unreadable folder is remembered as empty and not
    // tried again. Changes on disk after the listing are not seen by this object. References
    // handed out stay valid as other folders are added, since map nodes do not move.
    std::multimap<std::string, fs::path>& inhalt = ordner_[ordner];
    std::error_code fehler;
    for (fs::directory_iterator d(ordner, fehler), ende; !fehler && d != ende; d.increment(fehler))
        inhalt.emplace(name_klein(texte::pfad_text(d->path().filename())), d->path());
    return inhalt;
}

std::set<fs::path> Ordnerinhalt::ordner() const {
    std::set<fs::path> alle;
    for (const auto& [o, inhalt] : ordner_) alle.insert(o);
    return alle;
}

bool ist_xmp_name(const fs::path& pfad) {
    return name_klein(texte::pfad_text(pfad.extension())) == ".xmp";
}

namespace {

const Begleitstil STILE[] = {
    {XmpStil::Adobe, "adobe",
     [](const fs::path& datei) {
         return datei.parent_path() / datei::name_plus(datei.stem(), ".xmp");
     },
     false, "a_xmp_stil_adobe"},
    {XmpStil::Voll, "voll", [](const fs::path& datei) { return datei::name_plus(datei, ".xmp"); },
     true, "a_xmp_stil_voll"},
};

}  // namespace

std::span<const Begleitstil> begleitstile() { return STILE; }

const Begleitstil& begleitstil(XmpStil stil) {
    for (const Begleitstil& s : STILE)
        if (s.stil == stil) return s;
    // A value without a row gets the first one, so there is always something to refer to.
    return STILE[0];
}

std::string_view xmp_stil_name(XmpStil stil) { return begleitstil(stil).name; }

std::optional<XmpStil> xmp_stil_aus(std::string_view name) {
    for (const Begleitstil& s : STILE)
        if (s.name == name) return s.stil;
    return std::nullopt;
}

std::vector<fs::path> neue_begleiter(const std::vector<fs::path>& dateien, XmpStil stil) {
    const Begleitstil& s = begleitstil(stil);
    std::vector<fs::path> neu;
    // A naming with one sidecar per file turns an empty list into an empty result; the shared one
    // takes front() and needs at least one file.
    if (s.je_datei) {
        for (const fs::path& datei : dateien) neu.push_back(s.begleiter(datei));
        return neu;
    }
    // One shared sidecar, named after the RAW: that is the file such tools develop.
    fs::path basis = dateien.front();
    for (const fs::path& datei : dateien)
        if (ist_raw(datei)) {
            basis = datei;
            break;
        }
    neu.push_back(s.begleiter(basis));
    return neu;
}

std::vector<fs::path> vorhandene_begleiter(const std::vector<fs::path>& dateien,
                                           Ordnerinhalt& inhalt) {
    // The set sorts and merges: IMG_1.jpg and IMG_1.CR3 both lead to img_1.xmp, which is returned
    // once.
    std::set<fs::path> gefunden;
    for (const fs::path& datei : dateien) {
        const auto& im_ordner = inhalt.von(datei.parent_path());
        for (const Begleitstil& stil : STILE) {
            // A range, because names that differ only in case, such as a.xmp and A.XMP, share one
            // key.
            const auto [von, bis] = im_ordner.equal_range(
                name_klein(texte::pfad_text(stil.begleiter(datei).filename())));
            for (auto it = von; it != bis; ++it) gefunden.insert(it->second);
        }
    }
    return {gefunden.begin(), gefunden.end()};
}

std::vector<fs::path> vorhandene_dateien(const Aufnahme& aufnahme) {
    std::vector<fs::path> dateien;
    for (const fs::path& roh : aufnahme.alle_dateien()) {
        std::error_code ec;
        // One absolute, normalised spelling per file, so "a/./b.jpg" and "a/b.jpg" lead to the
        // same folder key in Ordnerinhalt.
        const fs::path datei = fs::absolute(roh, ec).lexically_normal();
        if (!ec && datei::vorhanden(datei)) dateien.push_back(datei);
    }
    return dateien;
}

std::vector<fs::path> begleiter_der_aufnahme(const Aufnahme& aufnahme, Ordnerinhalt& inhalt) {
    return vorhandene_begleiter(vorhandene_dateien(aufnahme), inhalt);
}

}  // namespace culling
