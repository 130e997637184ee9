// Noting the checked folder on a model entry.
#include <QLineEdit>

#include "kadrona/culling_tab/culling_tab.h"

namespace kadrona {

void CullingTab::ordner_vermerken() {
    const QString ordner = var_ordner->text().trimmed();
    if (ordner.isEmpty()) return;
}

}  // namespace kadrona
