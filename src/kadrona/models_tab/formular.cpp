/*
 * Shows one entry in editable widgets and reads them back into an entry. laden fills the widgets
 * and keeps the entry in geladen_, in writes the widgets into an entry the caller supplies, and
 * geaendert compares the two. The form saves nothing itself: its buttons emit signals, and whoever
 * receives them reads the form through in and neue_zeile. felder_ holds the one-line fields by the
 * key of their models_db::Feld, and laden and in walk FELDER to reach them. The consent warning is
 * worked out anew from the widgets whenever one it depends on changes.
 */
#include "kadrona/models_tab/formular.h"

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
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "kadrona/dienste.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "models_db/datum.h"
#include "models_db/felder.h"
#include "models_db/regeln.h"
#include "models_db/text.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

// How long the saved note stays visible, in milliseconds.
constexpr int HINWEIS_MS = 2500;

// The entry fields shown in one-line text fields: texts as they are, dates as dd.mm.yyyy.
bool zeilenfeld(const models_db::Feld& feld) {
    // laden and in both use this test, so a field is either handled by their loops or by a line of
    // its own in each. Every field accepted here needs a widget in felder_: laden would otherwise
    // use a null pointer, and in would throw from at.
    return (feld.art == models_db::Feldart::text && !feld.mehrzeilig) ||
           feld.art == models_db::Feldart::datum;
}

// A single-line field whose natural width is a number of characters; it may still grow.
class BreitesFeld : public QLineEdit {
  public:
    BreitesFeld(int zeichen, QWidget* eltern) : QLineEdit(eltern), zeichen_(zeichen) {}
    // The height stays that of a normal line edit; only the width is replaced. The 12 pixels leave
    // room for frame and margins.
    QSize sizeHint() const override {
        QSize groesse = QLineEdit::sizeHint();
        groesse.setWidth(zeichenbreite(this, zeichen_) + 12);
        return groesse;
    }
    QSize minimumSizeHint() const override {
        QSize groesse = QLineEdit::minimumSizeHint();
        // Caps the minimum at ten characters, so a field with a natural width of 60 can still
        // shrink in a narrow window. A field meant for fewer characters keeps its own smaller
        // width.
        groesse.setWidth(std::min(zeichenbreite(this, zeichen_) + 12, zeichenbreite(this, 10)));
        return groesse;
    }

  private:
    int zeichen_;
};

QLabel* rechts(QLabel* label) {
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* rechts_beschriftet(const char* schluessel) {
    return rechts(beschriften(new QLabel, schluessel));
}

QPushButton* knopf(const char* schluessel, const char* name) {
    return beschriften(benannt(new QPushButton, name), schluessel);
}

// A combo box wide enough for every label of both lists, with its arrow and frame.
int passende_breite(QComboBox* combo, const std::vector<std::string>& a,
                    const std::vector<std::string>& b) {
    // Measures every label of both lists and keeps the widest, then adds 40 pixels. Two empty
    // lists give just those 40.
    int breite = 0;
    for (const auto* liste : {&a, &b})
        for (const auto& label : *liste)
            breite = std::max(breite, combo->fontMetrics().horizontalAdvance(q(label)));
    return breite + 40;
}

// The position of the key, which is also the row in the combo box: the third key gives 2. A key
// that is not in the list gives 0, so the box shows its first row instead of no selection.
int position_in(const std::vector<std::string>& liste, std::string_view schluessel) {
    auto it = std::find(liste.begin(), liste.end(), schluessel);
    return it == liste.end() ? 0 : static_cast<int>(it - liste.begin());
}

}  // namespace

