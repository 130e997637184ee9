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

    Dienste& dienste;
    const fs::path daten;

    // Shared state.
    std::optional<long long> aktuelle_id;
    // --- Models state (collection, templates, visible entries) ---
    models_db::Sammlung sammlung;
    ::vorlagen::Vorlagen vorlagen;
    // The listed entries in list order, as positions in sammlung.eintraege: positions stay
    // harmless (bounds-checked) if the list changes before the next refill, pointers would dangle.
    std::vector<std::size_t> sichtbare;
    fs::path models_pfad() const { return daten / "models.json"; }
    fs::path vorlagen_pfad() const { return daten / "vorlagen.json"; }

    // Registers a widget whose text is one key; relabelled at every language switch.
    template <class W>
    W* _reg(W* widget, std::string schluessel) {
        _i18n.emplace_back(QPointer<QWidget>(widget), std::move(schluessel));
        return widget;
    }
    const std::vector<std::pair<QPointer<QWidget>, std::string>>& registrierte() const {
        return _i18n;
    }

    void sprache_umschalten();
    void _sprache_anwenden();
    void _baum_spalten_beschriften();
    // The canonical key at the combo's selected position (position 0 when nothing is selected).
    static std::string _combo_canon(const QComboBox* combo,
                                    const std::vector<std::string>& kanonisch);

    // Error box for a failed save: names the file and the reason; says the file on disk is intact.
    void speicherfehler(QWidget* ueber, const fs::path& datei, const std::string& grund);

    // Forwarders used across tabs.
    void liste_fuellen();
    void model_anzeigen();

    ModelsTab* models_tab = nullptr;
    CullingTab* culling_tab = nullptr;
    QPushButton* sprach_knopf = nullptr;
    QTabWidget* tabs = nullptr;

  protected:
    void closeEvent(QCloseEvent* ereignis) override;

  private:
    void _titel_setzen();
    void _beenden();

    std::vector<std::pair<QPointer<QWidget>, std::string>> _i18n;
};

// Row height of every table in the window.
inline constexpr int ZEILENHOEHE = 24;

void zeilenhoehe_setzen(QAbstractItemView* ansicht);

// Gives every entry whose id repeats an earlier entry's id a fresh id (in memory).
void ids_eindeutig_machen(models_db::Sammlung& sammlung);

}  // namespace kadrona
