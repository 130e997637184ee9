/*
 * Fills a message template with the data of one entry and lets the user edit, copy or store the
 * result. The constructor builds the rows of widgets and then calls text_bauen, which also runs
 * when a template is picked or the reference is confirmed. kopieren puts the text on the
 * clipboard, has the Kartei note it on the stored entry and takes that entry over for later fills.
 * vorlage_speichern goes the other way and writes the text back into the Vorlagenmappe. Dienste,
 * Kartei and Vorlagenmappe are held by reference and must outlive the window.
 */
#include "kadrona/models_tab/anschreiben_fenster.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "kadrona/bestand.h"
#include "kadrona/dienste.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "models_db/datum.h"
#include "models_db/text.h"
#include "models_db/vorlage.h"

namespace kadrona {

AnschreibenFenster::AnschreibenFenster(Dienste& dienste, Kartei& kartei, Vorlagenmappe& vorlagen,
                                       const models_db::Eintrag& eintrag, QWidget* eltern)
    : QWidget(eltern, Qt::Window),
      dienste_(dienste),
      kartei_(kartei),
      vorlagen_(vorlagen),
      eintrag_(eintrag),
      id_(eintrag.id) {
    setObjectName("anschreiben_fenster");
    // The window frees itself on closing, so it has to be created with new, and a plain pointer
    // kept to it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QT("an_titel", {{"name", models_db::anzeigename(eintrag_)}}));
    resize(760, 640);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(_bau_vorlagenwahl());
    layout->addLayout(_bau_bezug());
    auto* beispiel = benannt(new QLabel(QT("an_beispiel")), "an_beispiel");
    beispiel->setStyleSheet(QString("color: %1").arg(FARBE_BEISPIEL));
    beispiel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    beispiel->setWordWrap(true);
    layout->addWidget(beispiel);
    an_text_ = benannt(new QPlainTextEdit, "an_text");
    an_text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    an_text_->setMinimumHeight(an_text_->fontMetrics().lineSpacing() * 22 + 10);
    layout->addWidget(an_text_, 1);
    layout->addLayout(_bau_knoepfe());
    // Comes last because it reads the template box and the reference field and writes the text
    // field, which must all exist by now. Setting the template by code does not fire activated, so
    // without this call the text would start out empty.
    text_bauen();
}

// Row i of the box shows namen_[i]; gewaehlte_vorlage relies on that to turn the index back into a
// name. The names are gathered here once, so a template name added later does not appear in an
// open window.
QLayout* AnschreibenFenster::_bau_vorlagenwahl() {
    auto* reihe = new QHBoxLayout;
    reihe->addWidget(new QLabel(QT("an_vorlage")));
    an_vorlage_ = benannt(new QComboBox, "an_vorlage");
    an_vorlage_->setFixedWidth(zeichenbreite(an_vorlage_, 28) + 30);
    // By character code, so upper case comes before lower case.
    for (const auto& [name, text] : vorlagen_.vorlagen()) namen_.push_back(name);
    std::sort(namen_.begin(), namen_.end());
    for (const auto& name : namen_) an_vorlage_->addItem(q(name));
    // The first template in the language of the interface, else the first of all.
    int erste = namen_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < namen_.size(); ++i)
        if (models_db::vorlage_sprache(namen_[i]) == sprache()) {
            erste = static_cast<int>(i);
            break;
        }
    // With no templates this is -1, which leaves the box without a selection.
    an_vorlage_->setCurrentIndex(erste);
    // activated also fires when the user picks the template already shown: a fresh fill.
    connect(an_vorlage_, &QComboBox::activated, this, &AnschreibenFenster::text_bauen);
    reihe->addWidget(an_vorlage_);
    reihe->addStretch(1);
    return reihe;
}

// Typing a reference changes nothing in the text yet; only Return or the button fills it in, since
// each fill discards what was edited by hand.
QLayout* AnschreibenFenster::_bau_bezug() {
    auto* reihe = new QHBoxLayout;
    reihe->addWidget(new QLabel(QT("an_bezug")));
    an_bezug_ = benannt(new QLineEdit, "an_bezug");
    connect(an_bezug_, &QLineEdit::returnPressed, this, &AnschreibenFenster::text_bauen);
    reihe->addWidget(an_bezug_, 1);
    auto* einsetzen = benannt(new QPushButton(QT("an_einsetzen")), "an_einsetzen");
    connect(einsetzen, &QPushButton::clicked, this, &AnschreibenFenster::text_bauen);
    reihe->addWidget(einsetzen);
    return reihe;
}

