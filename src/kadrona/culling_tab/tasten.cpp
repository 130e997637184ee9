/*
 * Turns key presses into decisions on shots and moves through the result list. tastentabelle feeds
 * both the shortcuts made by binden and the list shown by uebersicht_zeigen, so a key is changed
 * in one place. Each action becomes a function that receives the position of the pressed key
 * within its table entry; _eigene supplies those handled here, the caller's map the rest. Choices,
 * stars and colours run through _entscheiden, which finds the shots, changes them through
 * entscheider_ and moves on after a single one.
 */
#include "kadrona/culling_tab/tasten.h"

#include <QHeaderView>
#include <QLineEdit>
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
using A = Tastenaktion;
using O = Tastenort;

// Relies on the digit keys having consecutive codes, so both bounds must lie within 0 to 9.
QList<QKeySequence> ziffern(int von, int bis) {
    QList<QKeySequence> tasten;
    for (int n = von; n <= bis; ++n) tasten.append(QKeySequence(Qt::Key_0 + n));
    return tasten;
}

// Keeps the order of FARBEN, because the position of the pressed key is later used as an index
// into that same table.
QList<QKeySequence> farbtasten() {
    QList<QKeySequence> tasten;
    for (const culling::Farbeintrag& f : culling::FARBEN)
        tasten.append(QKeySequence(QString(QChar::fromLatin1(f.taste))));
    return tasten;
}

// The overview's names of keys that are no letter, digit or sign.
const std::map<int, const char*>& tastennamen() {
    // Holds text keys, not finished names; tastenname looks the wording up on each call.
    static const std::map<int, const char*> namen{
        {Qt::Key_Space, "tn_leertaste"},  {Qt::Key_Home, "tn_pos1"},
        {Qt::Key_End, "tn_ende"},         {Qt::Key_PageUp, "tn_bild_auf"},
        {Qt::Key_PageDown, "tn_bild_ab"}, {Qt::Key_Return, "tn_eingabe"},
        {Qt::Key_Escape, "tn_esc"},       {Qt::Key_Left, "tn_links"},
        {Qt::Key_Right, "tn_rechts"},     {Qt::Key_Up, "tn_hoch"},
        {Qt::Key_Down, "tn_runter"},
    };
    return namen;
}

QString tastenname(const QKeySequence& folge) {
    if (folge.isEmpty()) return {};
    // Only the first combination is named, so a sequence of several strokes would be shown
    // incompletely. The check above is needed because an empty sequence has no first one.
    const QKeyCombination kombination = folge[0];
    QString name;
    const Qt::KeyboardModifiers mod = kombination.keyboardModifiers();
    if (mod & Qt::ControlModifier) name += QT("tn_strg") + "+";
    if (mod & Qt::AltModifier) name += QT("tn_alt") + "+";
    if (mod & Qt::ShiftModifier) name += QT("tn_umschalt") + "+";
    const auto it = tastennamen().find(kombination.key());
    name += it != tastennamen().end()
                ? QT(it->second)
                : QKeySequence(kombination.key()).toString(QKeySequence::PortableText);
    return name;
}

// Text fields take their printable keys themselves (shortcut override), so a folder name can
// still be typed.
void binden_an(QWidget& wo, const QKeySequence& folge, bool wiederholen, QObject* kontext,
               std::function<void()> aktion) {
    auto* kuerzel = new QShortcut(folge, &wo);
    // Active only while the focus is in this widget or one of its children. The same key must not
    // be bound on a widget and on one around it: Qt then treats it as ambiguous and does not emit
    // activated.
    kuerzel->setContext(Qt::WidgetWithChildrenShortcut);
    // Repeat is on in the table only for moves such as the next open shot or a page. A held P
    // therefore does not decide one shot after another.
    kuerzel->setAutoRepeat(wiederholen);
    QObject::connect(kuerzel, &QShortcut::activated, kontext, std::move(aktion));
}

}  // namespace