// The parts are built first and connected afterwards, because the connections below use the combo
// box, the check boxes and the warning label created on the way.
ModellFormular::ModellFormular(Dienste& dienste, QWidget* eltern)
    : QWidget(eltern), dienste_(dienste) {
    setObjectName("formular");
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(4, 0, 0, 0);
    spalte->addWidget(_bau_stammdaten());
    spalte->addWidget(_bau_stand());
    // Notes and history side by side, taking the remaining height.
    spalte->addLayout(_bau_notizen_verlauf(), 1);
    // What a nude shoot still lacks, right above the button that saves it.
    lbl_einwilligung_ = benannt(new QLabel, "lbl_einwilligung");
    lbl_einwilligung_->setWordWrap(true);
    lbl_einwilligung_->setStyleSheet(QString("color: %1; font-weight: bold;").arg(FARBE_FAELLIG));
    // Hidden until _einwilligung_zeigen finds something to report, so the empty label takes no
    // space in the layout.
    lbl_einwilligung_->hide();
    spalte->addWidget(lbl_einwilligung_);
    spalte->addLayout(_bau_knoepfe());

    // The warning follows the boxes as they are ticked, before anything is saved.
    connect(combo_status_, &QComboBox::currentIndexChanged, this,
            &ModellFormular::_einwilligung_zeigen);
    // Both names must be keys in BEREICHE, from which the map is filled; at throws if one is
    // missing. The other areas are not connected, so ticking them does not start the check.
    for (QCheckBox* box :
         {box_vertrag_, box_alter_, bereich_checks_.at("Teilakt"), bereich_checks_.at("Akt")})
        connect(box, &QCheckBox::toggled, this, &ModellFormular::_einwilligung_zeigen);
    beim_sprachwechsel(this, [this] { _sprache_anwenden(); });
}

// Puts a label and its field side by side and enters the field in felder_. paar counts such pairs
// across the row: 0 uses columns 0 and 1, 1 uses columns 2 and 3. The key must be that of a field
// in FELDER, or laden and in never touch the widget.
QLineEdit* ModellFormular::_textfeld(QGridLayout* gitter, int reihe, int paar,
                                     const char* label_schluessel, const std::string& schluessel,
                                     int breite) {
    gitter->addWidget(rechts_beschriftet(label_schluessel), reihe, paar * 2);
    auto* feld = new BreitesFeld(breite, this);
    feld->setObjectName(q("feld_" + schluessel));
    gitter->addWidget(feld, reihe, paar * 2 + 1);
    felder_[schluessel] = feld;
    return feld;
}

QWidget* ModellFormular::_bau_stammdaten() {
    auto* rahmen = beschriften(benannt(new QGroupBox, "f_stammdaten"), "f_stammdaten");
    auto* gitter = new QGridLayout(rahmen);
    // The two field columns share the spare width equally, while the label columns stay as narrow
    // as their texts.
    gitter->setColumnStretch(1, 1);
    gitter->setColumnStretch(3, 1);
    _textfeld(gitter, 0, 0, "f_name", "name");
    _textfeld(gitter, 0, 1, "f_portalname", "portalname");
    _textfeld(gitter, 1, 0, "f_portal", "portal");
    _textfeld(gitter, 1, 1, "f_ort", "ort");
    _textfeld(gitter, 2, 0, "f_profil_url", "profil_url", 60);
    auto* profil = knopf("f_profil_oeffnen", "btn_profil_oeffnen");
    connect(profil, &QPushButton::clicked, this, &ModellFormular::_profil_oeffnen);
    gitter->addWidget(profil, 2, 3, Qt::AlignLeft);
    return rahmen;
}

// Rows 0 and 1 use the four columns as two pairs of label and field. Areas, check boxes and folder
// bring their own layouts and span all four, so their widths do not have to match those columns.
QWidget* ModellFormular::_bau_stand() {
    auto* rahmen = beschriften(benannt(new QGroupBox, "f_stand"), "f_stand");
    auto* gitter = new QGridLayout(rahmen);
    gitter->setColumnStretch(1, 1);
    gitter->setColumnStretch(3, 1);
    _bau_auswahl(gitter);
    _textfeld(gitter, 1, 0, "f_erstkontakt", "erstkontakt", 14);
    _bau_wiedervorlage(gitter);
    gitter->addLayout(_bau_bereiche(), 2, 0, 1, 4);

    auto* haken = new QHBoxLayout;
    box_vertrag_ = beschriften(benannt(new QCheckBox, "box_vertrag"), "f_vertrag");
    box_alter_ = beschriften(benannt(new QCheckBox, "box_alter"), "f_alter");
    haken->addWidget(box_vertrag_);
    haken->addWidget(box_alter_);
    haken->addStretch(1);
    gitter->addLayout(haken, 3, 0, 1, 4);
    gitter->addLayout(_bau_ordner(), 4, 0, 1, 4);
    return rahmen;
}

