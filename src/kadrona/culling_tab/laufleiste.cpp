/*
 * Builds the controls of a check run and passes clicks on as signals without changing anything
 * itself; the buttons switch only when lauf_gestartet or lauf_beendet is called. The hint below
 * has two sources, the last store state and the session flag. Both are kept as members, so one
 * method can rebuild the whole text when either of them or the language changes.
 */
#include "kadrona/culling_tab/laufleiste.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "culling/grund/sprache.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

Laufleiste::Laufleiste(QWidget* eltern) : QWidget(eltern) {
    setObjectName("laufleiste");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* zeile = new QHBoxLayout;
    btn_pruefen_ = beschriften(benannt(new QPushButton(this), "btn_pruefen"), "a_pruefen");
    connect(btn_pruefen_, &QPushButton::clicked, this, &Laufleiste::pruefen_verlangt);
    zeile->addWidget(btn_pruefen_);
    btn_abbruch_ = beschriften(benannt(new QPushButton(this), "btn_abbruch"), "a_abbrechen");
    btn_abbruch_->setEnabled(false);
    connect(btn_abbruch_, &QPushButton::clicked, this, &Laufleiste::abbrechen_verlangt);
    zeile->addWidget(btn_abbruch_);
    fortschritt_ = benannt(new QProgressBar(this), "fortschritt");
    fortschritt_->setFixedWidth(320);
    // Not 0 to 0: Qt would show such a range as a moving busy bar before any run.
    fortschritt_->setRange(0, 1);
    fortschritt_->setValue(0);
    fortschritt_->setTextVisible(false);
    zeile->addWidget(fortschritt_);
    lbl_fortschritt_ = benannt(new QLabel(this), "lbl_fortschritt");
    zeile->addWidget(lbl_fortschritt_, 1);
    layout->addLayout(zeile);

    lbl_speicher_ = benannt(new QLabel(this), "lbl_speicher");
    lbl_speicher_->setStyleSheet(QString("color: %1;").arg(FARBE_HINWEIS));
    lbl_speicher_->setWordWrap(true);
    lbl_speicher_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbl_speicher_->hide();
    layout->addWidget(lbl_speicher_);
    beim_sprachwechsel(this, [this] { _speicher_hinweis(); });
}

// The range comes first because QProgressBar ignores values outside it. Setting 0 then clears the
// value the last run left standing.
void Laufleiste::lauf_gestartet(int gesamt) {
    btn_pruefen_->setEnabled(false);
    btn_abbruch_->setEnabled(true);
    fortschritt_->setRange(0, gesamt);
    fortschritt_->setValue(0);
}

// Here gesamt only goes into the text; the bar keeps the maximum set by lauf_gestartet.
void Laufleiste::fortschritt_zeigen(int fertig, int gesamt, const std::string& name) {
    fortschritt_->setValue(fertig);
    lbl_fortschritt_->setText(QT("a_fortschritt", {{"fertig", static_cast<long long>(fertig)},
                                                   {"gesamt", static_cast<long long>(gesamt)},
                                                   {"name", name}}));
}

void Laufleiste::lauf_beendet() {
    btn_pruefen_->setEnabled(true);
    btn_abbruch_->setEnabled(false);
    lbl_fortschritt_->setText(QT("a_fertig"));
}

void Laufleiste::lauf_abgebrochen(long long gemessen, long long gesamt) {
    lauf_beendet();
    // Must follow lauf_beendet, which writes the text of a completed run into the same label.
    lbl_fortschritt_->setText(QT("a_abgebrochen", {{"gemessen", gemessen}, {"gesamt", gesamt}}));
}

void Laufleiste::speicher_zeigen(const culling::Speicherzustand& zustand) {
    speicher_ = zustand;
    _speicher_hinweis();
}

// Nothing here takes the flag back, so the addition stays for the life of the widget.
void Laufleiste::nur_sitzung_zeigen() {
    nur_sitzung_ = true;
    _speicher_hinweis();
}

void Laufleiste::_speicher_hinweis() {
    std::string text = culling::speicher_text(speicher_, culling::sprache());
    // The separating space is added only after a store text; alone, the session text starts the
    // line.
    if (nur_sitzung_) text += (text.empty() ? "" : " ") + T("a_nur_sitzung");
    lbl_speicher_->setText(QString::fromStdString(text));
    // An empty hint is hidden, so it takes no height in the layout.
    lbl_speicher_->setVisible(!text.empty());
}

}  // namespace kadrona