// The order of keys within an entry is part of its meaning: Home is position 0 and End is 1, and
// the actions tell them apart by that. Keys in the last field act like position 0 and are left out
// of the overview. The order of entries is the order in which the overview lists them.
const std::vector<Taste>& tastentabelle() {
    static const std::vector<Taste> tabelle{
        {{QKeySequence(Qt::Key_P)}, O::Tab, A::Behalten, "tt_behalten"},
        {{QKeySequence(Qt::Key_X)}, O::Tab, A::Aussortieren, "tt_aussortieren"},
        {{QKeySequence(Qt::Key_U)}, O::Tab, A::Offen, "tt_offen"},
        {ziffern(0, 5), O::Tab, A::Sterne, "tt_sterne"},
        {farbtasten(), O::Tab, A::Farbe, "tt_farbe"},
        {{QKeySequence(QKeySequence::Undo)}, O::Tab, A::Zuruecknehmen, "tt_zuruecknehmen"},
        {{QKeySequence(Qt::Key_N)}, O::Tab, A::NaechsteOffene, "tt_naechste_offene", true},
        {{QKeySequence(Qt::Key_S)}, O::Tab, A::NaechsteSerie, "tt_naechste_serie", true},
        {{QKeySequence(Qt::Key_Z)}, O::Tab, A::Zoom, "tt_zoom"},
        {{QKeySequence(Qt::Key_F)}, O::Tab, A::Gesicht, "tt_gesicht"},
        {{QKeySequence(Qt::Key_B)}, O::Tab, A::Boxen, "tt_boxen"},
        {{QKeySequence(Qt::Key_C)}, O::Tab, A::Vergleichen, "tt_vergleichen"},
        {{QKeySequence(Qt::Key_F5)}, O::Tab, A::Pruefen, "tt_pruefen"},
        {{QKeySequence(Qt::Key_Question)},
         O::Tab,
         A::Uebersicht,
         "tt_uebersicht",
         false,
         {QKeySequence(Qt::SHIFT | Qt::Key_Question)}},
        {{QKeySequence(Qt::Key_Space)}, O::Bild, A::Markieren, "tt_markieren"},
        {{QKeySequence(Qt::Key_Home), QKeySequence(Qt::Key_End)}, O::Bild, A::Anfang, "tt_anfang"},
        {{QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::Key_PageDown)},
         O::Bild,
         A::Seite,
         "tt_seite",
         true},
        {{QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Up),
          QKeySequence(Qt::Key_Down)},
         O::Vergleich,
         A::Blaettern,
         "tt_blaettern",
         true},
        {{QKeySequence(Qt::Key_Escape)}, O::Vergleich, A::VergleichVerlassen, "tt_verlassen"},
        // The field's own Enter, on the main keyboard or the keypad.
        {{QKeySequence(Qt::Key_Return)},
         O::Ordnerfeld,
         A::Pruefen,
         "tt_pruefen",
         false,
         {QKeySequence(Qt::Key_Enter)}},
    };
    return tabelle;
}

QString tasten_text(const Taste& taste) {
    // Three or more digits in a row are a range: "0 – 5".
    bool reihe = taste.tasten.size() >= 3;
    // Each key must be a plain digit and one higher than the key before it. 0 to 5 passes; the
    // four arrow keys fail at the first one and are joined with " / " instead.
    for (qsizetype i = 0; reihe && i < taste.tasten.size(); ++i) {
        const QKeyCombination k = taste.tasten[i][0];
        reihe = k.keyboardModifiers() == Qt::NoModifier && k.key() >= Qt::Key_0 &&
                k.key() <= Qt::Key_9 && (i == 0 || k.key() == taste.tasten[i - 1][0].key() + 1);
    }
    if (reihe)
        return tastenname(taste.tasten.front()) + QString::fromUtf8(" \u2013 ") +
               tastenname(taste.tasten.back());
    QStringList namen;
    for (const QKeySequence& folge : taste.tasten) namen << tastenname(folge);
    return namen.join(" / ");
}

// The tab is the QObject parent and deletes this object. The other references are kept, not
// copied, so what they refer to must live as long. weiter may be empty; it is asked after each
// single decision, so a changed setting takes effect at once.
Tasten::Tasten(QWidget& tab, ErgebnisListe& liste, ErgebnisModell& modell, Entscheider& entscheider,
               Dienste& dienste, std::function<bool()> weiter)
    : QObject(&tab),
      tab_(tab),
      liste_(liste),
      modell_(modell),
      entscheider_(entscheider),
      dienste_(dienste),
      weiter_(std::move(weiter)) {
    setObjectName("tasten");
}

