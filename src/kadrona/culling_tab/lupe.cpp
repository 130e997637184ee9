/*
 * Draws one picture either fitted to the pane or zoomed, with face boxes and a small navigator on
 * top. The fitted picture comes first and stands in until the full one, asked for by signal on
 * zooming, is delivered. The view is a scale, 0 for fit, and a centre in shares of the picture, so
 * it holds for both sizes. bildrechteck turns it into the place on the pane, on which drawing,
 * tooltips and mouse handling rest. Changes by the user go through _aendern and are announced;
 * ansicht_setzen called from outside does not send ansicht_geaendert.
 */
#include "kadrona/culling_tab/lupe.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

namespace {

constexpr double NAVIGATOR_KANTE = 120.0;
constexpr double WHEEL_SCHRITT = 1.25;

QRectF als_rechteck(const culling::Box& b) { return QRectF(b.x, b.y, b.b, b.h); }

const char* augenfarbe(culling::Augenzustand zustand) {
    switch (zustand) {
        case culling::Augenzustand::Offen:
            return FARBE_AUGE_OFFEN;
        case culling::Augenzustand::Zu:
            return FARBE_AUGE_ZU;
        default:
            return FARBE_AUGE_UNKLAR;
    }
}

// There is no default, so a compiler can warn when a state is added and not handled here.
const char* augen_schluessel(culling::Augenzustand zustand) {
    switch (zustand) {
        case culling::Augenzustand::Offen:
            return "l_augen_offen";
        case culling::Augenzustand::Zu:
            return "l_augen_zu";
        case culling::Augenzustand::Unklar:
            return "l_augen_unklar";
        case culling::Augenzustand::NichtGesucht:
            break;
    }
    return "l_augen_nicht_gesucht";
}

}  // namespace

// With two eye boxes the point lies midway between their centres: (0.40, 0.30) and (0.50, 0.32)
// give (0.45, 0.31). With fewer it is the centre of the face box.
QPointF gesichtspunkt(const culling::Gesichtsbox& gesicht) {
    if (gesicht.augenboxen.size() >= 2) {
        const QPointF a = als_rechteck(gesicht.augenboxen[0]).center();
        const QPointF b = als_rechteck(gesicht.augenboxen[1]).center();
        return (a + b) / 2.0;
    }
    return als_rechteck(gesicht.gesicht).center();
}

QString augenzustand_text(culling::Augenzustand zustand) { return QT(augen_schluessel(zustand)); }

Lupe::Lupe(QWidget* eltern) : QLabel(eltern) {
    setObjectName("lbl_vorschau");
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QString("background: %1; color: %2;").arg(FARBE_VORSCHAU, FARBE_VORSCHAU_TEXT));
    // The pixmap must never push the pane wider; the area follows the pane instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

// The view and the rectangles survive a change of picture, so a zoomed loupe stays zoomed and asks
// for the new full picture. The old full picture is dropped first, as it would otherwise be drawn
// in place of the new one.
void Lupe::bild_setzen(std::optional<QImage> passend) {
    passend_ = std::move(passend);
    voll_ = QImage();
    clear();
    if (!passend_) {
        setText(QT("a_keine_vorschau"));
        return;
    }
    // Moves the member into the parameter and back again, which redraws the same rectangles into
    // the new pixmap.
    rechtecke_setzen(std::move(rechtecke_));
    if (gezoomt()) emit volles_bild_gebraucht();
}

// A picture arriving after the loupe was emptied is dropped. From here on the scale counts in
// pixels of the full picture, while the centre, being in shares, stays valid.
void Lupe::volles_bild_setzen(QImage voll) {
    if (!passend_ || voll.isNull()) return;
    voll_ = std::move(voll);
    update();
}

// bild_setzen leaves these values alone, so the boxes of the previous shot stay until this is
// called.
void Lupe::messwerte_setzen(culling::Messwerte werte) {
    werte_ = std::move(werte);
    update();
}

void Lupe::boxen_an(bool an) {
    boxen_an_ = an;
    update();
}

// The rectangles are shares of the picture: 0.25 of a width of 1200 is pixel 300. They are painted
// into the pixmap only, so the fit view and the navigator show them and the zoomed view does not.
void Lupe::rechtecke_setzen(std::vector<QRectF> rechtecke) {
    rechtecke_ = std::move(rechtecke);
    if (!passend_) return;
    // The fitted picture with the rectangles is the label's pixmap, as the fit view shows it.
    QPixmap pixmap = QPixmap::fromImage(*passend_);
    if (!rechtecke_.empty()) {
        QPainter maler(&pixmap);
        QPen stift{QColor(FARBE_BOX)};
        stift.setWidth(2);
        maler.setPen(stift);
        const QSizeF g = pixmap.size();
        for (const QRectF& r : rechtecke_)
            maler.drawRect(QRectF(r.x() * g.width(), r.y() * g.height(), r.width() * g.width(),
                                  r.height() * g.height()));
    }
    setPixmap(pixmap);
}

