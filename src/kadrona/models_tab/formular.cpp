// The form of the current entry: building it, loading, committing and its actions.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "kadrona/dienste.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/models_tab/anschreiben_fenster.h"
#include "kadrona/models_tab/hilfen.h"
#include "kadrona/models_tab/models_tab.h"
#include "kadrona/texte_ui.h"
#include "models_db/datum.h"
#include "models_db/felder.h"
#include "models_db/regeln.h"
#include "models_db/sammlung.h"
#include "models_db/text.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

constexpr int HINWEIS_MS = 2500;

// The entry fields shown in one-line text fields: texts as they are, dates as dd.mm.yyyy.
bool zeilenfeld(const models_db::Feld& feld) {
    return (feld.art == models_db::Feldart::text && !feld.mehrzeilig) ||
           feld.art == models_db::Feldart::datum;
}

QLabel* rechts(QLabel* label) {
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

int position_in(const std::vector<std::string>& liste, std::string_view schluessel) {
    auto it = std::find(liste.begin(), liste.end(), schluessel);
    return it == liste.end() ? 0 : static_cast<int>(it - liste.begin());
}

}  // namespace

QWidget* ModelsTab::_bau_formular() {
    auto* formular = new QWidget;
    formular->setObjectName("formular");
    auto* spalte = new QVBoxLayout(formular);
    spalte->setContentsMargins(4, 0, 0, 0);

    // One label (registered with its key) and one text field, entered in felder_.
    auto zeile = [&](QGridLayout* gitter, int reihe, int paar, const char* label_schluessel,
                     const std::string& schluessel, int breite = 28) {
        gitter->addWidget(
            rechts(fenster_.registrieren(new QLabel(QT(label_schluessel)), label_schluessel)),
            reihe, paar * 2);
        auto* feld = new BreitesFeld(breite, formular);
        feld->setObjectName(q("feld_" + schluessel));
        gitter->addWidget(feld, reihe, paar * 2 + 1);
        felder_[schluessel] = feld;
        return feld;
    };
    auto knopf = [&](const char* schluessel, const char* name) {
        auto* k = fenster_.registrieren(new QPushButton(QT(schluessel)), schluessel);
        k->setObjectName(name);
        return k;
    };

    // Basic data.
    auto* stammdaten = fenster_.registrieren(new QGroupBox(QT("f_stammdaten")), "f_stammdaten");
    stammdaten->setObjectName("f_stammdaten");
    auto* g1 = new QGridLayout(stammdaten);
    g1->setColumnStretch(1, 1);
    g1->setColumnStretch(3, 1);
    zeile(g1, 0, 0, "f_name", "name");
    zeile(g1, 0, 1, "f_portalname", "portalname");
    zeile(g1, 1, 0, "f_portal", "portal");
    zeile(g1, 1, 1, "f_ort", "ort");
    zeile(g1, 2, 0, "f_profil_url", "profil_url", 60);
    auto* profil = knopf("f_profil_oeffnen", "btn_profil_oeffnen");
    g1->addWidget(profil, 2, 3, Qt::AlignLeft);
    spalte->addWidget(stammdaten);

    // State of the request.
    auto* stand = fenster_.registrieren(new QGroupBox(QT("f_stand")), "f_stand");
    stand->setObjectName("f_stand");
    auto* g2 = new QGridLayout(stand);
    g2->setColumnStretch(1, 1);
    g2->setColumnStretch(3, 1);
    g2->addWidget(rechts(fenster_.registrieren(new QLabel(QT("status")), "status")), 0, 0);
    combo_status_ = new QComboBox;
    combo_status_->setObjectName("combo_status");
    for (const auto& label : models_db::status_labels(sprache())) combo_status_->addItem(q(label));
    combo_status_->setFixedWidth(zeichenbreite(combo_status_, 20) + 30);
    g2->addWidget(combo_status_, 0, 1, Qt::AlignLeft);
    g2->addWidget(rechts(fenster_.registrieren(new QLabel(QT("f_art")), "f_art")), 0, 2);
    combo_art_ = new QComboBox;
    combo_art_->setObjectName("combo_art");
    for (const auto& label : models_db::art_labels(sprache())) combo_art_->addItem(q(label));
    combo_art_->setFixedWidth(zeichenbreite(combo_art_, 14) + 30);
    g2->addWidget(combo_art_, 0, 3, Qt::AlignLeft);

    zeile(g2, 1, 0, "f_erstkontakt", "erstkontakt", 14);
    g2->addWidget(
        rechts(fenster_.registrieren(new QLabel(QT("f_wiedervorlage")), "f_wiedervorlage")), 1, 2);
    auto* wv_gruppe = new QHBoxLayout;
    wv_gruppe->setSpacing(2);
    auto* wv = new QLineEdit;
    wv->setObjectName("feld_wiedervorlage");
    wv->setFixedWidth(zeichenbreite(wv, 12) + 12);
    felder_["wiedervorlage"] = wv;
    wv_gruppe->addWidget(wv);
    for (int tage : {7, 14, 30}) {
        auto* k = new QPushButton(QString("+%1d").arg(tage));
        k->setObjectName(QString("btn_wv_%1").arg(tage));
        k->setFixedWidth(zeichenbreite(k, 5) + 8);
        connect(k, &QPushButton::clicked, this, [this, tage] { wiedervorlage_setzen(tage); });
        wv_gruppe->addWidget(k);
    }
    wv_gruppe->addStretch(1);
    g2->addLayout(wv_gruppe, 1, 3);

    auto* bereiche = new QHBoxLayout;
    bereiche->addWidget(fenster_.registrieren(new QLabel(QT("f_bereiche")), "f_bereiche"));
    for (const auto& bereich : models_db::BEREICHE) {
        auto* box = new QCheckBox(q(models_db::bereich_label(bereich, sprache())));
        box->setObjectName(q("bereich_" + bereich));
        bereich_checks_[bereich] = box;
        bereiche->addWidget(box);
    }
    bereiche->addStretch(1);
    g2->addLayout(bereiche, 2, 0, 1, 4);

    auto* haken = new QHBoxLayout;
    box_vertrag_ = fenster_.registrieren(new QCheckBox(QT("f_vertrag")), "f_vertrag");
    box_vertrag_->setObjectName("box_vertrag");
    box_alter_ = fenster_.registrieren(new QCheckBox(QT("f_alter")), "f_alter");
    box_alter_->setObjectName("box_alter");
    haken->addWidget(box_vertrag_);
    haken->addWidget(box_alter_);
    haken->addStretch(1);
    g2->addLayout(haken, 3, 0, 1, 4);

    auto* ordner = new QHBoxLayout;
    ordner->addWidget(
        fenster_.registrieren(new QLabel(QT("f_shooting_ordner")), "f_shooting_ordner"));
    auto* ordnerfeld = new BreitesFeld(48, formular);
    ordnerfeld->setObjectName("feld_shooting_ordner");
    felder_["shooting_ordner"] = ordnerfeld;
    ordner->addWidget(ordnerfeld, 1);
    auto* waehlen = new QPushButton("...");
    waehlen->setObjectName("btn_ordner_waehlen");
    waehlen->setFixedWidth(zeichenbreite(waehlen, 3) + 12);
    ordner->addWidget(waehlen);
    auto* oeffnen = knopf("f_oeffnen", "btn_ordner_oeffnen");
    ordner->addWidget(oeffnen);
    g2->addLayout(ordner, 4, 0, 1, 4);
    spalte->addWidget(stand);

    // Notes and history side by side, taking the remaining height.
    auto* unten = new QHBoxLayout;
    auto* notizen = fenster_.registrieren(new QGroupBox(QT("f_notizen")), "f_notizen");
    notizen->setObjectName("f_notizen");
    auto* n_layout = new QVBoxLayout(notizen);
    txt_notizen_ = new QPlainTextEdit;
    txt_notizen_->setObjectName("txt_notizen");
    txt_notizen_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const int zeilenhoehe = txt_notizen_->fontMetrics().lineSpacing();
    txt_notizen_->setMinimumSize(zeichenbreite(txt_notizen_, 34), zeilenhoehe * 8 + 10);
    n_layout->addWidget(txt_notizen_);
    unten->addWidget(notizen, 1);

    auto* verlauf = fenster_.registrieren(new QGroupBox(QT("f_verlauf")), "f_verlauf");
    verlauf->setObjectName("f_verlauf");
    auto* v_layout = new QVBoxLayout(verlauf);
    txt_verlauf_ = new QPlainTextEdit;
    txt_verlauf_->setObjectName("txt_verlauf");
    txt_verlauf_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txt_verlauf_->setReadOnly(true);
    txt_verlauf_->setMinimumSize(zeichenbreite(txt_verlauf_, 40), zeilenhoehe * 8 + 10);
    v_layout->addWidget(txt_verlauf_, 1);
    auto* neue_zeile = new QHBoxLayout;
    feld_neue_zeile_ = new QLineEdit;
    feld_neue_zeile_->setObjectName("feld_neue_zeile");
    neue_zeile->addWidget(feld_neue_zeile_, 1);
    auto* eintragen = knopf("f_eintragen", "btn_eintragen");
    neue_zeile->addWidget(eintragen);
    v_layout->addLayout(neue_zeile);
    unten->addWidget(verlauf, 1);
    spalte->addLayout(unten, 1);

    // What a nude shoot still lacks, right above the button that saves it.
    lbl_einwilligung_ = new QLabel;
    lbl_einwilligung_->setObjectName("lbl_einwilligung");
    lbl_einwilligung_->setWordWrap(true);
    lbl_einwilligung_->setStyleSheet(QString("color: %1; font-weight: bold;").arg(FARBE_FAELLIG));
    lbl_einwilligung_->hide();
    spalte->addWidget(lbl_einwilligung_);

    // Bottom buttons and the save notice.
    auto* knoepfe = new QHBoxLayout;
    auto* speichern = knopf("f_speichern", "btn_speichern");
    auto* anschreiben = knopf("f_anschreiben", "btn_anschreiben");
    auto* verwerfen = knopf("f_verwerfen", "btn_verwerfen");
    knoepfe->addWidget(speichern);
    knoepfe->addWidget(anschreiben);
    knoepfe->addWidget(verwerfen);
    knoepfe->addStretch(1);
    lbl_model_status_ = new QLabel;
    lbl_model_status_->setObjectName("lbl_model_status");
    knoepfe->addWidget(lbl_model_status_);
    spalte->addLayout(knoepfe);

    hinweis_timer_ = new QTimer(this);
    hinweis_timer_->setSingleShot(true);
    connect(hinweis_timer_, &QTimer::timeout, lbl_model_status_, &QLabel::clear);

    connect(profil, &QPushButton::clicked, this, &ModelsTab::profil_oeffnen);
    connect(waehlen, &QPushButton::clicked, this, &ModelsTab::shooting_ordner_waehlen);
    connect(oeffnen, &QPushButton::clicked, this,
            [this] { ordner_oeffnen(felder_.at("shooting_ordner")->text()); });
    connect(eintragen, &QPushButton::clicked, this, &ModelsTab::verlauf_hinzufuegen);
    connect(feld_neue_zeile_, &QLineEdit::returnPressed, this, &ModelsTab::verlauf_hinzufuegen);
    connect(speichern, &QPushButton::clicked, this, [this] { model_speichern(false); });
    connect(anschreiben, &QPushButton::clicked, this, &ModelsTab::anschreiben_dialog);
    connect(verwerfen, &QPushButton::clicked, this, &ModelsTab::model_anzeigen);
    // The warning follows the boxes as they are ticked, before anything is saved.
    connect(combo_status_, &QComboBox::currentIndexChanged, this, &ModelsTab::_einwilligung_zeigen);
    for (QCheckBox* box :
         {box_vertrag_, box_alter_, bereich_checks_.at("Teilakt"), bereich_checks_.at("Akt")})
        connect(box, &QCheckBox::toggled, this, &ModelsTab::_einwilligung_zeigen);
    return formular;
}

