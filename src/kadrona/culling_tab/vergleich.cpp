/*
 * Shows up to four frames side by side under one shared zoom and position. zeigen stores the
 * indices, _aufbauen picks those that fit the width into gezeigt_, and _pane_laden takes each
 * picture from the loader or orders it; _geladen puts in what arrives later. Pane i always belongs
 * to gezeigt_[i], and its values index the model's results, so leeren must drop them before those
 * are replaced.
 */
#include "kadrona/culling_tab/vergleich.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

#include "kadrona/culling_tab/bildlader.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

// The text form in which _geladen compares a shot's path with the one the loader reports.
QString pfad_name(const std::filesystem::path& pfad) {
    return QString::fromStdString(texte::pfad_text(pfad));
}

constexpr const char* AKTIV = "font-weight: bold; border-bottom: 3px solid #3daee9;";

}  // namespace

Vergleich::Vergleich(const ErgebnisModell& modell, Bildlader& lader, QWidget* eltern)
    : QWidget(eltern), modell_(modell), lader_(lader) {
    setObjectName("vergleich");
    setFocusPolicy(Qt::StrongFocus);
    raster_ = new QGridLayout(this);
    raster_->setContentsMargins(0, 0, 0, 0);
    raster_->setSpacing(4);
    // All panes are built once and later only shown or hidden, so lupen_ and texte_ keep the same
    // positions.
    for (int i = 0; i < VERGLEICH_HOECHSTENS; ++i) {
        auto* lupe = new Lupe(this);
        lupe->setObjectName(QString("lupe_%1").arg(i));
        // The keyboard focus belongs to the whole view, not to a pane; eventFilter sets it there
        // on a click.
        lupe->setFocusPolicy(Qt::NoFocus);
        lupe->installEventFilter(this);
        auto* text = new QLabel(this);
        text->setObjectName(QString("lbl_pane_%1").arg(i));
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // A long name must not make its column wider than the others.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        raster_->addWidget(lupe, 0, i);
        raster_->addWidget(text, 1, i);
        raster_->setColumnStretch(i, 1);
        lupen_.push_back(lupe);
        texte_.push_back(text);
        // One view for all: what one pane does, the others follow.
        connect(lupe, &Lupe::ansicht_geaendert, this, [this](const Ansicht& ansicht) {
            // Setting the view on the panes below may signal again; the flag ends that round.
            if (gleicht_) return;
            gleicht_ = true;
            // Kept for pictures that come later: _pane_laden and _geladen give it to them.
            ansicht_ = ansicht;
            for (Lupe* andere : lupen_) andere->ansicht_setzen(ansicht);
            gleicht_ = false;
        });
        connect(lupe, &Lupe::volles_bild_gebraucht, this, [this, i] {
            // Panes past panes() have no entry in gezeigt_. Full pictures are ordered at 25,
            // behind the fitted ones at 30.
            if (i < panes())
                lader_.anfordern(modell_.bewertungen()[gezeigt_[i]].aufnahme.bild, VOLLE_GROESSE,
                                 VOLLE_GROESSE, 25);
        });
    }
    raster_->setRowStretch(0, 1);
    connect(&lader_, &Bildlader::geladen, this, &Vergleich::_geladen);
    beim_sprachwechsel(this, [this] { beschriften(); });
}

void Vergleich::zeigen(std::vector<std::size_t> indizes, std::optional<std::size_t> beste,
                       std::size_t aktiv) {
    indizes_ = std::move(indizes);
    beste_ = beste;
    // A best frame outside the set would take up a pane for a shot nobody asked to compare.
    if (beste_ && std::find(indizes_.begin(), indizes_.end(), *beste_) == indizes_.end())
        beste_.reset();
    ab_ = 0;
    // Start with the frame asked for among the paged ones.
    std::vector<std::size_t> geblaettert;
    for (std::size_t i : indizes_)
        if (i != beste_) geblaettert.push_back(i);
    const auto stelle = std::find(geblaettert.begin(), geblaettert.end(), aktiv);
    // ab_ counts without the pinned frame: with indices 4, 5, 6, 7, best 5 and active 6, the paged
    // ones are 4, 6, 7 and ab_ becomes 1. If the active one is the best itself, paging starts at
    // 0.
    if (stelle != geblaettert.end()) ab_ = static_cast<int>(stelle - geblaettert.begin());
    aktiv_ = aktiv;
    _aufbauen();
}

