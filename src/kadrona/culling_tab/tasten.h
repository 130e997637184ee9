// The decision keys of the culling tab: P keep, X reject, U undecided, 0-5 stars, 6-9 labels,
// Space flips the mark, Ctrl+Z undoes, N next undecided, S next series, Home/End/PgUp/PgDn, ?
// the overview. They act on the list's current shot, wherever in the tab the focus is: the
// letters and digits anywhere but in a text field, Space and the paging keys in the list and
// the picture beside it (elsewhere they keep their own meaning).
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "culling/urteil/entscheidung.h"

class QWidget;

namespace kadrona {

class Dienste;
class Entscheider;
class ErgebnisListe;
class ErgebnisModell;

class Tasten : public QObject {
    Q_OBJECT
  public:
    // tab: where the letters work; bereich: where Space and the paging keys work too. weiter:
    // whether a decision steps on to the next shot.
    Tasten(QWidget& tab, QWidget& bereich, ErgebnisListe& liste, ErgebnisModell& modell,
           Entscheider& entscheider, Dienste& dienste, std::function<bool()> weiter);

    // The overview of every key, in a box.
    void uebersicht_zeigen();
    // When it gives a shot (the compare view's active pane), the decision keys act on that one
    // alone and do not step on; otherwise on the list's selection.
    void ziel_setzen(std::function<std::optional<std::size_t>()> ziel) { ziel_ = std::move(ziel); }

  private:
    void _entscheiden(const std::function<void(culling::Entscheidung&)>& aenderung);
    // The shots a decision key acts on.
    std::vector<std::size_t> _gewaehlt() const;
    void _weiter_nach(std::optional<std::size_t> vorher, int zeile_vorher);
    void _farbe(culling::Farbe farbe);
    // The next row after the current one (wrapping) for which passt holds.
    void _naechste(const std::function<bool(std::size_t vorher, std::size_t index)>& passt);
    void _seite(int richtung);

    QWidget& tab_;
    ErgebnisListe& liste_;
    ErgebnisModell& modell_;
    Entscheider& entscheider_;
    Dienste& dienste_;
    std::function<bool()> weiter_;
    std::function<std::optional<std::size_t>()> ziel_;
};

}  // namespace kadrona
