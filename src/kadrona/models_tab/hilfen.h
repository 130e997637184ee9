// Small helpers shared by the Models tab and its composer.
#pragma once

#include <QFontMetrics>
#include <QLineEdit>
#include <QString>
#include <algorithm>
#include <string>
#include <string_view>

#include "kadrona/texte_ui.h"
#include "models_db/regeln.h"

namespace kadrona {

inline QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What an entry lacks for a nude shoot, named by the labels of its two boxes.
inline std::string einwilligung_was(const models_db::Einwilligungsluecke& luecke) {
    std::string was;
    if (luecke.vertrag) was = T("f_vertrag");
    if (luecke.alter) {
        if (!was.empty()) was += ", ";
        was += T("f_alter");
    }
    return was;
}

// Width of n average characters in the widget's font, as toolkits measure field widths.
inline int zeichenbreite(const QWidget* widget, int n) {
    return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * n;
}

// A single-line field whose natural width is a number of characters; it may still grow.
class BreitesFeld : public QLineEdit {
  public:
    BreitesFeld(int zeichen, QWidget* eltern) : QLineEdit(eltern), zeichen_(zeichen) {}
    QSize sizeHint() const override {
        QSize groesse = QLineEdit::sizeHint();
        groesse.setWidth(zeichenbreite(this, zeichen_) + 12);
        return groesse;
    }
    QSize minimumSizeHint() const override {
        QSize groesse = QLineEdit::minimumSizeHint();
        groesse.setWidth(std::min(zeichenbreite(this, zeichen_) + 12, zeichenbreite(this, 10)));
        return groesse;
    }

  private:
    int zeichen_;
};

}  // namespace kadrona
