#include "kadrona/models_tab/suchleiste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "models_db/eintrag.h"

namespace kadrona {

namespace {

std::vector<std::string> filter_labels(const std::string& sprache) {
    std::vector<std::string> labels{texte::nachschlagen(texttabelle(), sprache, "alle")};
    for (auto& label : models_db::status_labels(sprache)) labels.push_back(std::move(label));
    return labels;
}

}  // namespace

Suchleiste::Suchleiste(QWidget* eltern) : QWidget(eltern) {
    setObjectName("suchleiste");
    auto* leiste = new QHBoxLayout(this);
    leiste->setContentsMargins(0, 0, 0, 0);
    leiste->addWidget(beschriften(new QLabel(this), "suche"));
    feld_suche_ = benannt(new QLineEdit(this), "feld_suche");
    feld_suche_->setFixedWidth(zeichenbreite(feld_suche_, 24) + 12);
    leiste->addWidget(feld_suche_);
    leiste->addSpacing(8);
    leiste->addWidget(beschriften(new QLabel(this), "status"));
    combo_status_filter_ = benannt(new QComboBox(this), "combo_status_filter");
    neu_beschriften(combo_status_filter_, filter_labels(sprache()));
    combo_status_filter_->setFixedWidth(zeichenbreite(combo_status_filter_, 18) + 30);
    leiste->addWidget(combo_status_filter_);
    leiste->addSpacing(8);
    box_nur_faellig_ = beschriften(benannt(new QCheckBox(this), "box_nur_faellig"), "nur_faellig");
    leiste->addWidget(box_nur_faellig_);
    leiste->addSpacing(8);
    auto knopf = [&](const char* schluessel, const char* name, void (Suchleiste::*signal)()) {
        auto* k = beschriften(benannt(new QPushButton(this), name), schluessel);
        connect(k, &QPushButton::clicked, this, signal);
        leiste->addWidget(k);
    };
    knopf("neu", "btn_neu", &Suchleiste::neu_verlangt);
    knopf("loeschen", "btn_loeschen", &Suchleiste::loeschen_verlangt);
    leiste->addSpacing(8);
    knopf("exportieren", "btn_exportieren", &Suchleiste::exportieren_verlangt);
    knopf("importieren", "btn_importieren", &Suchleiste::importieren_verlangt);
    leiste->addStretch(1);
    lbl_anzahl_ = benannt(new QLabel(this), "lbl_anzahl");
    leiste->addWidget(lbl_anzahl_);

    // Every keystroke refills at once; typing must never wait for a timer.
    connect(feld_suche_, &QLineEdit::textChanged, this, &Suchleiste::filter_geaendert);
    connect(combo_status_filter_, &QComboBox::currentIndexChanged, this,
            &Suchleiste::filter_geaendert);
    connect(box_nur_faellig_, &QCheckBox::clicked, this, &Suchleiste::filter_geaendert);
    // The position chosen stays; the list refills after every part has relabelled.
    beim_sprachwechsel(this,
                       [this] { neu_beschriften(combo_status_filter_, filter_labels(sprache())); });
}

std::string Suchleiste::suchtext() const { return u8(feld_suche_->text()); }

std::string Suchleiste::status() const {
    const int position = std::max(combo_status_filter_->currentIndex(), 0);
    if (position >= 1 && static_cast<std::size_t>(position) <= models_db::STATUS_LISTE.size())
        return models_db::STATUS_LISTE[static_cast<std::size_t>(position - 1)];
    return {};
}

bool Suchleiste::nur_faellig() const { return box_nur_faellig_->isChecked(); }

void Suchleiste::zuruecksetzen() {
    QSignalBlocker a(feld_suche_), b(combo_status_filter_), c(box_nur_faellig_);
    feld_suche_->clear();
    combo_status_filter_->setCurrentIndex(0);
    box_nur_faellig_->setChecked(false);
}

void Suchleiste::anzahl_zeigen(long long sichtbar, long long gesamt, long long faellig) {
    const texte::Werte werte{{"sichtbar", sichtbar}, {"gesamt", gesamt}, {"faellig", faellig}};
    lbl_anzahl_->setText(QT(faellig > 0 ? "anzahl_faellig" : "anzahl", werte));
}

}  // namespace kadrona
