// The operating-system calls under the file layer that datei.cpp builds on, one implementation
// per platform (datei_posix.cpp, datei_windows.cpp). Only the file layer's own sources use this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "datei/datei.h"

namespace datei::roh {

struct Art {
    bool ordner = false;
    bool regulaer = false;  // a plain file (not a pipe, device or folder)
    std::uintmax_t groesse = 0;
    std::int64_t geaendert_ns = 0;  // modification time, nanoseconds since 1970
    std::uint64_t kennung = 0;      // the file's identity (inode, file index): a rename changes it
};

// Opens an existing file for reading; others may go on reading, writing and renaming it. Not
// open on failure (letzter_fehler() says why).
Fd oeffnen_zum_lesen(const fs::path& pfad);

// Failures are reported as step "Datei lesen" / "Datei schreiben" on pfad.
Status art(const Fd& fd, const fs::path& pfad, Art& aus);
// At most n bytes from the current position; gelesen 0 at the end of the file.
Status lesen(const Fd& fd, char* puffer, std::size_t n, std::size_t& gelesen, const fs::path& pfad);
// At most n bytes from the offset, leaving the position alone; gelesen 0 at the end.
Status lesen_bei(const Fd& fd, std::uintmax_t stelle, char* puffer, std::size_t n,
                 std::size_t& gelesen, const fs::path& pfad);
// Some of the n bytes (at least one unless it fails).
Status schreiben(const Fd& fd, const char* daten, std::size_t n, std::size_t& geschrieben,
                 const fs::path& pfad);

// Opens (creating when missing) a file that serves as a lock; others may open it too.
Fd oeffnen_zum_sperren(const fs::path& pfad);
// Takes the exclusive (or, geteilt, a shared) advisory lock on fd without waiting; gesperrt false
// while another open file holds a lock that excludes it. The lock goes with the descriptor's close.
Status sperre_versuchen(const Fd& fd, const fs::path& pfad, bool& gesperrt, bool geteilt = false);

// Renames von over nach, replacing what is there in one step.
std::error_code ersetzend_umbenennen(const fs::path& von, const fs::path& nach);

}  // namespace datei::roh
