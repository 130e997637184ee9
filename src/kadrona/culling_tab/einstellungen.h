// The settings of the culling tab: the folder to check, and what counts as a reject (the rules,
// the strictness, series, how new XMP sidecars are named, the accurate check) with the
// face-detection line. The window remembers them between starts.
#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "culling/ausschuss/xmp_markieren.h"
#include "culling/messen/messen.h"
#include "culling/urteil/bewertung.h"
#include "kadrona/vorlieben.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QSlider;

namespace kadrona {

class Dienste;

class Einstellungen : public QWidget {
    Q_OBJECT
  public:
    // The face-detection line and whether the accurate check can be had follow 200 ms later.
    Einstellungen(Dienste& dienste, QWidget* eltern);

    // The folder field's text without surrounding white space.
    QString ordner_text() const;
    // Whether the field names this folder (a trailing separator or "." steps aside).
    bool nennt_ordner(const std::filesystem::path& ordner) const;
    // That folder; a warning box and no value when it names no existing folder. An empty field
    // would name the working folder: never act on a folder nobody chose.
    std::optional<std::filesystem::path> ordner_pruefen();
    bool rekursiv() const;
    // The rules as set, the strictness exactly (the slider only approximates it).
    culling::Schwellen schwellen() const;
    // The accurate check when its box is ticked (it can be only while the model is usable).
    culling::Messmodus modus() const;
    double strenge() const { return strenge_; }
    void strenge_setzen(double wert);
    // How sidecars that do not exist yet are named, and that choice as the user read it.
    culling::XmpStil xmp_stil() const;
    std::string xmp_beispiel() const;

    // The folder chooser of the browse button.
    void ordner_waehlen();
    // The folder field; its Enter checks the folder (the tab's key table binds it).
    QLineEdit* ordnerfeld() const { return feld_ordner_; }

    // The settings as remembered between starts, and set from there.
    CullingVorlieben vorlieben() const;
    void vorlieben_setzen(const CullingVorlieben& vorlieben);

  signals:
    // The folder field's text changed, by typing or by the chooser.
    void ordner_geaendert();
    // The user moved the strictness slider or switched the sharpness, exposure or series rule:
    // the results can be judged again without measuring.
    void regeln_geaendert();

  private:
    QLayout* _bau_ordnerzeile();
    QWidget* _bau_regeln();
    void _bau_strenge(QBoxLayout* zeile, QWidget* rahmen);
    void _bau_xmp_stil(QBoxLayout* zeile, QWidget* rahmen);
    void _sprache_anwenden();
    // Where the folder chooser opens.
    QString _startordner() const;
    void _strenge_anzeigen();
    void _erkennung_anzeigen();
    void _genau_anzeigen();

    Dienste& dienste_;
    double strenge_ = culling::Schwellen{}.schaerfe_anteil;
    QLineEdit* feld_ordner_ = nullptr;
    QCheckBox* box_rekursiv_ = nullptr;
    QCheckBox* box_schaerfe_ = nullptr;
    QSlider* regler_strenge_ = nullptr;
    QLabel* lbl_strenge_ = nullptr;
    QCheckBox* box_augen_ = nullptr;
    QCheckBox* box_belichtung_ = nullptr;
    QCheckBox* box_serien_ = nullptr;
    QComboBox* xmp_stil_ = nullptr;
    QLabel* lbl_opencv_ = nullptr;
    QCheckBox* box_genau_ = nullptr;
    QLabel* lbl_genau_ = nullptr;
};

}  // namespace kadrona
