/*
 * Holds the results of a check and presents them as table rows. The results keep their own
 * indices, reihenfolge_ names the result behind each row after filtering and ordering, and zeilen_
 * holds the finished cells that data() hands out. A run goes from lauf_beginnen through
 * vorlaeufig_anfuegen to ergebnis_setzen. These last two, new verdicts and decisions change the
 * results alone, so fuellen must follow before the view shows them.
 */
#include "kadrona/culling_tab/ergebnis_modell.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>
#include <utility>

#include "culling/aufnahmen/aufnahme.h"
#include "culling/urteil/serien.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

ErgebnisModell::ErgebnisModell(QObject* eltern) : QAbstractTableModel(eltern) {
    setObjectName("ergebnis_modell");
    _sprache_anwenden();
    beim_sprachwechsel(this, [this] { _sprache_anwenden(); });
}

// The headings stand in column order, as headerData picks them by section number. Rows hold
// finished texts, so a language change has to rebuild them.
void ErgebnisModell::_sprache_anwenden() {
    ueberschriften_ = {QT("sp_marke"),    QT("sp_hand"),    QT("sp_datei"),
                       QT("sp_schaerfe"), QT("sp_gesicht"), QT("sp_serie"),
                       QT("sp_sterne"),   QT("sp_farbe"),   QT("sp_befund")};
    fremd_tipp_ = QT("a_fremd_tipp");
    emit headerDataChanged(Qt::Horizontal, 0, SPALTEN - 1);
    // The findings keep the language of their run; "in Ordnung" and the summary follow.
    if (!bewertungen().empty()) fuellen();
}

// The rows still belong to the old results until fuellen is called. Clearing vorlaeufig_ first
// lets that refill show findings and sharpness shares.
void ErgebnisModell::ergebnis_setzen(culling::Pruefergebnis ergebnis,
                                     std::filesystem::path ordner) {
    ergebnis_ = std::move(ergebnis);
    ordner_ = std::move(ordner);
    vorlaeufig_ = false;
}

// leeren resets the folder and the provisional flag, so both are set after it.
void ErgebnisModell::lauf_beginnen(std::filesystem::path ordner) {
    leeren();
    ordner_ = std::move(ordner);
    vorlaeufig_ = true;
}

// Batches that arrive when no run is going are dropped, so they cannot mix with final results.
// Appending leaves the indices of earlier results valid.
void ErgebnisModell::vorlaeufig_anfuegen(const std::vector<culling::Bewertung>& vorlaeufige) {
    if (!vorlaeufig_) return;
    for (const culling::Bewertung& b : vorlaeufige) {
        ergebnis_.bewertungen.push_back(b);
        // No verdict yet: unmarked until the photographer decides.
        culling::Bewertung& neu = ergebnis_.bewertungen.back();
        // Both flags have to go: entscheidung_setzen falls back to the automatic one when a
        // decision is open, which would bring the mark back.
        neu.aussortieren = neu.automatisch_aussortieren = false;
    }
}

// Provisional results carry no verdict yet, so there is nothing to judge again until the run's
// result is set.
void ErgebnisModell::neu_urteilen(const culling::Schwellen& schwellen) {
    if (vorlaeufig_ || bewertungen().empty()) return;
    culling::neu_urteilen(ergebnis_, schwellen);
}

// The mark follows from the decision, and the automatic verdict is kept beside it. A shot rejected
// automatically and then kept by hand loses its mark; set back to Offen, it is marked again.
void ErgebnisModell::entscheidung_setzen(std::size_t index, const culling::Entscheidung& e) {
    if (index >= bewertungen().size()) return;
    culling::Bewertung& b = ergebnis_.bewertungen[index];
    b.entscheidung = e;
    b.aussortieren = e.wahl == culling::Wahl::Offen ? b.automatisch_aussortieren
                                                    : e.wahl == culling::Wahl::Aussortieren;
}

// Searches all results from the front by main file, so a shot hidden by the filter is found too.
std::optional<std::size_t> ErgebnisModell::index_von(const std::filesystem::path& bild) const {
    for (std::size_t i = 0; i < bewertungen().size(); ++i)
        if (bewertungen()[i].aufnahme.bild == bild) return i;
    return std::nullopt;
}