int Vergleich::_anzahl_panes() const {
    // A width of 800 gives 3 panes, 1040 gives 4; under 520 it stays at 2. Fewer frames than that
    // give fewer panes.
    const int nach_breite = std::max(2, width() / VERGLEICH_SCHMALSTE);
    return std::clamp(static_cast<int>(indizes_.size()), 0,
                      std::min(VERGLEICH_HOECHSTENS, nach_breite));
}

void Vergleich::_aufbauen() {
    const int n = _anzahl_panes();
    std::vector<std::size_t> geblaettert;
    for (std::size_t i : indizes_)
        if (i != beste_) geblaettert.push_back(i);
    const int frei = n - (beste_ ? 1 : 0);
    // The last page stays full: with 6 paged frames and 3 free panes ab_ ends at 3. This also
    // catches steps past either end and a change in the number of panes.
    ab_ = std::clamp(ab_, 0, std::max(0, static_cast<int>(geblaettert.size()) - frei));
    std::vector<std::size_t> neu;
    if (beste_ && n > 0) neu.push_back(*beste_);
    for (int i = 0; i < frei && ab_ + i < static_cast<int>(geblaettert.size()); ++i)
        neu.push_back(geblaettert[static_cast<std::size_t>(ab_ + i)]);
    // Unchanged frames keep their pictures. leeren empties gezeigt_, so the next frames shown
    // count as new and are loaded.
    const bool gleich = neu == gezeigt_;
    gezeigt_ = std::move(neu);
    for (int i = 0; i < VERGLEICH_HOECHSTENS; ++i) {
        const bool da = i < panes();
        lupen_[i]->setVisible(da);
        texte_[i]->setVisible(da);
        raster_->setColumnStretch(i, da ? 1 : 0);
    }
    // The panes get their sizes before the pictures are fitted to them.
    raster_->activate();
    if (!gleich) _fuellen();
    // When paging or a narrower window drops the active frame, the first paged pane takes over, or
    // the first pane if nothing is pinned or it stands alone.
    if (std::find(gezeigt_.begin(), gezeigt_.end(), aktiv_) == gezeigt_.end() && !gezeigt_.empty())
        _aktiv_setzen(gezeigt_.size() > 1 && beste_ ? gezeigt_[1] : gezeigt_[0]);
    beschriften();
}

// With gezeigt_ empty, panes() is 0, so a decode still reporting finds no pane to fill; with
// indizes_ empty, a resize builds nothing.
void Vergleich::leeren() {
    indizes_.clear();
    gezeigt_.clear();
    beste_.reset();
    ab_ = 0;
    aktiv_ = 0;
    for (Lupe* lupe : lupen_) lupe->bild_setzen(std::nullopt);
}

void Vergleich::_fuellen() {
    for (int i = 0; i < panes(); ++i) _pane_laden(i);
}

void Vergleich::_pane_laden(int pane) {
    Lupe* lupe = lupen_[pane];
    if (gezeigt_[pane] >= modell_.bewertungen().size()) return;
    const culling::Bewertung& b = modell_.bewertungen()[gezeigt_[pane]];
    const int breite = std::max(120, lupe->width()), hoehe = std::max(120, lupe->height());
    lupe->messwerte_setzen(b.werte);
    if (auto passend = lader_.nehmen(b.aufnahme.bild, breite, hoehe);
        passend && !passend->isNull()) {
        lupe->bild_setzen(*passend);
    } else {
        // The caption stands until the decode off the GUI thread reports.
        lupe->bild_setzen(std::nullopt);
        lupe->setText(QT("a_vorschau"));
        // The ordered size is noted on the pane, and _geladen takes a fitted picture only if it
        // has this size.
        lupe->setProperty("groesse", QSize(breite, hoehe));
        lader_.anfordern(b.aufnahme.bild, breite, hoehe, 30);
    }
    // The shared view goes on before gezoomt is asked, so a frame paged in while zoomed gets its
    // full picture at once if the loader has it.
    lupe->ansicht_setzen(ansicht_);
    if (lupe->gezoomt())
        if (auto voll = lader_.nehmen(b.aufnahme.bild, VOLLE_GROESSE, VOLLE_GROESSE))
            lupe->volles_bild_setzen(*voll);
}

