/*
 * Feeds a table view from a collection without copying its entries. A refill stores the positions
 * of the given entries as the basic order, and sorting derives the row order from that basis
 * without changing it. Cells are computed on request: the row leads to a position, the position to
 * the entry, and the entry to text, colour, icon or tip. Row order, sort column, key date and
 * language are shared state, so they change only between the signals that tell the view about a
 * reset or a new layout.
 */
#include "kadrona/models_tab/modell_liste.h"

#include <QApplication>
#include <QColor>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "models_db/datum.h"
#include "models_db/eintrag.h"
#include "models_db/regeln.h"
#include "models_db/suche.h"

namespace kadrona {

// The icon comes from the application's style, so the QApplication must exist before a list is
// built.
ModellListe::ModellListe(const models_db::Sammlung& sammlung, QObject* eltern)
    : QAbstractTableModel(eltern),
      sammlung_(sammlung),
      warnung_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)) {}

void ModellListe::neu_fuellen(const std::vector<const models_db::Eintrag*>& eintraege,
                              std::string stichtag, std::string sprache) {
    beginResetModel();
    // Each pointer must point into the collection's own storage, because its distance from the
    // first element becomes the position: a pointer to the third entry gives 2. A pointer to a
    // copy would give a meaningless number.
    const models_db::Eintrag* anfang = sammlung_.eintraege().data();
    grundordnung_.clear();
    grundordnung_.reserve(eintraege.size());
    for (const auto* e : eintraege) grundordnung_.push_back(static_cast<std::size_t>(e - anfang));
    stichtag_ = std::move(stichtag);
    sprache_ = std::move(sprache);
    // Runs after the language is set, since the kind column sorts by its translated labels. A sort
    // column chosen earlier stays in force across refills.
    _ordnen();
    endResetModel();
}

void ModellListe::sort(int spalte, Qt::SortOrder ordnung) {
    // Must come before the persistent indexes are read, because listeners may still create some in
    // answer to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList alt = persistentIndexList();
    // Remembers which position each persistent index stood for, as row numbers lose their meaning
    // once the rows are reordered.
    std::vector<std::size_t> vorher;
    vorher.reserve(static_cast<std::size_t>(alt.size()));
    for (const QModelIndex& index : alt)
        vorher.push_back(zeilen_[static_cast<std::size_t>(index.row())]);
    // Any column outside the table counts as -1, which brings back the order given at the refill.
    sortierspalte_ = spalte >= 0 && spalte < SPALTEN ? spalte : -1;
    sortierordnung_ = ordnung;
    _ordnen();
    QModelIndexList neu;
    for (qsizetype i = 0; i < alt.size(); ++i) {
        // The search finds its position, because sorting only rearranges the same set. With rows
        // {4, 1, 7} and row 0 selected, position 4 is remembered; if the new order is {1, 7, 4},
        // the selection moves to row 2.
        const auto it =
            std::find(zeilen_.begin(), zeilen_.end(), vorher[static_cast<std::size_t>(i)]);
        neu << index(static_cast<int>(it - zeilen_.begin()), alt[i].column());
    }
    changePersistentIndexList(alt, neu);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ModellListe::_ordnen() {
    // Starts from the given order and not from the last sorted one, so earlier sorts leave no
    // trace in how ties fall.
    zeilen_ = grundordnung_;
    if (sortierspalte_ < 0) return;
    const auto& eintraege = sammlung_.eintraege();
    // Texts compare as people read them; status in the order a request goes through. Empty
    // places and follow-ups go last either way.
    auto schluessel = [&](std::size_t position) -> std::pair<QString, int> {
        // A position past the end of the collection gets the empty key and sinks to the bottom.
        if (position >= eintraege.size()) return {QString(), 0};
        const models_db::Eintrag& e = eintraege[position];
        switch (sortierspalte_) {
            case NAME:
                return {q(models_db::anzeigename(e)), 0};
            case STATUS: {
                const auto& liste = models_db::STATUS_LISTE;
                // The text is the same for each status, so only the number decides; it is not
                // empty, which keeps the row out of the group that goes last. A status not in the
                // list gets the list's size and so ranks after the known ones.
                return {QString("x"),
                        static_cast<int>(std::find(liste.begin(), liste.end(), e.status) -
                                         liste.begin())};
            }
            case ART:
                return {q(models_db::art_label(e.art, sprache_)), 0};
            case ORT:
                return {q(e.ort), 0};
            case WV:
                // Every stored follow-up is ISO: as YYYYMMDD it compares as a number.
                if (e.wiedervorlage.empty()) return {QString(), 0};
                // For example 2024-03-15 becomes 20240315, which fits an int and orders by year,
                // month and day.
                return {QString("x"), q(e.wiedervorlage).remove('-').left(8).toInt()};
            default:
                return {QString("x"), 0};
        }
    };
    std::vector<std::pair<QString, int>> werte;
    werte.reserve(zeilen_.size());
    // Keys are computed once per row, not in each comparison, and werte stays parallel to zeilen_
    // while only the indexes in reihe are sorted.
    for (std::size_t position : zeilen_) werte.push_back(schluessel(position));
    std::vector<std::size_t> reihe(zeilen_.size());
    for (std::size_t i = 0; i < reihe.size(); ++i) reihe[i] = i;
    const bool absteigend = sortierordnung_ == Qt::DescendingOrder;
    std::stable_sort(reihe.begin(), reihe.end(), [&](std::size_t a, std::size_t b) {
        const auto& [ta, na] = werte[a];
        const auto& [tb, nb] = werte[b];
        // Decided before the direction is looked at, so empty keys stay last in descending order
        // too.
        if (ta.isEmpty() != tb.isEmpty()) return tb.isEmpty();
        const int vergleich = na != nb ? (na < nb ? -1 : 1) : QString::localeAwareCompare(ta, tb);
        // Descending asks for "greater" instead of reversing the result, so equal rows keep the
        // given order in both directions.
        return absteigend ? vergleich > 0 : vergleich < 0;
    });
    std::vector<std::size_t> sortiert;
    sortiert.reserve(reihe.size());
    for (std::size_t i : reihe) sortiert.push_back(zeilen_[i]);
    zeilen_ = std::move(sortiert);
}

void ModellListe::ueberschriften_setzen(const QStringList& ueberschriften) {
    ueberschriften_ = ueberschriften;
    emit headerDataChanged(Qt::Horizontal, 0, SPALTEN - 1);
}

const models_db::Eintrag* ModellListe::eintrag(int zeile) const {
    if (zeile < 0 || static_cast<std::size_t>(zeile) >= zeilen_.size()) return nullptr;
    std::size_t position = zeilen_[static_cast<std::size_t>(zeile)];
    // The row can be valid while its position is not, when the collection has shrunk since the
    // last refill.
    if (position >= sammlung_.eintraege().size()) return nullptr;
    return &sammlung_.eintraege()[position];
}

int ModellListe::zeile_von(long long id) const {
    for (int i = 0; i < rowCount(); ++i)
        if (const auto* e = eintrag(i); e && e->id == id) return i;
    return -1;
}

int ModellListe::rowCount(const QModelIndex& eltern) const {
    // The table is flat: a valid parent is a cell, and cells have no child rows.
    return eltern.isValid() ? 0 : static_cast<int>(zeilen_.size());
}

int ModellListe::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : SPALTEN;
}

