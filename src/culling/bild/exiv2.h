// The one set-up of Exiv2 for every file that calls it (EXIF when loading, XMP when marking).
#pragma once

namespace culling::detail {

// Exiv2's logging muted and its XMP toolkit set up once, with the lock it needs between threads.
void exiv2_vorbereiten();

}  // namespace culling::detail
