// The hint that the measurement store could not be used: a label under the control row.
#include <QBoxLayout>
#include <QLabel>

#include "culling/speicher.h"
#include "culling/sprache.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/gui_gemeinsam.h"

namespace kadrona {

void CullingTab::_speicher_hinweis_bauen(QBoxLayout* layout) {
    lbl_speicher_ = new QLabel(this);
    lbl_speicher_->setObjectName("lbl_speicher");
    lbl_speicher_->setStyleSheet(QString("color: %1;").arg(FARBE_HINWEIS));
    lbl_speicher_->setWordWrap(true);
    lbl_speicher_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbl_speicher_->hide();
    layout->addWidget(lbl_speicher_);
}

void CullingTab::_speicher_melden(const culling::Speicherzustand& zustand) {
    speicher_zustand_ = zustand;
    _speicher_hinweis_zeigen();
}

void CullingTab::_speicher_hinweis_zeigen() {
    if (!lbl_speicher_) return;
    // The result is complete either way; the hint only explains a slower check.
    const std::string text = culling::speicher_text(speicher_zustand_, culling::sprache());
    lbl_speicher_->setText(QString::fromStdString(text));
    lbl_speicher_->setVisible(!text.empty());
}

}  // namespace kadrona
