/*
 * Lays out the summary line and the row of action buttons under the results. Each click is passed
 * on as a signal of the bar, which carries out nothing itself. The summary text comes from outside
 * through zusammenfassung_zeigen.
 */
#include "kadrona/culling_tab/aktionsleiste.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kadrona/gui_gemeinsam.h"

namespace kadrona {

Aktionsleiste::Aktionsleiste(QWidget* eltern) : QWidget(eltern) {
    setObjectName("aktionsleiste");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The summary on a line of its own, under the results: beside five buttons it would be cut.
    lbl_ergebnis_ = benannt(new QLabel(this), "lbl_ergebnis");
    layout->addWidget(lbl_ergebnis_);
    auto* zeile = new QHBoxLayout;
    layout->addLayout(zeile);
    // Connects clicked directly to a signal of the bar, so no slot lies between. The calls below
    // fix the order of the buttons from the start of the row.
    auto knopf = [&](const char* schluessel, const char* name, void (Aktionsleiste::*signal)()) {
        auto* k = beschriften(benannt(new QPushButton(this), name), schluessel);
        connect(k, &QPushButton::clicked, this, signal);
        zeile->addWidget(k);
    };
    knopf("a_umschalten", "btn_umschalten", &Aktionsleiste::umschalten_verlangt);
    knopf("a_markierte_raus", "btn_aussortieren", &Aktionsleiste::aussortieren_verlangt);
    knopf("a_xmp_markieren", "btn_xmp", &Aktionsleiste::xmp_verlangt);
    knopf("a_zuruecknehmen", "btn_zuruecknehmen", &Aktionsleiste::zuruecknehmen_verlangt);
    knopf("a_vermerken", "btn_vermerken", &Aktionsleiste::vermerken_verlangt);
    // Takes up the spare width, so the buttons stay together instead of spreading over the row.
    zeile->addStretch(1);
}

void Aktionsleiste::zusammenfassung_zeigen(const QString& text) { lbl_ergebnis_->setText(text); }

}  // namespace kadrona