QSizeF Lupe::_groesse() const {
    if (!voll_.isNull()) return voll_.size();
    return passend_ ? QSizeF(passend_->size()) : QSizeF();
}

// For a fitted picture 1500 wide, a full one of 6000 x 4000 and a pane of 900 x 800, the
// candidates are 0.25, 0.15 and 0.2, so 0.15 wins and the picture is 900 wide. Before the full
// picture is there, the result is 0.6 of 1500, also 900, so its arrival does not change the fit
// view.
double Lupe::_fit_stufe() const {
    const QSizeF g = _groesse();
    if (!passend_ || g.isEmpty()) return 1.0;
    // The fitted picture is never enlarged, and shrinks with a pane made smaller.
    const double natuerlich = passend_->width() / g.width();
    return std::min({natuerlich, width() / g.width(), height() / g.height()});
}

double Lupe::_stufe() const { return gezoomt() ? ansicht_.stufe : _fit_stufe(); }

QRectF Lupe::bildrechteck() const {
    const QSizeF g = _groesse();
    if (g.isEmpty()) return {};
    const double s = _stufe();
    const QSizeF d = g * s;
    // Start of the picture along one axis. A picture that fits is centred whatever mitte says. For
    // an area of 800 and a picture of 2000, mitte 0.5 gives -600; mitte 0.1 would give 200 and is
    // held at 0, so no gap opens at the edge. The early return also keeps the lower clamp limit
    // below the upper one.
    auto achse = [](double flaeche, double bild, double mitte) {
        if (bild <= flaeche) return (flaeche - bild) / 2.0;
        const double links = flaeche / 2.0 - mitte * bild;
        return std::clamp(links, flaeche - bild, 0.0);
    };
    return QRectF(achse(width(), d.width(), ansicht_.mitte.x()),
                  achse(height(), d.height(), ansicht_.mitte.y()), d.width(), d.height());
}

QRectF Lupe::auf_flaeche(const culling::Box& box) const {
    const QRectF r = bildrechteck();
    return QRectF(r.x() + box.x * r.width(), r.y() + box.y * r.height(), box.b * r.width(),
                  box.h * r.height());
}

// The inverse of auf_flaeche for a point. Beside the picture the shares fall below 0 or above 1;
// without a picture the answer is its centre.
QPointF Lupe::_bildpunkt(QPointF flaeche) const {
    const QRectF r = bildrechteck();
    if (r.isEmpty()) return {0.5, 0.5};
    return QPointF((flaeche.x() - r.x()) / r.width(), (flaeche.y() - r.y()) / r.height());
}

void Lupe::ansicht_setzen(const Ansicht& ansicht) {
    // Read before the view is replaced: the full picture is asked for only on the step from fit to
    // zoomed, not on each further zoom step.
    const bool war = gezoomt();
    ansicht_ = ansicht;
    if (!war && gezoomt() && passend_ && voll_.isNull()) emit volles_bild_gebraucht();
    update();
}

// An unchanged view sends no signal, which also stops a listener that sets the same view back from
// causing a loop.
void Lupe::_aendern(Ansicht neu) {
    // Not clamped here: until the full picture is there its size is not known; the drawing
    // keeps the picture in the area.
    if (neu == ansicht_) return;
    ansicht_setzen(neu);
    emit ansicht_geaendert(ansicht_);
}

void Lupe::zoom_umschalten(std::optional<QPointF> punkt) {
    if (!passend_) return;
    if (gezoomt()) {
        _aendern(Ansicht{0.0, ansicht_.mitte});
        return;
    }
    // 100 % of the full picture; until it is there the fitted one stands in at that scale.
    const QPointF p = punkt.value_or(QPointF(width() / 2.0, height() / 2.0));
    const QPointF bild = _bildpunkt(p);
    hinsehen_um(bild, p);
}

