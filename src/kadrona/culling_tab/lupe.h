// The picture of one shot, fitted or zoomed: Z toggles fit and 100 %, the wheel zooms around the
// pointer (fit … 400 %), dragging pans, double-click zooms. Position and zoom are kept in shares
// of the picture (Ansicht), so they carry over to the next shot whatever its size, and panes
// side by side can share them. Boxes of the faces the engine found are drawn on request.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

#include "culling/messen/messen.h"

namespace kadrona {

// How the picture is shown: stufe 0 fits it into the area, otherwise screen pixels per picture
// pixel (1 = 100 %); mitte is the picture point (shares 0 … 1) at the centre of the area.
struct Ansicht {
    double stufe = 0.0;
    QPointF mitte{0.5, 0.5};
    bool operator==(const Ansicht&) const = default;
};

inline constexpr double HOECHSTE_STUFE = 4.0;
// The measured face, the others, and the eyes by their state.
inline constexpr const char* FARBE_GEMESSEN = "#ffd400";
inline constexpr const char* FARBE_ANDERES = "#8fb8ff";
inline constexpr const char* FARBE_AUGE_OFFEN = "#2ecc40";
inline constexpr const char* FARBE_AUGE_ZU = "#ff3b30";
inline constexpr const char* FARBE_AUGE_UNKLAR = "#9a9a9a";

// The point to look at on a face: between the eyes when two were found, else the face's centre.
QPointF gesichtspunkt(const culling::Gesichtsbox& gesicht);
QString augenzustand_text(culling::Augenzustand zustand);

class Lupe : public QLabel {
    Q_OBJECT
  public:
    explicit Lupe(QWidget* eltern);

    // The fitted picture; the full resolution follows with volles_bild_setzen (until then a
    // zoomed view shows the fitted one enlarged). None: the caption stays.
    void bild_setzen(std::optional<QImage> passend);
    void volles_bild_setzen(QImage voll);
    // The shot's measurement: its face and eye boxes, and the values a hover over them shows.
    void messwerte_setzen(culling::Messwerte werte);
    void boxen_an(bool an);
    bool boxen_an() const { return boxen_an_; }
    // Plain rectangles over the picture (shares of it), drawn in the box colour.
    void rechtecke_setzen(std::vector<QRectF> rechtecke);

    const Ansicht& ansicht() const { return ansicht_; }
    void ansicht_setzen(const Ansicht& ansicht);
    bool gezoomt() const { return ansicht_.stufe > 0; }
    bool hat_volles_bild() const { return !voll_.isNull(); }

    // Z: fit ↔ 100 % around this point of the area (the centre when none).
    void zoom_umschalten(std::optional<QPointF> punkt = std::nullopt);
    // Zooms by faktor around the point of the area, between fit and HOECHSTE_STUFE.
    void zoomen(double faktor, QPointF punkt);
    // 100 % centred on this picture point.
    void hinsehen(QPointF bildpunkt);

    // The picture's place in the area as shown now; empty without a picture.
    QRectF bildrechteck() const;
    // A box of the picture (shares) in the area's coordinates.
    QRectF auf_flaeche(const culling::Box& box) const;

  signals:
    // By the user (zoom, pan, Z): panes side by side follow.
    void ansicht_geaendert(const Ansicht& ansicht);
    // The full resolution is needed (the view left the fit).
    void volles_bild_gebraucht();

  protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void wheelEvent(QWheelEvent* ereignis) override;
    void mousePressEvent(QMouseEvent* ereignis) override;
    void mouseMoveEvent(QMouseEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;
    void mouseDoubleClickEvent(QMouseEvent* ereignis) override;
    bool event(QEvent* ereignis) override;

  private:
    void hinsehen_um(QPointF bildpunkt, QPointF flaeche);
    // The picture's size in its own pixels: the full one when known, else the fitted one's.
    QSizeF _groesse() const;
    double _fit_stufe() const;
    double _stufe() const;
    void _aendern(Ansicht neu);
    QPointF _bildpunkt(QPointF flaeche) const;
    void _navigator_malen(QPainter& maler, const QRectF& bild);
    void _boxen_malen(QPainter& maler);
    QString _box_text(QPointF punkt) const;

    std::optional<QImage> passend_;
    QImage voll_;
    Ansicht ansicht_;
    culling::Messwerte werte_;
    std::vector<QRectF> rechtecke_;
    bool boxen_an_ = false;
    std::optional<QPointF> ziehen_ab_;
};

}  // namespace kadrona
