// The one small file layer under every library: a descriptor that closes itself, reading with a
// size limit, exclusive creation, atomic replacement, syncing files and folders.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "datei/status.h"

namespace datei {

namespace fs = std::filesystem;

// An open file that is closed on every way out.
class Fd {
  public:
#ifdef _WIN32
    using Roh = void*;  // HANDLE
#else
    using Roh = int;
#endif
    Fd() = default;
    explicit Fd(Roh roh) : roh_(roh) {}
    Fd(Fd&& anderes) noexcept : roh_(anderes.roh_) { anderes.roh_ = ungueltig(); }
    Fd& operator=(Fd&& anderes) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    bool offen() const { return roh_ != ungueltig(); }
    Roh roh() const { return roh_; }
    // Closes now and reports a failed close (a late write error on some file systems).
    Status schliessen(const fs::path& pfad);

    static Roh ungueltig();

  private:
    Roh roh_ = ungueltig();
};

// Files larger than this are not read into memory by lesen() unless a caller allows more.
inline constexpr std::uintmax_t LESEN_HOECHSTENS = std::uintmax_t{256} << 20;

// The whole file into inhalt. A file over hoechstens bytes is refused before reading
// (code: file_too_large). reserve_dahinter: spare capacity behind the content (parsers that
// read in blocks need padding).
Status lesen(const fs::path& pfad, std::string& inhalt,
             std::uintmax_t hoechstens = LESEN_HOECHSTENS, std::size_t reserve_dahinter = 0);

// A file's size and modification time with its first and last bytes, all through one descriptor:
// enough to recognise its content again without reading it whole.
struct Enden {
    std::uintmax_t groesse = 0;
    std::int64_t geaendert_ns = 0;  // modification time in nanoseconds of the file system's clock
    std::string anfang;             // the first min(je, groesse) bytes
    std::string ende;               // the last bytes after anfang, at most je; never overlapping
};
// Fails for anything but a regular file (code is_a_directory or invalid_argument).
Status enden_lesen(const fs::path& pfad, std::size_t je, Enden& aus);

// Creates a file that did not exist (never opens or truncates an existing one); code
// file_exists when the name is taken.
Status exklusiv_anlegen(const fs::path& pfad, Fd& fd);
Status alles_schreiben(const Fd& fd, std::string_view inhalt, const fs::path& pfad);
// Flushes the file's data to the disk.
Status sync(const Fd& fd, const fs::path& pfad);
// Makes renames and creations in the folder durable (nothing to do where folders cannot be
// synced).
Status ordner_sync(const fs::path& ordner);

// The temporary file beside ziel is "<ziel><temp_anhang>", or "<ziel><temp_anhang>.<n>" when that
// is taken. A caller that must later tell its own leftovers (of a killed run) from another
// program's gives its own temp_anhang.
inline constexpr std::string_view TEMP_ANHANG = ".tmp";

// Writes a temporary file beside ziel (created exclusively, so two writers never share one),
// syncs it, renames it over ziel and syncs the folder: ziel holds the old or the new content,
// never a torn one. On failure the temporary file is removed and ziel is untouched.
Status atomar_schreiben(const fs::path& ziel, std::string_view inhalt);

// The same, but ziel is replaced only while it still holds exactly erwartet (read again right
// before the rename); code operation_canceled when it holds anything else.
Status atomar_ersetzen_falls(const fs::path& ziel, std::string_view inhalt,
                             std::string_view erwartet, std::string_view temp_anhang = TEMP_ANHANG);

// A new file ziel, written in full to a temporary file first and renamed without replacing: ziel
// never exists half-written. Code file_exists when the name is taken.
Status atomar_anlegen(const fs::path& ziel, std::string_view inhalt,
                      std::string_view temp_anhang = TEMP_ANHANG);

// Holds an exclusive advisory lock on the file sperrdatei (created when missing, never removed)
// until fd closes: flock on POSIX, LockFileEx on Windows. Cooperating programs take it around
// their writes; it does not stop anyone else. Waits at most warten for another holder, then
// fails with code timed_out. geteilt: a shared lock, which many may hold at once and which only
// keeps the exclusive one out.
Status sperren(const fs::path& sperrdatei, std::chrono::milliseconds warten, Fd& fd,
               bool geteilt = false);

// Copies von to a new file nach (never replacing anything at nach), with von's modification
// and access times, checks the size and syncs the copy. A failed copy removes what it created.
Status kopieren(const fs::path& von, const fs::path& nach);

// Copies a file aside before anything may replace it: to "<datei><anhang><stamp>" (local time
// YYYYmmdd_HHMMSS), or with "_1", "_2" … after the stamp when that name is taken. Never replaces
// anything; the copy is checked like every kopieren. kopie gets the name used.
Status beiseite_kopieren(const fs::path& datei, std::string_view anhang,
                         std::chrono::system_clock::time_point zeitpunkt, fs::path& kopie);

// Renames without ever replacing an existing target (code file_exists when taken).
Status umbenennen_ohne_ersetzen(const fs::path& von, const fs::path& nach);

// Something is at the path (also a dangling link).
bool vorhanden(const fs::path& pfad);

// ziel with the text appended to its file name ("models.json" + ".tmp").
fs::path name_plus(const fs::path& ziel, std::string_view anhang);

// ziel if nothing is there, else stem_1 … stem_999 + extension in the same folder, else
// stem_HHMMSS + extension (not tested). Only looks: a caller that then creates or renames
// there should claim through freien_namen_nehmen (namen.h) instead.
fs::path freier_name(const fs::path& ziel);

// Path of the running executable; empty when unknown.
fs::path programmdatei();

}  // namespace datei