void ModellFormular::_bau_auswahl(QGridLayout* gitter) {
    gitter->addWidget(rechts_beschriftet("status"), 0, 0);
    // As wide as the longest label of either language, so that a switch moves nothing.
    combo_status_ = benannt(new QComboBox, "combo_status");
    // The rows must stand in the order of STATUS_LISTE, since laden selects by position in that
    // list. The same goes for combo_art_ and ART_LISTE.
    neu_beschriften(combo_status_, models_db::status_labels(sprache()));
    combo_status_->setFixedWidth(passende_breite(combo_status_, models_db::status_labels("de"),
                                                 models_db::status_labels("en")));
    gitter->addWidget(combo_status_, 0, 1, Qt::AlignLeft);
    gitter->addWidget(rechts_beschriftet("f_art"), 0, 2);
    combo_art_ = benannt(new QComboBox, "combo_art");
    neu_beschriften(combo_art_, models_db::art_labels(sprache()));
    combo_art_->setFixedWidth(
        passende_breite(combo_art_, models_db::art_labels("de"), models_db::art_labels("en")));
    gitter->addWidget(combo_art_, 0, 3, Qt::AlignLeft);
}

// Built by hand and not with _textfeld, because the field shares its cell with three buttons. It
// therefore has to be entered in felder_ here, or loading and reading would not find it.
void ModellFormular::_bau_wiedervorlage(QGridLayout* gitter) {
    gitter->addWidget(rechts_beschriftet("f_wiedervorlage"), 1, 2);
    auto* gruppe = new QHBoxLayout;
    gruppe->setSpacing(2);
    auto* feld = benannt(new QLineEdit, "feld_wiedervorlage");
    feld->setFixedWidth(zeichenbreite(feld, 12) + 12);
    felder_["wiedervorlage"] = feld;
    gruppe->addWidget(feld);
    for (int tage : {7, 14, 30}) {
        auto* k = new QPushButton(QString("+%1d").arg(tage));
        k->setObjectName(QString("btn_wv_%1").arg(tage));
        k->setFixedWidth(k->fontMetrics().horizontalAdvance(k->text()) + 16);
        // tage is captured by value: the loop variable is gone by the time the button is clicked.
        // Each button keeps its own number of days, so the one labelled +14d passes 14.
        connect(k, &QPushButton::clicked, this, [this, tage] { _wiedervorlage_setzen(tage); });
        gruppe->addWidget(k);
    }
    gruppe->addStretch(1);
    gitter->addLayout(gruppe, 1, 3);
}

QLayout* ModellFormular::_bau_bereiche() {
    // Two rows of three: one row of six would set the form's narrowest width.
    auto* bereiche = new QGridLayout;
    bereiche->addWidget(beschriften(new QLabel, "f_bereiche"), 0, 0);
    // Half the number of areas, rounded up: six give three per row, seven would give four and then
    // three.
    const int je_zeile = (static_cast<int>(models_db::BEREICHE.size()) + 1) / 2;
    int stelle = 0;
    for (const auto& bereich : models_db::BEREICHE) {
        // The visible text follows the language, while the object name and the map use the
        // untranslated key. That key is what an entry stores, so a change of language leaves the
        // data alone.
        auto* box = new QCheckBox(q(models_db::bereich_label(bereich, sprache())));
        box->setObjectName(q("bereich_" + bereich));
        bereich_checks_[bereich] = box;
        // Column 0 belongs to the label, hence the 1. With three per row, the box at position 4
        // lands in row 1, column 2.
        bereiche->addWidget(box, stelle / je_zeile, 1 + stelle % je_zeile);
        ++stelle;
    }
    // The first column after the boxes takes the spare width, which keeps the boxes together on
    // the left.
    bereiche->setColumnStretch(je_zeile + 1, 1);
    return bereiche;
}

QLayout* ModellFormular::_bau_ordner() {
    auto* ordner = new QHBoxLayout;
    ordner->addWidget(beschriften(new QLabel, "f_shooting_ordner"));
    auto* feld = new BreitesFeld(48, this);
    feld->setObjectName("feld_shooting_ordner");
    // The folder is an ordinary text field of the entry, so this line is enough for laden and in
    // to handle it.
    felder_["shooting_ordner"] = feld;
    ordner->addWidget(feld, 1);
    auto* waehlen = benannt(new QPushButton("..."), "btn_ordner_waehlen");
    waehlen->setFixedWidth(zeichenbreite(waehlen, 3) + 12);
    connect(waehlen, &QPushButton::clicked, this, &ModellFormular::_shooting_ordner_waehlen);
    ordner->addWidget(waehlen);
    auto* oeffnen = knopf("f_oeffnen", "btn_ordner_oeffnen");
    connect(oeffnen, &QPushButton::clicked, this, &ModellFormular::_ordner_oeffnen);
    ordner->addWidget(oeffnen);
    return ordner;
}

