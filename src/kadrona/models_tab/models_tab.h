// The Models tab: toolbar, model list and the form of the current entry.
#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <string>

#include "models_db/eintrag.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QSplitter;
class QTimer;
class QTreeView;
class QVBoxLayout;

namespace kadrona {

class Kadrona;
class ModellListe;

class ModelsTab : public QWidget {
    Q_OBJECT
  public:
    explicit ModelsTab(Kadrona& fenster);

    // The entry shown in the form.
    std::optional<long long> aktuelle_id() const { return aktuelle_id_; }

    // List and toolbar.
    void liste_fuellen();
    void model_neu();
    void model_loeschen();
    // The whole collection as saved, into a vCard, iCalendar or CSV file the user names.
    void exportieren();
    // New entries from a CSV or vCard file; entries already there are skipped.
    void importieren();

    // Form and history.
    void model_anzeigen();
    void model_speichern(bool still = false);
    void verlauf_hinzufuegen();
    void wiedervorlage_setzen(int tage);
    void profil_oeffnen();
    void shooting_ordner_waehlen();
    void ordner_oeffnen(const QString& pfad);
    void anschreiben_dialog();

    // Makes the entry current and shows it, also when the list does not show it (culling tab).
    void eintrag_zeigen(long long id);
    // A stored entry changed elsewhere: refill, and show the stored current entry even when the
    // list shows no row, so the form never keeps values that differ from the store.
    void eintrag_geaendert();

    // Language switch: drop-downs and area boxes; then list refill and form reload.
    void sprache_anwenden_auswahl();
    void sprache_anwenden_liste();
    void spalten_beschriften();

  protected:
    void showEvent(QShowEvent* ereignis) override;

  private:
    void _bau_werkzeugleiste(QVBoxLayout* layout);
    QWidget* _bau_formular();
    void _formular_laden(const models_db::Eintrag& eintrag);
    // Writes the form's fields into eintrag (its history and id stay).
    void _formular_in(models_db::Eintrag& eintrag) const;
    std::optional<long long> _gewaehlte_id() const;
    void _zeile_waehlen(int zeile);
    void _hinweis_zeigen();
    // The warning line above the buttons, from the boxes as they are ticked now.
    void _einwilligung_zeigen();

    Kadrona& fenster_;
    std::optional<long long> aktuelle_id_;
    ModellListe* modell_ = nullptr;
    QTreeView* tree_ = nullptr;
    bool fuellt_ = false;
    bool aufgeteilt_ = false;
    QSplitter* teiler_ = nullptr;
    QWidget* formular_ = nullptr;

    QLineEdit* feld_suche_ = nullptr;
    QComboBox* combo_status_filter_ = nullptr;
    QCheckBox* box_nur_faellig_ = nullptr;
    QLabel* lbl_anzahl_ = nullptr;

    std::map<std::string, QLineEdit*> felder_;
    QComboBox* combo_status_ = nullptr;
    QComboBox* combo_art_ = nullptr;
    std::map<std::string, QCheckBox*> bereich_checks_;
    QCheckBox* box_vertrag_ = nullptr;
    QCheckBox* box_alter_ = nullptr;
    QPlainTextEdit* txt_notizen_ = nullptr;
    QPlainTextEdit* txt_verlauf_ = nullptr;
    QLineEdit* feld_neue_zeile_ = nullptr;
    QLabel* lbl_model_status_ = nullptr;
    QLabel* lbl_einwilligung_ = nullptr;
    QTimer* hinweis_timer_ = nullptr;
};

}  // namespace kadrona
