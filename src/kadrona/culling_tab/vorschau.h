// The preview of one shot: the loupe (fit, 100 %, boxes), the face strip beside it and the
// measured details below. Pictures come from a Bildlader: the fitted one at once, the full
// resolution and the neighbours' pictures off the GUI thread.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <vector>

#include "culling/lauf/durchlauf.h"

class QCheckBox;
class QPushButton;
class QLabel;

namespace kadrona {

class Bildlader;
class Gesichtsleiste;
class Lupe;

class Vorschau : public QWidget {
    Q_OBJECT
  public:
    explicit Vorschau(QWidget* eltern);

    // The details at once, then the picture fitted to the area: at once when it was fetched
    // ahead, else when it is decoded off the GUI thread; boxes shown before go. The zoom stays
    // where it was in shares of the picture; after F it follows this shot's face. When the picture
    // cannot be loaded the area says so, the details stay.
    void aufnahme_zeigen(const culling::Bewertung& bewertung);
    // Decodes these shots ahead (the neighbours in the list), at the size the loupe will ask.
    void vorausladen(const std::vector<std::filesystem::path>& bilder);
    // Rectangles over the picture shown, as fractions (0 to 1) of its width and height, so they
    // fit whatever size it is shown at. They stay until the next shot.
    void boxen_zeigen(std::vector<QRectF> boxen);
    // The caption again, no details: nothing is shown.
    void leeren();
    // The picture shown; no value while the area shows a caption.
    const std::optional<QImage>& bild() const { return bild_; }
    // The folder's median the face strip gives shares of (0: none).
    void referenz_setzen(double median) { referenz_ = median; }

    // F: 100 % on the measured face (between its eyes when they were found), and the next
    // shots follow their own faces until the view is zoomed or moved by hand.
    void gesicht_zeigen();
    // Z, B and the face strip's switch.
    void zoom_umschalten();
    void boxen_umschalten();
    bool folgt_gesicht() const { return gesicht_folgen_; }

    Lupe* lupe() const { return lupe_; }
    Gesichtsleiste* gesichtsleiste() const { return leiste_; }
    Bildlader* lader() const { return lader_; }

  signals:
    // The compare button.
    void vergleich_verlangt();

  protected:
    void showEvent(QShowEvent* ereignis) override;

  private:
    void _bild_zeigen();
    void _passend_zeigen(const QImage& passend);
    void _details_zeigen(const culling::Bewertung& bewertung);
    void _volles_bild_holen();
    void _geladen(const QString& pfad, int breite, int hoehe);
    void _gesicht_ansehen();
    int _breite() const;
    int _hoehe() const;

    Bildlader* lader_ = nullptr;
    Lupe* lupe_ = nullptr;
    Gesichtsleiste* leiste_ = nullptr;
    QCheckBox* boxen_ = nullptr;
    QCheckBox* gesichter_ = nullptr;
    QPushButton* vergleich_ = nullptr;
    // A shot chosen while hidden (the compare view is up) is loaded when the preview shows.
    bool wartet_ = false;
    QLabel* details_ = nullptr;
    // Held while it is shown.
    std::optional<QImage> bild_;
    std::optional<culling::Bewertung> bewertung_;
    QString pfad_;
    double referenz_ = 0.0;
    bool gesicht_folgen_ = false;
    // Set while the view is changed for the face, so it does not count as a move by hand.
    bool folgen_setzt_ = false;
};

}  // namespace kadrona