long long ErgebnisModell::anzahl_markiert() const {
    return std::count_if(bewertungen().begin(), bewertungen().end(),
                         [](const culling::Bewertung& b) { return b.aussortieren; });
}

// Covers marked results the filter hides, in result order rather than row order.
std::vector<std::size_t> ErgebnisModell::markierte() const {
    std::vector<std::size_t> indizes;
    for (std::size_t i = 0; i < bewertungen().size(); ++i)
        if (bewertungen()[i].aussortieren) indizes.push_back(i);
    return indizes;
}

// The numbers are result indices, not table rows, and those out of range are skipped: {0, 9} with
// 5 results returns one entry. The returned copies stay usable when the model is cleared. The
// decision itself is untouched, so a later entscheidung_setzen works out the mark anew.
std::vector<culling::Bewertung> ErgebnisModell::als_raus_uebernehmen(
    const std::vector<std::size_t>& zeilen) {
    std::vector<culling::Bewertung> raus;
    raus.reserve(zeilen.size());
    for (std::size_t i : zeilen) {
        if (i >= bewertungen().size()) continue;
        ergebnis_.bewertungen[i].aussortieren = true;
        raus.push_back(ergebnis_.bewertungen[i]);
    }
    return raus;
}

// Looks up the row by its result: with reihenfolge_ {4, 0, 2}, result 0 is in row 1, and result 3
// has no row because the filter hides it.
std::optional<int> ErgebnisModell::zeile_von(std::size_t index) const {
    const auto it = std::find(reihenfolge_.begin(), reihenfolge_.end(), index);
    if (it == reihenfolge_.end()) return std::nullopt;
    return static_cast<int>(it - reihenfolge_.begin());
}

// The own rating wins as soon as it is set, even at 0: own 0 against 3 from the sidecar gives 0
// and is not foreign. Without an own rating the 3 is used and reported as foreign.
std::optional<int> ErgebnisModell::sterne(const culling::Bewertung& b, bool* fremd) {
    if (fremd) *fremd = !b.entscheidung.sterne && b.fremd.sterne;
    return b.entscheidung.sterne ? b.entscheidung.sterne : b.fremd.sterne;
}

// Unlike the stars, an own Keine counts as no choice, so the sidecar's colour shows through.
culling::Farbe ErgebnisModell::farbe(const culling::Bewertung& b, bool* fremd) {
    const bool eigen = b.entscheidung.farbe != culling::Farbe::Keine;
    if (fremd) *fremd = !eigen && b.fremd.farbe != culling::Farbe::Keine;
    return eigen ? b.entscheidung.farbe : b.fremd.farbe;
}

ErgebnisModell::Zeile ErgebnisModell::_zeile_bauen(const culling::Bewertung& b,
                                                   const Texte& texte) const {
    Zeile z;
    z.zellen[MARKE] = b.aussortieren ? QStringLiteral("X") : QString();
    if (b.entscheidung.wahl != culling::Wahl::Offen) z.zellen[HAND] = texte.hand;
    z.zellen[DATEI] = dateiname(b);
    // A sharpness of 120 against a median of 200 passes 0.6 as the share. It is left out during a
    // run, for results with an error, and for a median of 0, which could not be divided by.
    z.zellen[SCHAERFE] = QString::fromStdString(texte::fest(b.werte.schaerfe(), 0));
    // The share of the reference the verdict compared against makes the number readable.
    if (!vorlaeufig_ && !b.werte.hat_fehler() && ergebnis_.median > 0.0)
        z.zellen[SCHAERFE] += QStringLiteral("  ") +
                              QT("a_anteil", {{"anteil", b.werte.schaerfe() / ergebnis_.median}});
    z.zellen[GESICHT] =
        b.werte.gesichter == 0 ? QStringLiteral("-") : QString::number(b.werte.gesichter);
    if (b.serie > 0)
        z.zellen[SERIE] = b.serie_beste ? QString::number(b.serie) + QStringLiteral(" \u2605")
                                        : QString::number(b.serie);
    bool sterne_fremd = false, farbe_fremd = false;
    // A rating of 0 leaves the cell empty, just like no rating.
    if (const auto n = sterne(b, &sterne_fremd); n && *n > 0)
        z.zellen[STERNE] = QString::number(*n) + QStringLiteral(" \u2605");
    z.farbe = farbe(b, &farbe_fremd);
    if (const auto text = texte.farben.find(z.farbe); text != texte.farben.end())
        z.zellen[FARBE] = text->second;
    z.fremd = sterne_fremd || farbe_fremd;
    z.zellen[GRUND] = vorlaeufig_ ? texte.vorlaeufig : befund(b, texte.in_ordnung);
    // An error outranks the mark: a marked result that failed to measure is coloured as an error,
    // while its X stays.
    if (b.werte.hat_fehler())
        z.tag = Tag::Fehler;
    else if (b.aussortieren)
        z.tag = Tag::Raus;
    return z;
}

