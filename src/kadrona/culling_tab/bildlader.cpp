#include "kadrona/culling_tab/bildlader.h"

#include <QPointer>
#include <algorithm>

#include "culling/bild/bild.h"
#include "texte/texte.h"

namespace kadrona {

QImage bild_laden(const std::filesystem::path& pfad, int breite, int hoehe) {
    const auto geladen = culling::vorschau_laden(pfad, breite, hoehe);
    if (!geladen || geladen.wert().type() != CV_8UC3 || geladen.wert().empty()) return {};
    // The QImage holds the decoded pixels itself: no copy of 70 MB for a full 24-MP picture.
    auto* rgb = new cv::Mat(geladen.wert());
    return QImage(
        rgb->data, rgb->cols, rgb->rows, static_cast<qsizetype>(rgb->step), QImage::Format_RGB888,
        [](void* mat) { delete static_cast<cv::Mat*>(mat); }, rgb);
}

Bildlader::Bildlader(QObject* eltern, std::int64_t hoechstens)
    : QObject(eltern), hoechstens_(hoechstens) {
    // Two decodes at once: the shot asked for and one neighbour; the check run keeps the rest.
    pool_.setMaxThreadCount(2);
}

Bildlader::~Bildlader() {
    pool_.clear();
    pool_.waitForDone();
}

QString Bildlader::_schluessel(const std::filesystem::path& pfad, int breite, int hoehe) {
    return QString::fromStdString(texte::pfad_text(pfad)) +
           QString("|%1x%2").arg(breite).arg(hoehe);
}

std::optional<QImage> Bildlader::nehmen(const std::filesystem::path& pfad, int breite, int hoehe) {
    const QString schluessel = _schluessel(pfad, breite, hoehe);
    const auto it = bilder_.constFind(schluessel);
    if (it == bilder_.constEnd()) return std::nullopt;
    reihenfolge_.remove(schluessel);
    reihenfolge_.push_back(schluessel);
    return it.value();
}

void Bildlader::anfordern(const std::filesystem::path& pfad, int breite, int hoehe, int vorrang) {
    const QString schluessel = _schluessel(pfad, breite, hoehe);
    if (bilder_.contains(schluessel) || unterwegs_.contains(schluessel)) return;
    unterwegs_.insert(schluessel, true);
    QPointer<Bildlader> ich(this);
    const QString name = QString::fromStdString(texte::pfad_text(pfad));
    pool_.start(
        [ich, pfad, breite, hoehe, schluessel, name, this] {
            QImage bild = bild_laden(pfad, breite, hoehe);
            // The pool is waited for in the destructor, so this still lives; the queued call is
            // dropped when it is gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, ich, schluessel, name, breite, hoehe, bild = std::move(bild)] {
                    if (!ich) return;
                    unterwegs_.remove(schluessel);
                    _ablegen(schluessel, bild);
                    emit geladen(name, breite, hoehe);
                },
                Qt::QueuedConnection);
        },
        vorrang);
}

QImage Bildlader::jetzt_laden(const std::filesystem::path& pfad, int breite, int hoehe) {
    // A picture that failed before is tried again: it may be readable now.
    if (auto da = nehmen(pfad, breite, hoehe); da && !da->isNull()) return *da;
    QImage bild = bild_laden(pfad, breite, hoehe);
    _ablegen(_schluessel(pfad, breite, hoehe), bild);
    return bild;
}

void Bildlader::wartende_verwerfen() {
    pool_.clear();
    // What was cleared never reports; what runs still does.
    unterwegs_.clear();
}

void Bildlader::leeren() {
    wartende_verwerfen();
    bilder_.clear();
    reihenfolge_.clear();
    belegt_ = 0;
}

void Bildlader::_ablegen(const QString& schluessel, const QImage& bild) {
    if (const auto alt = bilder_.constFind(schluessel); alt != bilder_.constEnd()) {
        belegt_ -= alt.value().sizeInBytes();
        reihenfolge_.remove(schluessel);
    }
    bilder_.insert(schluessel, bild);
    reihenfolge_.push_back(schluessel);
    belegt_ += bild.sizeInBytes();
    // The newest stays even when it alone is over the bound.
    while (belegt_ > hoechstens_ && reihenfolge_.size() > 1) {
        const QString weg = reihenfolge_.front();
        reihenfolge_.pop_front();
        belegt_ -= bilder_.value(weg).sizeInBytes();
        bilder_.remove(weg);
    }
}

}  // namespace kadrona