QLayout* ModellFormular::_bau_notizen_verlauf() {
    auto* unten = new QHBoxLayout;
    auto* notizen = beschriften(benannt(new QGroupBox, "f_notizen"), "f_notizen");
    auto* n_layout = new QVBoxLayout(notizen);
    txt_notizen_ = benannt(new QPlainTextEdit, "txt_notizen");
    txt_notizen_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Taken from the notes field and used for the history as well, so both get the same minimum
    // height of eight lines plus 10 pixels.
    const int zeilenhoehe = txt_notizen_->fontMetrics().lineSpacing();
    txt_notizen_->setMinimumSize(zeichenbreite(txt_notizen_, 24), zeilenhoehe * 8 + 10);
    n_layout->addWidget(txt_notizen_);
    unten->addWidget(notizen, 1);

    auto* verlauf = beschriften(benannt(new QGroupBox, "f_verlauf"), "f_verlauf");
    auto* v_layout = new QVBoxLayout(verlauf);
    txt_verlauf_ = benannt(new QPlainTextEdit, "txt_verlauf");
    txt_verlauf_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The history is only displayed here and in never reads it back. New lines are typed in the
    // field below.
    txt_verlauf_->setReadOnly(true);
    txt_verlauf_->setMinimumSize(zeichenbreite(txt_verlauf_, 30), zeilenhoehe * 8 + 10);
    v_layout->addWidget(txt_verlauf_, 1);
    auto* neue_zeile = new QHBoxLayout;
    feld_neue_zeile_ = benannt(new QLineEdit, "feld_neue_zeile");
    neue_zeile->addWidget(feld_neue_zeile_, 1);
    auto* eintragen = knopf("f_eintragen", "btn_eintragen");
    neue_zeile->addWidget(eintragen);
    v_layout->addLayout(neue_zeile);
    unten->addWidget(verlauf, 1);
    // Signal connected to signal: the button and Return only announce the wish. The typed line
    // stays in the field until neue_zeile_leeren or leeren is called.
    connect(eintragen, &QPushButton::clicked, this, &ModellFormular::eintragen_verlangt);
    connect(feld_neue_zeile_, &QLineEdit::returnPressed, this, &ModellFormular::eintragen_verlangt);
    return unten;
}

QLayout* ModellFormular::_bau_knoepfe() {
    auto* knoepfe = new QHBoxLayout;
    auto* speichern = knopf("f_speichern", "btn_speichern");
    auto* anschreiben = knopf("f_anschreiben", "btn_anschreiben");
    auto* verwerfen = knopf("f_verwerfen", "btn_verwerfen");
    knoepfe->addWidget(speichern);
    knoepfe->addWidget(anschreiben);
    knoepfe->addWidget(verwerfen);
    knoepfe->addStretch(1);
    lbl_model_status_ = benannt(new QLabel, "lbl_model_status");
    knoepfe->addWidget(lbl_model_status_);
    hinweis_timer_ = new QTimer(this);
    // Fires once per start and then clears the note set by gespeichert_zeigen.
    hinweis_timer_->setSingleShot(true);
    connect(hinweis_timer_, &QTimer::timeout, lbl_model_status_, &QLabel::clear);
    // These three only pass the click on; the form does not check or change anything before it
    // emits.
    connect(speichern, &QPushButton::clicked, this, &ModellFormular::speichern_verlangt);
    connect(anschreiben, &QPushButton::clicked, this, &ModellFormular::anschreiben_verlangt);
    connect(verwerfen, &QPushButton::clicked, this, &ModellFormular::verwerfen_verlangt);
    return knoepfe;
}

// Redoes the texts that were set directly in the current language: the rows of both combo boxes
// and the area names. The warning has its wording built in when it is shown, so it has to be built
// again too.
void ModellFormular::_sprache_anwenden() {
    const std::string s = sprache();
    neu_beschriften(combo_status_, models_db::status_labels(s));
    neu_beschriften(combo_art_, models_db::art_labels(s));
    for (const auto& [bereich, box] : bereich_checks_)
        box->setText(q(models_db::bereich_label(bereich, s)));
    _einwilligung_zeigen();
}

