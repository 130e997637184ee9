#include "datei/datei.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "datei/namen.h"
#include "datei/zeit.h"

namespace datei {

namespace {

std::string pfad_text(const fs::path& pfad) {
    const std::u8string text = pfad.u8string();
    return std::string(text.begin(), text.end());
}

#ifndef _WIN32
std::error_code errno_code(int nummer) { return std::error_code(nummer, std::generic_category()); }
#endif

}  // namespace

Status Status::fehler(std::string_view schritt, const fs::path& pfad, std::error_code grund) {
    return fehler(
        std::string(schritt) + " fehlgeschlagen: " + pfad_text(pfad) + ": " + grund.message(),
        grund);
}

Status Status::fehler(std::string text, std::error_code grund) {
    Status s;
    s.fehlgeschlagen_ = true;
    s.text_ = std::move(text);
    s.code_ = grund;
    return s;
}

std::error_code letzter_fehler() {
#ifdef _WIN32
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
#else
    return errno_code(errno);
#endif
}

// --- Fd ---

Fd::Roh Fd::ungueltig() {
#ifdef _WIN32
    return INVALID_HANDLE_VALUE;
#else
    return -1;
#endif
}

Fd& Fd::operator=(Fd&& anderes) noexcept {
    if (this != &anderes) {
        this->~Fd();
        roh_ = anderes.roh_;
        anderes.roh_ = ungueltig();
    }
    return *this;
}

Fd::~Fd() {
    if (!offen()) return;
#ifdef _WIN32
    CloseHandle(roh_);
#else
    ::close(roh_);
#endif
    roh_ = ungueltig();
}

Status Fd::schliessen(const fs::path& pfad) {
    if (!offen()) return {};
    const Roh roh = roh_;
    roh_ = ungueltig();
#ifdef _WIN32
    if (!CloseHandle(roh)) return Status::fehler("Datei schliessen", pfad, letzter_fehler());
#else
    if (::close(roh) != 0) return Status::fehler("Datei schliessen", pfad, letzter_fehler());
#endif
    return {};
}

// --- reading ---

Status lesen(const fs::path& pfad, std::string& inhalt, std::uintmax_t hoechstens,
             std::size_t reserve_dahinter) {
    inhalt.clear();
#ifdef _WIN32
    Fd fd(CreateFileW(pfad.c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!fd.offen()) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    LARGE_INTEGER groesse{};
    if (!GetFileSizeEx(fd.roh(), &groesse))
        return Status::fehler("Datei lesen", pfad, letzter_fehler());
    if (static_cast<std::uintmax_t>(groesse.QuadPart) > hoechstens)
        return Status::fehler("Datei lesen", pfad, std::make_error_code(std::errc::file_too_large));
    inhalt.reserve(static_cast<std::size_t>(groesse.QuadPart) + reserve_dahinter);
    char puffer[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(fd.roh(), puffer, sizeof puffer, &n, nullptr))
            return Status::fehler("Datei lesen", pfad, letzter_fehler());
        if (n == 0) break;
        if (inhalt.size() + n > hoechstens)
            return Status::fehler("Datei lesen", pfad,
                                  std::make_error_code(std::errc::file_too_large));
        inhalt.append(puffer, n);
    }
#else
    Fd fd(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.offen()) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    struct stat st {};
    if (::fstat(fd.roh(), &st) != 0) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    if (S_ISDIR(st.st_mode))
        return Status::fehler("Datei lesen", pfad, std::make_error_code(std::errc::is_a_directory));
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > hoechstens)
        return Status::fehler("Datei lesen", pfad, std::make_error_code(std::errc::file_too_large));
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        // Straight into the string: a large file is not copied a second time.
        const auto groesse = static_cast<std::size_t>(st.st_size);
        inhalt.reserve(groesse + reserve_dahinter);
        inhalt.resize(groesse);
        std::size_t gelesen = 0;
        while (gelesen < groesse) {
            const ssize_t n = ::read(fd.roh(), inhalt.data() + gelesen, groesse - gelesen);
            if (n < 0) {
                if (errno == EINTR) continue;
                return Status::fehler("Datei lesen", pfad, letzter_fehler());
            }
            if (n == 0) break;
            gelesen += static_cast<std::size_t>(n);
        }
        inhalt.resize(gelesen);
        if (gelesen < groesse) return {};
    }
    char puffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.roh(), puffer, sizeof puffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Status::fehler("Datei lesen", pfad, letzter_fehler());
        }
        if (n == 0) break;
        // The file may grow while it is read (or be a pipe); the limit holds all the same.
        if (inhalt.size() + static_cast<std::size_t>(n) > hoechstens)
            return Status::fehler("Datei lesen", pfad,
                                  std::make_error_code(std::errc::file_too_large));
        inhalt.append(puffer, static_cast<std::size_t>(n));
    }