QLayout* AnschreibenFenster::_bau_knoepfe() {
    auto* knoepfe = new QHBoxLayout;
    auto* kopieren_knopf = benannt(new QPushButton(QT("an_kopieren")), "an_kopieren");
    auto* speichern_knopf =
        benannt(new QPushButton(QT("an_vorlage_speichern")), "an_vorlage_speichern");
    auto* schliessen = benannt(new QPushButton(QT("an_schliessen")), "an_schliessen");
    knoepfe->addWidget(kopieren_knopf);
    knoepfe->addWidget(speichern_knopf);
    knoepfe->addStretch(1);
    knoepfe->addWidget(schliessen);
    connect(kopieren_knopf, &QPushButton::clicked, this, &AnschreibenFenster::kopieren);
    connect(speichern_knopf, &QPushButton::clicked, this, &AnschreibenFenster::vorlage_speichern);
    connect(schliessen, &QPushButton::clicked, this, &QWidget::close);
    return knoepfe;
}

std::string AnschreibenFenster::gewaehlte_vorlage() const {
    int index = an_vorlage_->currentIndex();
    // Tests for a negative index first, because -1 cast to size_t would become a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= namen_.size()) return {};
    return namen_[static_cast<std::size_t>(index)];
}

// Replaces the whole text, edits by hand included. The template is looked up in the map at each
// call, so one saved a moment ago is used at the next fill.
void AnschreibenFenster::text_bauen() {
    std::string vorlage;
    const auto& vorlagen = vorlagen_.vorlagen();
    const std::string name = gewaehlte_vorlage();
    // An unknown or empty name leaves vorlage empty, and the filling then starts from an empty
    // template.
    if (auto it = vorlagen.find(name); it != vorlagen.end()) vorlage = it->second;
    an_text_->setPlainText(q(models_db::vorlage_fuellen(vorlage, eintrag_, u8(an_bezug_->text()),
                                                        models_db::vorlage_sprache(name))));
}

void AnschreibenFenster::kopieren() {
    // What is tested for open placeholders and what is copied is this trimmed text; the text field
    // itself stays as it is. Blank text ends the call with the clipboard untouched.
    const std::string text = models_db::trimmen(u8(an_text_->toPlainText()));
    if (text.empty()) return;
    const auto offen = models_db::platzhalter_offen(text);
    if (!offen.empty()) {
        std::string liste;
        // One placeholder per line: the line break goes before each one but the first, so two of
        // them give one break between them and none at the end.
        for (const auto& platzhalter : offen) liste += (liste.empty() ? "" : "\n") + platzhalter;
        if (!dienste_.frage(this, QT("an_platzhalter_titel"),
                            QT("an_platzhalter_frage", {{"offen", liste}})))
            return;
    }
    // The clipboard is set before the entry is looked up, so the user has the text even if the
    // entry is gone or the note cannot be saved.
    dienste_.zwischenablage_setzen(q(text));

    // The stored entry of this moment, not the snapshot of the opening: edits made in the main
    // window meanwhile stay, and an entry deleted meanwhile is not brought back.
    if (!kartei_.holen(id_)) {
        dienste_.warnung(this, QT("an_kopiert_titel"), QT("an_eintrag_weg"));
        return;
    }
    // A copy from before the note, needed below to tell which values the note changed.
    const models_db::Eintrag vorher = *kartei_.holen(id_);
    // On failure memory holds what the file holds, so copying again notes the message once.
    if (!kartei_.anschreiben_vermerken(this, id_,
                                       T("log_anschreiben", {{"vorlage", gewaehlte_vorlage()}}),
                                       dienste_.heute_iso()))
        return;
    // Later fills in this window work with the entry as it is after the note.
    eintrag_ = *kartei_.holen(id_);
    // Sent before the result box appears, so directly connected receivers have handled the change
    // by the time the user reads the message.
    emit vermerkt(id_);
    // What the note changed, and only that.
    QStringList geaendert;
    if (eintrag_.status != vorher.status)
        geaendert << QT("an_kopiert_status",
                        {{"status", models_db::status_label(eintrag_.status, sprache())}});
    if (eintrag_.wiedervorlage != vorher.wiedervorlage)
        geaendert << QT("an_kopiert_wv",
                        {{"datum", models_db::iso_zu_deutsch(eintrag_.wiedervorlage)}});
    QString meldung = QT("an_kopiert_text");
    // With a changed status and a changed follow-up date the two lines follow the message after a
    // blank line; if neither changed, the message stands alone.
    if (!geaendert.isEmpty()) meldung += "\n\n" + geaendert.join('\n');
    dienste_.information(this, QT("an_kopiert_titel"), meldung);
}

void AnschreibenFenster::vorlage_speichern() {
    const std::string name = gewaehlte_vorlage();
    // No selection means there is no name to store under, so the user is not even asked.
    if (name.empty()) return;
    if (!dienste_.frage(this, QT("an_speichern_titel"), QT("an_speichern_frage", {{"name", name}})))
        return;
    // On failure the edited text stays in this window; the map keeps what the file holds.
    vorlagen_.setzen(this, name, models_db::trimmen(u8(an_text_->toPlainText())));
}

}  // namespace kadrona
