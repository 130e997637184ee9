// Noting the checked folder on a model entry.
#include <QLineEdit>

#include "kadrona/bestand.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/model_waehlen.h"
#include "kadrona/dienste.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

// Without a folder nothing happens; with no entry to note it on, a message says so instead of
// opening an empty choice.
void CullingTab::ordner_vermerken() {
    const QString ordner = feld_ordner_->text().trimmed();
    if (ordner.isEmpty()) return;
    if (kartei_.sammlung().eintraege().empty()) {
        dienste_.information(window(), QT("a_vermerk_titel"), QT("a_vermerk_keine"));
        return;
    }
    // show returns at once, so the window must outlive this call and its result comes through the
    // signal.
    auto* waehlen = new ModelWaehlen(dienste_, kartei_, ordner, window());
    connect(waehlen, &ModelWaehlen::vermerkt, this, &CullingTab::model_vermerkt);
    waehlen->show();
}

}  // namespace kadrona