#endif
    return {};
}

namespace {

// Reads exactly n bytes at the offset (less only at the end of the file).
Status lesen_bei(const Fd& fd, std::uintmax_t stelle, std::size_t n, std::string& aus,
                 const fs::path& pfad) {
    aus.assign(n, '\0');
    std::size_t gelesen = 0;
    while (gelesen < n) {
#ifdef _WIN32
        OVERLAPPED ort{};
        const std::uintmax_t hier = stelle + gelesen;
        ort.Offset = static_cast<DWORD>(hier & 0xffffffffu);
        ort.OffsetHigh = static_cast<DWORD>(hier >> 32);
        DWORD m = 0;
        if (!ReadFile(fd.roh(), aus.data() + gelesen, static_cast<DWORD>(n - gelesen), &m, &ort)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return Status::fehler("Datei lesen", pfad, letzter_fehler());
        }
#else
        const ssize_t m = ::pread(fd.roh(), aus.data() + gelesen, n - gelesen,
                                  static_cast<off_t>(stelle + gelesen));
        if (m < 0) {
            if (errno == EINTR) continue;
            return Status::fehler("Datei lesen", pfad, letzter_fehler());
        }
#endif
        if (m == 0) break;
        gelesen += static_cast<std::size_t>(m);
    }
    aus.resize(gelesen);
    return {};
}

}  // namespace

Status enden_lesen(const fs::path& pfad, std::size_t je, Enden& aus) {
    aus = Enden{};
#ifdef _WIN32
    Fd fd(CreateFileW(pfad.c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!fd.offen()) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(fd.roh(), &info))
        return Status::fehler("Datei lesen", pfad, letzter_fehler());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return Status::fehler("Datei lesen", pfad, std::make_error_code(std::errc::is_a_directory));
    aus.groesse = (std::uintmax_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // 100 ns steps since 1601, counted from 1970 so that nanoseconds fit into 64 bits.
    const std::uint64_t schritte = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                   info.ftLastWriteTime.dwLowDateTime;
    constexpr std::int64_t BIS_1970 = 116'444'736'000'000'000;
    aus.geaendert_ns = (static_cast<std::int64_t>(schritte) - BIS_1970) * 100;
#else
    Fd fd(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.offen()) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    struct stat st {};
    if (::fstat(fd.roh(), &st) != 0) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    if (S_ISDIR(st.st_mode))
        return Status::fehler("Datei lesen", pfad, std::make_error_code(std::errc::is_a_directory));
    if (!S_ISREG(st.st_mode))
        return Status::fehler("Datei lesen", pfad,
                              std::make_error_code(std::errc::invalid_argument));
    aus.groesse = static_cast<std::uintmax_t>(st.st_size);
    aus.geaendert_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                       static_cast<std::int64_t>(st.st_mtim.tv_nsec);
#endif
    const std::size_t vorne = static_cast<std::size_t>(std::min<std::uintmax_t>(je, aus.groesse));
    const std::size_t hinten =
        static_cast<std::size_t>(std::min<std::uintmax_t>(je, aus.groesse - vorne));
    if (Status s = lesen_bei(fd, 0, vorne, aus.anfang, pfad); !s.ok()) return s;
    return lesen_bei(fd, aus.groesse - hinten, hinten, aus.ende, pfad);
}

// --- writing ---

Status exklusiv_anlegen(const fs::path& pfad, Fd& fd) {
#ifdef _WIN32
    fd = Fd(CreateFileW(pfad.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr));
    if (!fd.offen()) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
            return Status::fehler("Datei anlegen", pfad,
                                  std::make_error_code(std::errc::file_exists));
        return Status::fehler("Datei anlegen", pfad,
                              std::error_code(static_cast<int>(code), std::system_category()));
    }
#else
    fd = Fd(::open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.offen()) return Status::fehler("Datei anlegen", pfad, letzter_fehler());
#endif
    return {};
}