// Meant to run once per set of widgets: a second call would add a second shortcut for the same
// key, and Qt would then treat the key as ambiguous.
void Tasten::binden(const Orte& orte, const std::map<Tastenaktion, Wirkung>& andere) {
    for (const Taste& taste : tastentabelle()) {
        // An action handled here takes precedence over one of the same name in andere. An action
        // found in neither gets no shortcut.
        Wirkung wirkung = _eigene(taste.aktion);
        if (!wirkung) {
            const auto it = andere.find(taste.aktion);
            if (it == andere.end()) continue;
            wirkung = it->second;
        }
        // No shortcut is made here; the signal covers both Enter keys, and the action receives
        // position 0.
        if (taste.ort == Tastenort::Ordnerfeld) {
            // A line edit takes Enter itself (both keys) and says so.
            if (orte.ordnerfeld)
                connect(orte.ordnerfeld, &QLineEdit::returnPressed, this,
                        [wirkung] { wirkung(0); });
            continue;
        }
        // The folder field has been dealt with above, so whatever is neither Tab nor Bild is taken
        // as the comparison. A new Tastenort would need its own branch.
        QWidget* wo = taste.ort == Tastenort::Tab    ? orte.tab
                      : taste.ort == Tastenort::Bild ? orte.bild
                                                     : orte.vergleich;
        if (!wo) continue;
        // The position is captured by value, as the loop variable is gone by the time the key is
        // pressed.
        for (qsizetype i = 0; i < taste.tasten.size(); ++i)
            binden_an(*wo, taste.tasten[i], taste.wiederholen, this,
                      [wirkung, i] { wirkung(static_cast<int>(i)); });
        for (const QKeySequence& folge : taste.auch)
            binden_an(*wo, folge, taste.wiederholen, this, [wirkung] { wirkung(0); });
    }
}

// Returns an empty function for actions the caller has to supply, such as Zoom; binden takes that
// as the sign to look in andere.
Tasten::Wirkung Tasten::_eigene(Tastenaktion aktion) {
    switch (aktion) {
        case A::Behalten:
            return [this](int) {
                _entscheiden([](Entscheidung& e) { e.wahl = culling::Wahl::Behalten; });
            };
        case A::Aussortieren:
            return [this](int) {
                _entscheiden([](Entscheidung& e) { e.wahl = culling::Wahl::Aussortieren; });
            };
        case A::Offen:
            return [this](int) {
                _entscheiden([](Entscheidung& e) { e.wahl = culling::Wahl::Offen; });
            };
        case A::Sterne:
            // The position is the number of stars because the table lists the digits from 0
            // without a gap. If the range began at 1, key 1 would give 0 stars.
            return [this](int n) { _entscheiden([n](Entscheidung& e) { e.sterne = n; }); };
        case A::Farbe:
            return [this](int i) {
                if (i >= 0 && static_cast<std::size_t>(i) < culling::FARBEN.size())
                    _farbe(culling::FARBEN[static_cast<std::size_t>(i)].farbe);
            };
        case A::Zuruecknehmen:
            return [this](int) {
                // Remembered before the undo, which may change the rows shown, so the user stays
                // on the same shot. It is selected again only when something was taken back.
                const std::optional<std::size_t> vorher = liste_.aktuelles_ergebnis();
                if (entscheider_.zuruecknehmen() && vorher) liste_.ergebnis_waehlen(*vorher);
            };
        case A::NaechsteOffene:
            return [this](int) {
                _naechste([this](std::size_t, std::size_t i) {
                    return modell_.bewertungen()[i].entscheidung.wahl == culling::Wahl::Offen;
                });
            };
        case A::NaechsteSerie:
            return [this](int) {
                _naechste([this](std::size_t vorher, std::size_t i) {
                    // Series numbers above 0 count as a series. From a shot in series 2 the rest
                    // of series 2 and single shots are passed over, and the first shot of another
                    // series matches.
                    const int serie = modell_.bewertungen()[i].serie;
                    return serie > 0 && serie != modell_.bewertungen()[vorher].serie;
                });
            };
        case A::Uebersicht:
            return [this](int) { uebersicht_zeigen(); };
        case A::Markieren:
            return [this](int) { _markieren(); };
        case A::Anfang:
            return [this](int i) { liste_.zeile_waehlen(i == 0 ? 0 : modell_.rowCount() - 1); };
        case A::Seite:
            return [this](int i) { _seite(i == 0 ? -1 : 1); };
        default:
            return {};
    }
}

// A target reported by ziel_ comes before the list's selection. Without the function, or when it
// returns nothing, the selected rows count.
std::vector<std::size_t> Tasten::_gewaehlt() const {
    if (ziel_)
        if (const std::optional<std::size_t> ziel = ziel_()) return {*ziel};
    return liste_.gewaehlte_ergebnisse();
}

