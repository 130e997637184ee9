// The faces of the shown shot beside the loupe, largest first: each cut from the full picture at
// 100 % (smaller only when wider than the strip) with its eye state, and for the measured face
// its sharpness as a share of the folder's median. A shot without a face shows its centre 1:1.
// The cutting runs off the GUI thread; a click on a crop asks the loupe to look there.
#pragma once

#include <QImage>
#include <QPointF>
#include <QScrollArea>
#include <QString>
#include <QThreadPool>
#include <vector>

#include "culling/lauf/durchlauf.h"

class QLabel;
class QVBoxLayout;

namespace kadrona {

inline constexpr int GESICHTSLEISTE_BREITE = 168;

struct Ausschnitt {
    QImage bild;
    QPointF punkt;  // where the loupe goes, as shares of the picture
};

// The crops of these faces (largest first as given), or of the centre when there is none; each
// at most kante pixels wide.
std::vector<Ausschnitt> ausschnitte_machen(const QImage& voll,
                                           const std::vector<culling::Gesichtsbox>& gesichter,
                                           int kante);

class Gesichtsleiste : public QScrollArea {
    Q_OBJECT
  public:
    explicit Gesichtsleiste(QWidget* eltern);
    ~Gesichtsleiste() override;

    // The shot whose faces are shown next; referenz: the folder's median (0: none known). The
    // crops follow with bild_setzen.
    void aufnahme_setzen(const culling::Bewertung& bewertung, double referenz);
    // The full picture of the shot set last (pfad tells which).
    void bild_setzen(const QString& pfad, const QImage& voll);
    void leeren();
    // The crops shown, in order.
    int anzahl() const { return static_cast<int>(ausschnitte_.size()); }
    const std::vector<Ausschnitt>& ausschnitte() const { return ausschnitte_; }

  signals:
    void hinsehen_verlangt(QPointF bildpunkt);
    // The crops of the shot shown are there.
    void fertig();

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    void _zeigen(std::vector<Ausschnitt> ausschnitte);
    QString _unterschrift(std::size_t nummer) const;

    QWidget* innen_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QThreadPool pool_;
    QString pfad_;
    culling::Messwerte werte_;
    double referenz_ = 0.0;
    int generation_ = 0;
    std::vector<Ausschnitt> ausschnitte_;
    std::vector<QLabel*> bilder_;
};

}  // namespace kadrona
