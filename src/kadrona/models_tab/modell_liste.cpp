#include "kadrona/models_tab/modell_liste.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

#include "kadrona/gui_gemeinsam.h"
#include "kadrona/texte_ui.h"
#include "models_db/datum.h"
#include "models_db/eintrag.h"
#include "models_db/regeln.h"
#include "models_db/suche.h"

namespace kadrona {

ModellListe::ModellListe(const models_db::Sammlung& sammlung, QObject* eltern)
    : QAbstractTableModel(eltern),
      sammlung_(sammlung),
      warnung_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)) {}

void ModellListe::neu_fuellen(const std::vector<const models_db::Eintrag*>& eintraege,
                              std::string stichtag, std::string sprache) {
    beginResetModel();
    const models_db::Eintrag* anfang = sammlung_.eintraege().data();
    zeilen_.clear();
    zeilen_.reserve(eintraege.size());
    for (const auto* e : eintraege) zeilen_.push_back(static_cast<std::size_t>(e - anfang));
    stichtag_ = std::move(stichtag);
    sprache_ = std::move(sprache);
    endResetModel();
}

void ModellListe::ueberschriften_setzen(const QStringList& ueberschriften) {
    ueberschriften_ = ueberschriften;
    emit headerDataChanged(Qt::Horizontal, 0, SPALTEN - 1);
}

const models_db::Eintrag* ModellListe::eintrag(int zeile) const {
    if (zeile < 0 || static_cast<std::size_t>(zeile) >= zeilen_.size()) return nullptr;
    std::size_t position = zeilen_[static_cast<std::size_t>(zeile)];
    if (position >= sammlung_.eintraege().size()) return nullptr;
    return &sammlung_.eintraege()[position];
}

int ModellListe::zeile_von(long long id) const {
    for (int i = 0; i < rowCount(); ++i)
        if (const auto* e = eintrag(i); e && e->id == id) return i;
    return -1;
}

int ModellListe::rowCount(const QModelIndex& eltern) const {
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
    if (rolle == Qt::DisplayRole)
        return abschnitt < ueberschriften_.size() ? ueberschriften_[abschnitt] : QVariant();
    if (rolle == Qt::TextAlignmentRole && abschnitt == WV)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

}  // namespace kadrona
