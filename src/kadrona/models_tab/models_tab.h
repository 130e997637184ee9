// The Models tab: toolbar, model list and the form of the current entry.
#pragma once

#include <QWidget>

namespace kadrona {

class Kadrona;

class ModelsTab : public QWidget {
    Q_OBJECT
public:
    explicit ModelsTab(Kadrona& fenster);

    void liste_fuellen();
    void model_anzeigen();
    void model_speichern(bool still = false);

    // Language switch: drop-downs and area boxes; then list refill and form reload.
    void sprache_anwenden_auswahl();
    void sprache_anwenden_liste();
    void spalten_beschriften();

private:
    Kadrona& fenster_;
};

}  // namespace kadrona
