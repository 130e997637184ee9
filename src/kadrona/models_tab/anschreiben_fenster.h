// The message composer: fills a template for one entry, copies it and notes the copy.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "models_db/eintrag.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kadrona {

class Kadrona;

class AnschreibenFenster : public QWidget {
    Q_OBJECT
  public:
    // Opens as a window of its own above the main window, which stays usable.
    AnschreibenFenster(Kadrona& eltern, const models_db::Eintrag& eintrag);

    void text_bauen();
    void kopieren();
    void vorlage_speichern();

    // The selected template name; empty when there are no templates.
    std::string gewaehlte_vorlage() const;

  private:
    Kadrona& eltern_;
    // The entry as committed when the window opened; copying works on the stored one by id.
    models_db::Eintrag eintrag_;
    long long id_;
    std::vector<std::string> namen_;

    QComboBox* an_vorlage_ = nullptr;
    QLineEdit* an_bezug_ = nullptr;
    QPlainTextEdit* an_text_ = nullptr;
};

}  // namespace kadrona
