/*
 * Cuts the faces out of a shot's full picture and stacks them with captions in a scrolling column.
 * aufnahme_setzen comes first and fixes path and measurements; bild_setzen then accepts only a
 * picture of that path and has it cut on a worker thread. The result returns to the GUI thread and
 * is shown only if generation_ has not moved on meanwhile. A press on a cutout sends its point in
 * the picture through hinsehen_verlangt.
 */
#include "kadrona/culling_tab/gesichtsleiste.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "kadrona/culling_tab/lupe.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

constexpr int RAND = 8;

}  // namespace

// Face boxes are fractions of the picture, turned into pixels here. In a picture 6000 wide, a face
// at x 0.4 with width 0.1 spans 600 pixels from 2400; with 90 of room on each side the cut runs
// 780 pixels from 2310. Whatever sticks out over the edge is trimmed. Without a picture the result
// is empty.
std::vector<Ausschnitt> ausschnitte_machen(const QImage& voll,
                                           const std::vector<culling::Gesichtsbox>& gesichter,
                                           int kante) {
    std::vector<Ausschnitt> aus;
    if (voll.isNull()) return aus;
    const double w = voll.width(), h = voll.height();
    for (const culling::Gesichtsbox& g : gesichter) {
        // A little room around the face, so the hairline and chin show.
        const double rand_x = g.gesicht.b * w * 0.15, rand_y = g.gesicht.h * h * 0.15;
        const QRect r = QRectF(g.gesicht.x * w - rand_x, g.gesicht.y * h - rand_y,
                               g.gesicht.b * w + 2 * rand_x, g.gesicht.h * h + 2 * rand_y)
                            .toAlignedRect()
                            .intersected(voll.rect());
        if (r.isEmpty()) continue;
        QImage stueck = voll.copy(r);
        // Cutouts are only shrunk, never enlarged, so a small face keeps its own pixels.
        if (stueck.width() > kante) stueck = stueck.scaledToWidth(kante, Qt::SmoothTransformation);
        aus.push_back({std::move(stueck), gesichtspunkt(g)});
    }
    // Without faces a square from the middle is taken at full resolution. With kante 200, a
    // picture of 6000 x 4000 gives the square from (2900, 1900); a picture smaller than kante
    // limits the side.
    if (gesichter.empty()) {
        const int seite = std::min({kante, voll.width(), voll.height()});
        const QRect mitte((voll.width() - seite) / 2, (voll.height() - seite) / 2, seite, seite);
        aus.push_back({voll.copy(mitte), QPointF(0.5, 0.5)});
    }
    return aus;
}

Gesichtsleiste::Gesichtsleiste(QWidget* eltern) : QScrollArea(eltern) {
    setObjectName("gesichtsleiste");
    setFixedWidth(GESICHTSLEISTE_BREITE);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    innen_ = new QWidget(this);
    layout_ = new QVBoxLayout(innen_);
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->addStretch(1);
    setWidget(innen_);
    pool_.setMaxThreadCount(1);
    beim_sprachwechsel(this, [this] {
        for (std::size_t i = 0; i < bilder_.size(); ++i)
            if (auto* text = bilder_[i]->property("unterschrift").value<QLabel*>())
                text->setText(_unterschrift(i));
    });
}

// The running job uses this object through a bare pointer, so it has to end before the members go.
Gesichtsleiste::~Gesichtsleiste() {
    pool_.clear();
    pool_.waitForDone();
}

void Gesichtsleiste::aufnahme_setzen(const culling::Bewertung& bewertung, double referenz) {
    // Has to come before the new values: leeren wipes pfad_, and its step of generation_ makes
    // cuts still under way for the last shot void.
    leeren();
    pfad_ = QString::fromStdString(texte::pfad_text(bewertung.aufnahme.bild));
    werte_ = bewertung.werte;
    referenz_ = referenz;
}

void Gesichtsleiste::leeren() {
    ++generation_;
    pfad_.clear();
    _zeigen({});
}

