/*
 * Offers the list's filters in a combo box and hands the chosen one to the ErgebnisModell. Entry i
 * of the box belongs to filter_[i], so both must keep the same order and length. Each time the
 * model reports gefuellt, and at a language switch, the texts are made anew with fresh counts,
 * while the filters themselves stay as the constructor laid them out.
 */
#include "kadrona/culling_tab/filterleiste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

namespace {

using Art = Ergebnisfilter::Art;

std::string filtertext(const Ergebnisfilter& f) {
    switch (f.art) {
        case Art::Alle:
            return T("fi_alle");
        case Art::Markiert:
            return T("fi_markiert");
        case Art::Unmarkiert:
            return T("fi_unmarkiert");
        case Art::Offen:
            return T("fi_offen");
        case Art::Beste:
            return T("fi_beste");
        case Art::Sterne:
            return T("fi_sterne", {{"sterne", static_cast<long long>(f.sterne)}});
        case Art::Farbe:
            break;
    }
    // Only the label filter gets here; its text comes from the table of labels. A label without an
    // entry there gives an empty text.
    const culling::Farbeintrag* farbe = culling::farbeintrag(f.farbe);
    return farbe ? T(farbe->text) : std::string();
}

}  // namespace

Filterleiste::Filterleiste(ErgebnisModell& modell, QWidget* eltern)
    : QWidget(eltern), modell_(modell) {
    setObjectName("filterleiste");
    // These positions are the box's entries: 0 to 4 are the fixed kinds, 5 to 9 at least one to
    // five stars, and the labels follow from 10. Position 7 thus means at least 3 stars.
    filter_ = {{Art::Alle}, {Art::Markiert}, {Art::Unmarkiert}, {Art::Offen}, {Art::Beste}};
    for (int n = 1; n <= 5; ++n) filter_.push_back({Art::Sterne, n});
    for (const culling::Farbeintrag& f : culling::FARBEN)
        filter_.push_back({Art::Farbe, 1, f.farbe});

    auto* zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->addWidget(beschriften(benannt(new QLabel(this), "lbl_filter"), "a_filter"));
    auswahl_ = benannt(new QComboBox(this), "var_filter");
    auswahl_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    zeile->addWidget(auswahl_);
    zeile->addStretch(1);
    box_weiter_ = beschriften(benannt(new QCheckBox(this), "var_weiter"), "a_weiter");
    zeile->addWidget(box_weiter_);
    auto* tasten = beschriften(benannt(new QPushButton(this), "btn_tasten"), "a_tasten");
    connect(tasten, &QPushButton::clicked, this, &Filterleiste::tasten_verlangt);
    zeile->addWidget(tasten);

    // The box is filled before currentIndexChanged is connected, so the first entry becoming
    // current does not set a filter on the model.
    _beschriften();
    connect(auswahl_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Qt reports -1 when the box has no current entry; the model then keeps its filter.
        if (i >= 0 && static_cast<std::size_t>(i) < filter_.size())
            modell_.filter_setzen(filter_[static_cast<std::size_t>(i)]);
    });
    connect(&modell_, &ErgebnisModell::gefuellt, this, &Filterleiste::_beschriften);
    beim_sprachwechsel(this, [this] { _beschriften(); });
}

void Filterleiste::_beschriften() {
    std::vector<std::string> texte;
    texte.reserve(filter_.size());
    for (const Ergebnisfilter& f : filter_)
        texte.push_back(T("fi_anzahl", {{"filter", filtertext(f)}, {"anzahl", modell_.anzahl(f)}}));
    neu_beschriften(auswahl_, texte);
}

bool Filterleiste::weiter() const { return box_weiter_->isChecked(); }

void Filterleiste::weiter_setzen(bool an) { box_weiter_->setChecked(an); }

}  // namespace kadrona
