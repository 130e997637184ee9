// Marking the marked shots as rejected in their XMP sidecars, and the choice of how new sidecars
// are named.
#include <algorithm>

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "culling/xmp_markieren.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/dienste.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

// The combo's positions, in this order.
constexpr culling::XmpStil STILE[] = {culling::XmpStil::Adobe, culling::XmpStil::Voll};
// Runs parallel to STILE: the combo is filled in this order and its position then indexes both
// arrays. An entry added or moved here needs the same change there, or the user would pick one
// style and get another.
constexpr const char* STIL_TEXTE[] = {"a_xmp_stil_adobe", "a_xmp_stil_voll"};

}  // namespace

// Has to run before _xmp_stil_beschriften and xmp_markieren, which both use xmp_stil_ without
// checking it.
void CullingTab::_xmp_stil_bauen(QBoxLayout* zeile) {
    auto* titel = beschriften(new QLabel(QT("a_xmp_stil"), this), "a_xmp_stil");
    titel->setObjectName("lbl_xmp_stil");
    zeile->addWidget(titel);
    // Kept for the run of the program only, like every setting of the tab.
    xmp_stil_ = new QComboBox(this);
    xmp_stil_->setObjectName("var_xmp_stil");
    for (const char* text : STIL_TEXTE) xmp_stil_->addItem(QT(text));
    zeile->addWidget(xmp_stil_);
}

void CullingTab::_xmp_knopf_bauen(QBoxLayout* zeile) {
    auto* knopf = beschriften(new QPushButton(QT("a_xmp_markieren"), this), "a_xmp_markieren");
    knopf->setObjectName("btn_xmp");
    connect(knopf, &QPushButton::clicked, this, &CullingTab::xmp_markieren);
    zeile->addWidget(knopf);
}

// Replaces the texts in place, so the chosen position survives the language switch. Item i still
// belongs to STIL_TEXTE[i] because the combo was filled from that array.
void CullingTab::_xmp_stil_beschriften() {
    for (int i = 0; i < xmp_stil_->count(); ++i) xmp_stil_->setItemText(i, QT(STIL_TEXTE[i]));
}

void CullingTab::xmp_markieren() {
    const auto& bewertungen = modell_->bewertungen();
    if (bewertungen.empty()) return;
    auto basis = _ordner_pruefen();
    if (!basis) return;

    // The marks decide, not the engine's verdicts.
    std::vector<culling::Bewertung> raus;
    // The marks are positions in bewertungen. Marks at 0 and 3 give two entries in raus, copied
    // from those two positions; the model's own results stay untouched.
    for (size_t i : modell_->markierte()) {
        raus.push_back(bewertungen[i]);
        // Set on the copy just added, so a shot marked by hand goes out as rejected even when its
        // result says otherwise.
        raus.back().aussortieren = true;
    }
    if (raus.empty()) {
        dienste_.information(window(), QT("a_xmp_titel"), QT("a_nichts_markiert"));
        return;
    }
    // currentIndex() is -1 when nothing is selected, which would read before the start of both
    // arrays; such a case falls back to position 0, the Adobe style.
    const int stelle = std::max(0, xmp_stil_->currentIndex());
    if (!dienste_.frage(window(), QT("a_xmp_titel"),
                        QT("a_xmp_frage", {{"aufnahmen", static_cast<long long>(raus.size())},
                                           {"beispiel", T(STIL_TEXTE[stelle])}})))
        return;

    // The namespace is needed: inside this method the bare name finds the member without
    // parameters.
    const culling::XmpErgebnis ergebnis = culling::xmp_markieren(raus, *basis, STILE[stelle]);
    if (!ergebnis.status.ok()) {
        dienste_.fehler(window(), QT("m_fehler_titel"),
                        QT("a_xmp_fehler", {{"grund", ergebnis.status.text()}}));
        return;
    }
    std::string text =
        T("a_xmp_ergebnis", {{"aufnahmen", static_cast<long long>(ergebnis.aufnahmen)},
                             {"geaendert", static_cast<long long>(ergebnis.geaendert)},
                             {"angelegt", static_cast<long long>(ergebnis.angelegt)}});
    // Only the file name of the log goes into the message, not its folder; without a log the
    // sentence is left out.
    if (!ergebnis.protokoll.empty())
        text +=
            T("a_xmp_protokoll", {{"protokoll", texte::pfad_text(ergebnis.protokoll.filename())}});
    if (!ergebnis.probleme.empty())
        text += T("a_xmp_probleme", {{"probleme", _erste_problemzeilen(ergebnis.probleme)}});
    // Nothing moved: the list stays as it is, no new check.
    dienste_.information(window(), QT("a_xmp_titel"), QString::fromStdString(text));
}

}  // namespace kadrona
