// Program-wide constants of the window: product, version and where the data lives.
#pragma once

#include <filesystem>

#include "plattform/programm.h"

namespace kadrona {

namespace fs = std::filesystem;

using plattform::als_paket_installiert;
using plattform::datenordner;
using plattform::PRODUKT;
using plattform::programmordner;
using plattform::quellordner;
using plattform::VERSION;

}  // namespace kadrona
