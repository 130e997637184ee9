// The message composer: fills a template for one entry, copies it and notes the copy.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "models_db/eintrag.h"

class QComboBox;
class QLayout;
class QLineEdit;
class QPlainTextEdit;

namespace kadrona {

class Dienste;
class Kartei;
class Vorlagenmappe;

class AnschreibenFenster : public QWidget {
    Q_OBJECT
  public:
    // Opens as a window of its own above eltern, which stays usable.
    AnschreibenFenster(Dienste& dienste, Kartei& kartei, Vorlagenmappe& vorlagen,
                       const models_db::Eintrag& eintrag, QWidget* eltern);

    void text_bauen();
    void kopieren();
    void vorlage_speichern();

    // The selected template name; empty when there are no templates.
    std::string gewaehlte_vorlage() const;

  signals:
    // The copy was noted on the entry and saved.
    void vermerkt(long long id);

  private:
    QLayout* _bau_vorlagenwahl();
    QLayout* _bau_bezug();
    QLayout* _bau_knoepfe();

    Dienste& dienste_;
    Kartei& kartei_;
    Vorlagenmappe& vorlagen_;
    // The entry as committed when the window opened; copying works on the stored one by id.
    models_db::Eintrag eintrag_;
    long long id_;
    std::vector<std::string> namen_;

    QComboBox* an_vorlage_ = nullptr;
    QLineEdit* an_bezug_ = nullptr;
    QPlainTextEdit* an_text_ = nullptr;
};

}  // namespace kadrona
