// The culling tab: settings, run controls, the result list beside the preview, and the actions
// on the marked shots, each a part of its own; the tab connects them.
#pragma once

#include <QWidget>
#include <cstddef>
#include <filesystem>
#include <optional>

#include "culling/urteil/bewertung.h"

namespace culling {
struct Pruefergebnis;
}

#include "kadrona/vorlieben.h"

class QStackedWidget;

namespace kadrona {

class Aktionen;
class Aktionsleiste;
class Dienste;
class Einstellungen;
class Entscheider;
class ErgebnisListe;
class ErgebnisModell;
class Filmstreifen;
class Kartei;
class Filterleiste;
class Laufleiste;
class Laufsteuerung;
class Tasten;
class Vergleich;
class Vorschau;

class CullingTab : public QWidget {
    Q_OBJECT
  public:
    // speicher: the measurement store.
    CullingTab(Dienste& dienste, Kartei& kartei, std::filesystem::path speicher, QWidget* eltern);

    // The check button: checks the folder of the settings in the background, unless a run is
    // going. The results and marks of an earlier run stay until the folder was accepted and
    // shots were found.
    void pruefung_starten();
    // Asks a running check to stop, as closing the window does.
    void lauf_abbrechen();
    // C: the selected shot's series (or the selected rows) side by side, or back from there.
    void vergleich_umschalten();

    // The settings remembered between starts.
    CullingVorlieben vorlieben() const;
    void vorlieben_setzen(const CullingVorlieben& vorlieben);

  signals:
    // The folder was noted on this model entry.
    void model_vermerkt(long long id);

  private:
    void _verbinden();
    // Decisions and the filters above the list; every key of the tab (tasten.h).
    void _tasten_einrichten();
    // A run ended: its results listed, judged again if the rules changed meanwhile.
    void _lauf_beendet(const culling::Pruefergebnis& ergebnis);
    // The rules as set now, for judging the listed results again.
    culling::Schwellen _schwellen_fuer_lauf() const;
    void _vorschau_verbinden();
    // The table row showing this result; -1 when none does.
    int _zeile(std::size_t index) const;
    // Results of another folder than the field names are never shown or acted on.
    void _ordner_geaendert();

    Dienste& dienste_;
    const std::filesystem::path speicher_;
    // The folder of the run going or last started.
    std::filesystem::path lauf_ordner_;
    // Whether the run looked at eyes; whether the rules changed while it went.
    bool lauf_augen_ = true;
    bool regeln_geaendert_ = false;
    Einstellungen* einstellungen_ = nullptr;
    Laufsteuerung* lauf_ = nullptr;
    Laufleiste* laufleiste_ = nullptr;
    ErgebnisModell* modell_ = nullptr;
    ErgebnisListe* liste_ = nullptr;
    Vorschau* vorschau_ = nullptr;
    Aktionsleiste* leiste_ = nullptr;
    Aktionen* aktionen_ = nullptr;
    Filterleiste* filterleiste_ = nullptr;
    Entscheider* entscheider_ = nullptr;
    Tasten* tasten_ = nullptr;
    QStackedWidget* stapel_ = nullptr;
    Vergleich* vergleich_ = nullptr;
    Filmstreifen* filmstreifen_ = nullptr;
    // The result the list selected last.
    std::optional<std::size_t> gewaehlt_;
};

}  // namespace kadrona
