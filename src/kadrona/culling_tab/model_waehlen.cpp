#include "kadrona/culling_tab/model_waehlen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "kadrona/bestand.h"
#include "kadrona/dienste.h"
#include "kadrona/texte_ui.h"
#include "models_db/eintrag.h"
#include "models_db/regeln.h"
#include "models_db/suche.h"

namespace kadrona {

ModelWaehlen::ModelWaehlen(Dienste& dienste, Kartei& kartei, QString ordner, QWidget* eltern)
    : QWidget(eltern, Qt::Window), dienste_(dienste), kartei_(kartei), ordner_(std::move(ordner)) {
    setObjectName("model_waehlen");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QT("mw_titel"));
    resize(420, 420);

    auto* layout = new QVBoxLayout(this);
    auto* kopf = new QLabel(QT("mw_ordner", {{"ordner", u8(ordner_)}}), this);
    kopf->setObjectName("lbl_ordner");
    kopf->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kopf->setWordWrap(true);
    layout->addWidget(kopf, 0, Qt::AlignLeft);

    liste_ = new QListWidget(this);
    liste_->setObjectName("liste");
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    std::vector<const models_db::Eintrag*> alle;
    alle.reserve(kartei_.sammlung().eintraege().size());
    for (const auto& eintrag : kartei_.sammlung().eintraege()) alle.push_back(&eintrag);
    for (const models_db::Eintrag* eintrag :
         models_db::sortieren(std::move(alle), dienste_.heute_iso())) {
        ids_.push_back(eintrag->id);
        liste_->addItem(QString::fromStdString(models_db::anzeigename(*eintrag)));
    }
    layout->addWidget(liste_, 1);

    auto* unten = new QHBoxLayout;
    auto* vermerken = new QPushButton(QT("mw_vermerken"), this);
    vermerken->setObjectName("btn_vermerken");
    connect(vermerken, &QPushButton::clicked, this, &ModelWaehlen::uebernehmen);
    unten->addWidget(vermerken);
    unten->addStretch(1);
    auto* abbrechen = new QPushButton(QT("mw_abbrechen"), this);
    abbrechen->setObjectName("btn_abbrechen");
    connect(abbrechen, &QPushButton::clicked, this, &QWidget::close);
    unten->addWidget(abbrechen);
    layout->addLayout(unten);
}

void ModelWaehlen::uebernehmen() {
    const auto gewaehlt = liste_->selectedItems();
    if (gewaehlt.isEmpty()) return;
    const int zeile = liste_->row(gewaehlt.front());
    if (zeile < 0 || static_cast<size_t>(zeile) >= ids_.size()) return;
    const long long id = ids_[static_cast<size_t>(zeile)];
    const models_db::Eintrag* eintrag = kartei_.holen(id);
    if (!eintrag) return;  // deleted while the picker was open

    const std::string text = u8(ordner_);
    const std::string verlaufstext = T("log_shooting", {{"ordner", text}});
    const std::string heute = dienste_.heute_iso();
    // Asked about the entry as noting leaves it: "Zugesagt" becomes "Geshootet" here.
    models_db::Eintrag danach = *eintrag;
    models_db::shooting_vermerken(danach, text, verlaufstext, heute);
    if (const auto luecke = models_db::einwilligung_pruefen(danach);
        luecke && !dienste_.frage(this, QT("a_vermerk_titel"),
                                  QT("ew_frage", {{"name", models_db::anzeigename(danach)},
                                                  {"was", einwilligung_was(luecke)}})))
        return;
    // Not noted: memory stays as on disk, so a second try adds the history line once.
    if (!kartei_.shooting_vermerken(this, id, text, verlaufstext, heute)) return;
    emit vermerkt(id);
    close();
}

}  // namespace kadrona
