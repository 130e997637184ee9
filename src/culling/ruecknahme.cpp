/*
 * Hands a log to the XMP undo if ist_xmp_protokoll accepts it, otherwise to zuruecknehmen.
 */
#include "culling/ruecknahme.h"

#include "culling/verschieben.h"
#include "culling/xmp_markieren.h"

namespace culling {

RuecknahmeErgebnis protokoll_zuruecknehmen(const std::filesystem::path& protokoll) {
    return ist_xmp_protokoll(protokoll) ? xmp_zuruecknehmen(protokoll) : zuruecknehmen(protokoll);
}

}  // namespace culling
