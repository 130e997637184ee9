// The result list: refill, toggling marks, details and preview of the selected shot.
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "culling/bild.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

// Rows first, then the label, which counts marks over results, not table rows: a marked shot that
// the filter hides still counts.
void CullingTab::ergebnis_fuellen() {
    modell_->fuellen();
    lbl_ergebnis_->setText(_ergebnis_text(modell_->anzahl_markiert()));
}

// The selected rows are copied out as plain numbers first, because a QModelIndex does not outlive
// the model reset or change that follows. The refill at the end brings rows and summary in line
// with the new marks.
void CullingTab::markierung_umschalten() {
    std::vector<int> zeilen;
    for (const QModelIndex& zeile : tree_bilder_->selectionModel()->selectedRows())
        zeilen.push_back(zeile.row());
    modell_->umschalten(zeilen);
    ergebnis_fuellen();
}

void CullingTab::vorschau_zeigen() {
    const QModelIndexList zeilen = tree_bilder_->selectionModel()->selectedRows();
    if (zeilen.isEmpty()) return;
    // selectedRows promises no order, so the topmost row is searched for: a selection of 7, 3, 5
    // shows row 3.
    int oben = zeilen.front().row();
    for (const QModelIndex& zeile : zeilen) oben = std::min(oben, zeile.row());
    const auto& bewertungen = modell_->bewertungen();
    // Must come before ergebnis_index, whose at() throws on a row that does not exist.
    if (oben < 0 || oben >= modell_->rowCount()) return;
    const size_t index = modell_->ergebnis_index(oben);
    if (index >= bewertungen.size()) return;
    const culling::Bewertung& b = bewertungen[index];
    const culling::Messwerte& w = b.werte;

    // Details first: they stay even when the preview fails.
    QStringList details;
    details << QT("d_datei", {{"pfad", texte::pfad_text(b.aufnahme.bild)}});
    details << QT("d_schaerfe", {{"wert", w.schaerfe()},
                                 {"wo", T(w.schaerfe_gesicht ? "d_am_gesicht" : "d_ganzes_bild")}});
    _serien_details(b, details);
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
    lbl_bilddetails_->setText(details.join('\n'));

    // The size asked for leaves 12 pixels of margin but never falls below 240, so a label still
    // tiny in the layout gets a usable picture: 600 wide asks for 588, 200 wide for 240.
    const int breite = std::max(240, lbl_vorschau_->width() - 12);
    const int hoehe = std::max(240, lbl_vorschau_->height() - 12);
    const auto geladen = culling::vorschau_laden(b.aufnahme.bild, breite, hoehe);
    QImage bild;
    // Format_RGB888 below reads three bytes per pixel, so only a filled CV_8UC3 matrix may be
    // wrapped.
    if (geladen && geladen.wert().type() == CV_8UC3 && !geladen.wert().empty()) {
        const cv::Mat& rgb = geladen.wert();
        // This QImage constructor only borrows the matrix's memory, which goes with geladen at the
        // end of the method; copy() gives the picture its own pixels, as vorschau_bild_ lives on.
        // step is passed because matrix rows may be longer than cols * 3.
        bild = QImage(rgb.data, rgb.cols, rgb.rows, static_cast<qsizetype>(rgb.step),
                      QImage::Format_RGB888)
                   .copy();
    }
    // The stored picture is dropped too, or the one of the shot shown before would stay behind the
    // message.
    if (bild.isNull()) {
        vorschau_bild_.reset();
        lbl_vorschau_->clear();
        lbl_vorschau_->setText(QT("a_keine_vorschau"));
        return;
    }
    vorschau_bild_ = bild;
    lbl_vorschau_->clear();
    lbl_vorschau_->setPixmap(QPixmap::fromImage(bild));
}

}  // namespace kadrona
