// Exiv2 set up once for the whole engine.
#include "culling/bild/exiv2.h"

#include <mutex>

#include <exiv2/exiv2.hpp>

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

}  // namespace culling::detail
