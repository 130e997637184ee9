/*
 * Mirrors the rows of an ErgebnisModell as a horizontal strip of pictures. The view asks the model
 * for a thumbnail; a miss returns nothing and starts a pool job, whose result comes back as a
 * queued call to the GUI thread, is stored under the file's path and repaints the rows showing it.
 * The picture and request tables are touched only on the GUI thread, so they need no lock.
 * neu_lesen has to follow each change of the list's rows, since the row count is held here between
 * resets.
 */
#include "kadrona/culling_tab/filmstreifen.h"

#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "culling/speicher/miniaturen.h"
#include "kadrona/culling_tab/ergebnis_modell.h"
#include "kadrona/gui_gemeinsam.h"
#include "texte/texte.h"

namespace kadrona {

namespace {

constexpr int ZELLE_BREITE = 100;
constexpr int ZELLE_HOEHE = FILMSTREIFEN_HOEHE + 8;

QString name_von(const std::filesystem::path& pfad) {
    return QString::fromStdString(texte::pfad_text(pfad));
}

// Paints a cell in layers: background, thumbnail, reject frame with its X, star. The mark and the
// star are tested separately, so a shot can carry both.
class FilmDelegat : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {ZELLE_BREITE, ZELLE_HOEHE};
    }

    void paint(QPainter* maler, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        maler->save();
        const QRect zelle = option.rect.adjusted(2, 2, -2, -2);
        const bool aktuell = option.state & QStyle::State_Selected;
        maler->fillRect(zelle, QColor(aktuell ? "#3daee9" : FARBE_VORSCHAU));
        const QPixmap bild = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!bild.isNull()) {
            // The thumbnail is fitted into the cell without distortion. A cell of 100 x 72 shrinks
            // to 96 x 68, less 6 leaves 90 x 62, so a 96 x 64 thumbnail is drawn at 90 x 60.
            const QSize g = bild.size().scaled(zelle.size() - QSize(6, 6), Qt::KeepAspectRatio);
            const QRect ziel(zelle.center() - QPoint(g.width() / 2, g.height() / 2), g);
            maler->drawPixmap(ziel, bild);
        }
        if (index.data(FilmModell::Markiert).toBool()) {
            maler->setPen(QPen(QColor(FARBE_RAUS), 3));
            maler->drawRect(zelle.adjusted(1, 1, -2, -2));
            maler->setPen(Qt::white);
            QFont fett = maler->font();
            fett.setBold(true);
            maler->setFont(fett);
            const QRect marke(zelle.topLeft() + QPoint(4, 3), QSize(16, 16));
            maler->fillRect(marke, QColor(FARBE_RAUS));
            maler->drawText(marke, Qt::AlignCenter, "X");
        }
        if (index.data(FilmModell::Beste).toBool()) {
            maler->setPen(QColor(FARBE_BOX));
            QFont gross = maler->font();
            gross.setPixelSize(18);
            maler->setFont(gross);
            maler->drawText(zelle.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignTop,
                            QString::fromUtf8("★"));
        }
        // Pen and font go back to what they were, as the view uses the same painter for the next
        // cell.
        maler->restore();
    }
};

}  // namespace

FilmModell::FilmModell(const ErgebnisModell& ergebnisse, std::filesystem::path miniaturen,
                       QObject* eltern)
    : QAbstractListModel(eltern),
      ergebnisse_(ergebnisse),
      miniaturen_(std::make_shared<culling::Miniaturen>(std::move(miniaturen))) {
    pool_.setMaxThreadCount(2);
    // The cache is held to its bound once per start, in the background.
    pool_.start([miniaturen = miniaturen_] { miniaturen->begrenzen(); });
}

// Jobs not yet started are dropped and running ones awaited, because they use the bare pointer to
// this model. Calls they have already queued are discarded by Qt together with the object.
FilmModell::~FilmModell() {
    pool_.clear();
    pool_.waitForDone();
}

void FilmModell::neu_lesen() {
    beginResetModel();
    zeilen_ = ergebnisse_.rowCount();
    // What nothing shows any more goes; the rest is kept for the refill after a mark.
    if (zeilen_ == 0) {
        pool_.clear();
        bilder_.clear();
        // Must be emptied along with the pool: a dropped job never delivers, so its name would
        // stay here and _anfordern would refuse that shot from then on.
        unterwegs_.clear();
    }
    endResetModel();
}

int FilmModell::rowCount(const QModelIndex& eltern) const {
    // The list can shrink before neu_lesen is called; the smaller count keeps data from asking for
    // a row that is gone. With 20 rows held here and 0 in the list, the answer is 0.
    return eltern.isValid() ? 0 : std::min(zeilen_, ergebnisse_.rowCount());
}