void Lupe::zoomen(double faktor, QPointF punkt) {
    if (!passend_) return;
    const double fit = _fit_stufe();
    // Starts from the scale shown, so the first step out of the fit view continues from the fit
    // scale.
    const double neu = std::min(HOECHSTE_STUFE, _stufe() * faktor);
    // Zooming out ends in the fit view. The small margin absorbs rounding: from a fit of 0.15, one
    // step in and one out should land on 0.15 again.
    if (neu <= fit * 1.001) {
        _aendern(Ansicht{0.0, ansicht_.mitte});
        return;
    }
    // Taken while the old view still holds. Example: pane width 800, pointer at 600, picture point
    // 0.5, new picture width 4000. The centre becomes 0.5 - 200 / 4000 = 0.45, the picture starts
    // at 400 - 1800 = -1400, and point 0.5 lands on 600 again.
    const QPointF bild = _bildpunkt(punkt);
    const QSizeF d = _groesse() * neu;
    // The picture point under the pointer stays under it.
    _aendern(Ansicht{neu, QPointF(bild.x() + (width() / 2.0 - punkt.x()) / d.width(),
                                  bild.y() + (height() / 2.0 - punkt.y()) / d.height())});
}

void Lupe::hinsehen(QPointF bildpunkt) {
    hinsehen_um(bildpunkt, QPointF(width() / 2.0, height() / 2.0));
}

// Goes to 100 % from any scale and puts bildpunkt at the position flaeche. Near the picture's edge
// the clamping in bildrechteck wins and the point lands elsewhere.
void Lupe::hinsehen_um(QPointF bildpunkt, QPointF flaeche) {
    if (!passend_) return;
    const QSizeF d = _groesse();
    if (d.isEmpty()) return;
    _aendern(Ansicht{1.0, QPointF(bildpunkt.x() + (width() / 2.0 - flaeche.x()) / d.width(),
                                  bildpunkt.y() + (height() / 2.0 - flaeche.y()) / d.height())});
}

void Lupe::paintEvent(QPaintEvent* ereignis) {
    if (!passend_) {
        QLabel::paintEvent(ereignis);
        return;
    }
    QPainter maler(this);
    maler.fillRect(rect(), QColor(FARBE_VORSCHAU));
    const QRectF r = bildrechteck();
    if (!gezoomt()) {
        // Smoothing is used only when the pixmap is drawn smaller than it is.
        maler.setRenderHint(QPainter::SmoothPixmapTransform, r.width() < pixmap().width());
        maler.drawPixmap(r, pixmap(), QRectF(pixmap().rect()));
    } else {
        // Only the visible part is drawn: at 400 % of 24 MP the whole would be far too large.
        const QRectF sichtbar = r.intersected(QRectF(rect()));
        const QImage& quelle = voll_.isNull() ? *passend_ : voll_;
        // Source pixels per pane pixel: at 400 % this is 0.25, so 800 visible pixels need only 200
        // of the source.
        const double fx = quelle.width() / r.width();
        const double fy = quelle.height() / r.height();
        const QRectF aus((sichtbar.x() - r.x()) * fx, (sichtbar.y() - r.y()) * fy,
                         sichtbar.width() * fx, sichtbar.height() * fy);
        // Only that part is copied and drawn: the painter would otherwise convert the whole
        // 24-MP picture to its own format on every paint.
        const QRect ganz = aus.toAlignedRect().intersected(quelle.rect());
        // ganz is rounded outwards to whole pixels; rest keeps the fraction. If aus starts at
        // 100.5, ganz starts at 100 and rest at 0.5. Without it the picture would jump while being
        // dragged, by up to four pane pixels at 400 %.
        const QRectF rest(aus.x() - ganz.x(), aus.y() - ganz.y(), aus.width(), aus.height());
        maler.drawImage(sichtbar, quelle.copy(ganz), rest);
    }
    if (boxen_an_) _boxen_malen(maler);
    if (gezoomt()) _navigator_malen(maler, r);
}

// Drawn in pane coordinates, so line widths stay the same at any zoom. Both eye boxes take the
// colour of the face's one eye state.
void Lupe::_boxen_malen(QPainter& maler) {
    maler.setRenderHint(QPainter::Antialiasing, false);
    maler.setBrush(Qt::NoBrush);
    for (const culling::Gesichtsbox& g : werte_.boxen) {
        QPen stift{QColor(g.gemessen ? FARBE_GEMESSEN : FARBE_ANDERES)};
        stift.setWidth(g.gemessen ? 3 : 1);
        maler.setPen(stift);
        maler.drawRect(auf_flaeche(g.gesicht));
        QPen auge{QColor(augenfarbe(g.augen))};
        auge.setWidth(2);
        maler.setPen(auge);
        for (const culling::Box& a : g.augenboxen) maler.drawRect(auf_flaeche(a));
    }
}

