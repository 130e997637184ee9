#include "kadrona/hauptfenster.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "culling/speicher/speicher.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/dienste.h"
#include "kadrona/konstanten.h"
#include "kadrona/models_tab/models_tab.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

// The data folder with all missing parents. The program still runs when it cannot be made;
// every save will then name the problem.
fs::path angelegt(Dienste& dienste, fs::path daten, QWidget* fenster) {
    std::error_code fehler;
    fs::create_directories(daten, fehler);
    if (fehler)
        dienste.warnung(fenster, QT("m_fehler_titel"),
                        QString::fromStdString(texte::pfad_text(daten) + ":\n" + fehler.message()));
    return daten;
}

}  // namespace

Kadrona::Kadrona(Dienste& dienste, fs::path daten, QWidget* eltern)
    : QWidget(eltern),
      dienste_(dienste),
      daten_(angelegt(dienste, std::move(daten), this)),
      kartei_(dienste, daten_ / models_db::SAMMLUNG_DATEI),
      vorlagen_(dienste, daten_ / ::vorlagen::VORLAGEN_DATEI),
      vorlieben_(daten_ / VORLIEBEN_DATEI) {
    setObjectName("kadrona");
    resize(1320, 860);
    setMinimumSize(1080, 720);
    _beiseite_melden();

    auto* layout = new QVBoxLayout(this);
    auto* kopf = new QHBoxLayout;
    kopf->addStretch(1);
    sprach_knopf_ = new QPushButton(this);
    sprach_knopf_->setObjectName("sprach_knopf");
    sprach_knopf_->setFixedWidth(sprach_knopf_->fontMetrics().horizontalAdvance(QString(4, 'M')) +
                                 16);
    connect(sprach_knopf_, &QPushButton::clicked, this, &Kadrona::sprache_umschalten);
    kopf->addWidget(sprach_knopf_);
    layout->addLayout(kopf);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs");
    layout->addWidget(tabs_, 1);
    models_tab_ = new ModelsTab(dienste_, kartei_, vorlagen_, this);
    tabs_->addTab(models_tab_, QString());
    culling_tab_ = new CullingTab(dienste_, kartei_, daten_ / culling::SPEICHER_DATEI, this);
    tabs_->addTab(culling_tab_, QString());
    tabs_->setCurrentIndex(0);
    _beschriften();
    beim_sprachwechsel(this, [this] { _beschriften(); });

    // The one action across the tabs: a folder noted on a model makes that entry current.
    connect(culling_tab_, &CullingTab::model_vermerkt, models_tab_, &ModelsTab::eintrag_zeigen);
    _vorlieben_anwenden();
}

namespace {

// The split pane of a tab, found without the tab's help.
QSplitter* teiler_von(QWidget* tab) {
    return tab->findChild<QSplitter*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

void Kadrona::_vorlieben_anwenden() {
    const Vorlieben& v = vorlieben_.werte();
    if (v.breite > 0 && v.hoehe > 0) resize(v.breite, v.hoehe);
    // A size saved on a larger screen, or the default on a small one, never runs off the screen.
    if (const QScreen* bildschirm = screen()) {
        const QSize frei = bildschirm->availableGeometry().size();
        resize(std::max(minimumWidth(), std::min(width(), frei.width())),
               std::max(minimumHeight(), std::min(height(), frei.height())));
    }
    for (QWidget* tab : {static_cast<QWidget*>(models_tab_), static_cast<QWidget*>(culling_tab_)})
        if (auto it = v.teiler.find(tab->objectName().toStdString()); it != v.teiler.end())
            if (QSplitter* teiler = teiler_von(tab))
                teiler->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(it->second)));
    culling_tab_->vorlieben_setzen(v.culling);
}

void Kadrona::_vorlieben_speichern() {
    Vorlieben v = vorlieben_.werte();
    v.breite = width();
    v.hoehe = height();
    for (QWidget* tab : {static_cast<QWidget*>(models_tab_), static_cast<QWidget*>(culling_tab_)})
        if (QSplitter* teiler = teiler_von(tab))
            v.teiler[tab->objectName().toStdString()] =
                teiler->saveState().toBase64().toStdString();
    if (sprache_gewaehlt_) v.sprache = sprache();
    v.culling = culling_tab_->vorlieben();
    // Closing never fails: settings that cannot be written are simply not remembered.
    (void)vorlieben_.speichern(v);
}

Kadrona::~Kadrona() = default;

void Kadrona::_beschriften() {
    setWindowTitle(QString("%1 %2").arg(PRODUKT, VERSION));
    sprach_knopf_->setText(QT("sprach_knopf"));
    tabs_->setTabText(0, QT("tab_models"));
    tabs_->setTabText(1, QT("tab_culling"));
}

void Kadrona::sprache_umschalten() {
    set_sprache(sprache() == "de" ? "en" : "de");
    sprache_gewaehlt_ = true;
}

void Kadrona::_beiseite_melden() {
    // Once at start: which file could not be taken over as it was, and where its copy is.
    std::vector<std::string> meldungen;
    auto melden = [&](const fs::path& datei, const fs::path& kopie, const std::string& fehler,
                      bool unbrauchbar) {
        const std::string name = texte::pfad_text(datei);
        if (kopie.empty())
            meldungen.push_back(T("m_beiseite_fehler", {{"datei", name}, {"grund", fehler}}));
        else
            meldungen.push_back(T(unbrauchbar ? "m_beiseite_unbrauchbar" : "m_beiseite_bereinigt",
                                  {{"datei", name}, {"kopie", texte::pfad_text(kopie)}}));
    };
    if (const auto& b = kartei_.sammlung().beiseite())
        melden(b->datei, b->kopie, b->fehler, b->unbrauchbar());
    if (const auto& b = vorlagen_.datei().beiseite())
        melden(b->datei, b->kopie, b->fehler, b->unbrauchbar());
    if (const auto& b = vorlieben_.beiseite())
        melden(b->datei, b->kopie, b->fehler, b->unbrauchbar());
    if (meldungen.empty()) return;
    std::string text;
    for (const auto& m : meldungen) text += (text.empty() ? "" : "\n\n") + m;
    dienste_.warnung(this, QT("m_beiseite_titel"), QString::fromStdString(text));
}

void Kadrona::closeEvent(QCloseEvent* ereignis) {
    // Closing never fails; on a failed save the file on disk keeps its previous save.
    models_tab_->model_speichern(true);
    // What another program wrote meanwhile is not in the file any more: say where it is.
    kartei_.fremde_fassungen_melden(this);
    culling_tab_->lauf_abbrechen();
    _vorlieben_speichern();
    ereignis->accept();
}

}  // namespace kadrona
