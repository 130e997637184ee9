// Noting the checked folder on a model entry.
#include <QLineEdit>

#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/model_waehlen.h"
#include "kadrona/dienste.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

void CullingTab::ordner_vermerken() {
    const QString ordner = feld_ordner_->text().trimmed();
    if (ordner.isEmpty()) return;
    if (fenster_.sammlung().eintraege().empty()) {
        fenster_.dienste().information(&fenster_, QT("a_vermerk_titel"), QT("a_vermerk_keine"));
        return;
    }
    auto* waehlen = new ModelWaehlen(fenster_, ordner);
    waehlen->show();
}

}  // namespace kadrona