void Lupe::_navigator_malen(QPainter& maler, const QRectF& bild) {
    const QSizeF g = _groesse();
    // The longer side becomes 120 pixels: 6000 x 4000 gives a scale of 0.02 and a navigator of 120
    // x 80, placed 8 pixels from the lower right corner.
    const double s = NAVIGATOR_KANTE / std::max(g.width(), g.height());
    const QRectF nav(width() - g.width() * s - 8, height() - g.height() * s - 8, g.width() * s,
                     g.height() * s);
    maler.setOpacity(0.85);
    maler.drawPixmap(nav, pixmap(), QRectF(pixmap().rect()));
    maler.setOpacity(1.0);
    // The part of the picture in view, as shares of it.
    const QRectF sichtbar = bild.intersected(QRectF(rect()));
    const QRectF anteil((sichtbar.x() - bild.x()) / bild.width(),
                        (sichtbar.y() - bild.y()) / bild.height(), sichtbar.width() / bild.width(),
                        sichtbar.height() / bild.height());
    maler.setPen(QPen(QColor(FARBE_BOX), 1));
    maler.setBrush(Qt::NoBrush);
    maler.drawRect(nav);
    maler.drawRect(QRectF(nav.x() + anteil.x() * nav.width(), nav.y() + anteil.y() * nav.height(),
                          anteil.width() * nav.width(), anteil.height() * nav.height()));
}

// The eye boxes of all faces are tried before any face box, because a face box around them would
// otherwise answer first. The eye sharpness is added only for the measured face and only when
// there is a value. An empty text means no box was hit.
QString Lupe::_box_text(QPointF punkt) const {
    for (const culling::Gesichtsbox& g : werte_.boxen) {
        for (const culling::Box& a : g.augenboxen)
            if (auf_flaeche(a).contains(punkt)) {
                QString text = augenzustand_text(g.augen);
                if (g.gemessen && werte_.schaerfe_augen)
                    text += "\n" + QT("d_augen", {{"wert", *werte_.schaerfe_augen}});
                return text;
            }
    }
    for (const culling::Gesichtsbox& g : werte_.boxen) {
        if (!auf_flaeche(g.gesicht).contains(punkt)) continue;
        QString text = g.gemessen ? QT("l_gesicht_gemessen", {{"wert", werte_.schaerfe()}})
                                  : QT("l_gesicht_anderes");
        return text + "\n" + augenzustand_text(g.augen);
    }
    return {};
}

bool Lupe::event(QEvent* ereignis) {
    if (ereignis->type() == QEvent::ToolTip) {
        auto* hilfe = static_cast<QHelpEvent*>(ereignis);
        const QString text = boxen_an_ && passend_ ? _box_text(hilfe->pos()) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(hilfe->globalPos(), text, this);
        // Handled even without a text, so QLabel does not show a tooltip of its own.
        return true;
    }
    return QLabel::event(ereignis);
}

void Lupe::wheelEvent(QWheelEvent* ereignis) {
    const int schritte = ereignis->angleDelta().y();
    if (schritte == 0 || !passend_) return QLabel::wheelEvent(ereignis);
    // One wheel notch is 120 units: 120 gives a factor of 1.25, 240 gives 1.5625 and -120 gives
    // 0.8. Finer wheels give fractions of a step.
    zoomen(std::pow(WHEEL_SCHRITT, schritte / 120.0), ereignis->position());
    ereignis->accept();
}

void Lupe::mousePressEvent(QMouseEvent* ereignis) {
    if (ereignis->button() == Qt::LeftButton && gezoomt()) {
        ziehen_ab_ = ereignis->position();
        setCursor(Qt::ClosedHandCursor);
    }
    QLabel::mousePressEvent(ereignis);
}

void Lupe::mouseMoveEvent(QMouseEvent* ereignis) {
    if (ziehen_ab_ && gezoomt()) {
        const QPointF weg = ereignis->position() - *ziehen_ab_;
        // Moves the start along, so weg is the distance since the last event and not since the
        // press.
        ziehen_ab_ = ereignis->position();
        const QRectF r = bildrechteck();
        // The view starts from where it is shown, not from a centre outside the allowed range.
        const QPointF mitte = _bildpunkt(QPointF(width() / 2.0, height() / 2.0));
        // Subtracted so that the picture follows the hand: 50 pixels to the right on a picture
        // 2000 wide moves the centre by -0.025.
        _aendern(Ansicht{ansicht_.stufe, QPointF(mitte.x() - weg.x() / r.width(),
                                                 mitte.y() - weg.y() / r.height())});
    }
    QLabel::mouseMoveEvent(ereignis);
}

void Lupe::mouseReleaseEvent(QMouseEvent* ereignis) {
    ziehen_ab_.reset();
    unsetCursor();
    QLabel::mouseReleaseEvent(ereignis);
}

// The base class is not called, since its default treats the second click as another press, which
// would start a drag in the view just zoomed.
void Lupe::mouseDoubleClickEvent(QMouseEvent* ereignis) {
    zoom_umschalten(ereignis->position());
    ereignis->accept();
}

}  // namespace kadrona
