#include "kadrona/culling_tab/culling_tab.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "culling/aufnahme.h"
#include "culling/gesichtsnetz.h"
#include "culling/pruefung.h"
#include "kadrona/culling_tab/aktionen.h"
#include "kadrona/culling_tab/aktionsleiste.h"
#include "kadrona/culling_tab/einstellungen.h"
#include "kadrona/culling_tab/entscheiden.h"
#include "kadrona/culling_tab/ergebnis_liste.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/culling_tab/filterleiste.h"
#include "kadrona/culling_tab/laufleiste.h"
#include "kadrona/culling_tab/laufsteuerung.h"
#include "kadrona/culling_tab/tasten.h"
#include "kadrona/culling_tab/vorschau.h"
#include "kadrona/dienste.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

CullingTab::CullingTab(Dienste& dienste, Kartei& kartei, std::filesystem::path speicher,
                       QWidget* eltern)
    : QWidget(eltern), dienste_(dienste), speicher_(std::move(speicher)) {
    setObjectName("culling_tab");
    auto* layout = new QVBoxLayout(this);
    einstellungen_ = new Einstellungen(dienste_, this);
    layout->addWidget(einstellungen_);
    laufleiste_ = new Laufleiste(this);
    layout->addWidget(laufleiste_);

    modell_ = new ErgebnisModell(this);
    filterleiste_ = new Filterleiste(*modell_, this);
    layout->addWidget(filterleiste_);

    // Results and preview side by side.
    auto* teiler = benannt(new QSplitter(Qt::Horizontal, this), "teiler");
    liste_ = new ErgebnisListe(modell_, teiler);
    vorschau_ = new Vorschau(teiler);
    teiler->addWidget(liste_);
    teiler->addWidget(vorschau_);
    teiler->setStretchFactor(0, 3);
    teiler->setStretchFactor(1, 2);
    teiler->setSizes({3 * 460 / 2, 460});
    layout->addWidget(teiler, 1);

    leiste_ = new Aktionsleiste(this);
    layout->addWidget(leiste_);
    lauf_ = new Laufsteuerung(this);
    aktionen_ = new Aktionen(dienste_, kartei, *modell_, *einstellungen_, this);
    _verbinden();
    _tasten_einrichten(*teiler);
}

void CullingTab::_tasten_einrichten(QWidget& bereich) {
    entscheider_ = new Entscheider(*modell_, speicher_, this);
    tasten_ = new Tasten(*this, bereich, *liste_, *modell_, *entscheider_, dienste_,
                         [this] { return filterleiste_->weiter(); });
    connect(liste_, &ErgebnisListe::umschalten_verlangt, entscheider_, &Entscheider::umschalten);
    connect(leiste_, &Aktionsleiste::umschalten_verlangt, liste_,
            &ErgebnisListe::markierung_umschalten);
    connect(filterleiste_, &Filterleiste::tasten_verlangt, tasten_, &Tasten::uebersicht_zeigen);
    connect(entscheider_, &Entscheider::nur_sitzung_gemeldet, laufleiste_,
            &Laufleiste::nur_sitzung_zeigen);
    // The rules changed: the results are judged again from their measurements at once.
    connect(einstellungen_, &Einstellungen::regeln_geaendert, this, [this] {
        if (modell_->vorlaeufig()) regeln_geaendert_ = true;
        if (modell_->bewertungen().empty() || modell_->vorlaeufig()) return;
        modell_->neu_urteilen(_schwellen_fuer_lauf());
        modell_->fuellen();
    });
    // Shots listed as they are measured, decided on at once.
    connect(lauf_, &Laufsteuerung::zwischenstand, this,
            [this](const std::vector<culling::Bewertung>& vorlaeufige) {
                if (!modell_->vorlaeufig() || !einstellungen_->nennt_ordner(lauf_ordner_)) return;
                modell_->vorlaeufig_anfuegen(vorlaeufige);
                entscheider_->sitzung_anwenden();
                modell_->fuellen();
            });
}

culling::Schwellen CullingTab::_schwellen_fuer_lauf() const {
    culling::Schwellen schwellen = einstellungen_->schwellen();
    // Eyes never looked at cannot be judged now.
    schwellen.augen_pruefen = schwellen.augen_pruefen && lauf_augen_;
    return schwellen;
}

void CullingTab::_lauf_beendet(const culling::Pruefergebnis& ergebnis) {
    const auto& ergebnisse = ergebnis.bewertungen;
    if (lauf_->abgebrochen()) {
        const auto gemessen =
            std::count_if(ergebnisse.begin(), ergebnisse.end(), [](const culling::Bewertung& b) {
                return b.werte.fehler != culling::Messfehler::Abgebrochen;
            });
        laufleiste_->lauf_abgebrochen(static_cast<long long>(gemessen),
                                      static_cast<long long>(ergebnisse.size()));
    } else {
        laufleiste_->lauf_beendet();
    }
    // The field was changed during the run: these results belong to no folder shown.
    if (!einstellungen_->nennt_ordner(lauf_ordner_)) {
        if (modell_->vorlaeufig()) modell_->leeren();
        return;
    }
    modell_->ergebnis_setzen(ergebnis, lauf_ordner_);
    // Rules changed while it ran: the list shows them as set now.
    if (std::exchange(regeln_geaendert_, false)) modell_->neu_urteilen(_schwellen_fuer_lauf());
    entscheider_->sitzung_anwenden();
    modell_->fuellen();
}

