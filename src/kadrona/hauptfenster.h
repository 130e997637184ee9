// The main window: loads the data, hands its services to the two tabs and connects them.
#pragma once

#include <QWidget>
#include <filesystem>

#include "kadrona/bestand.h"
#include "kadrona/vorlieben.h"

class QCloseEvent;
class QPushButton;
class QTabWidget;

namespace kadrona {

namespace fs = std::filesystem;

class Dienste;
class ModelsTab;
class CullingTab;

class Kadrona : public QWidget {
    Q_OBJECT
  public:
    // daten: the data folder (the program's, or a temporary folder in tests).
    Kadrona(Dienste& dienste, fs::path daten, QWidget* eltern = nullptr);
    ~Kadrona() override;

    // The data services the tabs work with: the collection and the templates.
    Kartei& kartei() { return kartei_; }
    Vorlagenmappe& vorlagen() { return vorlagen_; }

    // The language button: switches both text tables; every part relabels itself.
    void sprache_umschalten();

  protected:
    void closeEvent(QCloseEvent* ereignis) override;

  private:
    void _beschriften();
    void _beiseite_melden();
    void _vorlieben_anwenden();
    void _vorlieben_speichern();

    Dienste& dienste_;
    const fs::path daten_;
    Kartei kartei_;
    Vorlagenmappe vorlagen_;
    Vorliebendatei vorlieben_;
    // The language was chosen with the button in this session.
    bool sprache_gewaehlt_ = false;
    ModelsTab* models_tab_ = nullptr;
    CullingTab* culling_tab_ = nullptr;
    QPushButton* sprach_knopf_ = nullptr;
    QTabWidget* tabs_ = nullptr;
};

}  // namespace kadrona