void ModelsTab::model_anzeigen() {
    auto id = _gewaehlte_id();
    if (!id) return;
    const auto* eintrag = fenster_.sammlung().holen(*id);
    if (!eintrag) return;
    aktuelle_id_ = *id;
    _formular_laden(*eintrag);
}

void ModelsTab::_formular_laden(const models_db::Eintrag& eintrag) {
    for (const auto& feld : models_db::FELDER)
        if (zeilenfeld(feld))
            felder_[std::string(feld.schluessel)]->setText(q(models_db::anzeige(feld, eintrag)));
    combo_status_->setCurrentIndex(position_in(models_db::STATUS_LISTE, eintrag.status));
    combo_art_->setCurrentIndex(position_in(models_db::ART_LISTE, eintrag.art));
    for (const auto& [bereich, box] : bereich_checks_)
        box->setChecked(std::find(eintrag.bereiche.begin(), eintrag.bereiche.end(), bereich) !=
                        eintrag.bereiche.end());
    box_vertrag_->setChecked(eintrag.vertrag_ok);
    box_alter_->setChecked(eintrag.alter_geprueft);
    txt_notizen_->setPlainText(q(eintrag.notizen));

    QString verlauf;
    for (const auto& zeile : eintrag.verlauf)
        verlauf += q(models_db::iso_zu_deutsch(zeile.datum)) + "  " + q(zeile.text) + "\n";
    txt_verlauf_->setReadOnly(false);
    txt_verlauf_->setPlainText(verlauf);
    txt_verlauf_->setReadOnly(true);

    hinweis_timer_->stop();
    lbl_model_status_->clear();
    _einwilligung_zeigen();
}

