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
    auto alle = models_db::ALLE_LABELS.find(sprache);
    labels << q(alle != models_db::ALLE_LABELS.end() ? alle->second
                                                     : models_db::ALLE_LABELS.at("de"));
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

    tree = new QTreeView(teiler);
    tree->setObjectName("tree");
    modell_ = new ModellListe(fenster_.sammlung, fenster_.sichtbare, this);
    tree->setModel(modell_);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->setAllColumnsShowFocus(true);
    zeilenhoehe_setzen(tree);
    const int breiten[ModellListe::SPALTEN] = {190, 120, 70, 110, 100};
    for (int spalte = 0; spalte < ModellListe::SPALTEN; ++spalte)
        tree->setColumnWidth(spalte, breiten[spalte]);
    tree->header()->setStretchLastSection(false);
    spalten_beschriften();
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!fuellt_) model_anzeigen();
    });

    teiler->addWidget(tree);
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
        const int spalten = tree->header()->length() +
                            tree->verticalScrollBar()->sizeHint().width() + 2 * tree->frameWidth();
        const int liste =
            std::max(0, std::min(spalten, gesamt - formular_->minimumSizeHint().width()));
        teiler_->setSizes({liste, gesamt - liste});
    });
}

void ModelsTab::_bau_werkzeugleiste(QVBoxLayout* layout) {
    auto* leiste = new QHBoxLayout;
    leiste->addWidget(fenster_._reg(new QLabel(QT("suche"), this), "suche"));
    feld_suche_ = new QLineEdit(this);
    feld_suche_->setObjectName("feld_suche");
    feld_suche_->setFixedWidth(zeichenbreite(feld_suche_, 24) + 12);
    leiste->addWidget(feld_suche_);
    leiste->addSpacing(8);
    leiste->addWidget(fenster_._reg(new QLabel(QT("status"), this), "status"));
    combo_status_filter_ = new QComboBox(this);
    combo_status_filter_->setObjectName("combo_status_filter");
    combo_status_filter_->addItems(filter_labels(sprache()));
    combo_status_filter_->setFixedWidth(zeichenbreite(combo_status_filter_, 18) + 30);
    leiste->addWidget(combo_status_filter_);
    leiste->addSpacing(8);
    box_nur_faellig_ = fenster_._reg(new QCheckBox(QT("nur_faellig"), this), "nur_faellig");
    box_nur_faellig_->setObjectName("box_nur_faellig");
    leiste->addWidget(box_nur_faellig_);
    leiste->addSpacing(8);
    auto* neu = fenster_._reg(new QPushButton(QT("neu"), this), "neu");
    neu->setObjectName("btn_neu");
    leiste->addWidget(neu);
    auto* loeschen = fenster_._reg(new QPushButton(QT("loeschen"), this), "loeschen");
    loeschen->setObjectName("btn_loeschen");
    leiste->addWidget(loeschen);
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
}

void ModelsTab::spalten_beschriften() {
    modell_->ueberschriften_setzen(
        {QT("sp_name"), QT("sp_status"), QT("sp_art"), QT("sp_ort"), QT("sp_wv")});
}

void ModelsTab::liste_fuellen() {
    auto& sammlung = fenster_.sammlung;
    int position = std::max(combo_status_filter_->currentIndex(), 0);
    std::string status;
    if (position >= 1 && static_cast<std::size_t>(position) <= models_db::STATUS_LISTE.size())
        status = models_db::STATUS_LISTE[static_cast<std::size_t>(position - 1)];
    const std::string heute = fenster_.dienste.heute_iso();

    auto treffer =
        sammlung.filtern(u8(feld_suche_->text()), status, box_nur_faellig_->isChecked(), heute);
    std::vector<std::size_t> zeilen;
    zeilen.reserve(treffer.size());
    const models_db::Eintrag* anfang = sammlung.eintraege.data();
    for (const auto* eintrag : treffer)
        zeilen.push_back(static_cast<std::size_t>(eintrag - anfang));

    fuellt_ = true;
    modell_->neu_fuellen(std::move(zeilen), heute, sprache());

    long long faellig = std::count_if(
        sammlung.eintraege.begin(), sammlung.eintraege.end(),
        [&](const models_db::Eintrag& e) { return models_db::ist_faellig(e, heute); });
    texte::Werte werte{{"sichtbar", static_cast<long long>(fenster_.sichtbare.size())},
                       {"gesamt", static_cast<long long>(sammlung.eintraege.size())},
                       {"faellig", faellig}};
    lbl_anzahl_->setText(QT(faellig > 0 ? "anzahl_faellig" : "anzahl", werte));

    int zeile = -1;
    if (fenster_.aktuelle_id) {
        for (int i = 0; i < modell_->rowCount(); ++i) {
            const auto* e = modell_->eintrag(i);
            if (e && models_db::eintrag_id(*e) == *fenster_.aktuelle_id) {
                zeile = i;
                break;
            }
        }
    }
    if (zeile < 0 && modell_->rowCount() > 0) zeile = 0;
    if (zeile >= 0) _zeile_waehlen(zeile);
    fuellt_ = false;
    if (zeile >= 0) model_anzeigen();
}

