// The shots as a strip of thumbnails under the list and the preview, in the list's row order,
// marks and the series' best frame drawn on them. Thumbnails come from the on-disk cache
// (culling::Miniaturen), made off the GUI thread, the ones asked for last (the visible ones)
// first. A click selects the shot in the list.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>
#include <cstddef>
#include <filesystem>
#include <memory>

namespace culling {
class Miniaturen;
}

namespace kadrona {

class ErgebnisModell;

inline constexpr int FILMSTREIFEN_HOEHE = 64;  // of a thumbnail as shown

class FilmModell : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Rolle { Markiert = Qt::UserRole + 1, Beste, Index };

    // miniaturen: the cache folder.
    FilmModell(const ErgebnisModell& ergebnisse, std::filesystem::path miniaturen, QObject* eltern);
    ~FilmModell() override;

    // The rows again, as the list has them now.
    void neu_lesen();
    // Thumbnails there or under way.
    int geladen() const { return static_cast<int>(bilder_.size()); }

    int rowCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;

  private:
    void _anfordern(const std::filesystem::path& bild) const;

    const ErgebnisModell& ergebnisse_;
    std::shared_ptr<culling::Miniaturen> miniaturen_;
    mutable QThreadPool pool_;
    mutable QHash<QString, QPixmap> bilder_;
    mutable QSet<QString> unterwegs_;
    // The later a thumbnail is asked for, the sooner it is made.
    mutable int vorrang_ = 0;
    int zeilen_ = 0;
};

class Filmstreifen : public QListView {
    Q_OBJECT
  public:
    Filmstreifen(const ErgebnisModell& ergebnisse, std::filesystem::path miniaturen,
                 QWidget* eltern);

    // Follows the list: this result is the current one.
    void ergebnis_zeigen(std::size_t index);
    FilmModell* film() const { return film_; }

  signals:
    void ergebnis_gewaehlt(std::size_t index);

  private:
    FilmModell* film_ = nullptr;
};

}  // namespace kadrona