void ModelsTab::_einwilligung_zeigen() {
    models_db::Eintrag form;
    form.status = combo_canon(combo_status_, models_db::STATUS_LISTE);
    for (const auto& bereich : models_db::BEREICHE)
        if (bereich_checks_.at(bereich)->isChecked()) form.bereiche.push_back(bereich);
    form.vertrag_ok = box_vertrag_->isChecked();
    form.alter_geprueft = box_alter_->isChecked();
    const auto luecke = models_db::einwilligung_pruefen(form);
    lbl_einwilligung_->setText(luecke ? QT("ew_formular", {{"was", einwilligung_was(luecke)}})
                                      : QString());
    lbl_einwilligung_->setVisible(static_cast<bool>(luecke));
}

void ModelsTab::_formular_in(models_db::Eintrag& e) const {
    for (const auto& feld : models_db::FELDER) {
        if (!zeilenfeld(feld)) continue;
        const std::string text = u8(felder_.at(std::string(feld.schluessel))->text());
        e.*feld.text = feld.art == models_db::Feldart::datum ? models_db::deutsch_zu_iso(text)
                                                             : models_db::trimmen(text);
    }
    e.status = combo_canon(combo_status_, models_db::STATUS_LISTE);
    e.art = combo_canon(combo_art_, models_db::ART_LISTE);
    e.bereiche.clear();
    for (const auto& bereich : models_db::BEREICHE)
        if (bereich_checks_.at(bereich)->isChecked()) e.bereiche.push_back(bereich);
    e.vertrag_ok = box_vertrag_->isChecked();
    e.alter_geprueft = box_alter_->isChecked();
    e.notizen = models_db::trimmen(u8(txt_notizen_->toPlainText()));
}

