#include "kadrona/models_tab/anschreiben_fenster.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "kadrona/dienste.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/models_tab/hilfen.h"
#include "kadrona/texte_ui.h"
#include "models_db/datum.h"
#include "models_db/sammlung.h"
#include "models_db/text.h"
#include "models_db/vorlage.h"

namespace kadrona {

AnschreibenFenster::AnschreibenFenster(Kadrona& eltern, const models_db::Eintrag& eintrag)
    : QWidget(&eltern, Qt::Window), eltern_(eltern), eintrag_(eintrag), id_(eintrag.id) {
    setObjectName("anschreiben_fenster");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QT("an_titel", {{"name", models_db::anzeigename(eintrag_)}}));
    resize(760, 640);

    auto* layout = new QVBoxLayout(this);

    auto* reihe1 = new QHBoxLayout;
    reihe1->addWidget(new QLabel(QT("an_vorlage")));
    an_vorlage_ = new QComboBox;
    an_vorlage_->setObjectName("an_vorlage");
    an_vorlage_->setFixedWidth(zeichenbreite(an_vorlage_, 28) + 30);
    // By character code, so upper case comes before lower case.
    for (const auto& [name, text] : eltern_.vorlagen().vorlagen()) namen_.push_back(name);
    std::sort(namen_.begin(), namen_.end());
    for (const auto& name : namen_) an_vorlage_->addItem(q(name));
    an_vorlage_->setCurrentIndex(namen_.empty() ? -1 : 0);
    reihe1->addWidget(an_vorlage_);
    reihe1->addStretch(1);
    layout->addLayout(reihe1);

    auto* reihe2 = new QHBoxLayout;
    reihe2->addWidget(new QLabel(QT("an_bezug")));
    an_bezug_ = new QLineEdit;
    an_bezug_->setObjectName("an_bezug");
    reihe2->addWidget(an_bezug_, 1);
    auto* einsetzen = new QPushButton(QT("an_einsetzen"));
    einsetzen->setObjectName("an_einsetzen");
    reihe2->addWidget(einsetzen);
    layout->addLayout(reihe2);

    auto* beispiel = new QLabel(QT("an_beispiel"));
    beispiel->setObjectName("an_beispiel");
    beispiel->setStyleSheet("color: #666666");
    beispiel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    beispiel->setWordWrap(true);
    layout->addWidget(beispiel);

    an_text_ = new QPlainTextEdit;
    an_text_->setObjectName("an_text");
    an_text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    an_text_->setMinimumHeight(an_text_->fontMetrics().lineSpacing() * 22 + 10);
    layout->addWidget(an_text_, 1);

    auto* knoepfe = new QHBoxLayout;
    auto* kopieren_knopf = new QPushButton(QT("an_kopieren"));
    kopieren_knopf->setObjectName("an_kopieren");
    auto* speichern_knopf = new QPushButton(QT("an_vorlage_speichern"));
    speichern_knopf->setObjectName("an_vorlage_speichern");
    auto* schliessen = new QPushButton(QT("an_schliessen"));
    schliessen->setObjectName("an_schliessen");
    knoepfe->addWidget(kopieren_knopf);
    knoepfe->addWidget(speichern_knopf);
    knoepfe->addStretch(1);
    knoepfe->addWidget(schliessen);
    layout->addLayout(knoepfe);

    // activated also fires when the user picks the template already shown: a fresh fill.
    connect(an_vorlage_, &QComboBox::activated, this, &AnschreibenFenster::text_bauen);
    connect(an_bezug_, &QLineEdit::returnPressed, this, &AnschreibenFenster::text_bauen);
    connect(einsetzen, &QPushButton::clicked, this, &AnschreibenFenster::text_bauen);
    connect(kopieren_knopf, &QPushButton::clicked, this, &AnschreibenFenster::kopieren);
    connect(speichern_knopf, &QPushButton::clicked, this, &AnschreibenFenster::vorlage_speichern);
    connect(schliessen, &QPushButton::clicked, this, &QWidget::close);

    text_bauen();
}

std::string AnschreibenFenster::gewaehlte_vorlage() const {
    int index = an_vorlage_->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= namen_.size()) return {};
    return namen_[static_cast<std::size_t>(index)];
}

void AnschreibenFenster::text_bauen() {
    std::string vorlage;
    const auto& vorlagen = eltern_.vorlagen().vorlagen();
    if (auto it = vorlagen.find(gewaehlte_vorlage()); it != vorlagen.end()) vorlage = it->second;
    an_text_->setPlainText(q(models_db::vorlage_fuellen(vorlage, eintrag_, u8(an_bezug_->text()))));
}

void AnschreibenFenster::kopieren() {
    auto& dienste = eltern_.dienste();
    const std::string text = models_db::trimmen(u8(an_text_->toPlainText()));
    if (text.empty()) return;
    const auto offen = models_db::platzhalter_offen(text);
    if (!offen.empty()) {
        std::string liste;
        for (const auto& platzhalter : offen) liste += (liste.empty() ? "" : "\n") + platzhalter;
        if (!dienste.frage(this, QT("an_platzhalter_titel"),
                           QT("an_platzhalter_frage", {{"offen", liste}})))
            return;
    }
    dienste.zwischenablage_setzen(q(text));

    // The stored entry of this moment, not the snapshot of the opening: edits made in the main
    // window meanwhile stay, and an entry deleted meanwhile is not brought back.
    auto& sammlung = eltern_.sammlung();
    if (!sammlung.holen(id_)) {
        dienste.warnung(this, QT("an_kopiert_titel"), QT("an_eintrag_weg"));
        return;
    }
    const datei::Status s = sammlung.anschreiben_vermerken(
        id_, T("log_anschreiben", {{"vorlage", gewaehlte_vorlage()}}), dienste.heute_iso());
    eltern_.fremde_fassung_melden(this);
    if (!s.ok()) {
        // Memory holds what the file holds, so copying again notes the message once.
        eltern_.speicherfehler(this, eltern_.models_pfad(), s);
        return;
    }
    eintrag_ = *sammlung.holen(id_);
    eltern_.eintrag_geaendert();
    dienste.information(this, QT("an_kopiert_titel"), QT("an_kopiert_text"));
}

void AnschreibenFenster::vorlage_speichern() {
    const std::string name = gewaehlte_vorlage();
    if (name.empty()) return;
    auto& dienste = eltern_.dienste();
    if (!dienste.frage(this, QT("an_speichern_titel"), QT("an_speichern_frage", {{"name", name}})))
        return;
    // On failure the edited text stays in this window; the map keeps what the file holds.
    if (const datei::Status s =
            eltern_.vorlagen().setzen(name, models_db::trimmen(u8(an_text_->toPlainText())));
        !s.ok())
        eltern_.speicherfehler(this, eltern_.vorlagen_pfad(), s);
}

}  // namespace kadrona
