#include "kadrona/culling_tab/vorschau.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "kadrona/culling_tab/bildlader.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/culling_tab/gesichtsleiste.h"
#include "kadrona/culling_tab/lupe.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

// The picture never comes smaller than this, even in a tiny pane.
constexpr int KLEINSTE_SEITE = 240;
constexpr int RAND = 12;
// Order of the decodes: the shot shown, its full picture when zoomed, the neighbours, and the
// full picture the face strip cuts from.
constexpr int VORRANG_GEZEIGT = 30;
constexpr int VORRANG_NACHBAR = 20;
constexpr int VORRANG_LEISTE = 10;

QString pfad_name(const std::filesystem::path& pfad) {
    return QString::fromStdString(texte::pfad_text(pfad));
}

}  // namespace

Vorschau::Vorschau(QWidget* eltern) : QWidget(eltern) {
    setObjectName("vorschau");
    lader_ = new Bildlader(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* schalter = new QHBoxLayout;
    boxen_ = benannt(new QCheckBox(this), "var_boxen");
    gesichter_ = benannt(new QCheckBox(this), "var_gesichter");
    gesichter_->setChecked(true);
    schalter->addWidget(boxen_);
    schalter->addWidget(gesichter_);
    schalter->addStretch(1);
    vergleich_ = benannt(new QPushButton(this), "btn_vergleichen");
    schalter->addWidget(vergleich_);
    layout->addLayout(schalter);

    auto* mitte = new QHBoxLayout;
    mitte->setSpacing(4);
    lupe_ = new Lupe(this);
    lupe_->setText(QT("a_vorschau"));
    leiste_ = new Gesichtsleiste(this);
    mitte->addWidget(lupe_, 1);
    mitte->addWidget(leiste_);
    layout->addLayout(mitte, 1);

    details_ = benannt(new QLabel(this), "lbl_bilddetails");
    details_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long finding or path wraps instead of widening the pane.
    details_->setWordWrap(true);
    layout->addWidget(details_);

    connect(boxen_, &QCheckBox::toggled, lupe_, qOverload<bool>(&Lupe::boxen_an));
    connect(gesichter_, &QCheckBox::toggled, leiste_, &QWidget::setVisible);
    connect(lupe_, &Lupe::volles_bild_gebraucht, this, &Vorschau::_volles_bild_holen);
    connect(lupe_, &Lupe::ansicht_geaendert, this, [this] {
        if (!folgen_setzt_) gesicht_folgen_ = false;
    });
    connect(lader_, &Bildlader::geladen, this, &Vorschau::_geladen);
    connect(vergleich_, &QPushButton::clicked, this, &Vorschau::vergleich_verlangt);
    connect(leiste_, &Gesichtsleiste::hinsehen_verlangt, this, [this](QPointF punkt) {
        gesicht_folgen_ = false;
        lupe_->hinsehen(punkt);
    });

    auto beschriften = [this] {
        boxen_->setText(QT("l_boxen"));
        gesichter_->setText(QT("l_gesichter"));
        vergleich_->setText(QT("l_vergleich"));
        // A shown picture stays; otherwise the caption in the new language. The details keep
        // the language they were written in.
        if (!bild_) lupe_->setText(QT("a_vorschau"));
    };
    beschriften();
    beim_sprachwechsel(this, beschriften);
}

int Vorschau::_breite() const { return std::max(KLEINSTE_SEITE, lupe_->width() - RAND); }
int Vorschau::_hoehe() const { return std::max(KLEINSTE_SEITE, lupe_->height() - RAND); }

void Vorschau::aufnahme_zeigen(const culling::Bewertung& bewertung) {
    // Details first: they stay even when the picture fails.
    _details_zeigen(bewertung);
    bewertung_ = bewertung;
    pfad_ = pfad_name(bewertung.aufnahme.bild);
    wartet_ = !isVisible() && window()->isVisible();
    if (!wartet_) _bild_zeigen();
}

void Vorschau::showEvent(QShowEvent* ereignis) {
    QWidget::showEvent(ereignis);
    if (wartet_ && bewertung_) _bild_zeigen();
    wartet_ = false;
}

void Vorschau::_bild_zeigen() {
    const culling::Bewertung& bewertung = *bewertung_;
    lupe_->rechtecke_setzen({});
    lupe_->messwerte_setzen(bewertung.werte);
    leiste_->aufnahme_setzen(bewertung, referenz_);
    // Fetched ahead while stepping; otherwise decoded off the GUI thread, the caption standing
    // until it comes.
    const auto passend = lader_->nehmen(bewertung.aufnahme.bild, _breite(), _hoehe());
    if (passend && !passend->isNull()) {
        _passend_zeigen(*passend);
        return;
    }
    bild_.reset();
    lupe_->bild_setzen(std::nullopt);
    lupe_->setText(QT("a_vorschau"));
    lader_->anfordern(bewertung.aufnahme.bild, _breite(), _hoehe(), VORRANG_GEZEIGT);
}

void Vorschau::_passend_zeigen(const QImage& passend) {
    bild_ = passend;
    lupe_->bild_setzen(bild_);
    if (gesicht_folgen_) _gesicht_ansehen();
    _volles_bild_holen();
}

void Vorschau::vorausladen(const std::vector<std::filesystem::path>& bilder) {
    // Hidden behind the compare view nothing is fetched, and its panes' decodes stay queued.
    if (!isVisible()) return;
    // What was queued for shots passed by goes; the shot shown comes first again.
    lader_->wartende_verwerfen();
    if (bewertung_) {
        const auto& jetzt = bewertung_->aufnahme.bild;
        if (!bild_) lader_->anfordern(jetzt, _breite(), _hoehe(), VORRANG_GEZEIGT);
        if (lupe_->gezoomt())
            lader_->anfordern(jetzt, VOLLE_GROESSE, VOLLE_GROESSE, VORRANG_GEZEIGT - 1);
        else if (leiste_->isVisible())
            lader_->anfordern(jetzt, VOLLE_GROESSE, VOLLE_GROESSE, VORRANG_LEISTE);
    }
    for (const auto& bild : bilder) {
        lader_->anfordern(bild, _breite(), _hoehe(), VORRANG_NACHBAR);
        if (lupe_->gezoomt())
            lader_->anfordern(bild, VOLLE_GROESSE, VOLLE_GROESSE, VORRANG_NACHBAR - 1);
    }
}

void Vorschau::_volles_bild_holen() {
    if (!bewertung_ || !bild_) return;
    // The strip cuts from the full picture too; hidden, only a zoom needs it.
    if (!lupe_->gezoomt() && !leiste_->isVisible()) return;
    const auto& pfad = bewertung_->aufnahme.bild;
    if (auto voll = lader_->nehmen(pfad, VOLLE_GROESSE, VOLLE_GROESSE)) {
        _geladen(pfad_, VOLLE_GROESSE, VOLLE_GROESSE);
        return;
    }
    lader_->anfordern(pfad, VOLLE_GROESSE, VOLLE_GROESSE,
                      lupe_->gezoomt() ? VORRANG_GEZEIGT - 1 : VORRANG_LEISTE);
}

void Vorschau::_geladen(const QString& pfad, int breite, int hoehe) {
    if (pfad != pfad_ || !bewertung_) return;
    if (breite != VOLLE_GROESSE || hoehe != VOLLE_GROESSE) {
        // The fitted picture of the shot shown, unless one is up already; the area may have
        // changed a little since it was asked for (the details below took their lines).
        if (bild_) return;
        const auto passend = lader_->nehmen(bewertung_->aufnahme.bild, breite, hoehe);
        if (!passend) return;
        if (passend->isNull()) {
            lupe_->bild_setzen(std::nullopt);
            return;
        }
        _passend_zeigen(*passend);
        return;
    }
    const auto voll = lader_->nehmen(bewertung_->aufnahme.bild, breite, hoehe);
    if (!voll || voll->isNull() || !bild_) return;
    const bool folgte = gesicht_folgen_;
    lupe_->volles_bild_setzen(*voll);
    // The full size is known now: the face is looked at in its pixels.
    if (folgte) _gesicht_ansehen();
    leiste_->bild_setzen(pfad, *voll);
}

void Vorschau::boxen_zeigen(std::vector<QRectF> boxen) {
    lupe_->rechtecke_setzen(std::move(boxen));
    if (!bild_) lupe_->setText(QT("a_keine_vorschau"));
}

void Vorschau::leeren() {
    wartet_ = false;
    bild_.reset();
    bewertung_.reset();
    pfad_.clear();
    lupe_->bild_setzen(std::nullopt);
    lupe_->messwerte_setzen({});
    lupe_->clear();
    lupe_->setText(QT("a_vorschau"));
    leiste_->leeren();
    lader_->leeren();
    details_->clear();
}

void Vorschau::gesicht_zeigen() {
    if (!bewertung_) return;
    gesicht_folgen_ = true;
    // Before the picture is there, it goes to the face when it comes.
    if (bild_) _gesicht_ansehen();
}

void Vorschau::_gesicht_ansehen() {
    const auto& boxen = bewertung_->werte.boxen;
    const auto gemessen = std::find_if(boxen.begin(), boxen.end(),
                                       [](const culling::Gesichtsbox& g) { return g.gemessen; });
    // No measured face: the largest one, else the centre.
    const QPointF punkt = gemessen != boxen.end() ? gesichtspunkt(*gemessen)
                          : boxen.empty()         ? QPointF(0.5, 0.5)
                                                  : gesichtspunkt(boxen.front());
    folgen_setzt_ = true;
    lupe_->hinsehen(punkt);
    folgen_setzt_ = false;
}

void Vorschau::zoom_umschalten() {
    gesicht_folgen_ = false;
    const QPoint zeiger = lupe_->mapFromGlobal(QCursor::pos());
    if (lupe_->rect().contains(zeiger))
        lupe_->zoom_umschalten(QPointF(zeiger));
    else
        lupe_->zoom_umschalten();
}

void Vorschau::boxen_umschalten() { boxen_->setChecked(!boxen_->isChecked()); }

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

}  // namespace kadrona
