#include "kadrona/models_tab/models_tab.h"

#include "kadrona/hauptfenster.h"

namespace kadrona {

ModelsTab::ModelsTab(Kadrona& fenster) : QWidget(&fenster), fenster_(fenster) {
    setObjectName("models_tab");
}

void ModelsTab::liste_fuellen() {}
void ModelsTab::model_anzeigen() {}
void ModelsTab::model_speichern(bool) {}
void ModelsTab::sprache_anwenden_auswahl() {}
void ModelsTab::sprache_anwenden_liste() {}
void ModelsTab::spalten_beschriften() {}

}  // namespace kadrona
