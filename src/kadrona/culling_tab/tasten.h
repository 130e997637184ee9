// The culling tab's keys, in one table: the keys of each row, where they act, what they do and
// the text the overview ("?") gives it. Tasten binds every row and makes the overview from the
// same rows in the interface's language, so a new key is a row here and its texts. The decision
// keys act on the list's current shot (the compare view's active one while it is up).
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "culling/urteil/entscheidung.h"

class QLineEdit;
class QWidget;

namespace kadrona {

class Dienste;
class Entscheider;
class ErgebnisListe;
class ErgebnisModell;

// Where a row's keys act; the overview has a section for each, in this order.
enum class Tastenort {
    Tab,         // anywhere in the tab but in a text field, which takes its letters and digits
    Bild,        // the list, the preview and the compare view; elsewhere they keep their meaning
    Vergleich,   // the compare view
    Ordnerfeld,  // the folder field
};

enum class Tastenaktion {
    Behalten,
    Aussortieren,
    Offen,
    Sterne,  // as many as the key's position in its row
    Farbe,   // the label at the key's position in culling::FARBEN
    Zuruecknehmen,
    NaechsteOffene,
    NaechsteSerie,
    Zoom,
    Gesicht,
    Boxen,
    Vergleichen,
    Pruefen,
    Uebersicht,
    Markieren,
    Anfang,     // first key: the first row, second: the last
    Seite,      // first key: a page up, second: down
    Blaettern,  // keys at even positions: back, odd: on
    VergleichVerlassen,
};

struct Taste {
    QList<QKeySequence> tasten;  // each is bound; the action learns which one by its position
    Tastenort ort;
    Tastenaktion aktion;
    const char* text;  // what it does: the overview's text key ({farben}: the labels' names)
    bool wiederholen = false;    // held down it acts again (moving keys); else once
    QList<QKeySequence> auch{};  // bound as well, not shown (the Shift a "?" may need)
};

const std::vector<Taste>& tastentabelle();

// A row's keys as the overview names them in the interface's language: "P", "0 – 5",
// "Strg+Z", "Pos1 / Ende".
QString tasten_text(const Taste& taste);

class Tasten : public QObject {
    Q_OBJECT
  public:
    // What a row does; position: which of its keys was pressed.
    using Wirkung = std::function<void(int position)>;
    // The widgets of the places; the folder field's own Enter is its key.
    struct Orte {
        QWidget* tab = nullptr;
        QWidget* bild = nullptr;
        QWidget* vergleich = nullptr;
        QLineEdit* ordnerfeld = nullptr;
    };

    // weiter: whether a decision steps on to the next shot.
    Tasten(QWidget& tab, ErgebnisListe& liste, ErgebnisModell& modell, Entscheider& entscheider,
           Dienste& dienste, std::function<bool()> weiter);

    // Binds every row of the table at its place: the decisions, moving and the overview are this
    // part's own; andere gives the rest (zoom, compare, check …). A row left without a Wirkung is
    // not bound.
    void binden(const Orte& orte, const std::map<Tastenaktion, Wirkung>& andere);

    // The overview of every key, in sections by place.
    void uebersicht_zeigen();
    // When it gives a shot (the compare view's active pane), the decision keys act on that one
    // alone and do not step on; otherwise on the list's selection.
    void ziel_setzen(std::function<std::optional<std::size_t>()> ziel) { ziel_ = std::move(ziel); }

  private:
    // This part's own action of a row; none for the others.
    Wirkung _eigene(Tastenaktion aktion);
    void _entscheiden(const std::function<void(culling::Entscheidung&)>& aenderung);
    // The shots a decision key acts on.
    std::vector<std::size_t> _gewaehlt() const;
    void _weiter_nach(std::optional<std::size_t> vorher, int zeile_vorher);
    void _farbe(culling::Farbe farbe);
    void _markieren();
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
