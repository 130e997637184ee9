/*
 * Turns a time point into local time and prints it through one shared strftime helper, one fixed
 * pattern per public function.
 */
#include "datei/zeit.h"

namespace datei {

namespace {

std::string formatiert(Zeitpunkt zeitpunkt, const char* format) {
    const std::tm zeit = lokalzeit(zeitpunkt);
    char puffer[64];
    // strftime returns 0 when the buffer is too small; the longest pattern here gives 19
    // characters for a four-digit year.
    const std::size_t n = std::strftime(puffer, sizeof puffer, format, &zeit);
    return std::string(puffer, n);
}

}  // namespace

// lokalzeit() is the platform's (datei_posix.cpp, datei_windows.cpp).

std::string datum_iso(Zeitpunkt zeitpunkt) { return formatiert(zeitpunkt, "%Y-%m-%d"); }
std::string zeit_iso(Zeitpunkt zeitpunkt) { return formatiert(zeitpunkt, "%Y-%m-%dT%H:%M:%S"); }
std::string zeit_stempel(Zeitpunkt zeitpunkt) { return formatiert(zeitpunkt, "%Y%m%d_%H%M%S"); }
std::string uhrzeit_stempel(Zeitpunkt zeitpunkt) { return formatiert(zeitpunkt, "%H%M%S"); }

}  // namespace datei