void Vergleich::_geladen(const QString& pfad, int breite, int hoehe) {
    for (int i = 0; i < panes(); ++i) {
        // A decode asked for before the results were replaced may report after.
        if (gezeigt_[i] >= modell_.bewertungen().size()) continue;
        const auto& bild = modell_.bewertungen()[gezeigt_[i]].aufnahme.bild;
        if (pfad_name(bild) != pfad) continue;
        Lupe* lupe = lupen_[i];
        // A full picture only adds detail to the pane; any other size is the fitted picture
        // itself.
        if (breite == VOLLE_GROESSE && hoehe == VOLLE_GROESSE) {
            if (auto voll = lader_.nehmen(bild, breite, hoehe)) lupe->volles_bild_setzen(*voll);
        } else if (lupe->property("groesse").toSize() == QSize(breite, hoehe)) {
            auto passend = lader_.nehmen(bild, breite, hoehe);
            if (passend && !passend->isNull())
                lupe->bild_setzen(*passend);
            else
                lupe->bild_setzen(std::nullopt);
            lupe->ansicht_setzen(ansicht_);
        }
    }
}

void Vergleich::blaettern(int schritt) {
    // ab_ may leave its range here; _aufbauen brings it back. At either end gezeigt_ then stays
    // the same and so does the active pane.
    ab_ += schritt;
    const auto vorher = gezeigt_;
    _aufbauen();
    // The pane the new frame came into becomes the active one.
    if (gezeigt_ != vorher && !gezeigt_.empty())
        _aktiv_setzen(schritt > 0 ? gezeigt_.back() : gezeigt_[beste_ && panes() > 1 ? 1 : 0]);
    beschriften();
}

void Vergleich::_aktiv_setzen(std::size_t index) {
    if (index == aktiv_) return;
    // Set before the signal, so a receiver asking aktiv() gets the new index; choosing the same
    // one again signals nothing.
    aktiv_ = index;
    beschriften();
    emit aktiv_gewaehlt(index);
}

void Vergleich::beschriften() {
    const auto& alle = modell_.bewertungen();
    for (int i = 0; i < panes(); ++i) {
        const std::size_t index = gezeigt_[i];
        if (index >= alle.size()) continue;
        const culling::Bewertung& b = alle[index];
        QStringList zeilen;
        QString name = ErgebnisModell::dateiname(b);
        if (beste_ && index == *beste_) name = QString::fromUtf8("★ ") + name;
        // Sharpness is shown as a share of the best frame's: 120 against 160 gives 75. Without a
        // best frame, with a failed measurement or with a best value of 0, which would divide by
        // zero, the plain value stands.
        if (beste_ && !alle[*beste_].werte.hat_fehler() && alle[*beste_].werte.schaerfe() > 0 &&
            !b.werte.hat_fehler())
            zeilen << QT("v_anteil_beste",
                         {{"anteil", 100.0 * b.werte.schaerfe() / alle[*beste_].werte.schaerfe()}});
        else
            zeilen << QT("v_schaerfe", {{"wert", b.werte.schaerfe()}});
        zeilen << (modell_.markiert(index) ? QT("v_markiert") : QT("v_behalten"));
        texte_[i]->setText(name + "\n" + zeilen.join("  ·  "));
        texte_[i]->setToolTip(name);
        // The active pane's caption stands out: the mark keys act on its shot.
        QString stil = modell_.markiert(index) ? QString("color: %1;").arg(FARBE_RAUS) : QString();
        if (index == aktiv_) stil += AKTIV;
        texte_[i]->setStyleSheet(stil);
    }
}

void Vergleich::resizeEvent(QResizeEvent* ereignis) {
    QWidget::resizeEvent(ereignis);
    // Rebuilt only when the number of panes changes: from 800 to 1000 wide it stays at 3 and the
    // pictures are not ordered again.
    if (!indizes_.empty() && _anzahl_panes() != panes()) _aufbauen();
}

bool Vergleich::eventFilter(QObject* objekt, QEvent* ereignis) {
    // The press is only watched, not consumed, so the pane still gets it for its own handling.
    if (ereignis->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < panes(); ++i)
            if (objekt == lupen_[i]) _aktiv_setzen(gezeigt_[i]);
        setFocus();
    }
    return QWidget::eventFilter(objekt, ereignis);
}

}  // namespace kadrona