void Gesichtsleiste::bild_setzen(const QString& pfad, const QImage& voll) {
    // A picture that finished loading after the selection moved on carries another path and is
    // ignored.
    if (pfad != pfad_ || voll.isNull()) return;
    const int generation = ++generation_;
    const int kante = GESICHTSLEISTE_BREITE - 2 * RAND - 6;
    QPointer<Gesichtsleiste> ich(this);
    // The job gets its own copy of the boxes, as werte_ may be replaced on the GUI thread while it
    // cuts.
    pool_.start([ich, this, voll, boxen = werte_.boxen, kante, generation] {
        auto aus = ausschnitte_machen(voll, boxen, kante);
        QMetaObject::invokeMethod(
            this,
            [ich, this, generation, aus = std::move(aus)]() mutable {
                // Compared on the GUI thread, where generation_ changes. If a second picture
                // raised it from 5 to 6, the result of job 5 is dropped here.
                if (!ich || generation != generation_) return;
                _zeigen(std::move(aus));
                emit fertig();
            },
            Qt::QueuedConnection);
    });
}

QString Gesichtsleiste::_unterschrift(std::size_t nummer) const {
    // With no boxes the one cutout is the middle of the picture, and boxen.at would throw.
    if (werte_.boxen.empty()) return QT("l_bildmitte");
    const culling::Gesichtsbox& g = werte_.boxen.at(nummer);
    QStringList zeilen;
    // The share needs a measured face, a run without error and a reference above zero, by which it
    // divides. A sharpness of 45 against a reference of 60 reads 75 percent; otherwise only the
    // state of the eyes is given.
    if (g.gemessen && referenz_ > 0 && !werte_.hat_fehler())
        zeilen << QT("l_anteil_median", {{"anteil", 100.0 * werte_.schaerfe() / referenz_}});
    zeilen << augenzustand_text(g.augen);
    return zeilen.join('\n');
}

// Replaces all labels by those for the new cutouts; an empty list just clears the column. Captions
// come from werte_, which therefore has to belong to the same shot by now.
void Gesichtsleiste::_zeigen(std::vector<Ausschnitt> ausschnitte) {
    // Out of the layout at once: the deletion waits for the event loop.
    for (QLabel* bild : bilder_) {
        for (QWidget* weg : {static_cast<QWidget*>(bild->property("unterschrift").value<QLabel*>()),
                             static_cast<QWidget*>(bild)}) {
            if (!weg) continue;
            layout_->removeWidget(weg);
            weg->hide();
            weg->deleteLater();
        }
    }
    bilder_.clear();
    ausschnitte_ = std::move(ausschnitte);
    for (std::size_t i = 0; i < ausschnitte_.size(); ++i) {
        auto* bild = new QLabel(innen_);
        bild->setObjectName(QString("lbl_gesicht_%1").arg(i));
        bild->setPixmap(QPixmap::fromImage(ausschnitte_[i].bild));
        bild->setAlignment(Qt::AlignCenter);
        bild->setCursor(Qt::PointingHandCursor);
        bild->installEventFilter(this);
        auto* text = new QLabel(_unterschrift(i), innen_);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        bild->setProperty("unterschrift", QVariant::fromValue(text));
        // Ties the label to its place in ausschnitte_; eventFilter reads it back to find the
        // point.
        bild->setProperty("nummer", static_cast<int>(i));
        // The stretch stays last and pushes the labels to the top. With only the stretch there,
        // picture and caption go to 0 and 1, the next pair to 2 and 3; this count is right only
        // because old labels left the layout above.
        const int stelle = layout_->count() - 1;  // before the stretch
        layout_->insertWidget(stelle, bild);
        layout_->insertWidget(stelle + 1, text);
        bilder_.push_back(bild);
    }
}

bool Gesichtsleiste::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::MouseButtonPress) {
        const int nummer = objekt->property("nummer").toInt();
        if (nummer >= 0 && nummer < anzahl()) {
            emit hinsehen_verlangt(ausschnitte_[static_cast<std::size_t>(nummer)].punkt);
            return true;
        }
    }
    // QScrollArea watches its inner widget through this same method, so whatever is not handled
    // here must reach it.
    return QScrollArea::eventFilter(objekt, ereignis);
}

}  // namespace kadrona
