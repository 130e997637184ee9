/*
 * Builds the culling tab and carries signals between its parts. A check goes from pruefung_starten
 * to lauf_, whose interim and final results are put into modell_; the session's decisions are
 * applied to them before the list is filled. The gefuellt signal then refreshes summary, preview
 * reference, compare view and filmstrip. Two kinds of position are in use: gewaehlt_ and the
 * selection signals carry an index into bewertungen(), while the list has rows, and ergebnis_index
 * and _zeile translate between them. lauf_ordner_ ties results to their folder, so those of a
 * folder the field no longer names are dropped.
 */
#include "kadrona/culling_tab/culling_tab.h"

#include <QItemSelectionModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/lauf/pruefung.h"
#include "culling/messen/gesichtsnetz.h"
#include "culling/speicher/miniaturen.h"
#include "culling/urteil/urteil.h"
#include "kadrona/culling_tab/aktionen.h"
#include "kadrona/culling_tab/aktionsleiste.h"
#include "kadrona/culling_tab/einstellungen.h"
#include "kadrona/culling_tab/entscheiden.h"
#include "kadrona/culling_tab/ergebnis_liste.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/culling_tab/filmstreifen.h"
#include "kadrona/culling_tab/filterleiste.h"
#include "kadrona/culling_tab/laufleiste.h"
#include "kadrona/culling_tab/laufsteuerung.h"
#include "kadrona/culling_tab/tasten.h"
#include "kadrona/culling_tab/vergleich.h"
#include "kadrona/culling_tab/vorschau.h"
#include "kadrona/dienste.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"

namespace kadrona {

// The order of creation matters: the filter bar, list, compare view and filmstrip take the model,
// the compare view also borrows the preview's loader, and the actions read the settings. The
// widgets belong to Qt's parent tree, so the raw pointers are never deleted here.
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
    // 690 and 460 pixels, the same 3 to 2 as the stretch factors, so the split keeps its
    // proportion from the first layout on.
    teiler->setSizes({3 * 460 / 2, 460});
    // The compare view takes the place of list and preview while it is up.
    stapel_ = benannt(new QStackedWidget(this), "stapel");
    stapel_->addWidget(teiler);
    vergleich_ = new Vergleich(*modell_, *vorschau_->lader(), stapel_);
    stapel_->addWidget(vergleich_);
    layout->addWidget(stapel_, 1);
    // The thumbnails live beside the measurement store: the folder is taken from the store's
    // parent, not from the store's own path.
    filmstreifen_ =
        new Filmstreifen(*modell_, speicher_.parent_path() / culling::MINIATUREN_ORDNER, this);
    layout->addWidget(filmstreifen_);

    leiste_ = new Aktionsleiste(this);
    layout->addWidget(leiste_);
    lauf_ = new Laufsteuerung(this);
    aktionen_ = new Aktionen(dienste_, kartei, *modell_, *einstellungen_, this);
    // Connecting comes after all parts exist, because it dereferences them. The key handling
    // follows because it connects to the same parts.
    _verbinden();
    _tasten_einrichten();
}

