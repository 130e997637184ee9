/*
 * Keeps the look and the texts of the window's widgets uniform. Tables get the common row height
 * through their header, other views through a delegate. Labels bound to a text key are set once
 * and again at each language switch, while combos are refilled by position, which is also how a
 * choice is turned back into its language-independent key.
 */
#include "kadrona/gui_gemeinsam.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

#include "kadrona/texte_ui.h"

namespace kadrona {

namespace {

class ZeilenDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize groesse = QStyledItemDelegate::sizeHint(option, index);
        groesse.setHeight(ZEILENHOEHE);
        return groesse;
    }
};

// Other kinds of widget are passed over silently.
void text_setzen(QWidget* widget, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* knopf = qobject_cast<QAbstractButton*>(widget))
        knopf->setText(text);
    else if (auto* rahmen = qobject_cast<QGroupBox*>(widget))
        rahmen->setTitle(text);
}

}  // namespace

void zeilenhoehe_setzen(QAbstractItemView* ansicht) {
    if (auto* tabelle = qobject_cast<QTableView*>(ansicht)) {
        tabelle->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        tabelle->verticalHeader()->setDefaultSectionSize(ZEILENHOEHE);
        return;
    }
    // The view does not own its delegate; passing it as parent gets the delegate deleted with it.
    ansicht->setItemDelegate(new ZeilenDelegate(ansicht));
    // Lets the tree measure one row for all, which holds because the delegate gives them the same
    // height.
    if (auto* baum = qobject_cast<QTreeView*>(ansicht)) baum->setUniformRowHeights(true);
}

int zeichenbreite(const QWidget* widget, int n) {
    return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * n;
}

// A null combo or a position past the end also gives the first key; an empty list gives an empty
// string.
std::string combo_canon(const QComboBox* combo, const std::vector<std::string>& kanonisch) {
    if (kanonisch.empty()) return {};
    int index = combo ? combo->currentIndex() : 0;
    if (index < 0) index = 0;
    if (static_cast<size_t>(index) >= kanonisch.size()) index = 0;
    return kanonisch[static_cast<size_t>(index)];
}

void neu_beschriften(QComboBox* combo, const std::vector<std::string>& labels) {
    // Read before clear(), which resets it. If position 3 was shown and only two labels come in,
    // position 0 is shown.
    const int index = std::max(combo->currentIndex(), 0);
    QSignalBlocker sperre(combo);
    combo->clear();
    for (const auto& label : labels) combo->addItem(q(label));
    combo->setCurrentIndex(index < combo->count() ? index : 0);
}

void beschriftung_binden(QWidget* widget, std::string schluessel) {
    text_setzen(widget, QT(schluessel));
    // The widget is the connection's context: once it is gone, it is skipped.
    beim_sprachwechsel(widget, [widget, schluessel = std::move(schluessel)] {
        text_setzen(widget, QT(schluessel));
    });
}

}  // namespace kadrona