void ModelsTab::model_speichern(bool still) {
    if (!aktuelle_id_ || !fenster_.sammlung().holen(*aktuelle_id_)) return;
    const datei::Status s = fenster_.sammlung().eintrag_aendern(
        *aktuelle_id_, [this](models_db::Eintrag& e) { _formular_in(e); });
    // Closing reports after its silent save.
    if (!still) fenster_.fremde_fassung_melden(this);
    if (!s.ok()) {
        // Memory keeps what the file holds; the form stays as typed for another try.
        if (!still) fenster_.speicherfehler(this, fenster_.models_pfad(), s);
        return;
    }
    eintrag_geaendert();
    if (!still) _hinweis_zeigen();
}

void ModelsTab::_hinweis_zeigen() {
    lbl_model_status_->setText(QT("f_gespeichert"));
    hinweis_timer_->start(HINWEIS_MS);
}

void ModelsTab::verlauf_hinzufuegen() {
    const std::string text = models_db::trimmen(u8(feld_neue_zeile_->text()));
    if (text.empty() || !aktuelle_id_ || !fenster_.sammlung().holen(*aktuelle_id_)) return;
    const std::string heute = fenster_.dienste().heute_iso();
    const datei::Status s =
        fenster_.sammlung().eintrag_aendern(*aktuelle_id_, [&](models_db::Eintrag& e) {
            _formular_in(e);
            models_db::verlauf_ergaenzen(e, text, heute);
        });
    fenster_.fremde_fassung_melden(this);
    if (!s.ok()) {
        // The field keeps the line; without it in memory a second try adds it once.
        fenster_.speicherfehler(this, fenster_.models_pfad(), s);
        return;
    }
    feld_neue_zeile_->clear();
    model_anzeigen();
    eintrag_geaendert();
}

