// Program-wide constants of the window: product, version and where the data lives.
#pragma once

#include <filesystem>

#include "plattform/programm.h"

namespace kadrona {

namespace fs = std::filesystem;

using plattform::BASIS;
using plattform::DATEN;
using plattform::datenordner;
using plattform::eingefroren;
using plattform::PRODUKT;
using plattform::programmordner;
using plattform::VERSION;

}  // namespace kadrona