void CullingTab::_tasten_einrichten() {
    entscheider_ = new Entscheider(*modell_, speicher_, this);
    // The function is asked at the time of a decision instead of handing over a value, so a change
    // in the filter bar counts from the next key on.
    tasten_ = new Tasten(*this, *liste_, *modell_, *entscheider_, dienste_,
                         [this] { return filterleiste_->weiter(); });
    // The picture keys on the stack, so Space and the moving keys also work in the compare view.
    tasten_->binden({.tab = this,
                     .bild = stapel_,
                     .vergleich = vergleich_,
                     .ordnerfeld = einstellungen_->ordnerfeld()},
                    {{Tastenaktion::Zoom, [this](int) { vorschau_->zoom_umschalten(); }},
                     {Tastenaktion::Gesicht, [this](int) { vorschau_->gesicht_zeigen(); }},
                     {Tastenaktion::Boxen, [this](int) { vorschau_->boxen_umschalten(); }},
                     {Tastenaktion::Vergleichen, [this](int) { vergleich_umschalten(); }},
                     {Tastenaktion::Pruefen, [this](int) { pruefung_starten(); }},
                     {Tastenaktion::Blaettern,
                      [this](int position) { vergleich_->blaettern(position % 2 ? 1 : -1); }},
                     {Tastenaktion::VergleichVerlassen, [this](int) { vergleich_umschalten(); }}});
    // In the compare view the keys act on the active pane's shot, whatever the list shows.
    tasten_->ziel_setzen([this]() -> std::optional<std::size_t> {
        // Without a filled pane there is no active shot to name, so aktiv() is not asked; no value
        // also stands for the list being the one in view.
        if (stapel_->currentWidget() != vergleich_ || vergleich_->panes() == 0) return std::nullopt;
        return vergleich_->aktiv();
    });
    connect(liste_, &ErgebnisListe::umschalten_verlangt, entscheider_, &Entscheider::umschalten);
    connect(leiste_, &Aktionsleiste::umschalten_verlangt, liste_,
            &ErgebnisListe::markierung_umschalten);
    connect(filterleiste_, &Filterleiste::tasten_verlangt, tasten_, &Tasten::uebersicht_zeigen);
    connect(entscheider_, &Entscheider::nur_sitzung_gemeldet, laufleiste_,
            &Laufleiste::nur_sitzung_zeigen);
    // The rules changed: the results are judged again from their measurements at once.
    connect(einstellungen_, &Einstellungen::regeln_geaendert, this, [this] {
        // During a run the change is only noted. The interim shots are not judged again here;
        // _lauf_beendet does it once for the whole result.
        if (modell_->vorlaeufig()) regeln_geaendert_ = true;
        if (modell_->bewertungen().empty() || modell_->vorlaeufig()) return;
        // Only the judging is repeated, on stored measurements; no picture is read again. Filling
        // comes after it, so that the rows are built from the new verdicts.
        modell_->neu_urteilen(_schwellen_fuer_lauf());
        modell_->fuellen();
    });
    // Shots listed as they are measured, decided on at once.
    connect(lauf_, &Laufsteuerung::zwischenstand, this,
            [this](const std::vector<culling::Bewertung>& vorlaeufige) {
                // Interim results can still arrive after the folder field was changed and the
                // model emptied. They are dropped here, or shots of the old folder would turn up
                // under the new name.
                if (!modell_->vorlaeufig() || !einstellungen_->nennt_ordner(lauf_ordner_)) return;
                modell_->vorlaeufig_anfuegen(vorlaeufige);
                entscheider_->sitzung_anwenden();
                modell_->fuellen();
            });
}

// Takes the rules as set now but can only switch the eye check off, never on. Box ticked and a run
// without eyes gives off; box unticked and a run with eyes also gives off.
culling::Schwellen CullingTab::_schwellen_fuer_lauf() const {
    culling::Schwellen schwellen = einstellungen_->schwellen();
    // Eyes never looked at cannot be judged now.
    schwellen.augen_pruefen = schwellen.augen_pruefen && lauf_augen_;
    return schwellen;
}

// Takes over the final result of a run, finished or stopped. The run bar is updated in either
// case, the results only when the folder field still names the folder that was checked.
void CullingTab::_lauf_beendet(const culling::Pruefergebnis& ergebnis) {
    const auto& ergebnisse = ergebnis.bewertungen;
    if (lauf_->abgebrochen()) {
        const auto gemessen =
            std::count_if(ergebnisse.begin(), ergebnisse.end(), [](const culling::Bewertung& b) {
                // Only shots the stop kept from being measured are left out. Of 200 shots with 150
                // marked Abgebrochen the bar gets 50 of 200; a shot that failed for another reason
                // counts as dealt with.
                return b.werte.fehler != culling::Messfehler::Abgebrochen;
            });
        laufleiste_->lauf_abgebrochen(static_cast<long long>(gemessen),
                                      static_cast<long long>(ergebnisse.size()));
    } else {
        laufleiste_->lauf_beendet();
    }
    // The field was changed during the run: these results belong to no folder shown.
    if (!einstellungen_->nennt_ordner(lauf_ordner_)) {
        // Interim shots would otherwise stay listed with no run left to complete them.
        if (modell_->vorlaeufig()) modell_->leeren();
        return;
    }
    // Replaces the interim list with the complete result. The steps below build on each other:
    // verdicts first, then the session's decisions over them, then the rows.
    modell_->ergebnis_setzen(ergebnis, lauf_ordner_);
    // Rules changed while it ran: the list shows them as set now.
    if (std::exchange(regeln_geaendert_, false)) modell_->neu_urteilen(_schwellen_fuer_lauf());
    // Has to follow neu_urteilen, because new verdicts put in afterwards would override what the
    // photographer decided.
    entscheider_->sitzung_anwenden();
    modell_->fuellen();
    // The shot selected while it ran was shown unjudged: now with its verdict.
    if (gewaehlt_ && *gewaehlt_ < modell_->bewertungen().size())
        vorschau_->aufnahme_zeigen(modell_->bewertungen()[*gewaehlt_]);
}