// Overwrites everything shown for the entry without asking, so unsaved input must be dealt with
// before the call. A line typed for the history is not part of the entry and stays in its field;
// only leeren also clears that.
void ModellFormular::laden(const models_db::Eintrag& eintrag) {
    // The state that geaendert compares with. After a save the form needs to be loaded again with
    // the saved entry, or it keeps counting as changed.
    geladen_ = eintrag;
    setEnabled(true);
    for (const auto& feld : models_db::FELDER)
        if (zeilenfeld(feld))
            felder_[std::string(feld.schluessel)]->setText(q(models_db::anzeige(feld, eintrag)));
    combo_status_->setCurrentIndex(position_in(models_db::STATUS_LISTE, eintrag.status));
    combo_art_->setCurrentIndex(position_in(models_db::ART_LISTE, eintrag.art));
    // Sets every box, ticked or not, so nothing of the entry shown before remains.
    for (const auto& [bereich, box] : bereich_checks_)
        box->setChecked(std::find(eintrag.bereiche.begin(), eintrag.bereiche.end(), bereich) !=
                        eintrag.bereiche.end());
    box_vertrag_->setChecked(eintrag.vertrag_ok);
    box_alter_->setChecked(eintrag.alter_geprueft);
    txt_notizen_->setPlainText(q(eintrag.notizen));

    QString verlauf;
    // One line per history item, in stored order: the date, two spaces, the text.
    for (const auto& zeile : eintrag.verlauf)
        verlauf += q(models_db::iso_zu_deutsch(zeile.datum)) + "  " + q(zeile.text) + "\n";
    txt_verlauf_->setReadOnly(false);
    txt_verlauf_->setPlainText(verlauf);
    txt_verlauf_->setReadOnly(true);

    // The saved note belongs to the state before this load. A caller that reloads after saving
    // must therefore call gespeichert_zeigen after laden, or the note disappears at once.
    hinweis_timer_->stop();
    lbl_model_status_->clear();
    // Setting the boxes above may already have run the check on a mixture of old and new values;
    // this call settles it with all of them in place. It is also needed when no box changed and no
    // signal came.
    _einwilligung_zeigen();
}

// Loads a default entry, which also resets geladen_, and disables the form. While disabled it
// reports no changes.
void ModellFormular::leeren() {
    laden(models_db::Eintrag{});
    feld_neue_zeile_->clear();
    setEnabled(false);
}

bool ModellFormular::geaendert() const {
    // A disabled form shows no entry, so there is nothing that could be lost.
    if (!isEnabled()) return false;
    // Starts from the loaded entry and not from an empty one, because in leaves alone what the
    // form does not edit, such as the history. Those parts are then equal on both sides and cannot
    // count as changes.
    models_db::Eintrag form = geladen_;
    in(form);
    // Both normalised: what the form shows of an unchanged entry reads back the same.
    return models_db::normalisieren(form) != models_db::normalisieren(geladen_) ||
           !neue_zeile().empty();
}

void ModellFormular::name_fokussieren() {
    QLineEdit* name = felder_.at("name");
    name->setFocus(Qt::OtherFocusReason);
    // With the whole name selected, the first key typed replaces it.
    name->selectAll();
}

// Writes only what the form can edit, so the caller has to pass an entry that already holds the
// rest. Fields are overwritten even when their widgets are empty.
void ModellFormular::in(models_db::Eintrag& e) const {
    for (const auto& feld : models_db::FELDER) {
        if (!zeilenfeld(feld)) continue;
        const std::string text = u8(felder_.at(std::string(feld.schluessel))->text());
        // feld.text is a pointer to a member of Eintrag, so this one line fills a different string
        // for each field. Dates go back to the stored ISO form, other texts are trimmed.
        e.*feld.text = feld.art == models_db::Feldart::datum ? models_db::deutsch_zu_iso(text)
                                                             : models_db::trimmen(text);
    }
    e.status = combo_canon(combo_status_, models_db::STATUS_LISTE);
    e.art = combo_canon(combo_art_, models_db::ART_LISTE);
    // Emptied first, so that areas are not added twice and unticked ones vanish. The new list has
    // the order of BEREICHE, whatever order the boxes were ticked in.
    e.bereiche.clear();
    for (const auto& bereich : models_db::BEREICHE)
        if (bereich_checks_.at(bereich)->isChecked()) e.bereiche.push_back(bereich);
    e.vertrag_ok = box_vertrag_->isChecked();
    e.alter_geprueft = box_alter_->isChecked();
    e.notizen = models_db::trimmen(u8(txt_notizen_->toPlainText()));
}