// Reasons come before hints, joined by commas, in the language stored with the result. The text
// passed in stands for a result that has neither.
QString ErgebnisModell::befund(const culling::Bewertung& b, const QString& in_ordnung) {
    std::string text;
    for (const auto* liste : {&b.gruende, &b.hinweise})
        for (const auto& teil : *liste) {
            if (!text.empty()) text += ", ";
            text += culling::befund_text(teil, b.sprache);
        }
    return text.empty() ? in_ordnung : QString::fromStdString(text);
}

QString ErgebnisModell::dateiname(const culling::Bewertung& b) {
    QString name = QString::fromStdString(b.aufnahme.name());
    // A RAW without a JPEG is the main file itself: its name says so already.
    if (!culling::ist_raw(b.aufnahme.bild) &&
        std::any_of(b.aufnahme.partner.begin(), b.aufnahme.partner.end(),
                    [](const auto& pfad) { return culling::ist_raw(pfad); }))
        name += QStringLiteral("  +RAW");
    return name;
}

// Stars are a minimum and unrated counts as 0: a filter of 3 lets 3 and 4 through but not 2. A
// colour has to match exactly. Both look at the effective value, so ratings and colours from a
// sidecar count as well.
bool ErgebnisModell::_zeigt(const culling::Bewertung& b, const Ergebnisfilter& f) const {
    using Art = Ergebnisfilter::Art;
    switch (f.art) {
        case Art::Alle:
            return true;
        case Art::Markiert:
            return b.aussortieren;
        case Art::Unmarkiert:
            return !b.aussortieren;
        case Art::Offen:
            return b.entscheidung.wahl == culling::Wahl::Offen;
        case Art::Beste:
            return b.serie_beste;
        case Art::Sterne:
            return sterne(b).value_or(0) >= f.sterne;
        case Art::Farbe:
            return farbe(b) == f.farbe;
    }
    return true;
}

// Counts across all results for any filter, without touching the one the list uses.
long long ErgebnisModell::anzahl(const Ergebnisfilter& filter) const {
    return std::count_if(bewertungen().begin(), bewertungen().end(),
                         [&](const culling::Bewertung& b) { return _zeigt(b, filter); });
}

void ErgebnisModell::filter_setzen(const Ergebnisfilter& filter) {
    if (filter == filter_) return;
    filter_ = filter;
    fuellen();
}

// Builds the new rows completely before the model changes. The translated texts are fetched once
// here and shared by all rows.
void ErgebnisModell::fuellen() {
    Texte texte{QT("a_in_ordnung"), QT("a_vorlaeufig"), QT("a_von_hand"), {}};
    for (const culling::Farbeintrag& f : culling::FARBEN) texte.farben[f.farbe] = QT(f.text);
    // The frames of a series together: a row shows the result reihenfolge_ names for it.
    std::vector<std::size_t> reihenfolge;
    for (std::size_t i : culling::anzeige_reihenfolge(bewertungen()))
        if (_zeigt(bewertungen()[i], filter_)) reihenfolge.push_back(i);
    std::vector<Zeile> neu;
    neu.reserve(reihenfolge.size());
    for (std::size_t i : reihenfolge) neu.push_back(_zeile_bauen(bewertungen()[i], texte));
    gelistet_ = true;
    // With the same results in the same rows a dataChanged is enough, and selection and scroll
    // position stay. Under the filter Offen, a shot just decided drops out, the order differs and
    // a reset is needed. An empty list takes the reset as well, since it has no last row to name.
    if (reihenfolge == reihenfolge_ && !neu.empty()) {
        zeilen_ = std::move(neu);
        emit dataChanged(index(0, 0), index(rowCount() - 1, SPALTEN - 1));
    } else {
        // Other results in the rows: the list restores its selection by result.
        beginResetModel();
        // Swapped between begin and end, so that a listener to the coming reset can still
        // translate the old rows.
        zeilen_ = std::move(neu);
        reihenfolge_ = std::move(reihenfolge);
        endResetModel();
    }
    emit gefuellt();
}

