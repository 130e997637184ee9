// The culling tab: settings, check run, result list with preview, moving, undo, noting.
#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "culling/durchlauf.h"
#include "culling/speicher.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTreeView;

namespace kadrona {

class Kadrona;
class LaufQueue;
class ErgebnisModell;

class CullingTab : public QWidget {
    Q_OBJECT
  public:
    // Builds the tab (_bau_culling).
    explicit CullingTab(Kadrona& fenster);
    ~CullingTab() override;

    // Language switch: strictness and face-detection lines; result table when there are results.
    void sprache_anwenden_labels();
    void sprache_anwenden_ergebnis();
    void spalten_beschriften();

    // Settings.
    void _strenge_anzeigen();
    void _opencv_pruefen();
    void ordner_waehlen();
    double var_strenge = 0.45;
    // Sets the strictness exactly (the slider follows as closely as its steps allow).
    void strenge_setzen(double wert);

    // Check run.
    void pruefung_starten();
    void _queue_pruefen();
    void _lauf_beenden(std::vector<culling::Bewertung> ergebnisse);
    // The run itself; replaceable so tests can hold, fail or slow a run.
    using Laeufer = std::function<std::vector<culling::Bewertung>(
        const std::vector<culling::Aufnahme>&, const culling::Schwellen&, culling::Fortschritt,
        culling::Abbruch)>;
    Laeufer laeufer;
    // The measuring of a run (empty: the engine's); replaceable so tests can count and shape
    // measurements while the store and the shoot-wide reference work as in the program.
    culling::Messfunktion messfunktion;
    // What a run needs beyond its shots and settings; built on the GUI thread.
    struct Laufrahmen {
        std::filesystem::path ordner;  // the checked folder: its moved rejects join the reference
        bool rekursiv = false;
        std::filesystem::path speicher;  // the measurement store
        culling::Messfunktion messen;
    };
    // Body of the worker thread; touches nothing but what it is handed. It alone opens and uses
    // the store, for the time of the run.
    static void arbeiten(const std::shared_ptr<LaufQueue>& queue,
                         const std::shared_ptr<std::atomic<bool>>& abbruch,
                         const std::vector<culling::Aufnahme>& aufnahmen,
                         const culling::Schwellen& schwellen, const Laeufer& laeufer,
                         const Laufrahmen& rahmen);

    // Results.
    void ergebnis_fuellen();
    void markierung_umschalten();
    void vorschau_zeigen();
    std::vector<culling::Bewertung> bewertungen;
    std::map<std::string, bool> markiert;
    std::optional<QImage> _vorschau_bild;

    // Actions.
    void aussortieren();
    // Marks the marked shots as rejected in their XMP sidecars instead of moving them.
    void xmp_markieren();
    void lauf_zuruecknehmen();
    void ordner_vermerken();

    // Widgets (object names as their field names).
    QLineEdit* var_ordner = nullptr;
    QCheckBox* var_rekursiv = nullptr;
    QCheckBox* var_schaerfe = nullptr;
    QSlider* slider_strenge = nullptr;
    QCheckBox* var_augen = nullptr;
    QCheckBox* var_belichtung = nullptr;
    QLabel* lbl_strenge = nullptr;
    QLabel* lbl_opencv = nullptr;
    QPushButton* btn_durchsuchen = nullptr;
    QPushButton* btn_pruefen = nullptr;
    QPushButton* btn_abbruch = nullptr;
    QProgressBar* fortschritt = nullptr;
    QLabel* lbl_fortschritt = nullptr;
    QTreeView* tree_bilder = nullptr;
    QLabel* lbl_vorschau = nullptr;
    QLabel* lbl_bilddetails = nullptr;
    QPushButton* btn_umschalten = nullptr;
    QPushButton* btn_aussortieren = nullptr;
    QPushButton* btn_zuruecknehmen = nullptr;
    QPushButton* btn_vermerken = nullptr;
    QLabel* lbl_ergebnis = nullptr;
    ErgebnisModell* modell = nullptr;

    // Slider steps over 0.15 … 0.8: fine enough that 0.2999 is a position of its own.
    static constexpr int STRENGE_SCHRITTE = 65000;
    static constexpr double STRENGE_MIN = 0.15;
    static constexpr double STRENGE_MAX = 0.8;

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    // The folder field's text without surrounding white space; a warning and no value when it
    // does not name an existing folder.
    std::optional<std::filesystem::path> _ordner_pruefen();

    // The XMP button and the choice of how new sidecars are named (xmp_markieren.cpp).
    void _xmp_stil_bauen(QBoxLayout* zeile);
    void _xmp_knopf_bauen(QBoxLayout* zeile);
    void _xmp_stil_beschriften();
    QComboBox* xmp_stil_ = nullptr;
    // The hint under the control row when the store could not be used in the last run: a label,
    // never a box, so a store in trouble interrupts nothing.
    void _speicher_hinweis_bauen(QBoxLayout* layout);
    void _speicher_melden(const culling::Speicherzustand& zustand);
    void _speicher_hinweis_zeigen();
    QLabel* lbl_speicher_ = nullptr;
    culling::Speicherzustand speicher_zustand_;
    // Series (serien_anzeige.cpp): the setting that judges frames against the best of their
    // series, the eye-sharpness line of the details and the summary line with the series.
    void _serien_knopf_bauen(QBoxLayout* zeile);
    bool _serien_vergleichen() const;
    void _serien_details(const culling::Bewertung& bewertung, QStringList& details) const;
    QString _ergebnis_text(long long raus) const;
    QCheckBox* var_serien_ = nullptr;

    Kadrona& fenster_;
};

}  // namespace kadrona