void CullingTab::_verbinden() {
    connect(laufleiste_, &Laufleiste::pruefen_verlangt, this, &CullingTab::pruefung_starten);
    connect(laufleiste_, &Laufleiste::abbrechen_verlangt, lauf_, &Laufsteuerung::abbrechen);
    connect(lauf_, &Laufsteuerung::gestartet, laufleiste_, &Laufleiste::lauf_gestartet);
    connect(lauf_, &Laufsteuerung::gestartet, this,
            [this] { modell_->lauf_beginnen(lauf_ordner_); });
    connect(lauf_, &Laufsteuerung::gestartet, vorschau_, &Vorschau::leeren);
    connect(einstellungen_, &Einstellungen::ordner_geaendert, this, &CullingTab::_ordner_geaendert);
    connect(lauf_, &Laufsteuerung::fortschritt, laufleiste_, &Laufleiste::fortschritt_zeigen);
    connect(lauf_, &Laufsteuerung::speicher_gemeldet, laufleiste_, &Laufleiste::speicher_zeigen);
    // Right after a run the marks are its verdicts, the photographer's decisions winning.
    connect(lauf_, &Laufsteuerung::beendet, this, &CullingTab::_lauf_beendet);
    connect(lauf_, &Laufsteuerung::fehlgeschlagen, this,
            [this](const QString& text) { dienste_.fehler(window(), QT("a_fehler_titel"), text); });

    connect(modell_, &ErgebnisModell::gefuellt, this,
            [this] { leiste_->zusammenfassung_zeigen(modell_->zusammenfassung()); });
    connect(liste_, &ErgebnisListe::ergebnis_gewaehlt, this, [this](std::size_t index) {
        vorschau_->aufnahme_zeigen(modell_->bewertungen()[index]);
    });

    connect(leiste_, &Aktionsleiste::aussortieren_verlangt, aktionen_, &Aktionen::aussortieren);
    connect(leiste_, &Aktionsleiste::xmp_verlangt, aktionen_, &Aktionen::xmp_markieren);
    connect(leiste_, &Aktionsleiste::zuruecknehmen_verlangt, aktionen_,
            &Aktionen::lauf_zuruecknehmen);
    connect(leiste_, &Aktionsleiste::vermerken_verlangt, aktionen_, &Aktionen::ordner_vermerken);
    connect(aktionen_, &Aktionen::verschoben, this, &CullingTab::pruefung_starten);
    connect(aktionen_, &Aktionen::model_vermerkt, this, &CullingTab::model_vermerkt);
}

void CullingTab::_ordner_geaendert() {
    const auto& ordner = modell_->ordner();
    if (ordner && einstellungen_->nennt_ordner(*ordner)) return;
    modell_->leeren();
    vorschau_->leeren();
}

void CullingTab::pruefung_starten() {
    if (lauf_->laeuft()) return;
    auto ordner = einstellungen_->ordner_pruefen();
    if (!ordner) return;
    culling::Pruefauftrag auftrag;
    auftrag.ordner = *ordner;
    auftrag.einstellungen.rekursiv = einstellungen_->rekursiv();
    auftrag.einstellungen.schwellen = einstellungen_->schwellen();
    auftrag.einstellungen.modus = einstellungen_->modus();
    if (culling::einstellungen_pruefen(auftrag.einstellungen) ==
        culling::Einstellungsfehler::Modell) {
        dienste_.warnung(window(), QT("a_genau"),
                         QT("a_genau_aus", {{"grund", culling::genau_meldung().second}}));
        return;
    }
    auftrag.aufnahmen = culling::aufnahmen_sammeln(*ordner, auftrag.einstellungen);
    if (auftrag.aufnahmen.empty()) {
        dienste_.information(window(), QT("a_ordner_titel"), QT("a_keine_bilder"));
        return;
    }
    auftrag.speicher = speicher_;
    lauf_ordner_ = *ordner;
    lauf_augen_ = auftrag.einstellungen.schwellen.augen_pruefen;
    regeln_geaendert_ = false;
    lauf_->starten(std::move(auftrag));
}

void CullingTab::lauf_abbrechen() { lauf_->abbrechen(); }

CullingVorlieben CullingTab::vorlieben() const {
    CullingVorlieben v = einstellungen_->vorlieben();
    v.weiter_nach_entscheidung = filterleiste_->weiter();
    return v;
}

void CullingTab::vorlieben_setzen(const CullingVorlieben& vorlieben) {
    einstellungen_->vorlieben_setzen(vorlieben);
    filterleiste_->weiter_setzen(vorlieben.weiter_nach_entscheidung);
}

}  // namespace kadrona
