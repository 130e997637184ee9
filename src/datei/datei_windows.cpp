// The file layer on Windows: handles, GetLastError, FlushFileBuffers, MoveFileExW.
#include <windows.h>

#include <algorithm>
#include <ctime>

#include "datei/datei.h"
#include "datei/roh.h"
#include "datei/zeit.h"

namespace datei {

// Carries out the same file work as the POSIX side, through Win32 handles. Failures are read from
// GetLastError, which the next call may overwrite, so the code is fetched at once or saved first.
// A taken name is turned into the portable file_exists, so callers need not know Windows codes.
// Reads and writes pass through stueck and may move less than asked, so callers loop on the
// returned count. A file from exklusiv_anlegen must be closed before it is renamed, because its
// handle shares nothing.
std::error_code letzter_fehler() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

// CreateFileW returns this value on failure, not null, so a failed open gives an Fd that is not
// open.
Fd::Roh Fd::ungueltig() { return INVALID_HANDLE_VALUE; }

Fd::~Fd() {
    if (!offen()) return;
    CloseHandle(roh_);
    roh_ = ungueltig();
}

Status Fd::schliessen(const fs::path& pfad) {
    if (!offen()) return {};
    const Roh roh = roh_;
    // Cleared before closing, so that the destructor cannot close the same handle value again
    // after it has been reused.
    roh_ = ungueltig();
    if (!CloseHandle(roh)) return Status::fehler("Datei schließen", pfad, letzter_fehler());
    return {};
}

namespace roh {

Fd oeffnen_zum_lesen(const fs::path& pfad) {
    // Sharing everything lets others write, rename or delete the file while it is being read;
    // without FILE_SHARE_DELETE an open reader would block a rename over it.
    constexpr DWORD TEILEN = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    Fd fd(CreateFileW(pfad.c_str(), GENERIC_READ, TEILEN, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr));
    // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS (ERROR_ACCESS_DENIED without it), and
    // only open can it be told from a file the user may not read: the caller then refuses it as
    // a folder, as on POSIX.
    if (!fd.offen() && GetLastError() == ERROR_ACCESS_DENIED) {
        // This call may change the last error, so the branch for a file puts ERROR_ACCESS_DENIED
        // back for the caller to report.
        const DWORD attribute = GetFileAttributesW(pfad.c_str());
        if (attribute != INVALID_FILE_ATTRIBUTES && (attribute & FILE_ATTRIBUTE_DIRECTORY) != 0)
            fd = Fd(CreateFileW(pfad.c_str(), GENERIC_READ, TEILEN, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        else
            SetLastError(ERROR_ACCESS_DENIED);
    }
    return fd;
}

Status art(const Fd& fd, const fs::path& pfad, Art& aus) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(fd.roh(), &info))
        return Status::fehler("Datei lesen", pfad, letzter_fehler());
    aus.ordner = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The disk test keeps out pipes and consoles, which also open by name.
    aus.regulaer = !aus.ordner && GetFileType(fd.roh()) == FILE_TYPE_DISK;
    // Two 32-bit halves: high 1 and low 5 give 4'294'967'301 bytes.
    aus.groesse = (std::uintmax_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // 100 ns steps since 1601, counted from 1970 so that nanoseconds fit into 64 bits.
    const std::uint64_t schritte = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                   info.ftLastWriteTime.dwLowDateTime;
    constexpr std::int64_t BIS_1970 = 116'444'736'000'000'000;
    // One second after the start of 1970 is 10'000'000 steps past BIS_1970, giving 1'000'000'000
    // ns; earlier times come out negative.
    aus.geaendert_ns = (static_cast<std::int64_t>(schritte) - BIS_1970) * 100;
    aus.kennung = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return {};
}

namespace {
// ReadFile and WriteFile take 32-bit counts.
DWORD stueck(std::size_t n) { return static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)); }
}  // namespace

// At most 1 GiB goes through per call, so a request for 3 GiB needs at least three. At the end of
// the file ReadFile succeeds with a count of 0.
Status lesen(const Fd& fd, char* puffer, std::size_t n, std::size_t& gelesen,
             const fs::path& pfad) {
    DWORD m = 0;
    if (!ReadFile(fd.roh(), puffer, stueck(n), &m, nullptr))
        return Status::fehler("Datei lesen", pfad, letzter_fehler());
    gelesen = m;
    return {};
}

Status lesen_bei(const Fd& fd, std::uintmax_t stelle, char* puffer, std::size_t n,
                 std::size_t& gelesen, const fs::path& pfad) {
    // On a handle opened without FILE_FLAG_OVERLAPPED this only supplies the offset, and the call
    // still waits for the data. Unlike pread it moves the file position, so a later lesen
    // continues behind this block.
    OVERLAPPED ort{};
    // Position 4'294'967'301 splits into Offset 5 and OffsetHigh 1.
    ort.Offset = static_cast<DWORD>(stelle & 0xffffffffu);
    ort.OffsetHigh = static_cast<DWORD>(stelle >> 32);
    DWORD m = 0;
    if (!ReadFile(fd.roh(), puffer, stueck(n), &m, &ort)) {
        // With an explicit offset, reading at or past the end fails with this code instead of
        // returning 0 bytes; it is turned into a count of 0, as on POSIX.
        if (GetLastError() != ERROR_HANDLE_EOF)
            return Status::fehler("Datei lesen", pfad, letzter_fehler());
        m = 0;
    }
    gelesen = m;
    return {};
}

Status schreiben(const Fd& fd, const char* daten, std::size_t n, std::size_t& geschrieben,
                 const fs::path& pfad) {
    DWORD m = 0;
    if (!WriteFile(fd.roh(), daten, stueck(n), &m, nullptr))
        return Status::fehler("Datei schreiben", pfad, letzter_fehler());
    geschrieben = m;
    return {};
}

// OPEN_ALWAYS sets ERROR_ALREADY_EXISTS even when it succeeds on an existing file, so success must
// be judged by offen, not by the last error.
Fd oeffnen_zum_sperren(const fs::path& pfad) {
    return Fd(CreateFileW(pfad.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

Status sperre_versuchen(const Fd& fd, const fs::path& pfad, bool& gesperrt, bool geteilt) {
    gesperrt = false;
    OVERLAPPED ort{};
    const DWORD art = geteilt ? 0 : LOCKFILE_EXCLUSIVE_LOCK;
    // Locks the single byte at offset 0, which works in an empty file too, since a range may lie
    // beyond the end. The lock belongs to the handle, so it excludes other handles in the same
    // process.
    if (LockFileEx(fd.roh(), art | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ort)) {
        gesperrt = true;
        return {};
    }
    // Another holder is reported as a good Status with gesperrt false, leaving the waiting to the
    // caller.
    if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) return {};
    return Status::fehler("Sperren", pfad, letzter_fehler());
}

// MOVEFILE_COPY_ALLOWED is left out, so a move to another volume fails instead of becoming a copy
// that could be seen half done.
std::error_code ersetzend_umbenennen(const fs::path& von, const fs::path& nach) {
    if (!MoveFileExW(von.c_str(), nach.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return letzter_fehler();
    return {};
}

}  // namespace roh

Status exklusiv_anlegen(const fs::path& pfad, Fd& fd) {
    // CREATE_NEW tests and creates in one step, so of two callers only one gets the name.
    fd = Fd(CreateFileW(pfad.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr));
    if (fd.offen()) return {};
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
        return Status::fehler("Datei anlegen", pfad, std::make_error_code(std::errc::file_exists));
    return Status::fehler("Datei anlegen", pfad,
                          std::error_code(static_cast<int>(code), std::system_category()));
}

Status sync(const Fd& fd, const fs::path& pfad) {
    if (!FlushFileBuffers(fd.roh()))
        return Status::fehler("Datei auf den Datenträger schreiben", pfad, letzter_fehler());
    return {};
}

// Windows cannot sync a folder; MOVEFILE_WRITE_THROUGH makes the rename durable instead.
Status ordner_sync(const fs::path&) { return {}; }

Status umbenennen_ohne_ersetzen(const fs::path& von, const fs::path& nach) {
    // Without MOVEFILE_REPLACE_EXISTING the move itself fails on a taken name, leaving no gap
    // between a check and the rename.
    if (MoveFileExW(von.c_str(), nach.c_str(), 0)) return {};
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return Status::fehler("Umbenennen", nach, std::make_error_code(std::errc::file_exists));
    return Status::fehler("Umbenennen", von,
                          std::error_code(static_cast<int>(code), std::system_category()));
}

fs::path programmdatei() {
    std::wstring puffer(32768, L'\0');
    const DWORD laenge =
        GetModuleFileNameW(nullptr, puffer.data(), static_cast<DWORD>(puffer.size()));
    // A path that does not fit is cut off and reported with the full buffer size, so it counts as
    // unknown rather than being returned shortened.
    if (laenge == 0 || laenge >= puffer.size()) return {};
    puffer.resize(laenge);
    return fs::path(puffer);
}

std::tm lokalzeit(Zeitpunkt zeitpunkt) {
    const std::time_t t = std::chrono::system_clock::to_time_t(zeitpunkt);
    std::tm ergebnis{};
    // The arguments stand in the opposite order to localtime_r: result first, then time.
    localtime_s(&ergebnis, &t);
    return ergebnis;
}

}  // namespace datei