// Trimmed, so a field with only blanks counts as empty, both for callers and for geaendert.
std::string ModellFormular::neue_zeile() const {
    return models_db::trimmen(u8(feld_neue_zeile_->text()));
}

void ModellFormular::neue_zeile_leeren() { feld_neue_zeile_->clear(); }

void ModellFormular::gespeichert_zeigen() {
    lbl_model_status_->setText(QT("f_gespeichert"));
    // Starting a running timer begins the time anew: a second save after 2000 ms keeps the note up
    // until 4500 ms, not 2500.
    hinweis_timer_->start(HINWEIS_MS);
}

// Fills a throwaway entry with the status, the areas and the two confirmations as currently
// ticked, and leaves all else at its default. If einwilligung_pruefen is to look at a further
// field, that field must be set here and its widget connected in the constructor.
void ModellFormular::_einwilligung_zeigen() {
    models_db::Eintrag form;
    form.status = combo_canon(combo_status_, models_db::STATUS_LISTE);
    for (const auto& bereich : models_db::BEREICHE)
        if (bereich_checks_.at(bereich)->isChecked()) form.bereiche.push_back(bereich);
    form.vertrag_ok = box_vertrag_->isChecked();
    form.alter_geprueft = box_alter_->isChecked();
    const auto luecke = models_db::einwilligung_pruefen(form);
    // Without a gap the text is emptied as well as hidden, so no outdated warning remains in the
    // label.
    lbl_einwilligung_->setText(luecke ? QT("ew_formular", {{"was", einwilligung_was(luecke)}})
                                      : QString());
    lbl_einwilligung_->setVisible(static_cast<bool>(luecke));
}

// Counts from today and not from the date in the field, so pressing +7d twice gives the same date
// as pressing it once. The field is overwritten but nothing is saved.
void ModellFormular::_wiedervorlage_setzen(int tage) {
    const std::string datum = models_db::iso_plus_tage(dienste_.heute_iso(), tage);
    felder_["wiedervorlage"]->setText(q(models_db::iso_zu_deutsch(datum)));
}

// Uses the address as it stands in the field, saved or not. If profil_adresse makes nothing of it,
// the click has no effect.
void ModellFormular::_profil_oeffnen() {
    const std::string adresse = models_db::profil_adresse(u8(felder_["profil_url"]->text()));
    if (adresse.empty()) return;
    if (dienste_.url_oeffnen(adresse)) return;
    // Without a browser the address goes where the user can paste it.
    dienste_.zwischenablage_setzen(q(adresse));
    dienste_.information(window(), QT("m_oeffnen_titel"),
                         QT("m_url_nicht_geoeffnet", {{"adresse", adresse}}));
}

void ModellFormular::_shooting_ordner_waehlen() {
    auto ordner = dienste_.ordner_waehlen(window(), QT("dlg_shooting_waehlen"));
    // Cancelling leaves the folder entered before in place.
    if (!ordner) return;
    felder_["shooting_ordner"]->setText(*ordner);
}

void ModellFormular::_ordner_oeffnen() {
    const QString pfad = felder_["shooting_ordner"]->text();
    // An empty field names no folder; it must not open the program's working folder.
    if (pfad.isEmpty()) return;
    const std::filesystem::path ordner = texte::pfad_aus(u8(pfad));
    std::error_code fehler;
    // The overload with an error code does not throw. It gives false when the folder is missing
    // and also when it cannot be examined, and in both cases the click does nothing.
    if (!std::filesystem::exists(ordner, fehler)) return;
    if (dienste_.pfad_oeffnen(ordner)) return;
    // If the folder cannot be opened, its path goes to the clipboard first, and the message then
    // shows the same path.
    dienste_.zwischenablage_setzen(q(texte::pfad_text(ordner)));
    dienste_.information(window(), QT("m_oeffnen_titel"),
                         QT("m_pfad_nicht_geoeffnet", {{"pfad", texte::pfad_text(ordner)}}));
}

}  // namespace kadrona
