// Exiv2 for the EXIF orientation and the time of the shot (xmp_exiv2.cpp is the other file that
// calls it): its exceptions and its log output stay in here.
#include <mutex>

#include <exiv2/exiv2.hpp>

#include "bild_intern.h"
#include "xmp_intern.h"

namespace culling::detail {

namespace {

// Decoding an XMP packet may register namespaces, which the XMP toolkit only does safely from
// several threads when given a lock; recursive like the critical section Exiv2 expects.
std::recursive_mutex xmp_sperre;

void xmp_sperren(void* daten, bool sperren) {
    auto* m = static_cast<std::recursive_mutex*>(daten);
    if (sperren)
        m->lock();
    else
        m->unlock();
}

}  // namespace

void exiv2_vorbereiten() {
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // The toolkit initialises lazily and not thread-safely; do it once, with the lock.
        Exiv2::XmpParser::initialize(xmp_sperren, &xmp_sperre);
    });
}

ExifDaten exif_lesen(Bytes daten) {
    ExifDaten ergebnis;
    if (daten.empty()) return ergebnis;
    exiv2_vorbereiten();
    try {
        auto bild = Exiv2::ImageFactory::open(daten.data(), static_cast<long>(daten.size()));
        if (!bild.get()) return ergebnis;
        bild->readMetadata();
        const Exiv2::ExifData& exif = bild->exifData();
        // Each tag on its own: a damaged time must not cost the orientation, nor the reverse.
        try {
            const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            if (it != exif.end() && it->count() > 0) {
                const long wert = it->toLong();
                if (wert >= 1 && wert <= 8) ergebnis.orientation = static_cast<int>(wert);
            }
        } catch (...) {
        }
        auto text = [&](const char* schluessel) -> std::string {
            try {
                const auto it = exif.findKey(Exiv2::ExifKey(schluessel));
                // Only short ASCII values; anything else is no time.
                if (it == exif.end() || it->typeId() != Exiv2::asciiString || it->size() > 64)
                    return {};
                return it->toString();
            } catch (...) {
                return {};
            }
        };
        ergebnis.zeit_original = text("Exif.Photo.DateTimeOriginal");
        if (!ergebnis.zeit_original.empty())
            ergebnis.subsec_original = text("Exif.Photo.SubSecTimeOriginal");
    } catch (...) {
        // Exiv2::Error, std::bad_alloc on absurd counts, out_of_range on damaged tags.
    }
    return ergebnis;
}

int exif_orientation(Bytes daten) { return exif_lesen(daten).orientation; }

}  // namespace culling::detail
