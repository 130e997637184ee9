// What an undo shows of a log before it runs, and what it tidies after: the run's time and size
// as a person names it, and a reject folder that holds nothing but retired logs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace culling {

namespace fs = std::filesystem;

// Local time a log was started, as its name carries it.
struct Laufzeit {
    int jahr = 0, monat = 0, tag = 0, stunde = 0, minute = 0;
};
// None for a name that is not one of our logs.
std::optional<Laufzeit> protokoll_zeit(const fs::path& protokoll);
// The items a log names (moved files, or changed sidecars); 0 when it cannot be read.
std::size_t protokoll_umfang(const fs::path& protokoll);

inline constexpr const char* ORDNER_ERLEDIGT = ".aussortiert_erledigt";

// When basis/aussortiert holds nothing but retired logs, they move into the hidden folder
// basis/.aussortiert_erledigt (under free names) and the then empty reject folder goes: nothing
// is deleted, and the shoot folder no longer shows a reject folder with nothing to undo.
// Returns where the logs went; empty when the folder held anything else or nothing moved.
fs::path erledigte_wegraeumen(const fs::path& basis);

}  // namespace culling
