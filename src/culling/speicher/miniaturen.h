// Thumbnails of shots, kept on disk in the data folder so a folder shows at once the next time.
// Entries are keyed like the measurement store (a file's content, not its path), so a shot moved
// into the reject folder and back keeps its thumbnail.
#pragma once

#include <cstdint>
#include <filesystem>

#include <opencv2/core.hpp>

#include "culling/grund/ergebnis.h"

namespace culling {

namespace fs = std::filesystem;

inline constexpr const char* MINIATUREN_ORDNER = "miniaturen";
inline constexpr int MINIATUR_KANTE = 256;  // longest edge in pixels
// What the cache may hold; beyond it the entries used longest ago are dropped.
inline constexpr std::uintmax_t MINIATUREN_HOECHSTENS = std::uintmax_t{200} << 20;

// Safe to use from several threads at once: every entry is written to a file of its own and
// renamed into place whole.
class Miniaturen {
  public:
    // ordner: the cache folder (created when needed).
    explicit Miniaturen(fs::path ordner, std::uintmax_t hoechstens = MINIATUREN_HOECHSTENS);

    // The shot's thumbnail, upright RGB with its longest edge at most MINIATUR_KANTE: from the
    // cache when the file's content is there, else made from the picture (a JPEG decoded at a
    // reduced scale, a RAW through its embedded preview) and kept. An entry that cannot be read
    // is set aside as "<name>.kaputt" and made anew; a cache that cannot be written costs only
    // the keeping. The loader's error when the shot itself cannot be read.
    Ergebnis<cv::Mat> holen(const fs::path& bild) const;

    // Drops the entries used longest ago while the cache holds more than its bound; only files
    // named as this cache names them are touched.
    void begrenzen() const;

    const fs::path& ordner() const { return ordner_; }

  private:
    fs::path ordner_;
    std::uintmax_t hoechstens_;
};

}  // namespace culling
