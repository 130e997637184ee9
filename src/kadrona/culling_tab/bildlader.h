// Pictures for the preview, decoded on a thread pool of their own and kept in a bounded cache,
// so stepping through a burst finds the next shot ready and the GUI thread never decodes.
#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <filesystem>
#include <list>
#include <optional>

namespace kadrona {

// The longest edge asked of the loader for the full resolution: larger than any picture it takes.
inline constexpr int VOLLE_GROESSE = 1 << 16;
inline constexpr std::int64_t BILDLADER_HOECHSTENS = std::int64_t{256} << 20;

class Bildlader : public QObject {
    Q_OBJECT
  public:
    explicit Bildlader(QObject* eltern, std::int64_t hoechstens = BILDLADER_HOECHSTENS);
    // Waits for the decodes still going: none of them outlives the cache it writes to.
    ~Bildlader() override;

    // The picture fitted into breite x hoehe (VOLLE_GROESSE both: full resolution) when it is
    // cached; a null image when it could not be loaded; no value when it is not there yet.
    std::optional<QImage> nehmen(const std::filesystem::path& pfad, int breite, int hoehe);
    // Decodes it off the GUI thread unless cached or under way; geladen follows. Higher
    // vorrang starts first (the shot shown before its neighbours).
    void anfordern(const std::filesystem::path& pfad, int breite, int hoehe, int vorrang = 0);
    // Decodes on the calling thread and keeps it (benchmarks and the first fit of a cold cache).
    QImage jetzt_laden(const std::filesystem::path& pfad, int breite, int hoehe);
    // Drops what is queued but not started: the selection moved on.
    void wartende_verwerfen();

    // Forgets every picture: a new run may find other files under the same names.
    void leeren();

    std::int64_t belegt() const { return belegt_; }

  signals:
    void geladen(const QString& pfad, int breite, int hoehe);

  private:
    static QString _schluessel(const std::filesystem::path& pfad, int breite, int hoehe);
    void _ablegen(const QString& schluessel, const QImage& bild);

    QThreadPool pool_;
    std::int64_t hoechstens_;
    std::int64_t belegt_ = 0;
    QHash<QString, QImage> bilder_;
    // Least recently used first.
    std::list<QString> reihenfolge_;
    QHash<QString, bool> unterwegs_;
};

// The picture as vorschau_laden gives it, as a QImage; null when it cannot be loaded.
QImage bild_laden(const std::filesystem::path& pfad, int breite, int hoehe);

}  // namespace kadrona