// Qt calls the slots of one signal in the order they were connected. That matters where several
// hang on gestartet, gefuellt or ergebnis_gewaehlt, so moving a line here can change what a later
// slot finds.
void CullingTab::_verbinden() {
    connect(laufleiste_, &Laufleiste::pruefen_verlangt, this, &CullingTab::pruefung_starten);
    connect(laufleiste_, &Laufleiste::abbrechen_verlangt, lauf_, &Laufsteuerung::abbrechen);
    connect(lauf_, &Laufsteuerung::gestartet, laufleiste_, &Laufleiste::lauf_gestartet);
    connect(lauf_, &Laufsteuerung::gestartet, this, [this] {
        // The results go, and with them the shot they showed.
        gewaehlt_.reset();
        // lauf_ordner_ is already the new folder here, since pruefung_starten sets it before it
        // starts the run.
        modell_->lauf_beginnen(lauf_ordner_);
    });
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
    // Connected before the slot in _vorschau_verbinden, so the preview gets the chosen shot first
    // and its neighbours afterwards.
    connect(liste_, &ErgebnisListe::ergebnis_gewaehlt, this, [this](std::size_t index) {
        vorschau_->aufnahme_zeigen(modell_->bewertungen()[index]);
    });
    _vorschau_verbinden();

    connect(leiste_, &Aktionsleiste::aussortieren_verlangt, aktionen_, &Aktionen::aussortieren);
    connect(leiste_, &Aktionsleiste::xmp_verlangt, aktionen_, &Aktionen::xmp_markieren);
    connect(leiste_, &Aktionsleiste::zuruecknehmen_verlangt, aktionen_,
            &Aktionen::lauf_zuruecknehmen);
    connect(leiste_, &Aktionsleiste::vermerken_verlangt, aktionen_, &Aktionen::ordner_vermerken);
    // Moved files make the listed paths stale, so a move leads straight to a new check.
    connect(aktionen_, &Aktionen::verschoben, this, &CullingTab::pruefung_starten);
    connect(aktionen_, &Aktionen::model_vermerkt, this, &CullingTab::model_vermerkt);
}

// The loupe: the folder's median for the face strip, the neighbours in the list fetched ahead.
void CullingTab::_vorschau_verbinden() {
    connect(modell_, &ErgebnisModell::gefuellt, this, [this] {
        // The median the verdicts used (with the rejects moved out earlier), as the list's share
        // shows it; while a run has not judged yet, the one of the shots listed.
        if (const double median = modell_->ergebnis().median; median > 0) {
            // A median of zero or less means that no judged result is there yet, and the one
            // computed below takes over.
            vorschau_->referenz_setzen(median);
            return;
        }
        // Shots whose measurement failed are left out, so that they do not pull the median. With
        // no usable shot the list stays empty.
        std::vector<culling::Messwerte> werte;
        for (const auto& b : modell_->bewertungen())
            if (!b.werte.hat_fehler()) werte.push_back(b.werte);
        vorschau_->referenz_setzen(culling::median_schaerfe(werte));
    });
    connect(liste_, &ErgebnisListe::ergebnis_gewaehlt, this, [this](std::size_t index) {
        // Looks up the row of the chosen result, because neighbours are those of the list as
        // filtered and sorted now, not of the result order. A result without a row leaves zeile at
        // -1 and fetches nothing.
        const int zeilen = modell_->rowCount();
        int zeile = -1;
        for (int z = 0; z < zeilen && zeile < 0; ++z)
            if (modell_->ergebnis_index(z) == index) zeile = z;
        // The following shot comes first, then the one before. In a list of ten, row 5 gives rows
        // 6 and 4, row 0 only row 1 and row 9 only row 8.
        std::vector<std::filesystem::path> nachbarn;
        for (int z : {zeile + 1, zeile - 1})
            if (zeile >= 0 && z >= 0 && z < zeilen)
                nachbarn.push_back(
                    modell_->bewertungen()[modell_->ergebnis_index(z)].aufnahme.bild);
        vorschau_->vorausladen(nachbarn);
        // The one place where the selection is remembered; the compare view, the filmstrip and the
        // end of a run all work from it.
        gewaehlt_ = index;
    });

    connect(vorschau_, &Vorschau::vergleich_verlangt, this, &CullingTab::vergleich_umschalten);
    connect(vergleich_, &Vergleich::aktiv_gewaehlt, this,
            [this](std::size_t index) { liste_->ergebnis_waehlen(index); });
    connect(modell_, &ErgebnisModell::gefuellt, vergleich_, &Vergleich::beschriften);

    // The filmstrip follows the list's rows and its selection, and selects in it.
    connect(modell_, &ErgebnisModell::gefuellt, this, [this] {
        // The strip has to take over the new rows before a shot is selected in it, otherwise the
        // selection would refer to the old ones.
        filmstreifen_->film()->neu_lesen();
        if (gewaehlt_)
            filmstreifen_->ergebnis_zeigen(*gewaehlt_);
        else
            filmstreifen_->selectionModel()->clear();
    });
    connect(liste_, &ErgebnisListe::ergebnis_gewaehlt, filmstreifen_,
            &Filmstreifen::ergebnis_zeigen);
    // Goes through the list instead of setting the preview directly, so the list's selection stays
    // the one that counts.
    connect(filmstreifen_, &Filmstreifen::ergebnis_gewaehlt, this,
            [this](std::size_t index) { liste_->ergebnis_waehlen(index); });
    connect(modell_, &ErgebnisModell::gefuellt, this, [this] {
        // A filter or a cleared folder can leave no rows while the compare view is up. The toggle
        // then leads back to the list; it cannot open the view here because the condition requires
        // it to be open.
        if (modell_->rowCount() == 0 && stapel_->currentWidget() == vergleich_)
            vergleich_umschalten();
    });
}