QVariant FilmModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const std::size_t i = ergebnisse_.ergebnis_index(index.row());
    const culling::Bewertung& b = ergebnisse_.bewertungen()[i];
    switch (rolle) {
        case Qt::DecorationRole: {
            const auto it = bilder_.constFind(name_von(b.aufnahme.bild));
            if (it != bilder_.constEnd()) return it.value();
            // The cell stays empty for now; dataChanged makes the view ask again once the picture
            // is there.
            _anfordern(b.aufnahme.bild);
            return {};
        }
        case Qt::ToolTipRole:
            return ErgebnisModell::dateiname(b);
        case Markiert:
            return ergebnisse_.markiert(i);
        case Beste:
            return b.serie_beste;
        case Index:
            return static_cast<qulonglong>(i);
        default:
            return {};
    }
}

// Starts at most one job per file at a time: the view asks again at each repaint, and the name in
// unterwegs_ stops the repeats until the result arrives. The counter passed as priority makes the
// pool take the newest waiting request first, so request 12 goes ahead of a waiting request 3.
void FilmModell::_anfordern(const std::filesystem::path& bild) const {
    const QString name = name_von(bild);
    if (unterwegs_.contains(name)) return;
    unterwegs_.insert(name);
    QPointer<const FilmModell> ich(this);
    auto* selbst = const_cast<FilmModell*>(this);
    pool_.start(
        [ich, selbst, name, bild, miniaturen = miniaturen_] {
            QImage klein;
            const auto geholt = miniaturen->holen(bild);
            if (geholt && geholt.wert().type() == CV_8UC3 && !geholt.wert().empty()) {
                const cv::Mat& rgb = geholt.wert();
                klein = QImage(rgb.data, rgb.cols, rgb.rows, static_cast<qsizetype>(rgb.step),
                               QImage::Format_RGB888)
                            .scaledToHeight(FILMSTREIFEN_HOEHE, Qt::SmoothTransformation);
            }
            // Back to the GUI thread, where QPixmap may be made and the tables changed. The model
            // still exists at this point, since its destructor waits for this job.
            QMetaObject::invokeMethod(
                selbst,
                [ich, selbst, name, klein = std::move(klein)] {
                    if (!ich) return;
                    selbst->unterwegs_.remove(name);
                    // A shot without a thumbnail keeps an empty one: it is not asked again.
                    selbst->bilder_.insert(name, QPixmap::fromImage(klein));
                    // The rows may have been rebuilt while the job ran, so they are looked up by
                    // name now instead of being remembered from the request. If no row shows the
                    // file, the picture is just kept.
                    for (int z = 0; z < selbst->rowCount(); ++z) {
                        const auto i = selbst->ergebnisse_.ergebnis_index(z);
                        if (name_von(selbst->ergebnisse_.bewertungen()[i].aufnahme.bild) != name)
                            continue;
                        const QModelIndex stelle = selbst->index(z);
                        emit selbst->dataChanged(stelle, stelle, {Qt::DecorationRole});
                    }
                },
                Qt::QueuedConnection);
        },
        ++vorrang_);
}

Filmstreifen::Filmstreifen(const ErgebnisModell& ergebnisse, std::filesystem::path miniaturen,
                           QWidget* eltern)
    : QListView(eltern) {
    setObjectName("filmstreifen");
    film_ = new FilmModell(ergebnisse, std::move(miniaturen), this);
    setModel(film_);
    setItemDelegate(new FilmDelegat(this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setSpacing(0);
    // Height for one row of cells plus the horizontal scroll bar, so that the bar does not cover
    // the thumbnails.
    setFixedHeight(ZELLE_HOEHE + 4 + horizontalScrollBar()->sizeHint().height());
    setStyleSheet(QString("QListView { background: %1; }").arg(FARBE_VORSCHAU));
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Hands on the index of the result, not the row: under a filter the two differ.
        emit ergebnis_gewaehlt(index.data(FilmModell::Index).toULongLong());
    });
}

// Searches the rows for the result, since filter and order separate row from index. When no row
// shows it, the current cell stays as it was. Setting the current index does not emit clicked, so
// ergebnis_gewaehlt is not sent back to the list.
void Filmstreifen::ergebnis_zeigen(std::size_t index) {
    for (int z = 0; z < film_->rowCount(); ++z) {
        const QModelIndex stelle = film_->index(z);
        if (stelle.data(FilmModell::Index).toULongLong() != index) continue;
        setCurrentIndex(stelle);
        scrollTo(stelle);
        return;
    }
}

}  // namespace kadrona
