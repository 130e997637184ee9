// The main window: owns the state that lives for the whole run and wires the two tabs.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models_db/sammlung.h"
#include "vorlagen/vorlagen.h"

class QComboBox;
class QPushButton;
class QTabWidget;
class QCloseEvent;
class QAbstractItemView;

namespace kadrona {

namespace fs = std::filesystem;

class Dienste;
class ModelsTab;
class CullingTab;

inline constexpr const char* FARBE_FAELLIG = "#b00020";
inline constexpr const char* FARBE_ERLEDIGT = "#8a8a8a";
inline constexpr const char* FARBE_RAUS = "#b00020";

class Kadrona : public QWidget {
    Q_OBJECT
  public:
    // daten: the data folder (DATEN in the program, a temporary folder in tests).
    Kadrona(Dienste& dienste, fs::path daten, QWidget* eltern = nullptr);
    ~Kadrona() override;

    // Every message box, chooser, clipboard write and "today" of the window and its tabs.
    Dienste& dienste() const { return dienste_; }

    // --- Models state: the collection and the templates, bound to their files ---
    models_db::Sammlung& sammlung() { return sammlung_; }
    ::vorlagen::Vorlagendatei& vorlagen() { return vorlagen_; }
    fs::path models_pfad() const { return daten_ / models_db::SAMMLUNG_DATEI; }
    fs::path vorlagen_pfad() const { return daten_ / ::vorlagen::VORLAGEN_DATEI; }
    // The culling tab's measurement store.
    fs::path speicher_pfad() const;
    // The entry shown in the Models tab's form.
    std::optional<long long> aktuelle_id() const;

    // Registers a widget whose text is one key; relabelled at every language switch.
    template <class W>
    W* registrieren(W* widget, std::string schluessel) {
        i18n_.emplace_back(QPointer<QWidget>(widget), std::move(schluessel));
        return widget;
    }

    // The language button: switches both text tables and relabels the whole window.
    void sprache_umschalten();

    // Error box for a failed save: names the file and the reason; says the file on disk is intact.
    void speicherfehler(QWidget* ueber, const fs::path& datei, const datei::Status& status);
    // After a save of the collection: names, once each, the copies of what another program
    // (kadrona-models, a second window) had written meanwhile and the save had to replace.
    void fremde_fassung_melden(QWidget* ueber);

    // Behaviour of the Models tab used from elsewhere.
    void liste_fuellen();
    void model_anzeigen();
    // Makes the entry current and shows it, also when the list does not show it (noting a
    // folder from the culling tab).
    void eintrag_zeigen(long long id);
    // A stored entry changed outside the tab (the composer): refill and show the current entry.
    void eintrag_geaendert();

  protected:
    void closeEvent(QCloseEvent* ereignis) override;

  private:
    void _titel_setzen();
    void _sprache_anwenden();
    void _baum_spalten_beschriften();
    void _beenden();
    void _beiseite_melden();

    Dienste& dienste_;
    const fs::path daten_;
    models_db::Sammlung sammlung_;
    ::vorlagen::Vorlagendatei vorlagen_;
    ModelsTab* models_tab_ = nullptr;
    CullingTab* culling_tab_ = nullptr;
    QPushButton* sprach_knopf_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    // The relabelling registry: widgets whose text is one key.
    std::vector<std::pair<QPointer<QWidget>, std::string>> i18n_;
    std::size_t fremd_gemeldet_ = 0;
};

// The canonical key at the combo's selected position (position 0 when nothing is selected).
std::string combo_canon(const QComboBox* combo, const std::vector<std::string>& kanonisch);

// Row height of every table in the window.
inline constexpr int ZEILENHOEHE = 24;

void zeilenhoehe_setzen(QAbstractItemView* ansicht);

}  // namespace kadrona
