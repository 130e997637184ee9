// Local time stamps as the data files and file names use them.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace datei {

using Zeitpunkt = std::chrono::system_clock::time_point;

std::tm lokalzeit(Zeitpunkt zeitpunkt);
// "YYYY-MM-DD"
std::string datum_iso(Zeitpunkt zeitpunkt);
// "YYYY-MM-DDTHH:MM:SS"
std::string zeit_iso(Zeitpunkt zeitpunkt);
// "YYYYmmdd_HHMMSS", for file names
std::string zeit_stempel(Zeitpunkt zeitpunkt);
// "HHMMSS"
std::string uhrzeit_stempel(Zeitpunkt zeitpunkt);

}  // namespace datei
