// Building blocks of XMP marking: the Exiv2 merge, the check that a file is an XMP packet at all,
// and the checksum that tells our own writing apart from someone else's.
#pragma once

#include <string>
#include <string_view>

namespace culling::detail {

// Exiv2's logging muted and its XMP toolkit set up once, with the lock it needs between threads
// (bild_exif.cpp).
void exiv2_vorbereiten();

enum class XmpAusgang {
    Geaendert,      // neu holds the sidecar with the marks
    SchonMarkiert,  // all four marks were already there: nothing to write
    KeinXmp,        // not an XMP packet, or one the toolkit cannot read
    Namensraum,     // writing it back would change a namespace of someone else's entries
};

// Sets xmp:Rating -1, digiKam:PickLabel 1, xmpDM:pick -1 and xmpDM:good False in an existing
// sidecar's text and keeps every other entry.
XmpAusgang xmp_ablehnen(std::string_view alt, std::string& neu);
// A new sidecar holding only the four marks; empty if the toolkit fails.
std::string xmp_neu();

// Optional byte-order mark, XML declaration, comments and packet header, then x:xmpmeta or
// rdf:RDF: the shapes XMP sidecars take.
bool sieht_wie_xmp_aus(std::string_view text);

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string sha256_hex(std::string_view daten);

}  // namespace culling::detail
