// The form of the current entry: its fields, its history, and the small actions that need
// nothing but the form (follow-up shortcuts, the profile address, the shoot folder).
#pragma once

#include <QWidget>
#include <map>
#include <string>

#include "models_db/eintrag.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace kadrona {

class Dienste;

class ModellFormular : public QWidget {
    Q_OBJECT
  public:
    ModellFormular(Dienste& dienste, QWidget* eltern);

    // Shows the entry and enables the form; the notice of the last save goes.
    void laden(const models_db::Eintrag& eintrag);
    // Shows no entry: empty and disabled, so nothing can be typed into an entry not shown.
    void leeren();
    // Whether the fields differ from the entry last shown (edits not saved yet).
    bool geaendert() const;
    // Puts the cursor into the name field (a new entry).
    void name_fokussieren();
    // Writes the fields into eintrag; its history and id stay.
    void in(models_db::Eintrag& eintrag) const;
    // The history line typed below the history, trimmed.
    std::string neue_zeile() const;
    void neue_zeile_leeren();
    // Says beside the buttons, for a moment, that the entry was saved.
    void gespeichert_zeigen();

  signals:
    void speichern_verlangt();
    void verwerfen_verlangt();
    void anschreiben_verlangt();
    // The history line is to be added (button or return key).
    void eintragen_verlangt();

  private:
    QWidget* _bau_stammdaten();
    QWidget* _bau_stand();
    void _bau_auswahl(QGridLayout* gitter);
    void _bau_wiedervorlage(QGridLayout* gitter);
    QLayout* _bau_bereiche();
    QLayout* _bau_ordner();
    QLayout* _bau_notizen_verlauf();
    QLayout* _bau_knoepfe();
    // A label and a text field in a grid; the field enters felder_.
    QLineEdit* _textfeld(QGridLayout* gitter, int reihe, int paar, const char* label_schluessel,
                         const std::string& schluessel, int breite = 28);
    void _sprache_anwenden();
    // The warning line above the buttons, from the boxes as they are ticked now.
    void _einwilligung_zeigen();
    void _wiedervorlage_setzen(int tage);
    void _profil_oeffnen();
    void _shooting_ordner_waehlen();
    void _ordner_oeffnen();

    Dienste& dienste_;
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
    // The entry as laden showed it, to tell edits from what was shown.
    models_db::Eintrag geladen_;
};

}  // namespace kadrona
