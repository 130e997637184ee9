// The model table: the listed entries, one row each, at most one selected.
#pragma once

#include <QTreeView>
#include <optional>
#include <string>
#include <vector>

#include "models_db/sammlung.h"

namespace kadrona {

class ModellListe;

class ModellTabelle : public QTreeView {
    Q_OBJECT
  public:
    ModellTabelle(const models_db::Sammlung& sammlung, QWidget* eltern);

    // Lists these entries of the collection in this order (stichtag decides the due colour),
    // then selects the row of bevorzugt when it is listed, else the first row, and announces
    // that entry once. Without rows nothing is selected or announced.
    void fuellen(const std::vector<const models_db::Eintrag*>& eintraege, std::string stichtag,
                 std::optional<long long> bevorzugt);
    // Selects the row of this entry (none when it is not listed) without announcing it.
    void waehlen(std::optional<long long> id);
    // The id of the selected row.
    std::optional<long long> gewaehlte_id() const;
    // The width all columns need, with the scroll bar and the frame.
    int spaltenbreite() const;

  protected:
    void resizeEvent(QResizeEvent* ereignis) override;

  signals:
    // The user selected a row, or a refill did.
    void gewaehlt(long long id);

  private:
    void _spalten_beschriften();
    // The name gets what the other columns leave; in a narrow list they give up width first,
    // down to what each keeps, the kind (last) then left to scrolling.
    void _spalten_einpassen();

    ModellListe* modell_ = nullptr;
    bool fuellt_ = false;
    int eingepasst_fuer_ = -1;
};

}  // namespace kadrona