// Empty until the list has been filled once since the last clearing. The counts cover all results,
// whatever the filter shows.
QString ErgebnisModell::zusammenfassung() const {
    if (!gelistet_) return {};
    const auto gesamt = static_cast<long long>(bewertungen().size());
    const long long raus = anzahl_markiert();
    const auto serien = static_cast<long long>(culling::serien_anzahl(bewertungen()));
    // Without series the line reads as it always did.
    if (serien == 0) return QT("a_ergebnis", {{"gesamt", gesamt}, {"raus", raus}});
    return QT("a_ergebnis_serien", {{"gesamt", gesamt}, {"raus", raus}, {"serien", serien}});
}

// The filter survives and applies to the next results. gelistet_ drops before gefuellt goes out,
// so a listener asking for the summary gets an empty one.
void ErgebnisModell::leeren() {
    beginResetModel();
    ergebnis_ = {};
    ordner_.reset();
    vorlaeufig_ = false;
    zeilen_.clear();
    reihenfolge_.clear();
    endResetModel();
    gelistet_ = false;
    emit gefuellt();
}

// A flat table: a valid parent has no children. The count is that of the filtered rows, not of the
// results.
int ErgebnisModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(zeilen_.size());
}

int ErgebnisModell::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : SPALTEN;
}

// Reads the prepared rows and never the results, so a repaint between a change and its refill
// still finds matching cells.
QVariant ErgebnisModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= SPALTEN) return {};
    const Zeile& z = zeilen_[static_cast<size_t>(index.row())];
    const bool fremd_spalte = z.fremd && (index.column() == STERNE || index.column() == FARBE);
    switch (rolle) {
        case Qt::DisplayRole:
            return z.zellen[static_cast<size_t>(index.column())];
        case Qt::DecorationRole:
            if (index.column() == FARBE)
                if (const culling::Farbeintrag* f = culling::farbeintrag(z.farbe))
                    return QColor(f->ton.rot, f->ton.gruen, f->ton.blau);
            return {};
        case Qt::ToolTipRole:
            // A finding or a name wider than its column is read here in full.
            if (index.column() == GRUND || index.column() == DATEI)
                return z.zellen[static_cast<size_t>(index.column())];
            if (fremd_spalte) return fremd_tipp_;
            return {};
        case Qt::FontRole:
            // Read from another program's sidecar: shown, not decided here.
            if (fremd_spalte) {
                QFont schrift;
                schrift.setItalic(true);
                return schrift;
            }
            return {};
        case Qt::ForegroundRole:
            // Foreign cells are tested before the mark: in a rejected row they keep the muted
            // colour while the other cells take that of a reject.
            if (z.tag == Tag::Fehler || fremd_spalte) return QBrush(QColor(FARBE_ERLEDIGT));
            if (z.tag == Tag::Raus) return QBrush(QColor(FARBE_RAUS));
            return {};
        case Qt::TextAlignmentRole:
            switch (index.column()) {
                case MARKE:
                case GESICHT:
                    return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
                case SCHAERFE:
                    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
                default:
                    return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            }
        default:
            return {};
    }
}

QVariant ErgebnisModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    if (richtung != Qt::Horizontal || abschnitt < 0 || abschnitt >= SPALTEN) return {};
    if (rolle == Qt::DisplayRole) return ueberschriften_[static_cast<size_t>(abschnitt)];
    return {};
}

}  // namespace kadrona
