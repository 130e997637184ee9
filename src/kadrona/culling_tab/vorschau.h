// The preview of one shot: its picture fitted into the pane, boxes drawn over it, and the
// measured details below. What grows here next (zoom, pan, face boxes from the engine) needs
// only this interface.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <vector>

#include "culling/durchlauf.h"

class QLabel;

namespace kadrona {

class Vorschau : public QWidget {
    Q_OBJECT
  public:
    explicit Vorschau(QWidget* eltern);

    // The details at once, then the picture, loaded to fit the area; boxes shown before go.
    // When the picture cannot be loaded the area says so, the details stay.
    void aufnahme_zeigen(const culling::Bewertung& bewertung);
    // Rectangles over the picture shown, as fractions (0 to 1) of its width and height, so they
    // fit whatever size it is shown at. They stay until the next shot.
    void boxen_zeigen(std::vector<QRectF> boxen);
    // The caption again, no details: nothing is shown.
    void leeren();
    // The picture shown; no value while the area shows a caption.
    const std::optional<QImage>& bild() const { return bild_; }

  private:
    void _details_zeigen(const culling::Bewertung& bewertung);
    void _bild_laden(const culling::Bewertung& bewertung);
    void _anzeigen();

    QLabel* flaeche_ = nullptr;
    QLabel* details_ = nullptr;
    // Held while it is shown.
    std::optional<QImage> bild_;
    std::vector<QRectF> boxen_;
};

}  // namespace kadrona
