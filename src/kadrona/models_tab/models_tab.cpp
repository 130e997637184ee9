#include "kadrona/models_tab/models_tab.h"

#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "kadrona/bestand.h"
#include "kadrona/dienste.h"
#include "kadrona/models_tab/anschreiben_fenster.h"
#include "kadrona/models_tab/export_import.h"
#include "kadrona/models_tab/formular.h"
#include "kadrona/models_tab/modell_tabelle.h"
#include "kadrona/models_tab/suchleiste.h"
#include "kadrona/texte_ui.h"
#include "models_db/regeln.h"

namespace kadrona {

ModelsTab::ModelsTab(Dienste& dienste, Kartei& kartei, Vorlagenmappe& vorlagen, QWidget* eltern)
    : QWidget(eltern), dienste_(dienste), kartei_(kartei), vorlagen_(vorlagen) {
    setObjectName("models_tab");
    auto* layout = new QVBoxLayout(this);
    leiste_ = new Suchleiste(this);
    layout->addWidget(leiste_);
    teiler_ = new QSplitter(Qt::Horizontal, this);
    teiler_->setObjectName("teiler");
    teiler_->setChildrenCollapsible(false);
    tabelle_ = new ModellTabelle(kartei_.sammlung(), teiler_);
    formular_ = new ModellFormular(dienste_, teiler_);
    teiler_->addWidget(tabelle_);
    teiler_->addWidget(formular_);
    // Space beyond the first layout goes 2:3 to list and form.
    teiler_->setStretchFactor(0, 2);
    teiler_->setStretchFactor(1, 3);
    layout->addWidget(teiler_, 1);
    austausch_ = new Austausch(dienste_, kartei_, this);

    connect(leiste_, &Suchleiste::filter_geaendert, this, &ModelsTab::liste_fuellen);
    connect(leiste_, &Suchleiste::neu_verlangt, this, &ModelsTab::model_neu);
    connect(leiste_, &Suchleiste::loeschen_verlangt, this, &ModelsTab::model_loeschen);
    connect(leiste_, &Suchleiste::exportieren_verlangt, austausch_, &Austausch::exportieren);
    connect(leiste_, &Suchleiste::importieren_verlangt, austausch_, &Austausch::importieren);
    connect(austausch_, &Austausch::importiert, this, &ModelsTab::eintrag_geaendert);
    connect(tabelle_, &ModellTabelle::gewaehlt, this, &ModelsTab::_zeigen);
    connect(formular_, &ModellFormular::speichern_verlangt, this, [this] { model_speichern(); });
    connect(formular_, &ModellFormular::verwerfen_verlangt, this, &ModelsTab::model_anzeigen);
    connect(formular_, &ModellFormular::eintragen_verlangt, this, &ModelsTab::verlauf_hinzufuegen);
    connect(formular_, &ModellFormular::anschreiben_verlangt, this, &ModelsTab::anschreiben_dialog);
    // After the parts have relabelled themselves: cells and count line in the new language, and
    // the form shows the stored entry again.
    beim_sprachwechsel(this, [this] {
        liste_fuellen();
        if (aktuelle_id_) model_anzeigen();
    });
    liste_fuellen();
}

void ModelsTab::showEvent(QShowEvent* ereignis) {
    QWidget::showEvent(ereignis);
    if (aufgeteilt_) return;
    aufgeteilt_ = true;
    // After the first layout the widths are final: the list starts wide enough for all its
    // columns as long as the form keeps its minimum width.
    QTimer::singleShot(0, this, [this] {
        const int gesamt = teiler_->width() - teiler_->handleWidth();
        const int liste = std::max(
            0, std::min(tabelle_->spaltenbreite(), gesamt - formular_->minimumSizeHint().width()));
        teiler_->setSizes({liste, gesamt - liste});
    });
}

void ModelsTab::liste_fuellen() {
    const auto& sammlung = kartei_.sammlung();
    const std::string heute = dienste_.heute_iso();
    const auto treffer =
        sammlung.filtern(leiste_->suchtext(), leiste_->status(), leiste_->nur_faellig(), heute);
    leiste_->anzahl_zeigen(static_cast<long long>(treffer.size()),
                           static_cast<long long>(sammlung.eintraege().size()),
                           static_cast<long long>(sammlung.faellige(heute)));
    // The row it selects shows its entry (_zeigen).
    tabelle_->fuellen(treffer, heute, aktuelle_id_);
}

void ModelsTab::_zeigen(long long id) {
    const auto* eintrag = kartei_.holen(id);
    if (!eintrag) return;
    aktuelle_id_ = id;
    formular_->laden(*eintrag);
}

void ModelsTab::model_anzeigen() {
    if (const auto id = tabelle_->gewaehlte_id()) _zeigen(*id);
}

void ModelsTab::model_neu() {
    models_db::Eintrag felder;
    felder.erstkontakt = dienste_.heute_iso();
    long long id = 0;
    if (!kartei_.neu(this, std::move(felder), id)) return;
    aktuelle_id_ = id;
    leiste_->zuruecksetzen();
    liste_fuellen();
}

void ModelsTab::model_loeschen() {
    const auto id = tabelle_->gewaehlte_id();
    if (!id) return;
    const models_db::Eintrag* eintrag = kartei_.holen(*id);
    if (!eintrag) return;
    if (!dienste_.frage(window(), QT("m_loeschen_titel"),
                        QT("m_loeschen_frage", {{"name", models_db::anzeigename(*eintrag)}})))
        return;
    if (!kartei_.entfernen(this, *id)) return;
    aktuelle_id_.reset();
    liste_fuellen();
}

void ModelsTab::model_speichern(bool still) {
    if (!aktuelle_id_ || !kartei_.holen(*aktuelle_id_)) return;
    auto formular = [this](models_db::Eintrag& e) { formular_->in(e); };
    // Memory keeps what the file holds; the form stays as typed for another try.
    if (!(still ? kartei_.still_aendern(*aktuelle_id_, formular)
                : kartei_.aendern(this, *aktuelle_id_, formular)))
        return;
    eintrag_geaendert();
    if (!still) formular_->gespeichert_zeigen();
}

void ModelsTab::verlauf_hinzufuegen() {
    const std::string text = formular_->neue_zeile();
    if (text.empty() || !aktuelle_id_ || !kartei_.holen(*aktuelle_id_)) return;
    const std::string heute = dienste_.heute_iso();
    // On failure the field keeps the line; without it in memory a second try adds it once.
    if (!kartei_.aendern(this, *aktuelle_id_, [&](models_db::Eintrag& e) {
            formular_->in(e);
            models_db::verlauf_ergaenzen(e, text, heute);
        }))
        return;
    formular_->neue_zeile_leeren();
    model_anzeigen();
    eintrag_geaendert();
}

void ModelsTab::anschreiben_dialog() {
    if (!aktuelle_id_) {
        dienste_.information(window(), QT("m_anschreiben_titel"), QT("m_anschreiben_erst"));
        return;
    }
    const models_db::Eintrag* gespeichert = kartei_.holen(*aktuelle_id_);
    if (!gespeichert) return;
    // The form goes into the stored entry in memory only; the composer's copy saves it.
    models_db::Eintrag eintrag = *gespeichert;
    formular_->in(eintrag);
    kartei_.vorlaeufig_ersetzen(eintrag);
    auto* fenster = new AnschreibenFenster(dienste_, kartei_, vorlagen_,
                                           *kartei_.holen(*aktuelle_id_), window());
    connect(fenster, &AnschreibenFenster::vermerkt, this, &ModelsTab::eintrag_geaendert);
    fenster->show();
}

void ModelsTab::eintrag_zeigen(long long id) {
    aktuelle_id_ = id;
    eintrag_geaendert();
}

void ModelsTab::eintrag_geaendert() {
    liste_fuellen();
    if (tabelle_->gewaehlte_id() || !aktuelle_id_) return;
    if (const auto* eintrag = kartei_.holen(*aktuelle_id_)) formular_->laden(*eintrag);
}

}  // namespace kadrona
