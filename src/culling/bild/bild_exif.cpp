// Exiv2 for the EXIF orientation and the time of the shot: its exceptions and its log output stay
// in here.

#include <exiv2/exiv2.hpp>

#include "culling/bild/exiv2.h"
#include "culling/bild/intern/bild_intern.h"

namespace culling::detail {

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
