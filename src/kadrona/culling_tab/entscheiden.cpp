#include "kadrona/culling_tab/entscheiden.h"

#include "culling/pruefung.h"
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

culling::Entscheidung Entscheider::_eine_aendern(std::size_t index, const Aenderung& aenderung) {
    const culling::Bewertung& b = modell_.bewertungen()[index];
    const std::filesystem::path bild = b.aufnahme.bild;
    culling::Speicherzustand zustand;
    // What the store held is what an undo brings back: a row listed during a run does not know
    // the decisions of earlier sessions yet.
    culling::Entscheidung vorher = b.entscheidung;
    std::optional<culling::Entscheidung> neu = culling::entscheidung_aendern(
        speicher_, bild,
        [&](culling::Entscheidung& e) {
            vorher = e;
            aenderung(e);
        },
        zustand);
    const bool gespeichert = neu.has_value();
    if (!neu) {
        // The store could not take it: the session keeps it.
        vorher = b.entscheidung;
        culling::Entscheidung e = b.entscheidung;
        aenderung(e);
        neu = e;
        if (!nur_sitzung_) {
            nur_sitzung_ = true;
            emit nur_sitzung_gemeldet();
        }
    }
    // A run going reads the store before its end: what is decided meanwhile goes on its result.
    if (!gespeichert || modell_.vorlaeufig()) sitzung_[bild] = {*neu, gespeichert};
    modell_.entscheidung_setzen(index, *neu);
    return vorher;
}

void Entscheider::aendern(const std::vector<std::size_t>& indizes, const Aenderung& aenderung) {
    Schritt schritt;
    for (std::size_t i : indizes) {
        if (i >= modell_.bewertungen().size()) continue;
        const std::filesystem::path bild = modell_.bewertungen()[i].aufnahme.bild;
        schritt.emplace_back(bild, _eine_aendern(i, aenderung));
    }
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
        _eine_aendern(*index, [alt](culling::Entscheidung& e) { e = alt; });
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
