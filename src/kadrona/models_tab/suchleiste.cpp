/*
 * Builds the bar above the model list and turns what the user does in it into signals; it filters
 * nothing itself. A change of search, status or due box ends in filter_geaendert, after which a
 * listener reads the chosen values back through the getters. The filter part and the buttons are
 * two child widgets, so that the buttons can move as one piece between an upper and a lower row.
 * Which row they stand in depends on the bar's width and on size hints that change with the
 * language and the count text, so the arrangement is checked again after each of these changes.
 */
#include "kadrona/models_tab/suchleiste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "models_db/eintrag.h"

namespace kadrona {

namespace {

// Position 0 is the entry for all statuses, and the status labels follow from position 1. status()
// relies on this offset and on the labels coming in the order of STATUS_LISTE, so an extra entry
// here would shift its mapping.
std::vector<std::string> filter_labels(const std::string& sprache) {
    std::vector<std::string> labels{texte::nachschlagen(texttabelle(), sprache, "alle")};
    for (auto& label : models_db::status_labels(sprache)) labels.push_back(std::move(label));
    return labels;
}

}  // namespace

// The child widgets are created and filled first and connected last, so that setting up the bar
// announces no change of the filter.
Suchleiste::Suchleiste(QWidget* eltern) : QWidget(eltern) {
    setObjectName("suchleiste");
    auto* zeilen = new QVBoxLayout(this);
    zeilen->setContentsMargins(0, 0, 0, 0);
    // The rows have no parent yet; addLayout below hands them to the bar's outer layout, which
    // then owns them.
    oben_ = new QHBoxLayout;
    unten_ = new QHBoxLayout;
    zeilen->addLayout(oben_);
    zeilen->addLayout(unten_);

    filter_ = new QWidget(this);
    auto* leiste = new QHBoxLayout(filter_);
    leiste->setContentsMargins(0, 0, 0, 0);
    leiste->addWidget(beschriften(new QLabel(filter_), "suche"));
    feld_suche_ = benannt(new QLineEdit(filter_), "feld_suche");
    // The fixed width enters the size hint of filter_, on which the choice between one row and two
    // rests.
    feld_suche_->setFixedWidth(zeichenbreite(feld_suche_, 24) + 12);
    leiste->addWidget(feld_suche_);
    leiste->addSpacing(8);
    leiste->addWidget(beschriften(new QLabel(filter_), "status"));
    combo_status_filter_ = benannt(new QComboBox(filter_), "combo_status_filter");
    neu_beschriften(combo_status_filter_, filter_labels(sprache()));
    // The combo box's hint follows its longest label, so new labels can change the width the bar
    // needs.
    combo_status_filter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    leiste->addWidget(combo_status_filter_);
    leiste->addSpacing(8);
    box_nur_faellig_ =
        beschriften(benannt(new QCheckBox(filter_), "box_nur_faellig"), "nur_faellig");
    leiste->addWidget(box_nur_faellig_);

    knoepfe_ = new QWidget(this);
    auto* knoepfe = new QHBoxLayout(knoepfe_);
    knoepfe->setContentsMargins(0, 0, 0, 0);
    // Makes a button with a text key and an object name, and passes its click on as one of the
    // bar's own signals. The buttons line up in the order of the calls below.
    auto knopf = [&](const char* schluessel, const char* name, void (Suchleiste::*signal)()) {
        auto* k = beschriften(benannt(new QPushButton(knoepfe_), name), schluessel);
        connect(k, &QPushButton::clicked, this, signal);
        knoepfe->addWidget(k);
    };
    knopf("neu", "btn_neu", &Suchleiste::neu_verlangt);
    knopf("loeschen", "btn_loeschen", &Suchleiste::loeschen_verlangt);
    knoepfe->addSpacing(8);
    knopf("exportieren", "btn_exportieren", &Suchleiste::exportieren_verlangt);
    knopf("importieren", "btn_importieren", &Suchleiste::importieren_verlangt);
    lbl_anzahl_ = benannt(new QLabel(this), "lbl_anzahl");

    // The order of items matters to _anordnen: filter at index 0, spacing at 1, buttons at 2, then
    // the stretch and the count label. It matches einzeilig_, which starts as true; the lower row
    // holds only a stretch for now.
    oben_->addWidget(filter_);
    oben_->addSpacing(8);
    oben_->addWidget(knoepfe_);
    oben_->addStretch(1);
    oben_->addWidget(lbl_anzahl_);
    unten_->addStretch(1);

    // Every keystroke refills at once; typing must never wait for a timer.
    connect(feld_suche_, &QLineEdit::textChanged, this, &Suchleiste::filter_geaendert);
    // This signal also comes when code sets the index, which is why zuruecksetzen has to block it.
    connect(combo_status_filter_, &QComboBox::currentIndexChanged, this,
            &Suchleiste::filter_geaendert);
    // Unlike a toggled signal, clicked does not fire when code calls setChecked, so only the
    // user's own click refills the list here.
    connect(box_nur_faellig_, &QCheckBox::clicked, this, &Suchleiste::filter_geaendert);
    // The position chosen stays; the list refills after every part has relabelled.
    beim_sprachwechsel(this, [this] {
        neu_beschriften(combo_status_filter_, filter_labels(sprache()));
        // The new texts have other widths, but the bar itself need not be resized by that, so
        // resizeEvent cannot be relied on here.
        _anordnen();
    });
}

// Adds up size hints instead of current geometry, so the result does not depend on the row the
// buttons are in now. With hints of 400 for the filter, 300 for the buttons and 60 for the count,
// and a spacing of 6, it is 400 + 8 + 300 + 12 + 60 + 12 = 792: a bar of 792 pixels takes one row,
// one of 791 takes two.
int Suchleiste::_einzeilig_breite() const {
    const int abstand = oben_->spacing();
    return filter_->sizeHint().width() + 8 + knoepfe_->sizeHint().width() + 2 * abstand +
           lbl_anzahl_->sizeHint().width() + 2 * abstand;
}

// The width is that of the wider row in the two-row form, even while the buttons stand in the
// upper row. Otherwise the one-row layout would report its full width as the minimum and the bar
// could not shrink to the point where it wraps. With the hints 400, 300 and 60 and a spacing of 6
// this is max(472, 300) = 472. The height still comes from the layout as it is arranged now.
QSize Suchleiste::minimumSizeHint() const {
    const int abstand = oben_->spacing();
    const int breite =
        std::max(filter_->sizeHint().width() + lbl_anzahl_->sizeHint().width() + 2 * abstand,
                 knoepfe_->sizeHint().width());
    return {breite, QWidget::minimumSizeHint().height()};
}

void Suchleiste::resizeEvent(QResizeEvent* ereignis) {
    QWidget::resizeEvent(ereignis);
    _anordnen();
}

void Suchleiste::_anordnen() {
    const bool einzeilig = width() >= _einzeilig_breite();
    // Without a change of form the layouts stay untouched, so the frequent calls while resizing
    // cost little and do not set off another layout pass.
    if (einzeilig == einzeilig_) return;
    einzeilig_ = einzeilig;
    // Only one row holds the buttons; removing them from the other has no effect. They stay
    // children of the bar throughout, only their place in the layouts changes.
    oben_->removeWidget(knoepfe_);
    unten_->removeWidget(knoepfe_);
    // Once the buttons are out, the upper row is filter, spacing, stretch, count, so index 2 puts
    // them back before the stretch. In the lower row index 0 is left of its stretch, which keeps
    // them at the left edge.
    if (einzeilig)
        oben_->insertWidget(2, knoepfe_);
    else
        unten_->insertWidget(0, knoepfe_);
}

// The text as typed, in UTF-8; blanks and upper or lower case are left as they are.
std::string Suchleiste::suchtext() const { return u8(feld_suche_->text()); }

// Translates the position instead of the visible label, so the result is the same in both
// languages. Position 0 gives the empty string and position 1 gives STATUS_LISTE[0]; a combo box
// without a selection reports -1, which is raised to 0 and so also means all statuses.
std::string Suchleiste::status() const {
    const int position = std::max(combo_status_filter_->currentIndex(), 0);
    // The upper bound keeps the index inside STATUS_LISTE even if the combo box had more labels
    // than the list has statuses.
    if (position >= 1 && static_cast<std::size_t>(position) <= models_db::STATUS_LISTE.size())
        return models_db::STATUS_LISTE[static_cast<std::size_t>(position - 1)];
    return {};
}

bool Suchleiste::nur_faellig() const { return box_nur_faellig_->isChecked(); }

void Suchleiste::zuruecksetzen() {
    // The blockers last until the end of the method, so the three resets do not each trigger a
    // refill. The caller has to refill the list itself afterwards.
    QSignalBlocker a(feld_suche_), b(combo_status_filter_), c(box_nur_faellig_);
    feld_suche_->clear();
    combo_status_filter_->setCurrentIndex(0);
    box_nur_faellig_->setChecked(false);
}

void Suchleiste::suche_fokussieren() {
    feld_suche_->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, the next keystroke replaces the previous search.
    feld_suche_->selectAll();
}

// Chooses the text by the number of due entries: 3, 12 and 2 give "3 von 12  -  2 fällig" in
// German, while 3, 12 and 0 give "3 von 12".
void Suchleiste::anzahl_zeigen(long long sichtbar, long long gesamt, long long faellig) {
    const texte::Werte werte{{"sichtbar", sichtbar}, {"gesamt", gesamt}, {"faellig", faellig}};
    lbl_anzahl_->setText(QT(faellig > 0 ? "anzahl_faellig" : "anzahl", werte));
    // A longer or shorter count changes the width needed for one row, so the buttons may have to
    // move although the bar kept its size.
    _anordnen();
}

}  // namespace kadrona