Status alles_schreiben(const Fd& fd, std::string_view inhalt, const fs::path& pfad) {
#ifdef _WIN32
    while (!inhalt.empty()) {
        const DWORD stueck = static_cast<DWORD>(std::min<std::size_t>(inhalt.size(), 1u << 30));
        DWORD geschrieben = 0;
        if (!WriteFile(fd.roh(), inhalt.data(), stueck, &geschrieben, nullptr))
            return Status::fehler("Datei schreiben", pfad, letzter_fehler());
        if (geschrieben == 0)
            return Status::fehler("Datei schreiben", pfad,
                                  std::make_error_code(std::errc::io_error));
        inhalt.remove_prefix(geschrieben);
    }
#else
    while (!inhalt.empty()) {
        const ssize_t n = ::write(fd.roh(), inhalt.data(), inhalt.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Status::fehler("Datei schreiben", pfad, letzter_fehler());
        }
        if (n == 0)
            return Status::fehler("Datei schreiben", pfad,
                                  std::make_error_code(std::errc::io_error));
        inhalt.remove_prefix(static_cast<std::size_t>(n));
    }
#endif
    return {};
}

Status sync(const Fd& fd, const fs::path& pfad) {
#ifdef _WIN32
    if (!FlushFileBuffers(fd.roh()))
        return Status::fehler("Datei auf den Datentraeger schreiben", pfad, letzter_fehler());
#else
    if (::fsync(fd.roh()) != 0)
        return Status::fehler("Datei auf den Datentraeger schreiben", pfad, letzter_fehler());
#endif
    return {};
}

