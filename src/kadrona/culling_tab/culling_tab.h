// The culling tab: settings, check run, result list with preview, moving, undo, noting.
#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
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

class Dienste;
class Kartei;
class LaufQueue;
class ErgebnisModell;

class CullingTab : public QWidget {
    Q_OBJECT
  public:
    // Builds the tab; the face-detection line follows 200 ms later. speicher: the measurement
    // store.
    CullingTab(Dienste& dienste, Kartei& kartei, std::filesystem::path speicher, QWidget* eltern);
    // Asks a running check to stop, as closing the window does.
    ~CullingTab() override;

    // Settings.
    void ordner_waehlen();
    // The strictness a check run uses, exactly as set (the slider only approximates it).
    double strenge() const { return strenge_; }
    void strenge_setzen(double wert);

    // Check run.
    void pruefung_starten();
    // The cancel button: sets the cancel flag and nothing else.
    void lauf_abbrechen();
    bool laeuft() const { return laeuft_; }
    // The run itself, called on the worker thread.
    using Laeufer = std::function<std::vector<culling::Bewertung>(
        const std::vector<culling::Aufnahme>&, const culling::Schwellen&, culling::Fortschritt,
        culling::Abbruch)>;
    // Replaces durchlauf for the runs started from now on, so tests can hold, fail or feed a run;
    // an empty function restores durchlauf.
    void laeufer_setzen(Laeufer laeufer) { laeufer_ = std::move(laeufer); }
    // Replaces the measuring of the runs started from now on (empty: the engine's), so tests can
    // count and shape measurements while the store and the shoot-wide reference work as in the
    // program.
    void messfunktion_setzen(culling::Messfunktion messen) { messfunktion_ = std::move(messen); }

    // Results.
    void ergebnis_fuellen();
    void markierung_umschalten();
    void vorschau_zeigen();

    // Actions.
    void aussortieren();
    // Marks the marked shots as rejected in their XMP sidecars instead of moving them.
    void xmp_markieren();
    void lauf_zuruecknehmen();
    void ordner_vermerken();

  signals:
    // The folder was noted on this model entry.
    void model_vermerkt(long long id);

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    // Language switch: strictness and face-detection lines; result table when there are results.
    void _sprache_anwenden();
    void _spalten_beschriften();
    void _strenge_anzeigen();
    void _opencv_pruefen();
    // The folder field's text without surrounding white space; a warning and no value when it
    // does not name an existing folder.
    std::optional<std::filesystem::path> _ordner_pruefen();
    // The first problem lines of a move, an undo or a marking, for their result box.
    static std::string _erste_problemzeilen(const std::vector<std::string>& zeilen);
    void _queue_pruefen();
    void _lauf_beenden(std::vector<culling::Bewertung> ergebnisse);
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
    // The XMP button and the choice of how new sidecars are named (xmp_markieren.cpp).
    void _xmp_stil_bauen(QBoxLayout* zeile);
    void _xmp_knopf_bauen(QBoxLayout* zeile);
    void _xmp_stil_beschriften();
    // The hint under the control row when the store could not be used in the last run: a label,
    // never a box, so a store in trouble interrupts nothing (speicher_hinweis.cpp).
    void _speicher_hinweis_bauen(QBoxLayout* layout);
    void _speicher_melden(const culling::Speicherzustand& zustand);
    void _speicher_hinweis_zeigen();

    // Slider steps over 0.15 … 0.8: fine enough that 0.2999 is a position of its own.
    static constexpr int STRENGE_SCHRITTE = 65000;
    static constexpr double STRENGE_MIN = 0.15;
    static constexpr double STRENGE_MAX = 0.8;

    Dienste& dienste_;
    Kartei& kartei_;
    const std::filesystem::path speicher_;

    // Run state. The queue and the flag are shared with a run's worker, which may outlive the tab.
    bool laeuft_ = false;
    std::shared_ptr<LaufQueue> queue_;
    std::shared_ptr<std::atomic<bool>> abbruch_ = std::make_shared<std::atomic<bool>>(false);
    Laeufer laeufer_;
    culling::Messfunktion messfunktion_;
    culling::Speicherzustand speicher_zustand_;
    // Series (serien_anzeige.cpp): the setting that judges frames against the best of their
    // series, the eye-sharpness line of the details and the summary line with the series.
    void _serien_knopf_bauen(QBoxLayout* zeile);
    bool _serien_vergleichen() const;
    void _serien_details(const culling::Bewertung& bewertung, QStringList& details) const;
    QString _ergebnis_text(long long raus) const;
    QCheckBox* serien_ = nullptr;

    double strenge_ = 0.45;
    // The preview image shown, held while it is shown.
    std::optional<QImage> vorschau_bild_;

    QLineEdit* feld_ordner_ = nullptr;
    QCheckBox* box_rekursiv_ = nullptr;
    QCheckBox* box_schaerfe_ = nullptr;
    QSlider* regler_strenge_ = nullptr;
    QCheckBox* box_augen_ = nullptr;
    QCheckBox* box_belichtung_ = nullptr;
    QLabel* lbl_strenge_ = nullptr;
    QLabel* lbl_opencv_ = nullptr;
    QPushButton* btn_pruefen_ = nullptr;
    QPushButton* btn_abbruch_ = nullptr;
    QProgressBar* fortschritt_ = nullptr;
    QLabel* lbl_fortschritt_ = nullptr;
    QTreeView* tree_bilder_ = nullptr;
    ErgebnisModell* modell_ = nullptr;
    QLabel* lbl_vorschau_ = nullptr;
    QLabel* lbl_bilddetails_ = nullptr;
    QLabel* lbl_ergebnis_ = nullptr;
    QComboBox* xmp_stil_ = nullptr;
    QLabel* lbl_speicher_ = nullptr;
};

}  // namespace kadrona