QVariant ModellListe::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid()) return {};
    const models_db::Eintrag* e = eintrag(index.row());
    if (!e) return {};
    switch (rolle) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case NAME:
                    return q(models_db::anzeigename(*e));
                case STATUS:
                    return q(models_db::status_label(e->status, sprache_));
                case ART:
                    return q(models_db::art_label(e->art, sprache_));
                case ORT:
                    return q(e->ort);
                case WV:
                    return q(models_db::iso_zu_deutsch(e->wiedervorlage));
                default:
                    return {};
            }
        case Qt::ForegroundRole:
            // Finished comes first: a finished entry is grey whatever its follow-up date.
            if (models_db::ist_erledigt(e->status)) return QColor(FARBE_ERLEDIGT);
            if (models_db::ist_faellig(*e, stichtag_)) return QColor(FARBE_FAELLIG);
            return {};
        case Qt::DecorationRole:
            // The icon stands only beside the name, while the tip below answers for any column of
            // the row.
            if (index.column() == NAME && models_db::einwilligung_pruefen(*e)) return warnung_;
            return {};
        case Qt::ToolTipRole:
            // Texts follow the language of the moment; the list refills at a switch anyway.
            if (const auto luecke = models_db::einwilligung_pruefen(*e))
                return QT("ew_tip", {{"was", einwilligung_was(luecke)}});
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == WV) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant ModellListe::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    if (richtung != Qt::Horizontal || abschnitt < 0 || abschnitt >= SPALTEN) return {};
    // Until headings are set the list is empty, and the header then gets no text.
    if (rolle == Qt::DisplayRole)
        return abschnitt < ueberschriften_.size() ? ueberschriften_[abschnitt] : QVariant();
    if (rolle == Qt::TextAlignmentRole && abschnitt == WV)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

}  // namespace kadrona