void ModelsTab::wiedervorlage_setzen(int tage) {
    const std::string datum = models_db::iso_plus_tage(fenster_.dienste().heute_iso(), tage);
    felder_["wiedervorlage"]->setText(q(models_db::iso_zu_deutsch(datum)));
}

void ModelsTab::profil_oeffnen() {
    const std::string adresse = models_db::profil_adresse(u8(felder_["profil_url"]->text()));
    if (adresse.empty()) return;
    fenster_.dienste().url_oeffnen(adresse);
}

void ModelsTab::shooting_ordner_waehlen() {
    auto ordner = fenster_.dienste().ordner_waehlen(&fenster_, QT("dlg_shooting_waehlen"));
    if (!ordner) return;
    felder_["shooting_ordner"]->setText(*ordner);
}

void ModelsTab::ordner_oeffnen(const QString& pfad) {
    // An empty field names no folder; it must not open the program's working folder.
    if (pfad.isEmpty()) return;
    const std::filesystem::path ordner = texte::pfad_aus(u8(pfad));
    std::error_code fehler;
    if (!std::filesystem::exists(ordner, fehler)) return;
    fenster_.dienste().pfad_oeffnen(ordner);
}

void ModelsTab::anschreiben_dialog() {
    if (!aktuelle_id_) {
        fenster_.dienste().information(&fenster_, QT("m_anschreiben_titel"),
                                       QT("m_anschreiben_erst"));
        return;
    }
    const models_db::Eintrag* gespeichert = fenster_.sammlung().holen(*aktuelle_id_);
    if (!gespeichert) return;
    // The form goes into the stored entry in memory only; the composer's copy saves it.
    models_db::Eintrag eintrag = *gespeichert;
    _formular_in(eintrag);
    fenster_.sammlung().ersetzen(eintrag);
    auto* fenster = new AnschreibenFenster(fenster_, *fenster_.sammlung().holen(*aktuelle_id_));
    fenster->show();
}

}  // namespace kadrona
