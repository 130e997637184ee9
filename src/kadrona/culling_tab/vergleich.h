// Frames side by side: a series (its best frame pinned in the first pane, the arrow keys page
// the others past it) or the selected shots, 2-, 3- or 4-up as the count and the width allow.
// Zoom and pan are shared by all panes in shares of the picture. The active pane's shot is the
// one the list selects, so the mark keys act on it. Its keys (paging, Esc) are the tab's
// (tasten.h).
#pragma once

#include <QWidget>
#include <cstddef>
#include <optional>
#include <vector>

#include "kadrona/culling_tab/lupe.h"

class QGridLayout;
class QLabel;

namespace kadrona {

class Bildlader;
class ErgebnisModell;

inline constexpr int VERGLEICH_HOECHSTENS = 4;
// Narrower panes than this show too little to compare.
inline constexpr int VERGLEICH_SCHMALSTE = 260;

class Vergleich : public QWidget {
    Q_OBJECT
  public:
    Vergleich(const ErgebnisModell& modell, Bildlader& lader, QWidget* eltern);

    // indizes: the results to compare (indices into the model's results), in list order;
    // beste: the one pinned in the first pane (none: all page); aktiv: the one to start on.
    void zeigen(std::vector<std::size_t> indizes, std::optional<std::size_t> beste,
                std::size_t aktiv);
    // Shows nothing: the results it pointed into may be replaced (a new run).
    void leeren();
    // The arrow keys: the panes after the pinned one show the next or previous frames.
    void blaettern(int schritt);
    // Names, shares and marks again (after a mark changed).
    void beschriften();

    int panes() const { return static_cast<int>(gezeigt_.size()); }
    // The result each pane shows, in pane order.
    const std::vector<std::size_t>& gezeigt() const { return gezeigt_; }
    std::size_t aktiv() const { return aktiv_; }
    Lupe* lupe(int pane) const { return lupen_.at(static_cast<std::size_t>(pane)); }

  signals:
    // The active pane shows another result.
    void aktiv_gewaehlt(std::size_t index);

  protected:
    void resizeEvent(QResizeEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    int _anzahl_panes() const;
    void _aufbauen();
    void _fuellen();
    void _pane_laden(int pane);
    void _geladen(const QString& pfad, int breite, int hoehe);
    void _aktiv_setzen(std::size_t index);

    const ErgebnisModell& modell_;
    Bildlader& lader_;
    QGridLayout* raster_ = nullptr;
    std::vector<Lupe*> lupen_;
    std::vector<QLabel*> texte_;
    std::vector<std::size_t> indizes_;
    std::optional<std::size_t> beste_;
    // The first of the paged frames shown (an index into the paged ones).
    int ab_ = 0;
    std::vector<std::size_t> gezeigt_;
    std::size_t aktiv_ = 0;
    Ansicht ansicht_;
    bool gleicht_ = false;
};

}  // namespace kadrona
