#include "kadrona/culling_tab/tasten.h"

#include <QHeaderView>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "kadrona/culling_tab/entscheiden.h"
#include "kadrona/culling_tab/ergebnis_liste.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/dienste.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

namespace {

using culling::Entscheidung;

// Text fields take their printable keys themselves (shortcut override), so a folder name can
// still be typed.
// A held decision key decides once; held moving keys keep moving.
template <class F>
void taste(QWidget& wo, QList<QKeySequence> folgen, QObject* kontext, F aktion,
           bool wiederholen = false) {
    auto* kuerzel = new QShortcut(&wo);
    kuerzel->setKeys(folgen);
    kuerzel->setContext(Qt::WidgetWithChildrenShortcut);
    kuerzel->setAutoRepeat(wiederholen);
    QObject::connect(kuerzel, &QShortcut::activated, kontext, aktion);
}

}  // namespace

Tasten::Tasten(QWidget& tab, QWidget& bereich, ErgebnisListe& liste, ErgebnisModell& modell,
               Entscheider& entscheider, Dienste& dienste, std::function<bool()> weiter)
    : QObject(&tab),
      tab_(tab),
      liste_(liste),
      modell_(modell),
      entscheider_(entscheider),
      dienste_(dienste),
      weiter_(std::move(weiter)) {
    setObjectName("tasten");
    taste(tab, {QKeySequence(Qt::Key_P)}, this,
          [this] { _entscheiden([](Entscheidung& e) { e.wahl = culling::Wahl::Behalten; }); });
    taste(tab, {QKeySequence(Qt::Key_X)}, this,
          [this] { _entscheiden([](Entscheidung& e) { e.wahl = culling::Wahl::Aussortieren; }); });
    taste(tab, {QKeySequence(Qt::Key_U)}, this,
          [this] { _entscheiden([](Entscheidung& e) { e.wahl = culling::Wahl::Offen; }); });
    for (int n = 0; n <= 5; ++n)
        taste(tab, {QKeySequence(Qt::Key_0 + n)}, this,
              [this, n] { _entscheiden([n](Entscheidung& e) { e.sterne = n; }); });
    const culling::Farbe farben[] = {culling::Farbe::Rot, culling::Farbe::Gelb,
                                     culling::Farbe::Gruen, culling::Farbe::Blau};
    for (int i = 0; i < 4; ++i)
        taste(tab, {QKeySequence(Qt::Key_6 + i)}, this, [this, f = farben[i]] { _farbe(f); });
    taste(tab, {QKeySequence(QKeySequence::Undo)}, this, [this] {
        const std::optional<std::size_t> vorher = liste_.aktuelles_ergebnis();
        if (entscheider_.zuruecknehmen() && vorher) liste_.ergebnis_waehlen(*vorher);
    });
    taste(
        tab, {QKeySequence(Qt::Key_N)}, this,
        [this] {
            _naechste([this](std::size_t, std::size_t i) {
                return modell_.bewertungen()[i].entscheidung.wahl == culling::Wahl::Offen;
            });
        },
        true);
    taste(
        tab, {QKeySequence(Qt::Key_S)}, this,
        [this] {
            _naechste([this](std::size_t vorher, std::size_t i) {
                const int serie = modell_.bewertungen()[i].serie;
                return serie > 0 && serie != modell_.bewertungen()[vorher].serie;
            });
        },
        true);
    taste(tab, {QKeySequence(Qt::Key_Question), QKeySequence(Qt::SHIFT | Qt::Key_Question)}, this,
          [this] { uebersicht_zeigen(); });

    taste(bereich, {QKeySequence(Qt::Key_Space)}, this, [this] {
        const std::optional<std::size_t> vorher = liste_.aktuelles_ergebnis();
        const int zeile = liste_.aktuelle_zeile().value_or(-1);
        const std::vector<std::size_t> gewaehlt = _gewaehlt();
        entscheider_.umschalten(gewaehlt);
        if (gewaehlt.size() == 1 && !(ziel_ && ziel_())) _weiter_nach(vorher, zeile);
    });
    taste(bereich, {QKeySequence(Qt::Key_Home)}, this, [this] { liste_.zeile_waehlen(0); });
    taste(bereich, {QKeySequence(Qt::Key_End)}, this,
          [this] { liste_.zeile_waehlen(modell_.rowCount() - 1); });
    taste(
        bereich, {QKeySequence(Qt::Key_PageUp)}, this, [this] { _seite(-1); }, true);
    taste(
        bereich, {QKeySequence(Qt::Key_PageDown)}, this, [this] { _seite(1); }, true);
}

std::vector<std::size_t> Tasten::_gewaehlt() const {
    if (ziel_)
        if (const std::optional<std::size_t> ziel = ziel_()) return {*ziel};
    return liste_.gewaehlte_ergebnisse();
}

void Tasten::_entscheiden(const std::function<void(Entscheidung&)>& aenderung) {
    const std::vector<std::size_t> gewaehlt = _gewaehlt();
    if (gewaehlt.empty()) return;
    if (ziel_ && ziel_()) {
        entscheider_.aendern(gewaehlt, aenderung);
        return;
    }
    const std::optional<std::size_t> vorher = liste_.aktuelles_ergebnis();
    const int zeile = liste_.aktuelle_zeile().value_or(-1);
    entscheider_.aendern(gewaehlt, aenderung);
    if (gewaehlt.size() == 1) _weiter_nach(vorher, zeile);
}

void Tasten::_weiter_nach(std::optional<std::size_t> vorher, int zeile_vorher) {
    if (!weiter_ || !weiter_() || !vorher) return;
    // A shot the filter no longer shows took the next one into its row already.
    const std::optional<int> zeile = modell_.zeile_von(*vorher);
    if (zeile)
        liste_.zeile_waehlen(*zeile + 1);
    else
        liste_.zeile_waehlen(zeile_vorher);
}

void Tasten::_farbe(culling::Farbe farbe) {
    const std::vector<std::size_t> gewaehlt = _gewaehlt();
    if (gewaehlt.empty()) return;
    // The same label again takes it off; the first shot decides for all.
    const bool ab = modell_.bewertungen()[gewaehlt.front()].entscheidung.farbe == farbe;
    _entscheiden([farbe, ab](Entscheidung& e) { e.farbe = ab ? culling::Farbe::Keine : farbe; });
}

void Tasten::_naechste(const std::function<bool(std::size_t, std::size_t)>& passt) {
    const int zeilen = modell_.rowCount();
    if (zeilen == 0) return;
    const int ab = liste_.aktuelle_zeile().value_or(-1);
    const std::size_t vorher = modell_.ergebnis_index(std::max(ab, 0));
    for (int schritt = 1; schritt <= zeilen; ++schritt) {
        const int zeile = (ab + schritt) % zeilen;
        if (passt(vorher, modell_.ergebnis_index(zeile))) {
            liste_.zeile_waehlen(zeile);
            return;
        }
    }
}

void Tasten::_seite(int richtung) {
    const int hoehe = std::max(1, liste_.sizeHintForRow(0));
    const int seite =
        std::max(1, (liste_.viewport()->height() - liste_.header()->height()) / hoehe - 1);
    liste_.zeile_waehlen(liste_.aktuelle_zeile().value_or(0) + richtung * seite);
}

void Tasten::uebersicht_zeigen() {
    dienste_.information(tab_.window(), QT("t_tasten_titel"), QT("t_tasten_text"));
}

}  // namespace kadrona
