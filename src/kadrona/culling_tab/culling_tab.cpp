#include "kadrona/culling_tab/culling_tab.h"

#include "kadrona/hauptfenster.h"

namespace kadrona {

CullingTab::CullingTab(Kadrona& fenster) : QWidget(&fenster), fenster_(fenster) {
    setObjectName("culling_tab");
}

void CullingTab::sprache_anwenden_labels() {}
void CullingTab::sprache_anwenden_ergebnis() {}
void CullingTab::spalten_beschriften() {}

}  // namespace kadrona