Status datei_sync(const fs::path& pfad) {
#ifdef _WIN32
    Fd fd(CreateFileW(pfad.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
#else
    Fd fd(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC));
#endif
    if (!fd.offen())
        return Status::fehler("Datei auf den Datentraeger schreiben", pfad, letzter_fehler());
    return sync(fd, pfad);
}

Status ordner_sync([[maybe_unused]] const fs::path& ordner) {
#ifndef _WIN32
    const fs::path o = ordner.empty() ? fs::path(".") : ordner;
    Fd fd(::open(o.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.offen())
        return Status::fehler("Ordner auf den Datentraeger schreiben", o, letzter_fehler());
    // Some file systems cannot sync a folder (EINVAL); the rename is then as durable as it gets.
    if (::fsync(fd.roh()) != 0 && errno != EINVAL && errno != EROFS)
        return Status::fehler("Ordner auf den Datentraeger schreiben", o, letzter_fehler());
#endif
    return {};
}

namespace {

// A new temporary file beside ziel: "<ziel>.tmp", or "<ziel>.tmp.<n>" when another writer (or a
// killed save) holds that name; the caller owns exactly the file it gets here.
Status temp_anlegen(const fs::path& ziel, fs::path& temp, Fd& fd) {
    const Status s = freien_namen_nehmen(
        [&](int n) { return name_plus(ziel, n == 0 ? ".tmp" : ".tmp." + std::to_string(n)); },
        [&](const fs::path& name) { return exklusiv_anlegen(name, fd); }, temp);
    if (!s.ok()) return Status::fehler("Temporaere Datei anlegen", temp, s.code());
    return s;
}

void entfernen(const fs::path& pfad) {
    std::error_code egal;
    fs::remove(pfad, egal);
}

// Writes the content to a new temporary file beside ziel and syncs it; on failure nothing is
// left behind.
Status temp_schreiben(const fs::path& ziel, std::string_view inhalt, fs::path& temp) {
    Fd fd;
    if (Status s = temp_anlegen(ziel, temp, fd); !s.ok()) return s;
    Status s = alles_schreiben(fd, inhalt, temp);
    if (s.ok()) s = sync(fd, temp);
    if (Status z = fd.schliessen(temp); s.ok()) s = z;
    if (!s.ok()) {
        entfernen(temp);
        return Status::fehler("Temporaere Datei schreiben", temp, s.code());
    }
    return {};
}

// Renames the finished temporary file over ziel; on failure the temporary file goes.
Status temp_ueber_ziel(const fs::path& temp, const fs::path& ziel) {
    std::error_code ec;
#ifdef _WIN32
    if (!MoveFileExW(temp.c_str(), ziel.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ec = letzter_fehler();
#else
    fs::rename(temp, ziel, ec);
#endif
    if (ec) {
        entfernen(temp);
        return Status::fehler("Datei ersetzen", ziel, ec);
    }
    // The new content is in place; a folder that cannot be synced does not undo that.
    (void)ordner_sync(ziel.parent_path());
    return {};
}

}  // namespace

Status atomar_schreiben(const fs::path& ziel, std::string_view inhalt) {
    fs::path temp;
    if (Status s = temp_schreiben(ziel, inhalt, temp); !s.ok()) return s;
    return temp_ueber_ziel(temp, ziel);
}

Status atomar_ersetzen_falls(const fs::path& ziel, std::string_view inhalt,
                             std::string_view erwartet) {
    fs::path temp;
    if (Status s = temp_schreiben(ziel, inhalt, temp); !s.ok()) return s;
    // Read as late as possible: whatever another program wrote up to here is never replaced.
    std::string jetzt;
    const Status gelesen = lesen(ziel, jetzt, erwartet.size() + 1);
    if (!gelesen.ok() || jetzt != erwartet) {
        entfernen(temp);
        return Status::fehler("Datei ersetzen", ziel,
                              gelesen.ok() || gelesen.code() == std::errc::file_too_large
                                  ? std::make_error_code(std::errc::operation_canceled)
                                  : gelesen.code());
    }
    return temp_ueber_ziel(temp, ziel);
}

Status atomar_anlegen(const fs::path& ziel, std::string_view inhalt) {
    fs::path temp;
    if (Status s = temp_schreiben(ziel, inhalt, temp); !s.ok()) return s;
    if (Status s = umbenennen_ohne_ersetzen(temp, ziel); !s.ok()) {
        entfernen(temp);
        return Status::fehler("Datei anlegen", ziel, s.code());
    }
    (void)ordner_sync(ziel.parent_path());
    return {};
}

Status kopieren(const fs::path& von, const fs::path& nach) {
#ifdef _WIN32
    Fd quelle(CreateFileW(von.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
#else
    Fd quelle(::open(von.c_str(), O_RDONLY | O_CLOEXEC));
#endif
    if (!quelle.offen()) return Status::fehler("Datei lesen", von, letzter_fehler());
    Fd fd;
    if (Status s = exklusiv_anlegen(nach, fd); !s.ok()) return s;
    // From here on nach is ours: every failure removes it again.
    Status s;
    std::uintmax_t kopiert = 0;
    std::string puffer(std::size_t{1} << 20, '\0');
    for (;;) {
#ifdef _WIN32
        DWORD n = 0;
        if (!ReadFile(quelle.roh(), puffer.data(), static_cast<DWORD>(puffer.size()), &n,
                      nullptr)) {
            s = Status::fehler("Datei lesen", von, letzter_fehler());
            break;
        }
#else
        const ssize_t n = ::read(quelle.roh(), puffer.data(), puffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            s = Status::fehler("Datei lesen", von, letzter_fehler());
            break;
        }
#endif
        if (n == 0) break;
        s = alles_schreiben(fd, std::string_view(puffer.data(), static_cast<std::size_t>(n)), nach);
        if (!s.ok()) break;
        kopiert += static_cast<std::uintmax_t>(n);
    }
    if (s.ok()) s = sync(fd, nach);
    if (Status z = fd.schliessen(nach); s.ok()) s = z;
    if (s.ok()) {
        std::error_code e1, e2;
        const auto groesse_von = fs::file_size(von, e1);
        const auto groesse_nach = fs::file_size(nach, e2);
        if (e1 || e2 || groesse_nach != kopiert || groesse_von != kopiert)
            s = Status::fehler("Kopie pruefen", nach,
                               e1   ? e1
                               : e2 ? e2
                                    : std::make_error_code(std::errc::io_error));
    }
    if (!s.ok()) {
        entfernen(nach);
        return s;
    }
    // Photo tools sort by file date: a copy must not look like a new picture.
    std::error_code ec;
    const auto zeit = fs::last_write_time(von, ec);
    if (!ec) fs::last_write_time(nach, zeit, ec);
    return {};
}

Status beiseite_kopieren(const fs::path& datei, std::string_view anhang,
                         std::chrono::system_clock::time_point zeitpunkt, fs::path& kopie) {
    const std::string name = std::string(anhang) + zeit_stempel(zeitpunkt);
    return freien_namen_nehmen([&](int n) { return mit_anhang(datei, name, n); },
                               [&](const fs::path& ziel) { return kopieren(datei, ziel); }, kopie);
}

Status umbenennen_ohne_ersetzen(const fs::path& von, const fs::path& nach) {
#ifdef _WIN32
    if (MoveFileExW(von.c_str(), nach.c_str(), 0)) return {};
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return Status::fehler("Umbenennen", nach, std::make_error_code(std::errc::file_exists));
    return Status::fehler("Umbenennen", von,
                          std::error_code(static_cast<int>(code), std::system_category()));
#else
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Status::fehler("Umbenennen", errno == EEXIST ? nach : von, letzter_fehler());
#endif
    // Without RENAME_NOREPLACE: a hard link fails on an existing name, then the old name goes.
    if (::link(von.c_str(), nach.c_str()) == 0) {
        if (::unlink(von.c_str()) == 0) return {};
        const std::error_code grund = letzter_fehler();
        ::unlink(nach.c_str());
        return Status::fehler("Umbenennen", von, grund);
    }
    if (errno == EEXIST) return Status::fehler("Umbenennen", nach, letzter_fehler());
    return Status::fehler("Umbenennen", von, letzter_fehler());
#endif
}

bool vorhanden(const fs::path& pfad) {
    std::error_code egal;
    return fs::exists(fs::symlink_status(pfad, egal));
}

fs::path name_plus(const fs::path& ziel, std::string_view anhang) {
    fs::path ergebnis = ziel;
    ergebnis += fs::path(std::u8string(anhang.begin(), anhang.end()));
    return ergebnis;
}

fs::path freier_name(const fs::path& ziel) {
    fs::path frei;
    if (freien_namen_nehmen(
            [&](int n) { return nummeriert(ziel, n); },
            [](const fs::path& name) { return vorhanden(name) ? belegt(name) : Status{}; }, frei)
            .ok())
        return frei;
    const fs::path ordner = ziel.parent_path();
    const fs::path stamm = ziel.stem();
    const fs::path endung = ziel.extension();
    fs::path letzter = ordner / stamm;
    letzter += "_";
    letzter += uhrzeit_stempel(std::chrono::system_clock::now());
    letzter += endung;
    return letzter;
}

fs::path programmdatei() {
#ifdef _WIN32
    std::wstring puffer(32768, L'\0');
    const DWORD laenge =
        GetModuleFileNameW(nullptr, puffer.data(), static_cast<DWORD>(puffer.size()));
    if (laenge == 0 || laenge >= puffer.size()) return {};
    puffer.resize(laenge);
    return fs::path(puffer);
#else
    std::error_code fehler;
    const fs::path exe = fs::read_symlink("/proc/self/exe", fehler);
    return fehler ? fs::path{} : exe;
#endif
}

fs::path programmordner() {
    const fs::path exe = programmdatei();
    return exe.empty() ? fs::path{} : exe.parent_path();
}

}  // namespace datei
