#include "kadrona/models_tab/models_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "kadrona/dienste.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/models_tab/hilfen.h"
#include "kadrona/models_tab/modell_liste.h"
#include "kadrona/texte_ui.h"
#include "models_db/sammlung.h"
#include "models_db/suche.h"

namespace kadrona {

namespace {

QStringList filter_labels(const std::string& sprache) {
    QStringList labels;
    labels << q(texte::nachschlagen(TEXTE(), sprache, "alle"));
    for (const auto& label : models_db::status_labels(sprache)) labels << q(label);
    return labels;
}

QStringList als_liste(const std::vector<std::string>& texte) {
    QStringList liste;
    for (const auto& text : texte) liste << q(text);
    return liste;
}

// Puts in new labels and shows the new label at the position shown before.
void neu_beschriften(QComboBox* combo, const QStringList& labels) {
    int index = std::max(combo->currentIndex(), 0);
    QSignalBlocker sperre(combo);
    combo->clear();
    combo->addItems(labels);
    combo->setCurrentIndex(index < combo->count() ? index : 0);
}

}  // namespace

ModelsTab::ModelsTab(Kadrona& fenster) : QWidget(&fenster), fenster_(fenster) {
    setObjectName("models_tab");
    auto* layout = new QVBoxLayout(this);
    _bau_werkzeugleiste(layout);

    auto* teiler = teiler_ = new QSplitter(Qt::Horizontal, this);
    teiler->setObjectName("teiler");
    teiler->setChildrenCollapsible(false);

    tree_ = new QTreeView(teiler);
    tree_->setObjectName("tree");
    modell_ = new ModellListe(fenster_.sammlung(), this);
    tree_->setModel(modell_);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree_->setAllColumnsShowFocus(true);
    zeilenhoehe_setzen(tree_);
    const int breiten[ModellListe::SPALTEN] = {190, 120, 70, 110, 100};
    for (int spalte = 0; spalte < ModellListe::SPALTEN; ++spalte)
        tree_->setColumnWidth(spalte, breiten[spalte]);
    tree_->header()->setStretchLastSection(false);
    spalten_beschriften();
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!fuellt_) model_anzeigen();
    });

    teiler->addWidget(tree_);
    formular_ = _bau_formular();
    teiler->addWidget(formular_);
    // Space beyond the first layout goes 2:3 to list and form.
    teiler->setStretchFactor(0, 2);
    teiler->setStretchFactor(1, 3);
    layout->addWidget(teiler, 1);
}

void ModelsTab::showEvent(QShowEvent* ereignis) {
    QWidget::showEvent(ereignis);
    if (aufgeteilt_) return;
    aufgeteilt_ = true;
    // After the first layout the widths are final: the list starts wide enough for all its
    // columns as long as the form keeps its minimum width.
    QTimer::singleShot(0, this, [this] {
        const int gesamt = teiler_->width() - teiler_->handleWidth();
        const int spalten = tree_->header()->length() +
                            tree_->verticalScrollBar()->sizeHint().width() +
                            2 * tree_->frameWidth();
        const int liste =
            std::max(0, std::min(spalten, gesamt - formular_->minimumSizeHint().width()));
        teiler_->setSizes({liste, gesamt - liste});
    });
}

void ModelsTab::_bau_werkzeugleiste(QVBoxLayout* layout) {
    auto* leiste = new QHBoxLayout;
    leiste->addWidget(fenster_.registrieren(new QLabel(QT("suche"), this), "suche"));
    feld_suche_ = new QLineEdit(this);
    feld_suche_->setObjectName("feld_suche");
    feld_suche_->setFixedWidth(zeichenbreite(feld_suche_, 24) + 12);
    leiste->addWidget(feld_suche_);
    leiste->addSpacing(8);
    leiste->addWidget(fenster_.registrieren(new QLabel(QT("status"), this), "status"));
    combo_status_filter_ = new QComboBox(this);
    combo_status_filter_->setObjectName("combo_status_filter");
    combo_status_filter_->addItems(filter_labels(sprache()));
    combo_status_filter_->setFixedWidth(zeichenbreite(combo_status_filter_, 18) + 30);
    leiste->addWidget(combo_status_filter_);
    leiste->addSpacing(8);
    box_nur_faellig_ = fenster_.registrieren(new QCheckBox(QT("nur_faellig"), this), "nur_faellig");
    box_nur_faellig_->setObjectName("box_nur_faellig");
    leiste->addWidget(box_nur_faellig_);
    leiste->addSpacing(8);
    auto* neu = fenster_.registrieren(new QPushButton(QT("neu"), this), "neu");
    neu->setObjectName("btn_neu");
    leiste->addWidget(neu);
    auto* loeschen = fenster_.registrieren(new QPushButton(QT("loeschen"), this), "loeschen");
    loeschen->setObjectName("btn_loeschen");
    leiste->addWidget(loeschen);
    leiste->addSpacing(8);
    auto* exportieren =
        fenster_.registrieren(new QPushButton(QT("exportieren"), this), "exportieren");
    exportieren->setObjectName("btn_exportieren");
    leiste->addWidget(exportieren);
    auto* importieren =
        fenster_.registrieren(new QPushButton(QT("importieren"), this), "importieren");
    importieren->setObjectName("btn_importieren");
    leiste->addWidget(importieren);
    leiste->addStretch(1);
    lbl_anzahl_ = new QLabel(this);
    lbl_anzahl_->setObjectName("lbl_anzahl");
    leiste->addWidget(lbl_anzahl_);
    layout->addLayout(leiste);

    // Every keystroke refills at once; typing must never wait for a timer.
    connect(feld_suche_, &QLineEdit::textChanged, this, &ModelsTab::liste_fuellen);
    connect(combo_status_filter_, &QComboBox::currentIndexChanged, this, &ModelsTab::liste_fuellen);
    connect(box_nur_faellig_, &QCheckBox::clicked, this, &ModelsTab::liste_fuellen);
    connect(neu, &QPushButton::clicked, this, &ModelsTab::model_neu);
    connect(loeschen, &QPushButton::clicked, this, &ModelsTab::model_loeschen);
    connect(exportieren, &QPushButton::clicked, this, &ModelsTab::exportieren);
    connect(importieren, &QPushButton::clicked, this, &ModelsTab::importieren);
}

