#include "models_db/sammlung.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "models_db/suche.h"
#include "texte/texte.h"

namespace models_db {

long long eintrag_id(const Eintrag& eintrag) noexcept {
    const auto* id = feld(eintrag, Feld::id);
    return id && id->is_number_integer() ? id->get<long long>() : 0;
}

std::chrono::system_clock::time_point Sammlung::_jetzt() const {
    return uhr ? uhr() : std::chrono::system_clock::now();
}

Sammlung Sammlung::laden(const fs::path& pfad) {
    Sammlung s;
    try {
        s.pfad = pfad;
        std::error_code ec;
        if (!fs::exists(pfad, ec) && !ec) return s;
        std::optional<nlohmann::ordered_json> inhalt;
        if (auto text = datei_lesen(pfad)) inhalt = json_lesen(*text);
        if (!inhalt) {
            kopieren_mit_zeiten(pfad, name_plus(pfad, ".kaputt_" + zeit_stempel(s._jetzt())));
            return s;
        }
        nlohmann::ordered_json* liste = &*inhalt;
        if (inhalt->is_object()) {
            auto it = inhalt->find("models");
            liste = it == inhalt->end() ? nullptr : &*it;
        }
        if (!liste || !liste->is_array()) return s;
        s.eintraege.reserve(liste->size());
        for (auto& roh : *liste)
            if (roh.is_object()) s.eintraege.push_back(normalisieren(std::move(roh)));
    } catch (...) {
        // Out of memory on a huge file: start empty rather than fail the program's start.
        s.eintraege.clear();
    }
    return s;
}

void Sammlung::_sichern() noexcept {
    try {
        std::error_code ec;
        if (!fs::is_regular_file(pfad, ec)) return;
        const fs::path ordner = pfad.parent_path() / "sicherung";
        fs::create_directories(ordner, ec);
        if (ec) return;
        fs::path vorsilbe = pfad.stem();
        vorsilbe += "_";
        fs::path name = vorsilbe;
        name += zeit_stempel(_jetzt()) + ".json";
        // Copy under a temporary name first, so a crash never leaves a torn backup.
        const fs::path ziel = ordner / name;
        const fs::path zwischen = name_plus(ziel, ".tmp");
        if (kopieren_mit_zeiten(pfad, zwischen)) {
            fs::rename(zwischen, ziel, ec);
            if (ec) fs::remove(zwischen, ec);
        }

        std::vector<fs::path> sicherungen;
        std::error_code egal;
        for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec)) {
            const auto datei = it->path().filename().native();
            const auto& anfang = vorsilbe.native();
            if (datei.size() <= anfang.size() + 4 || datei.compare(0, anfang.size(), anfang) != 0)
                continue;
            if (it->path().extension() == ".json")
                sicherungen.push_back(it->path());
            else if (it->path().extension() == ".tmp" && it->path() != zwischen)
                fs::remove(it->path(), egal);  // left behind by a save that was killed
        }
        if (sicherungen.size() <= SICHERUNGEN_BEHALTEN) return;
        std::sort(sicherungen.begin(), sicherungen.end());
        for (std::size_t i = 0; i + SICHERUNGEN_BEHALTEN < sicherungen.size(); ++i)
            fs::remove(sicherungen[i], egal);
    } catch (...) {
    }
}

void Sammlung::speichern() {
    const fs::path ordner = pfad.parent_path();
    if (!ordner.empty()) {
        std::error_code ec;
        fs::create_directories(ordner, ec);
        if (ec) {
            throw Speicherfehler("Ordner anlegen fehlgeschlagen: " + texte::pfad_text(ordner) +
                                 ": " + ec.message());
        }
    }
    _sichern();

    // The entries move into the document for the dump and back afterwards: no copy of the list.
    nlohmann::ordered_json dokument = nlohmann::ordered_json::object();
    dokument["version"] = 1;
    dokument["gespeichert"] = zeit_iso(_jetzt());
    dokument["models"] = nlohmann::ordered_json::array();
    auto& models = dokument["models"].get_ref<nlohmann::ordered_json::array_t&>();
    models.swap(eintraege);
    std::string text;
    try {
        text = dokument.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (...) {
        models.swap(eintraege);
        throw;
    }
    models.swap(eintraege);
    text.push_back('\n');
    atomar_schreiben(pfad, text);
}

long long Sammlung::neue_id() const {
    if (eintraege.empty()) return 1;
    long long hoechste = std::numeric_limits<long long>::min();
    for (const auto& e : eintraege) hoechste = std::max(hoechste, eintrag_id(e));
    if (hoechste < std::numeric_limits<long long>::max()) return hoechste + 1;
    // Only a hand-edited file gets here; take the smallest free positive id instead of overflowing.
    std::vector<long long> ids;
    for (const auto& e : eintraege) ids.push_back(eintrag_id(e));
    std::sort(ids.begin(), ids.end());
    long long frei = 1;
    for (long long id : ids)
        if (id == frei) ++frei;
    return frei;
}

Eintrag& Sammlung::anlegen(const Eintrag& felder) {
    const long long id = neue_id();
    Eintrag roh = leerer_eintrag(id);
    if (felder.is_object())
        for (const auto& [schluessel, wert] : felder.items())
            if (roh.contains(schluessel)) roh[schluessel] = wert;
    Eintrag neu = normalisieren(roh);
    neu["id"] = id;
    eintraege.push_back(std::move(neu));
    return eintraege.back();
}

Eintrag* Sammlung::holen(long long id) {
    for (auto& e : eintraege)
        if (eintrag_id(e) == id) return &e;
    return nullptr;
}

const Eintrag* Sammlung::holen(long long id) const {
    return const_cast<Sammlung*>(this)->holen(id);
}

void Sammlung::ersetzen(const Eintrag& eintrag) {
    Eintrag neu = normalisieren(eintrag);
    if (Eintrag* alt = holen(eintrag_id(neu)))
        *alt = std::move(neu);
    else
        eintraege.push_back(std::move(neu));
}

bool Sammlung::loeschen(long long id) {
    auto vorher = eintraege.size();
    std::erase_if(eintraege, [id](const Eintrag& e) { return eintrag_id(e) == id; });
    return eintraege.size() != vorher;
}

std::vector<const Eintrag*> Sammlung::filtern(std::string_view suche, std::string_view status,
                                              bool nur_faellig, std::string_view stichtag) const {
    return models_db::filtern(eintraege, suche, status, nur_faellig, stichtag);
}

}  // namespace models_db
