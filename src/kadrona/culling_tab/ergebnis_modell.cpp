#include "kadrona/culling_tab/ergebnis_modell.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <utility>

#include "culling/aufnahme.h"
#include "culling/serien.h"
#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "texte/texte.h"

namespace kadrona {

ErgebnisModell::ErgebnisModell(QObject* eltern) : QAbstractTableModel(eltern) {
    setObjectName("ergebnis_modell");
    _sprache_anwenden();
    beim_sprachwechsel(this, [this] { _sprache_anwenden(); });
}

void ErgebnisModell::_sprache_anwenden() {
    ueberschriften_ = {QT("sp_marke"),   QT("sp_datei"), QT("sp_schaerfe"),
                       QT("sp_gesicht"), QT("sp_serie"), QT("sp_befund")};
    emit headerDataChanged(Qt::Horizontal, 0, SPALTEN - 1);
    // The findings keep the language of their run; "in Ordnung" and the summary follow.
    if (!bewertungen_.empty()) fuellen();
}

void ErgebnisModell::ergebnisse_setzen(std::vector<culling::Bewertung> bewertungen,
                                       std::filesystem::path ordner) {
    bewertungen_ = std::move(bewertungen);
    ordner_ = std::move(ordner);
    markiert_.assign(bewertungen_.size(), false);
    for (std::size_t i = 0; i < bewertungen_.size(); ++i)
        markiert_[i] = bewertungen_[i].aussortieren;
}

void ErgebnisModell::umschalten(const std::vector<int>& zeilen) {
    for (int zeile : zeilen) {
        if (zeile < 0 || static_cast<std::size_t>(zeile) >= reihenfolge_.size()) continue;
        const std::size_t i = reihenfolge_[static_cast<std::size_t>(zeile)];
        if (i < markiert_.size()) markiert_[i] = !markiert_[i];
    }
}

long long ErgebnisModell::anzahl_markiert() const {
    return std::count(markiert_.begin(), markiert_.end(), true);
}

std::vector<std::size_t> ErgebnisModell::markierte() const {
    std::vector<std::size_t> indizes;
    for (std::size_t i = 0; i < markiert_.size(); ++i)
        if (markiert_[i]) indizes.push_back(i);
    return indizes;
}

std::vector<culling::Bewertung> ErgebnisModell::als_raus_uebernehmen(
    const std::vector<std::size_t>& zeilen) {
    std::vector<culling::Bewertung> raus;
    raus.reserve(zeilen.size());
    for (std::size_t i : zeilen) {
        if (i >= bewertungen_.size()) continue;
        bewertungen_[i].aussortieren = true;
        raus.push_back(bewertungen_[i]);
    }
    return raus;
}

ErgebnisModell::Zeile ErgebnisModell::_zeile_bauen(const culling::Bewertung& b, bool markiert,
                                                   const QString& in_ordnung) {
    Zeile z;
    z.zellen[MARKE] = markiert ? QStringLiteral("X") : QString();
    z.zellen[DATEI] = dateiname(b);
    z.zellen[SCHAERFE] = QString::fromStdString(texte::fest(b.werte.schaerfe(), 0));
    z.zellen[GESICHT] =
        b.werte.gesichter == 0 ? QStringLiteral("-") : QString::number(b.werte.gesichter);
    if (b.serie > 0)
        z.zellen[SERIE] = b.serie_beste ? QString::number(b.serie) + QStringLiteral(" \u2605")
                                        : QString::number(b.serie);
    z.zellen[GRUND] = befund(b, in_ordnung);
    if (b.werte.hat_fehler())
        z.tag = Tag::Fehler;
    else if (markiert)
        z.tag = Tag::Raus;
    return z;
}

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

void ErgebnisModell::fuellen() {
    std::vector<Zeile> neu;
    neu.reserve(bewertungen_.size());
    const QString in_ordnung = QT("a_in_ordnung");
    // The frames of a series together: a row shows the result reihenfolge_ names for it.
    std::vector<std::size_t> reihenfolge = culling::anzeige_reihenfolge(bewertungen_);
    for (std::size_t i : reihenfolge)
        neu.push_back(_zeile_bauen(bewertungen_[i], markiert(i), in_ordnung));
    gelistet_ = true;
    if (neu.size() == zeilen_.size() && !neu.empty()) {
        zeilen_ = std::move(neu);
        reihenfolge_ = std::move(reihenfolge);
        emit dataChanged(index(0, 0), index(rowCount() - 1, SPALTEN - 1));
    } else {
        beginResetModel();
        zeilen_ = std::move(neu);
        reihenfolge_ = std::move(reihenfolge);
        endResetModel();
    }
    emit gefuellt();
}

QString ErgebnisModell::zusammenfassung() const {
    if (!gelistet_) return {};
    const auto gesamt = static_cast<long long>(bewertungen_.size());
    const long long raus = anzahl_markiert();
    const auto serien = static_cast<long long>(culling::serien_anzahl(bewertungen_));
    // Without series the line reads as it always did.
    if (serien == 0) return QT("a_ergebnis", {{"gesamt", gesamt}, {"raus", raus}});
    return QT("a_ergebnis_serien", {{"gesamt", gesamt}, {"raus", raus}, {"serien", serien}});
}

void ErgebnisModell::leeren() {
    beginResetModel();
    bewertungen_.clear();
    ordner_.reset();
    markiert_.clear();
    zeilen_.clear();
    reihenfolge_.clear();
    endResetModel();
    gelistet_ = false;
    emit gefuellt();
}

int ErgebnisModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(zeilen_.size());
}

int ErgebnisModell::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : SPALTEN;
}

QVariant ErgebnisModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= SPALTEN) return {};
    const Zeile& z = zeilen_[static_cast<size_t>(index.row())];
    switch (rolle) {
        case Qt::DisplayRole:
            return z.zellen[static_cast<size_t>(index.column())];
        case Qt::ToolTipRole:
            // A finding or a name wider than its column is read here in full.
            if (index.column() == GRUND || index.column() == DATEI)
                return z.zellen[static_cast<size_t>(index.column())];
            return {};
        case Qt::ForegroundRole:
            if (z.tag == Tag::Fehler) return QBrush(QColor(FARBE_ERLEDIGT));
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
