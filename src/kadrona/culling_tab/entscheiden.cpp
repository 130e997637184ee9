#include "kadrona/culling_tab/entscheiden.h"

#include "culling/lauf/pruefung.h"
#include "kadrona/culling_tab/ergebnis_modell.h"

namespace kadrona {

namespace {

// Enough for a morning of culling; the oldest steps go first.
constexpr std::size_t MAX_SCHRITTE = 500;

}  // namespace

Entscheider::Entscheider(ErgebnisModell& modell, std::filesystem::path speicher, QObject* eltern)
    : QObject(eltern), modell_(modell), speicher_(std::move(speicher)) {
    setObjectName("entscheider");
}

Entscheider::Schritt Entscheider::_aendern(const std::vector<std::size_t>& indizes,
                                           const Aenderung& aenderung) {
    std::vector<std::size_t> gueltig;
    std::vector<std::filesystem::path> bilder;
    for (std::size_t i : indizes) {
        if (i >= modell_.bewertungen().size()) continue;
        gueltig.push_back(i);
        bilder.push_back(modell_.bewertungen()[i].aufnahme.bild);
    }
    // What the store held is what an undo brings back: a row listed during a run does not know
    // the decisions of earlier sessions yet.
    std::vector<culling::Entscheidung> vorher;
    for (std::size_t i : gueltig) vorher.push_back(modell_.bewertungen()[i].entscheidung);
    culling::Speicherzustand zustand;
    const std::vector<std::optional<culling::Entscheidung>> gespeichert =
        culling::entscheidungen_aendern(
            speicher_, bilder,
            [&](std::size_t n, culling::Entscheidung& e) {
                vorher[n] = e;
                aenderung(e);
            },
            zustand);
    Schritt schritt;
    for (std::size_t n = 0; n < gueltig.size(); ++n) {
        const culling::Bewertung& b = modell_.bewertungen()[gueltig[n]];
        culling::Entscheidung neu;
        if (gespeichert[n]) {
            neu = *gespeichert[n];
        } else {
            // The store could not take it: the session keeps it.
            vorher[n] = b.entscheidung;
            neu = b.entscheidung;
            aenderung(neu);
            if (!nur_sitzung_) {
                nur_sitzung_ = true;
                emit nur_sitzung_gemeldet();
            }
        }
        // A run going reads the store before its end: what is decided meanwhile goes on its
        // result.
        if (!gespeichert[n] || modell_.vorlaeufig())
            sitzung_[bilder[n]] = {neu, gespeichert[n].has_value()};
        modell_.entscheidung_setzen(gueltig[n], neu);
        schritt.emplace_back(bilder[n], vorher[n]);
    }
    return schritt;
}

void Entscheider::aendern(const std::vector<std::size_t>& indizes, const Aenderung& aenderung) {
    Schritt schritt = _aendern(indizes, aenderung);
    if (schritt.empty()) return;
    zurueck_.push_back(std::move(schritt));
    if (zurueck_.size() > MAX_SCHRITTE) zurueck_.erase(zurueck_.begin());
    modell_.fuellen();
    emit geaendert();
}

void Entscheider::umschalten(const std::vector<std::size_t>& indizes) {
    if (indizes.empty() || indizes.front() >= modell_.bewertungen().size()) return;
    const bool raus = !modell_.markiert(indizes.front());
    aendern(indizes, [raus](culling::Entscheidung& e) {
        e.wahl = raus ? culling::Wahl::Aussortieren : culling::Wahl::Behalten;
    });
}

bool Entscheider::zuruecknehmen() {
    if (zurueck_.empty()) return false;
    const Schritt schritt = std::move(zurueck_.back());
    zurueck_.pop_back();
    for (const auto& [bild, alt] : schritt) {
        const std::optional<std::size_t> index = modell_.index_von(bild);
        // A shot moved away meanwhile is no longer decided on here.
        if (!index) continue;
        (void)_aendern({*index}, [alt](culling::Entscheidung& e) { e = alt; });
    }
    modell_.fuellen();
    emit geaendert();
    return true;
}

void Entscheider::sitzung_anwenden() {
    const bool lauf_vorbei = !modell_.vorlaeufig();
    for (auto it = sitzung_.begin(); it != sitzung_.end();) {
        Gemerkt& gemerkt = it->second;
        // The store may have been busy with the run only: it is asked again once that ended.
        if (lauf_vorbei && !gemerkt.gespeichert) {
            culling::Speicherzustand zustand;
            const culling::Entscheidung e = gemerkt.entscheidung;
            if (auto neu = culling::entscheidung_aendern(
                    speicher_, it->first, [e](culling::Entscheidung& alt) { alt = e; }, zustand)) {
                gemerkt = {*neu, true};
            }
        }
        if (const auto index = modell_.index_von(it->first))
            modell_.entscheidung_setzen(*index, gemerkt.entscheidung);
        // What the store took, the next run reads from there.
        it = lauf_vorbei && gemerkt.gespeichert ? sitzung_.erase(it) : std::next(it);
    }
}

}  // namespace kadrona
