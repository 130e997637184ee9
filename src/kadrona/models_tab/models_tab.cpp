#include "kadrona/models_tab/models_tab.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "kadrona/bestand.h"
#include "kadrona/dienste.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/models_tab/anschreiben_fenster.h"
#include "kadrona/models_tab/export_import.h"
#include "kadrona/models_tab/formular.h"
#include "kadrona/models_tab/modell_tabelle.h"
#include "kadrona/models_tab/suchleiste.h"
#include "kadrona/texte_ui.h"
#include "models_db/regeln.h"
#include "models_db/sammlung.h"
#include "texte/texte.h"

namespace kadrona {

ModelsTab::ModelsTab(Dienste& dienste, Kartei& kartei, Vorlagenmappe& vorlagen, QWidget* eltern)
    : QWidget(eltern), dienste_(dienste), kartei_(kartei), vorlagen_(vorlagen) {
    setObjectName("models_tab");
    auto* layout = new QVBoxLayout(this);
    leiste_ = new Suchleiste(this);
    layout->addWidget(leiste_);
    fremd_hinweis_ = new QWidget(this);
    fremd_hinweis_->setObjectName("fremd_hinweis");
    auto* hinweis = new QHBoxLayout(fremd_hinweis_);
    hinweis->setContentsMargins(0, 0, 0, 0);
    auto* hinweis_text = beschriften(benannt(new QLabel, "lbl_fremd"), "m_fremd_neu_ausstehend");
    hinweis_text->setWordWrap(true);
    hinweis_text->setStyleSheet(QString("color: %1; font-weight: bold;").arg(FARBE_FAELLIG));
    hinweis->addWidget(hinweis_text, 1);
    auto* hinweis_knopf =
        beschriften(benannt(new QPushButton, "btn_fremd_laden"), "m_fremd_neu_laden");
    hinweis->addWidget(hinweis_knopf);
    fremd_hinweis_->hide();
    layout->addWidget(fremd_hinweis_);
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

    // A pending edit is saved before the list changes under it, as when switching entries.
    connect(leiste_, &Suchleiste::filter_geaendert, this, [this] {
        if (_ausstehendes_sichern()) liste_fuellen();
    });
    connect(leiste_, &Suchleiste::neu_verlangt, this, &ModelsTab::model_neu);
    connect(leiste_, &Suchleiste::loeschen_verlangt, this, &ModelsTab::model_loeschen);
    connect(leiste_, &Suchleiste::exportieren_verlangt, austausch_, &Austausch::exportieren);
    connect(leiste_, &Suchleiste::importieren_verlangt, austausch_, &Austausch::importieren);
    connect(austausch_, &Austausch::importiert, this, &ModelsTab::eintrag_geaendert);
    connect(tabelle_, &ModellTabelle::gewaehlt, this, &ModelsTab::_zeigen);
    connect(formular_, &ModellFormular::speichern_verlangt, this, [this] { model_speichern(); });
    connect(formular_, &ModellFormular::verwerfen_verlangt, this, [this] {
        model_anzeigen();
        _fremde_pruefen();
    });
    connect(hinweis_knopf, &QPushButton::clicked, this, [this] {
        model_speichern();
        _fremde_pruefen();
    });
    // While the tab is shown; Del only in the list, where it cannot mean a character.
    auto kurzbefehl = [this](QKeySequence taste, QWidget* bei, auto tun) {
        auto* kurz = new QShortcut(taste, bei);
        kurz->setContext(bei == this ? Qt::WindowShortcut : Qt::WidgetShortcut);
        connect(kurz, &QShortcut::activated, this, tun);
    };
    kurzbefehl(QKeySequence::New, this, [this] { model_neu(); });
    kurzbefehl(QKeySequence::Save, this, [this] { model_speichern(); });
    kurzbefehl(QKeySequence::Find, this, [this] { leiste_->suche_fokussieren(); });
    kurzbefehl(QKeySequence::Delete, tabelle_, [this] { model_loeschen(); });
    // The folder too: a save replaces the file by a rename, and the file may not exist yet.
    waechter_ = new QFileSystemWatcher(this);
    waechter_->addPath(QFileInfo(q(texte::pfad_text(kartei_.pfad()))).absolutePath());
    connect(waechter_, &QFileSystemWatcher::fileChanged, this, &ModelsTab::_fremde_pruefen);
    connect(waechter_, &QFileSystemWatcher::directoryChanged, this, &ModelsTab::_fremde_pruefen);
    connect(formular_, &ModellFormular::eintragen_verlangt, this, &ModelsTab::verlauf_hinzufuegen);
    connect(formular_, &ModellFormular::anschreiben_verlangt, this, &ModelsTab::anschreiben_dialog);
    // After the parts have relabelled themselves: cells and count line in the new language, and
    // the form shows the stored entry again.
    beim_sprachwechsel(this, [this] {
        const bool ausstehend = formular_->geaendert();
        if (_fuellen() && !ausstehend) model_anzeigen();
    });
    liste_fuellen();
    _fremde_pruefen();
}

void ModelsTab::_fremde_pruefen() {
    const QString datei = q(texte::pfad_text(kartei_.pfad()));
    if (!waechter_->files().contains(datei) && QFileInfo::exists(datei)) waechter_->addPath(datei);
    if (!kartei_.sammlung().fremd_geschrieben()) {
        fremd_hinweis_->hide();
        return;
    }
    if (formular_->geaendert()) {
        fremd_hinweis_->show();
        return;
    }
    fremd_hinweis_->hide();
    kartei_.neu_laden(window());
    eintrag_geaendert();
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
    if (_fuellen()) return;
    aktuelle_id_.reset();
    formular_->leeren();
}

bool ModelsTab::_fuellen() {
    const auto& sammlung = kartei_.sammlung();
    const std::string heute = dienste_.heute_iso();
    const auto treffer =
        sammlung.filtern(leiste_->suchtext(), leiste_->status(), leiste_->nur_faellig(), heute);
    leiste_->anzahl_zeigen(static_cast<long long>(treffer.size()),
                           static_cast<long long>(sammlung.eintraege().size()),
                           static_cast<long long>(sammlung.faellige(heute)));
    // The row it selects shows its entry (_zeigen).
    tabelle_->fuellen(treffer, heute, aktuelle_id_);
    return tabelle_->gewaehlte_id().has_value();
}

void ModelsTab::_zeigen(long long id) {
    if (!kartei_.holen(id)) return;
    // A refill reselecting the current entry leaves what is being typed.
    if (aktuelle_id_ == id && formular_->geaendert()) return;
    if (aktuelle_id_ != id && formular_->geaendert()) {
        if (!_ausstehendes_sichern()) {
            tabelle_->waehlen(aktuelle_id_);
            return;
        }
        // The save may have changed the order or merged another program's entries; the list
        // refills once this selection is done, keeping the new entry.
        aktuelle_id_ = id;
        QTimer::singleShot(0, this, &ModelsTab::liste_fuellen);
    }
    aktuelle_id_ = id;
    formular_->laden(*kartei_.holen(id));
}

bool ModelsTab::_ausstehendes_sichern() {
    if (!aktuelle_id_ || !kartei_.holen(*aktuelle_id_) || !formular_->geaendert()) return true;
    const std::string zeile = formular_->neue_zeile();
    const std::string heute = dienste_.heute_iso();
    if (!kartei_.aendern(this, *aktuelle_id_, [&](models_db::Eintrag& e) {
            formular_->in(e);
            if (!zeile.empty()) models_db::verlauf_ergaenzen(e, zeile, heute);
        }))
        return false;
    formular_->neue_zeile_leeren();
    if (const auto* eintrag = kartei_.holen(*aktuelle_id_)) formular_->laden(*eintrag);
    return true;
}

void ModelsTab::model_anzeigen() {
    const auto id = tabelle_->gewaehlte_id();
    if (!id) return;
    if (const auto* eintrag = kartei_.holen(*id)) {
        aktuelle_id_ = id;
        formular_->laden(*eintrag);
    }
}

void ModelsTab::model_neu() {
    if (!_ausstehendes_sichern()) return;
    models_db::Eintrag felder;
    felder.erstkontakt = dienste_.heute_iso();
    long long id = 0;
    if (!kartei_.neu(this, std::move(felder), id)) return;
    aktuelle_id_ = id;
    leiste_->zuruecksetzen();
    liste_fuellen();
    formular_->name_fokussieren();
}

void ModelsTab::model_loeschen() {
    const auto id = tabelle_->gewaehlte_id();
    if (!id) return;
    const models_db::Eintrag* eintrag = kartei_.holen(*id);
    if (!eintrag) return;
    if (!dienste_.frage(
            window(), QT("m_loeschen_titel"),
            QT("m_loeschen_frage", {{"name", models_db::anzeigename(*eintrag)},
                                    {"ordner", texte::pfad_text(kartei_.pfad().parent_path() /
                                                                models_db::SICHERUNG_ORDNER)}})))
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
    formular_->laden(*kartei_.holen(*aktuelle_id_));
    // The save took in what another program had saved.
    fremd_hinweis_->hide();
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
    formular_->laden(*kartei_.holen(*aktuelle_id_));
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
    // The form now shows what memory holds, so the composer's note reloads it.
    formular_->laden(*kartei_.holen(*aktuelle_id_));
    auto* fenster = new AnschreibenFenster(dienste_, kartei_, vorlagen_,
                                           *kartei_.holen(*aktuelle_id_), window());
    connect(fenster, &AnschreibenFenster::vermerkt, this, &ModelsTab::eintrag_geaendert);
    fenster->show();
}

void ModelsTab::eintrag_zeigen(long long id) {
    if (aktuelle_id_ != id && !_ausstehendes_sichern()) return;
    aktuelle_id_ = id;
    eintrag_geaendert();
}

void ModelsTab::eintrag_geaendert() {
    if (_fuellen() || !aktuelle_id_) {
        if (!tabelle_->gewaehlte_id()) formular_->leeren();
        return;
    }
    if (const auto* eintrag = kartei_.holen(*aktuelle_id_))
        formular_->laden(*eintrag);
    else {
        aktuelle_id_.reset();
        formular_->leeren();
    }
}

}  // namespace kadrona