void ModelsTab::spalten_beschriften() {
    modell_->ueberschriften_setzen(
        {QT("sp_name"), QT("sp_status"), QT("sp_art"), QT("sp_ort"), QT("sp_wv")});
}

void ModelsTab::liste_fuellen() {
    const auto& sammlung = fenster_.sammlung();
    int position = std::max(combo_status_filter_->currentIndex(), 0);
    std::string status;
    if (position >= 1 && static_cast<std::size_t>(position) <= models_db::STATUS_LISTE.size())
        status = models_db::STATUS_LISTE[static_cast<std::size_t>(position - 1)];
    const std::string heute = fenster_.dienste().heute_iso();

    const auto treffer =
        sammlung.filtern(u8(feld_suche_->text()), status, box_nur_faellig_->isChecked(), heute);
    fuellt_ = true;
    modell_->neu_fuellen(treffer, heute, sprache());

    const auto faellig = static_cast<long long>(sammlung.faellige(heute));
    texte::Werte werte{{"sichtbar", static_cast<long long>(treffer.size())},
                       {"gesamt", static_cast<long long>(sammlung.eintraege().size())},
                       {"faellig", faellig}};
    lbl_anzahl_->setText(QT(faellig > 0 ? "anzahl_faellig" : "anzahl", werte));

    int zeile = aktuelle_id_ ? modell_->zeile_von(*aktuelle_id_) : -1;
    if (zeile < 0 && modell_->rowCount() > 0) zeile = 0;
    if (zeile >= 0) _zeile_waehlen(zeile);
    fuellt_ = false;
    if (zeile >= 0) model_anzeigen();
}

void ModelsTab::_zeile_waehlen(int zeile) {
    QModelIndex index = modell_->index(zeile, 0);
    tree_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree_->scrollTo(index);
}

std::optional<long long> ModelsTab::_gewaehlte_id() const {
    const auto zeilen = tree_->selectionModel()->selectedRows();
    if (zeilen.isEmpty()) return std::nullopt;
    const auto* eintrag = modell_->eintrag(zeilen.first().row());
    if (!eintrag) return std::nullopt;
    return eintrag->id;
}

void ModelsTab::model_neu() {
    models_db::Eintrag felder;
    felder.erstkontakt = fenster_.dienste().heute_iso();
    long long id = 0;
    const datei::Status s = fenster_.sammlung().neu(felder, id);
    fenster_.fremde_fassung_melden(this);
    if (!s.ok()) {
        fenster_.speicherfehler(this, fenster_.models_pfad(), s);
        return;
    }
    aktuelle_id_ = id;
    {
        QSignalBlocker a(feld_suche_), b(combo_status_filter_), c(box_nur_faellig_);
        feld_suche_->clear();
        combo_status_filter_->setCurrentIndex(0);
        box_nur_faellig_->setChecked(false);
    }
    liste_fuellen();
}

void ModelsTab::model_loeschen() {
    auto& sammlung = fenster_.sammlung();
    auto id = _gewaehlte_id();
    if (!id) return;
    const models_db::Eintrag* eintrag = sammlung.holen(*id);
    if (!eintrag) return;
    if (!fenster_.dienste().frage(
            &fenster_, QT("m_loeschen_titel"),
            QT("m_loeschen_frage", {{"name", models_db::anzeigename(*eintrag)}})))
        return;
    const datei::Status s = sammlung.entfernen(*id);
    fenster_.fremde_fassung_melden(this);
    if (!s.ok()) {
        fenster_.speicherfehler(this, fenster_.models_pfad(), s);
        return;
    }
    aktuelle_id_.reset();
    liste_fuellen();
}

void ModelsTab::eintrag_zeigen(long long id) {
    aktuelle_id_ = id;
    eintrag_geaendert();
}

void ModelsTab::eintrag_geaendert() {
    liste_fuellen();
    if (_gewaehlte_id() || !aktuelle_id_) return;
    if (const auto* eintrag = fenster_.sammlung().holen(*aktuelle_id_)) _formular_laden(*eintrag);
}

void ModelsTab::sprache_anwenden_auswahl() {
    const std::string s = sprache();
    neu_beschriften(combo_status_filter_, filter_labels(s));
    neu_beschriften(combo_status_, als_liste(models_db::status_labels(s)));
    neu_beschriften(combo_art_, als_liste(models_db::art_labels(s)));
    for (const auto& [bereich, box] : bereich_checks_)
        box->setText(q(models_db::bereich_label(bereich, s)));
    _einwilligung_zeigen();
}

void ModelsTab::sprache_anwenden_liste() {
    liste_fuellen();
    if (aktuelle_id_) model_anzeigen();
}

}  // namespace kadrona
