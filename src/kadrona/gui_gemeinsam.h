// What the parts of the window share: colours, measures, naming and relabelling of widgets.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAbstractItemView;
class QComboBox;
class QWidget;

namespace kadrona {

// Text colours.
inline constexpr const char* FARBE_FAELLIG = "#b00020";   // due model rows, missing consent
inline constexpr const char* FARBE_ERLEDIGT = "#8a8a8a";  // finished rows, results not assessable
inline constexpr const char* FARBE_RAUS = "#b00020";      // marked results
inline constexpr const char* FARBE_AKTIV = "#1b6b1b";     // face detection works
inline constexpr const char* FARBE_HINWEIS = "#8a5a00";   // face detection off, store in trouble
inline constexpr const char* FARBE_BEISPIEL = "#666666";  // the composer's example line
// The preview area: its background and the colour of its caption.
inline constexpr const char* FARBE_VORSCHAU = "#202020";
inline constexpr const char* FARBE_VORSCHAU_TEXT = "#cccccc";
// Boxes drawn over the preview.
inline constexpr const char* FARBE_BOX = "#ffd400";

// Row height of every table in the window.
inline constexpr int ZEILENHOEHE = 24;
void zeilenhoehe_setzen(QAbstractItemView* ansicht);

inline QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Width of n average characters in the widget's font, as toolkits measure field widths.
int zeichenbreite(const QWidget* widget, int n);

// The canonical key at the combo's selected position (position 0 when nothing is selected).
std::string combo_canon(const QComboBox* combo, const std::vector<std::string>& kanonisch);
// Puts in new labels and shows the new label at the position shown before, without signalling
// a change of the choice.
void neu_beschriften(QComboBox* combo, const std::vector<std::string>& labels);

template <class W>
W* benannt(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The text of a label, button or group box is the text of one key: set now and again at every
// language switch, for as long as the widget lives.
void beschriftung_binden(QWidget* widget, std::string schluessel);
template <class W>
W* beschriften(W* widget, std::string schluessel) {
    beschriftung_binden(widget, std::move(schluessel));
    return widget;
}

}  // namespace kadrona
