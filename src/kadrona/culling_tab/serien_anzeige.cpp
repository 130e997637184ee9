// Series in the culling tab: the setting that judges each frame against the best of its series,
// the eye-sharpness line of the details and the summary line that counts the series.
#include <QBoxLayout>
#include <QCheckBox>
#include <QStringList>

#include "culling/serien.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

void CullingTab::_serien_knopf_bauen(QBoxLayout* zeile) {
    // Off by default: the folder's verdicts stay exactly as they are until asked.
    serien_ = beschriften(new QCheckBox(QT("a_serien"), this), "a_serien");
    serien_->setObjectName("var_serien");
    zeile->addWidget(serien_);
}

bool CullingTab::_serien_vergleichen() const { return serien_->isChecked(); }

void CullingTab::_serien_details(const culling::Bewertung& b, QStringList& details) const {
    if (b.werte.schaerfe_augen) details << QT("d_augen", {{"wert", *b.werte.schaerfe_augen}});
}

QString CullingTab::_ergebnis_text(long long raus) const {
    const auto& bewertungen = modell_->bewertungen();
    const auto gesamt = static_cast<long long>(bewertungen.size());
    const auto serien = static_cast<long long>(culling::serien_anzahl(bewertungen));
    // Without series the line reads as it always did.
    if (serien == 0) return QT("a_ergebnis", {{"gesamt", gesamt}, {"raus", raus}});
    return QT("a_ergebnis_serien", {{"gesamt", gesamt}, {"raus", raus}, {"serien", serien}});
}

}  // namespace kadrona
