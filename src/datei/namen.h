// Names for files the program makes beside others: one way to find the next free one.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "datei/status.h"

namespace datei {

namespace fs = std::filesystem;

// How many names freien_namen_nehmen tries unless told otherwise.
inline constexpr int NAMEN_VERSUCHE = 1000;

// Tries name(0), name(1), … in turn, handing each to nehmen (which claims it: creates, copies
// or renames something there, or only checks that nothing is there) until nehmen answers
// anything but file_exists. Returns that answer; genommen is the name it was given. When every
// name of versuche is taken, the answer is file_exists. Checking and claiming in one step
// (exclusive creation, a rename that never replaces) is what keeps two writers apart.
Status freien_namen_nehmen(const std::function<fs::path(int)>& name,
                           const std::function<Status(const fs::path&)>& nehmen, fs::path& genommen,
                           int versuche = NAMEN_VERSUCHE);

// "<datei><anhang>", and "<datei><anhang>_<n>" for n > 0: copies set aside
// ("models.json" + ".kaputt_20260310_123456" + "_1").
fs::path mit_anhang(const fs::path& datei, std::string_view anhang, int n);

// ziel for n = 0, else "<stem>_<n><extension>" in the same folder ("DSC_0042_1.JPG").
fs::path nummeriert(const fs::path& ziel, int n);

// Status for a name nehmen found taken without claiming anything.
Status belegt(const fs::path& pfad);

}  // namespace datei