void Tasten::_entscheiden(const std::function<void(Entscheidung&)>& aenderung) {
    const std::vector<std::size_t> gewaehlt = _gewaehlt();
    if (gewaehlt.empty()) return;
    // With a target set the change applies to that shot alone, and the list's current row stays
    // where it is.
    if (ziel_ && ziel_()) {
        entscheider_.aendern(gewaehlt, aenderung);
        return;
    }
    // Shot and row must be read before the change: under a filter the decided shot may vanish from
    // the list, and its row would then belong to another.
    const std::optional<std::size_t> vorher = liste_.aktuelles_ergebnis();
    const int zeile = liste_.aktuelle_zeile().value_or(-1);
    entscheider_.aendern(gewaehlt, aenderung);
    // A decision on several shots does not move on, so the selection remains for a further key
    // such as a star or a colour.
    if (gewaehlt.size() == 1) _weiter_nach(vorher, zeile);
}

void Tasten::_markieren() {
    const std::optional<std::size_t> vorher = liste_.aktuelles_ergebnis();
    const int zeile = liste_.aktuelle_zeile().value_or(-1);
    const std::vector<std::size_t> gewaehlt = _gewaehlt();
    entscheider_.umschalten(gewaehlt);
    // Same rule as in _entscheiden: moves on only after a single shot from the list, not after one
    // given by ziel_.
    if (gewaehlt.size() == 1 && !(ziel_ && ziel_())) _weiter_nach(vorher, zeile);
}

// zeile_vorher is the row from before the change. If the shot was in row 4 and is still shown
// there, row 5 follows; if the filter removed it, the next shot now sits in row 4, and going to 5
// would skip it.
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
    // ab is fixed before the change, so all shots end alike. If the first is red and the second
    // blue, pressing red clears both; the other way round, both become red.
    _entscheiden([farbe, ab](Entscheidung& e) { e.farbe = ab ? culling::Farbe::Keine : farbe; });
}

// passt receives the result index of the starting shot and that of the candidate, not row numbers;
// the sort order or filter can make the two differ.
void Tasten::_naechste(const std::function<bool(std::size_t, std::size_t)>& passt) {
    const int zeilen = modell_.rowCount();
    // Without rows the modulo below would divide by zero, and there would be no row 0 to start
    // from.
    if (zeilen == 0) return;
    const int ab = liste_.aktuelle_zeile().value_or(-1);
    const std::size_t vorher = modell_.ergebnis_index(std::max(ab, 0));
    // Goes once around the list and tests the current row last. With 5 rows and row 3 current the
    // order is 4, 0, 1, 2, 3; with no current row it is 0 to 4. If nothing fits, the selection
    // stays.
    for (int schritt = 1; schritt <= zeilen; ++schritt) {
        const int zeile = (ab + schritt) % zeilen;
        if (passt(vorher, modell_.ergebnis_index(zeile))) {
            liste_.zeile_waehlen(zeile);
            return;
        }
    }
}

void Tasten::_seite(int richtung) {
    // An empty list gives a size hint of -1; the lower bound keeps the division below valid.
    const int hoehe = std::max(1, liste_.sizeHintForRow(0));
    // One row less than the height gives, and at least one. With a viewport of 500, a header of 20
    // and rows of 24 this is 480 / 24 - 1 = 19.
    const int seite =
        std::max(1, (liste_.viewport()->height() - liste_.header()->height()) / hoehe - 1);
    liste_.zeile_waehlen(liste_.aktuelle_zeile().value_or(0) + richtung * seite);
}

void Tasten::uebersicht_zeigen() {
    // Sets the order of the sections; a place missing here would leave its keys out of the
    // overview.
    static constexpr std::pair<Tastenort, const char*> ORTE[] = {
        {Tastenort::Tab, "to_tab"},
        {Tastenort::Bild, "to_bild"},
        {Tastenort::Vergleich, "to_vergleich"},
        {Tastenort::Ordnerfeld, "to_ordnerfeld"},
    };
    QStringList farben;
    for (const culling::Farbeintrag& f : culling::FARBEN) farben << QT(f.text);
    // Passed to every key's text, so one that has a place for "farben" gets the names in table
    // order, the same order as the colour keys.
    const texte::Werte werte{{"farben", u8(farben.join(", "))}};
    std::vector<Dienste::Uebersichtszeile> zeilen;
    for (const auto& [ort, ueberschrift] : ORTE) {
        // The true marks a heading line, which has no key; the lines of this place follow it.
        zeilen.push_back({{}, QT(ueberschrift), true});
        for (const Taste& taste : tastentabelle())
            if (taste.ort == ort) zeilen.push_back({tasten_text(taste), QT(taste.text, werte)});
    }
    dienste_.uebersicht(tab_.window(), QT("t_tasten_titel"), zeilen);
}

}  // namespace kadrona
