// Series: frames of one pose shot moments apart. Shots are grouped by the time they were taken and
// by a perceptual hash of their grey image, the best frame of each series is found, and the other
// frames can be judged against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "culling/messen/bildhash.h"
#include "culling/messen/messen.h"
#include "culling/urteil/bewertung.h"

namespace culling {

// Two shots in a row belong to one series when at most this much time lies between them ...
inline constexpr std::int64_t SERIE_LUECKE_MS = 1500;
// ... and their hashes differ in at most this many of 64 bits. Shifted, slightly turned or
// blurred frames of one picture stay far below; unrelated pictures differ in about 28 to 36.
inline constexpr int SERIE_HASH_ABSTAND = 12;
// With the series check on, a frame sharper than this share of its series' best passes.
inline constexpr double SERIE_SCHAERFE_ANTEIL = 0.5;

// What the frames of a series are compared by: one measure for the whole series.
enum class Serienmass : int { Augen = 0, Gesicht = 1, Bild = 2 };

struct Serie {
    std::vector<std::size_t> aufnahmen;  // indices into the shot list, in the order taken
    std::optional<std::size_t> beste;    // index into the shot list; none when no frame qualifies
    Serienmass mass = Serienmass::Bild;
};

// The shots ordered by the time they were taken (equal times keep the list order); each shot
// joins the series of the one before it when both are alike and close enough in time. Shots
// without a time or a hash (not measured) belong to no series; a series has at least two shots.
// The best is chosen among the measured frames whose eyes are not judged closed (when
// augen_pruefen): by eye sharpness when every candidate has a value for it, else by face
// sharpness when every candidate has one, else by image sharpness; the earlier frame wins a tie.
// Returned in the order of each series' first shot in the list.
std::vector<Serie> serien_bilden(const std::vector<Messwerte>& werte, bool augen_pruefen);

// The sharpness of a shot by the given measure; no value when it has none.
std::optional<double> serienwert(const Messwerte& werte, Serienmass mass);

// Numbers the series (1, 2, ... in the order of their first shot in the list), marks the best of
// each and, with schwellen.serien_vergleichen and schaerfe_pruefen, makes a reject of every frame
// whose sharpness by its series' measure is below SERIE_SCHAERFE_ANTEIL of the best's. Runs after
// the folder rules and only adds to them.
void serien_urteilen(std::vector<Bewertung>& bewertungen, const Schwellen& schwellen);

// The order in which the results are listed: shots without a series in list order, each series
// at the place of its first shot in the list, its frames together in the order taken. Entries are
// indices into bewertungen.
std::vector<std::size_t> anzeige_reihenfolge(const std::vector<Bewertung>& bewertungen);

// Number of series among the results.
int serien_anzahl(const std::vector<Bewertung>& bewertungen);

}  // namespace culling
