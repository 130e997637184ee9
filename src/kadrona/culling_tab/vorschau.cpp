#include "kadrona/culling_tab/vorschau.h"

#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "culling/bild.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

// The picture never comes smaller than this, even in a tiny pane.
constexpr int KLEINSTE_SEITE = 240;
constexpr int RAND = 12;

}  // namespace

Vorschau::Vorschau(QWidget* eltern) : QWidget(eltern) {
    setObjectName("vorschau");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    flaeche_ = benannt(new QLabel(QT("a_vorschau"), this), "lbl_vorschau");
    flaeche_->setAlignment(Qt::AlignCenter);
    flaeche_->setStyleSheet(
        QString("background: %1; color: %2;").arg(FARBE_VORSCHAU, FARBE_VORSCHAU_TEXT));
    // The pixmap must never push the pane wider; the area follows the pane instead.
    flaeche_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(flaeche_, 1);
    details_ = benannt(new QLabel(this), "lbl_bilddetails");
    details_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long finding or path wraps instead of widening the pane.
    details_->setWordWrap(true);
    layout->addWidget(details_);
    // A shown picture stays; otherwise the caption in the new language. The details keep the
    // language they were written in.
    beim_sprachwechsel(this, [this] {
        if (!bild_) flaeche_->setText(QT("a_vorschau"));
    });
}

void Vorschau::aufnahme_zeigen(const culling::Bewertung& bewertung) {
    // Details first: they stay even when the picture fails.
    _details_zeigen(bewertung);
    boxen_.clear();
    _bild_laden(bewertung);
    _anzeigen();
}

void Vorschau::boxen_zeigen(std::vector<QRectF> boxen) {
    boxen_ = std::move(boxen);
    _anzeigen();
}

void Vorschau::leeren() {
    bild_.reset();
    boxen_.clear();
    flaeche_->clear();
    flaeche_->setText(QT("a_vorschau"));
    details_->clear();
}

void Vorschau::_details_zeigen(const culling::Bewertung& b) {
    const culling::Messwerte& w = b.werte;
    QStringList details;
    details << QT("d_datei", {{"pfad", texte::pfad_text(b.aufnahme.bild)}});
    details << QT("d_schaerfe", {{"wert", w.schaerfe()},
                                 {"wo", T(w.schaerfe_gesicht ? "d_am_gesicht" : "d_ganzes_bild")}});
    if (w.schaerfe_augen) details << QT("d_augen", {{"wert", *w.schaerfe_augen}});
    details << QT("d_befund", {{"befund", u8(ErgebnisModell::befund(b, QT("a_in_ordnung")))}});
    details << QT("d_lichter", {{"ueber", w.ueberbelichtet}, {"unter", w.unterbelichtet}});
    if (!b.aufnahme.partner.empty()) {
        std::string partner;
        for (const auto& pfad : b.aufnahme.partner) {
            if (!partner.empty()) partner += ", ";
            partner += texte::pfad_text(pfad.filename());
        }
        details << QT("d_dazu", {{"partner", partner}});
    }
    if (w.hat_fehler())
        details << QT("d_nicht_bewertbar",
                      {{"fehler", culling::messfehler_text(w.fehler, b.sprache)}});
    details_->setText(details.join('\n'));
}

void Vorschau::_bild_laden(const culling::Bewertung& b) {
    const int breite = std::max(KLEINSTE_SEITE, flaeche_->width() - RAND);
    const int hoehe = std::max(KLEINSTE_SEITE, flaeche_->height() - RAND);
    const auto geladen = culling::vorschau_laden(b.aufnahme.bild, breite, hoehe);
    bild_.reset();
    if (!geladen || geladen.wert().type() != CV_8UC3 || geladen.wert().empty()) return;
    const cv::Mat& rgb = geladen.wert();
    bild_ = QImage(rgb.data, rgb.cols, rgb.rows, static_cast<qsizetype>(rgb.step),
                   QImage::Format_RGB888)
                .copy();
}

void Vorschau::_anzeigen() {
    flaeche_->clear();
    if (!bild_) {
        flaeche_->setText(QT("a_keine_vorschau"));
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(*bild_);
    if (!boxen_.empty()) {
        QPainter maler(&pixmap);
        QPen stift{QColor(FARBE_BOX)};
        stift.setWidth(2);
        maler.setPen(stift);
        const QSizeF groesse = pixmap.size();
        for (const QRectF& box : boxen_)
            maler.drawRect(QRectF(box.x() * groesse.width(), box.y() * groesse.height(),
                                  box.width() * groesse.width(), box.height() * groesse.height()));
    }
    flaeche_->setPixmap(pixmap);
}

}  // namespace kadrona
