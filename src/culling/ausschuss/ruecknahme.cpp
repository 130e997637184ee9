/*
 * Sends a log to the XMP undo when ist_xmp_protokoll recognises it, any other to the move undo.
 */
#include "culling/ausschuss/ruecknahme.h"

#include "culling/ausschuss/verschieben.h"
#include "culling/ausschuss/xmp_markieren.h"

namespace culling {

RuecknahmeErgebnis protokoll_zuruecknehmen(const std::filesystem::path& protokoll) {
    return ist_xmp_protokoll(protokoll) ? xmp_zuruecknehmen(protokoll) : zuruecknehmen(protokoll);
}

}  // namespace culling
