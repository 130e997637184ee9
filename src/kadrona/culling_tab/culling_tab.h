// The culling tab: settings, check run, result list with preview, moving, undo, noting.
#pragma once

#include <QWidget>

namespace kadrona {

class Kadrona;

class CullingTab : public QWidget {
    Q_OBJECT
public:
    explicit CullingTab(Kadrona& fenster);

    // Language switch: strictness and face-detection lines; result table when there are results.
    void sprache_anwenden_labels();
    void sprache_anwenden_ergebnis();
    void spalten_beschriften();

private:
    Kadrona& fenster_;
};

}  // namespace kadrona
