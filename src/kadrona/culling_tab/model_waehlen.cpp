#include "kadrona/culling_tab/model_waehlen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "kadrona/dienste.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/models_tab/models_tab.h"
#include "kadrona/texte_ui.h"
#include "models_db/eintrag.h"
#include "models_db/suche.h"

namespace kadrona {

ModelWaehlen::ModelWaehlen(Kadrona& eltern_, QString ordner_)
    : QWidget(&eltern_, Qt::Window), eltern(eltern_), ordner(std::move(ordner_)) {
    setObjectName("model_waehlen");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QT("mw_titel"));
    resize(420, 420);

    auto* layout = new QVBoxLayout(this);
    auto* kopf = new QLabel(QT("mw_ordner", {{"ordner", u8(ordner)}}), this);
    kopf->setObjectName("lbl_ordner");
    kopf->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kopf->setWordWrap(true);
    layout->addWidget(kopf, 0, Qt::AlignLeft);

    liste = new QListWidget(this);
    liste->setObjectName("liste");
    liste->setSelectionMode(QAbstractItemView::SingleSelection);
    std::vector<const models_db::Eintrag*> alle;
    alle.reserve(eltern.sammlung.eintraege.size());
    for (const auto& eintrag : eltern.sammlung.eintraege) alle.push_back(&eintrag);
    for (const models_db::Eintrag* eintrag :
         models_db::sortieren(std::move(alle), eltern.dienste.heute_iso())) {
        ids.push_back(eintrag->value("id", 0LL));
        liste->addItem(QString::fromStdString(models_db::anzeigename(*eintrag)));
    }
    layout->addWidget(liste, 1);

    auto* unten = new QHBoxLayout;
    btn_vermerken = new QPushButton(QT("mw_vermerken"), this);
    btn_vermerken->setObjectName("btn_vermerken");
    connect(btn_vermerken, &QPushButton::clicked, this, &ModelWaehlen::uebernehmen);
    unten->addWidget(btn_vermerken);
    unten->addStretch(1);
    btn_abbrechen = new QPushButton(QT("mw_abbrechen"), this);
    btn_abbrechen->setObjectName("btn_abbrechen");
    connect(btn_abbrechen, &QPushButton::clicked, this, &QWidget::close);
    unten->addWidget(btn_abbrechen);
    layout->addLayout(unten);
}

void ModelWaehlen::uebernehmen() {
    const auto gewaehlt = liste->selectedItems();
    if (gewaehlt.isEmpty()) return;
    const int zeile = liste->row(gewaehlt.front());
    if (zeile < 0 || static_cast<size_t>(zeile) >= ids.size()) return;
    const long long id = ids[static_cast<size_t>(zeile)];
    const models_db::Eintrag* gespeichert = eltern.sammlung.holen(id);
    if (!gespeichert) return;  // deleted while the picker was open

    const models_db::Eintrag vorher = *gespeichert;
    models_db::Eintrag eintrag = vorher;
    const std::string text = u8(ordner);
    eintrag["shooting_ordner"] = text;
    models_db::verlauf_ergaenzen(eintrag, T("log_shooting", {{"ordner", text}}),
                                 eltern.dienste.heute_iso());
    const std::string status = eintrag.value("status", std::string());
    if (status == "Termin steht" || status == "Zugesagt") eintrag["status"] = "Geshootet";
    eltern.sammlung.ersetzen(eintrag);
    try {
        eltern.sammlung.speichern();
    } catch (const std::exception& e) {
        // Not noted: memory stays as on disk, so a second try does not add the history line twice.
        eltern.sammlung.ersetzen(vorher);
        eltern.speicherfehler(this, eltern.models_pfad(), e.what());
        return;
    }
    eltern.models_tab->zeige_eintrag(id);
    close();
}

}  // namespace kadrona