// Leaves the compare view when it is up, otherwise opens it. Leaving always works; opening needs a
// valid selection and at least two shots, and does nothing without them.
void CullingTab::vergleich_umschalten() {
    if (stapel_->currentWidget() == vergleich_) {
        // Page 0 is the splitter with list and preview, added first in the constructor. The focus
        // goes back to the list so that its keys work without a click.
        stapel_->setCurrentIndex(0);
        vergleich_->leeren();
        liste_->setFocus();
        return;
    }
    const auto& alle = modell_->bewertungen();
    if (!gewaehlt_ || *gewaehlt_ >= alle.size()) return;
    // The selected shot's series, in list order, its best pinned; without one the rows selected.
    std::vector<std::size_t> indizes;
    // Stays empty when the series has no best shot or when a filter hides it, since only listed
    // rows are searched.
    std::optional<std::size_t> beste;
    const int serie = alle[*gewaehlt_].serie;
    // Series number 0 means the shot belongs to no series; comparing on it would gather all single
    // shots of the folder.
    if (serie != 0) {
        for (int z = 0; z < modell_->rowCount(); ++z) {
            const std::size_t i = modell_->ergebnis_index(z);
            if (alle[i].serie != serie) continue;
            indizes.push_back(i);
            if (alle[i].serie_beste) beste = i;
        }
    } else {
        for (const QModelIndex& zeile : liste_->selectionModel()->selectedRows())
            indizes.push_back(modell_->ergebnis_index(zeile.row()));
        // selectedRows gives no promise about order, so the indexes are sorted by the row they are
        // shown in. Each came from a row, so _zeile finds all of them.
        std::sort(indizes.begin(), indizes.end(),
                  [this](std::size_t a, std::size_t b) { return _zeile(a) < _zeile(b); });
    }
    if (indizes.size() < 2) return;
    stapel_->setCurrentWidget(vergleich_);
    // The list of indexes is moved away and must not be used after this call. The selected shot
    // goes along as the one to start on.
    vergleich_->zeigen(std::move(indizes), beste, *gewaehlt_);
    vergleich_->setFocus();
}

// Searches row by row, the reverse of ergebnis_index.
int CullingTab::_zeile(std::size_t index) const {
    for (int z = 0; z < modell_->rowCount(); ++z)
        if (modell_->ergebnis_index(z) == index) return z;
    return -1;
}

// Runs on every change of the field's text, so also on each key typed. Adding a slash to the end
// still names the same folder and keeps the results; any other text clears model, preview and
// selection together.
void CullingTab::_ordner_geaendert() {
    const auto& ordner = modell_->ordner();
    if (ordner && einstellungen_->nennt_ordner(*ordner)) return;
    modell_->leeren();
    vorschau_->leeren();
    gewaehlt_.reset();
}

// Everything that can refuse a run comes before starten: a run under way, an invalid folder, a
// missing model, no shots. The old results are only cleared by the gestartet signal.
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
    // Collected on the calling thread, before the run starts, so an empty folder is reported
    // without touching the list.
    auftrag.aufnahmen = culling::aufnahmen_sammeln(*ordner, auftrag.einstellungen);
    if (auftrag.aufnahmen.empty()) {
        dienste_.information(window(), QT("a_ordner_titel"), QT("a_keine_bilder"));
        return;
    }
    auftrag.speicher = speicher_;
    // These three describe the run to come and must be set before starten, since the slot on
    // gestartet already reads the folder. Rule changes from before now are part of the job, so the
    // flag starts out false.
    lauf_ordner_ = *ordner;
    lauf_augen_ = auftrag.einstellungen.schwellen.augen_pruefen;
    regeln_geaendert_ = false;
    lauf_->starten(std::move(auftrag));
}

void CullingTab::lauf_abbrechen() { lauf_->abbrechen(); }

// The advance setting belongs to the filter bar, all others to the settings widget; a new
// preference has to be added here and in vorlieben_setzen if it lives outside the latter.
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
