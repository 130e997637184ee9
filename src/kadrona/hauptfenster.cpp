#include "kadrona/hauptfenster.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <system_error>

#include "culling/speicher.h"
#include "kadrona/culling_tab/culling_tab.h"
#include "kadrona/dienste.h"
#include "kadrona/konstanten.h"
#include "kadrona/models_tab/models_tab.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

class ZeilenDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize groesse = QStyledItemDelegate::sizeHint(option, index);
        groesse.setHeight(ZEILENHOEHE);
        return groesse;
    }
};

}  // namespace

void zeilenhoehe_setzen(QAbstractItemView* ansicht) {
    if (auto* tabelle = qobject_cast<QTableView*>(ansicht)) {
        tabelle->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        tabelle->verticalHeader()->setDefaultSectionSize(ZEILENHOEHE);
        return;
    }
    ansicht->setItemDelegate(new ZeilenDelegate(ansicht));
    if (auto* baum = qobject_cast<QTreeView*>(ansicht)) baum->setUniformRowHeights(true);
}

std::string combo_canon(const QComboBox* combo, const std::vector<std::string>& kanonisch) {
    if (kanonisch.empty()) return {};
    int index = combo ? combo->currentIndex() : 0;
    if (index < 0) index = 0;
    if (static_cast<size_t>(index) >= kanonisch.size()) index = 0;
    return kanonisch[static_cast<size_t>(index)];
}

Kadrona::Kadrona(Dienste& dienste, fs::path daten, QWidget* eltern)
    : QWidget(eltern), dienste_(dienste), daten_(std::move(daten)) {
    setObjectName("kadrona");
    _titel_setzen();
    resize(1320, 860);
    setMinimumSize(1080, 720);

    std::error_code fehler;
    fs::create_directories(daten_, fehler);
    if (fehler) {
        // The program still runs; every save will then name the problem.
        dienste_.warnung(
            this, QT("m_fehler_titel"),
            QString::fromStdString(texte::pfad_text(daten_) + ":\n" + fehler.message()));
    }

    sammlung_ = models_db::Sammlung::laden(models_pfad());
    // Every action finds its entry by id: a hand-edited file must not repeat one.
    sammlung_.ids_eindeutig_machen();
    vorlagen_ = ::vorlagen::Vorlagendatei::laden(vorlagen_pfad());
    _beiseite_melden();

    auto* layout = new QVBoxLayout(this);
    auto* kopf = new QHBoxLayout;
    kopf->addStretch(1);
    sprach_knopf_ = new QPushButton(QT("sprach_knopf"), this);
    sprach_knopf_->setObjectName("sprach_knopf");
    sprach_knopf_->setFixedWidth(sprach_knopf_->fontMetrics().horizontalAdvance(QString(4, 'M')) +
                                 16);
    connect(sprach_knopf_, &QPushButton::clicked, this, &Kadrona::sprache_umschalten);
    kopf->addWidget(sprach_knopf_);
    layout->addLayout(kopf);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs");
    layout->addWidget(tabs_, 1);

    models_tab_ = new ModelsTab(*this);
    tabs_->addTab(models_tab_, QT("tab_models"));
    culling_tab_ = new CullingTab(*this);
    tabs_->addTab(culling_tab_, QT("tab_culling"));
    tabs_->setCurrentIndex(0);

    liste_fuellen();
}

Kadrona::~Kadrona() = default;

void Kadrona::_titel_setzen() { setWindowTitle(QString("%1 %2").arg(PRODUKT, VERSION)); }

void Kadrona::sprache_umschalten() {
    set_sprache(sprache() == "de" ? "en" : "de");
    _sprache_anwenden();
}

void Kadrona::_sprache_anwenden() {
    _titel_setzen();
    sprach_knopf_->setText(QT("sprach_knopf"));
    tabs_->setTabText(0, QT("tab_models"));
    tabs_->setTabText(1, QT("tab_culling"));
    for (const auto& [widget, schluessel] : i18n_) {
        if (!widget) continue;
        QString text = QT(schluessel);
        if (auto* label = qobject_cast<QLabel*>(widget.data()))
            label->setText(text);
        else if (auto* knopf = qobject_cast<QAbstractButton*>(widget.data()))
            knopf->setText(text);
        else if (auto* rahmen = qobject_cast<QGroupBox*>(widget.data()))
            rahmen->setTitle(text);
    }
    models_tab_->sprache_anwenden_auswahl();
    _baum_spalten_beschriften();
    culling_tab_->sprache_anwenden_labels();
    models_tab_->sprache_anwenden_liste();
    culling_tab_->sprache_anwenden_ergebnis();
}

void Kadrona::_baum_spalten_beschriften() {
    models_tab_->spalten_beschriften();
    culling_tab_->spalten_beschriften();
}

void Kadrona::speicherfehler(QWidget* ueber, const fs::path& datei, const datei::Status& status) {
    dienste_.fehler(
        ueber ? ueber : this, QT("m_fehler_titel"),
        QT("m_speichern_fehler", {{"datei", texte::pfad_text(datei)}, {"grund", status.text()}}));
}

void Kadrona::fremde_fassung_melden(QWidget* ueber) {
    const auto& kopien = sammlung_.fremd_beiseite();
    if (fremd_gemeldet_ >= kopien.size()) return;
    std::string text;
    for (; fremd_gemeldet_ < kopien.size(); ++fremd_gemeldet_)
        text += (text.empty() ? "" : "\n\n") +
                T("m_fremd", {{"datei", texte::pfad_text(sammlung_.pfad())},
                              {"kopie", texte::pfad_text(kopien[fremd_gemeldet_])}});
    dienste_.warnung(ueber ? ueber : this, QT("m_beiseite_titel"), QString::fromStdString(text));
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
    if (const auto& b = sammlung_.beiseite())
        melden(b->datei, b->kopie, b->fehler, b->unbrauchbar());
    if (const auto& b = vorlagen_.beiseite())
        melden(b->datei, b->kopie, b->fehler, b->unbrauchbar());
    if (meldungen.empty()) return;
    std::string text;
    for (const auto& m : meldungen) text += (text.empty() ? "" : "\n\n") + m;
    dienste_.warnung(this, QT("m_beiseite_titel"), QString::fromStdString(text));
}

fs::path Kadrona::speicher_pfad() const { return daten_ / culling::SPEICHER_DATEI; }
std::optional<long long> Kadrona::aktuelle_id() const { return models_tab_->aktuelle_id(); }
void Kadrona::liste_fuellen() { models_tab_->liste_fuellen(); }
void Kadrona::model_anzeigen() { models_tab_->model_anzeigen(); }
void Kadrona::eintrag_zeigen(long long id) { models_tab_->eintrag_zeigen(id); }
void Kadrona::eintrag_geaendert() { models_tab_->eintrag_geaendert(); }

void Kadrona::closeEvent(QCloseEvent* ereignis) {
    _beenden();
    ereignis->accept();
}

void Kadrona::_beenden() {
    // Closing never fails; on a failed save the file on disk keeps its previous save.
    models_tab_->model_speichern(true);
    // What another program wrote meanwhile is not in the file any more: say where it is.
    fremde_fassung_melden(this);
    culling_tab_->lauf_abbrechen();
}

}  // namespace kadrona
