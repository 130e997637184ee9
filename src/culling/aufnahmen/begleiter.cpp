#include "culling/aufnahmen/begleiter.h"

#include "datei/datei.h"
#include "texte/texte.h"

namespace culling {

const std::multimap<std::string, fs::path>& Ordnerinhalt::von(const fs::path& ordner) {
    auto it = ordner_.find(ordner);
    if (it != ordner_.end()) return it->second;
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

std::vector<fs::path> vorhandene_begleiter(const std::vector<fs::path>& dateien,
                                           Ordnerinhalt& inhalt) {
    std::set<fs::path> gefunden;
    for (const fs::path& datei : dateien) {
        const auto& im_ordner = inhalt.von(datei.parent_path());
        for (const fs::path& teil : {datei.stem(), datei.filename()}) {
            const auto [von, bis] =
                im_ordner.equal_range(name_klein(texte::pfad_text(teil)) + ".xmp");
            for (auto it = von; it != bis; ++it) gefunden.insert(it->second);
        }
    }
    return {gefunden.begin(), gefunden.end()};
}

std::vector<fs::path> vorhandene_dateien(const Aufnahme& aufnahme) {
    std::vector<fs::path> dateien;
    for (const fs::path& roh : aufnahme.alle_dateien()) {
        std::error_code ec;
        const fs::path datei = fs::absolute(roh, ec).lexically_normal();
        if (!ec && datei::vorhanden(datei)) dateien.push_back(datei);
    }
    return dateien;
}

std::vector<fs::path> begleiter_der_aufnahme(const Aufnahme& aufnahme, Ordnerinhalt& inhalt) {
    return vorhandene_begleiter(vorhandene_dateien(aufnahme), inhalt);
}

}  // namespace culling