void ModelsTab::_zeile_waehlen(int zeile) {
    QModelIndex index = modell_->index(zeile, 0);
    tree->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->scrollTo(index);
}

std::optional<long long> ModelsTab::_gewaehlte_id() const {
    const auto zeilen = tree->selectionModel()->selectedRows();
    if (zeilen.isEmpty()) return std::nullopt;
    const auto* eintrag = modell_->eintrag(zeilen.first().row());
    if (!eintrag) return std::nullopt;
    return models_db::eintrag_id(*eintrag);
}

void ModelsTab::model_neu() {
    auto& sammlung = fenster_.sammlung;
    models_db::Eintrag felder = models_db::Eintrag::object();
    felder["erstkontakt"] = fenster_.dienste.heute_iso();
    const long long id = models_db::eintrag_id(sammlung.anlegen(felder));
    try {
        sammlung.speichern();
    } catch (const std::exception& fehler) {
        // Memory stays as the file is: the entry the user never saw is taken back.
        sammlung.loeschen(id);
        fenster_.speicherfehler(this, sammlung.pfad, fehler.what());
        return;
    }
    fenster_.aktuelle_id = id;
    {
        QSignalBlocker a(feld_suche_), b(combo_status_filter_), c(box_nur_faellig_);
        feld_suche_->clear();
        combo_status_filter_->setCurrentIndex(0);
        box_nur_faellig_->setChecked(false);
    }
    liste_fuellen();
}

void ModelsTab::model_loeschen() {
    auto& sammlung = fenster_.sammlung;
    auto id = _gewaehlte_id();
    if (!id) return;
    const models_db::Eintrag* eintrag = sammlung.holen(*id);
    if (!eintrag) return;
    if (!fenster_.dienste.frage(
            &fenster_, QT("m_loeschen_titel"),
            QT("m_loeschen_frage", {{"name", models_db::anzeigename(*eintrag)}})))
        return;
    auto vorher = sammlung.eintraege;
    sammlung.loeschen(*id);
    try {
        sammlung.speichern();
    } catch (const std::exception& fehler) {
        sammlung.eintraege = std::move(vorher);
        fenster_.speicherfehler(this, sammlung.pfad, fehler.what());
        return;
    }
    fenster_.aktuelle_id.reset();
    liste_fuellen();
}

void ModelsTab::zeige_eintrag(long long id) {
    fenster_.aktuelle_id = id;
    liste_fuellen();
    model_anzeigen();
    if (!_gewaehlte_id()) {
        if (const auto* eintrag = fenster_.sammlung.holen(id)) _formular_laden(*eintrag);
    }
}

void ModelsTab::_nach_aenderung() {
    liste_fuellen();
    if (_gewaehlte_id() || !fenster_.aktuelle_id) return;
    if (const auto* eintrag = fenster_.sammlung.holen(*fenster_.aktuelle_id))
        _formular_laden(*eintrag);
}

void ModelsTab::sprache_anwenden_auswahl() {
    const std::string s = sprache();
    neu_beschriften(combo_status_filter_, filter_labels(s));
    neu_beschriften(combo_status_, als_liste(models_db::status_labels(s)));
    neu_beschriften(combo_art_, als_liste(models_db::art_labels(s)));
    for (const auto& [bereich, box] : bereich_checks_)
        box->setText(q(models_db::bereich_label(bereich, s)));
}

void ModelsTab::sprache_anwenden_liste() {
    liste_fuellen();
    if (fenster_.aktuelle_id) model_anzeigen();
}

}  // namespace kadrona
