// The file layer on POSIX systems (Linux first): file descriptors, errno, fsync, renameat2.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "datei/datei.h"
#include "datei/roh.h"
#include "datei/zeit.h"

namespace datei {

// Carries out the layer's file work through POSIX calls on an Fd. The opening helpers report
// failure through a descriptor that is not open plus errno, so their caller must fetch
// letzter_fehler before another call can overwrite errno. A read or write moves at most n bytes
// and hands back the count, so a caller loops until it has everything or a read gives 0. A new
// file survives a crash only after sync on its data and ordner_sync on its folder.
std::error_code letzter_fehler() { return std::error_code(errno, std::generic_category()); }

Fd::Roh Fd::ungueltig() { return -1; }

// A close error is lost here, as a destructor cannot report it; after writing, call schliessen
// first.
Fd::~Fd() {
    if (!offen()) return;
    ::close(roh_);
    roh_ = ungueltig();
}

Status Fd::schliessen(const fs::path& pfad) {
    if (!offen()) return {};
    const Roh roh = roh_;
    // Given up before the close: the number may be free again even when close fails, and a second
    // close by the destructor could hit a file another thread has just opened.
    roh_ = ungueltig();
    if (::close(roh) != 0) return Status::fehler("Datei schließen", pfad, letzter_fehler());
    return {};
}

namespace roh {

// O_RDONLY opens a folder as well, so only art on the result tells the two apart.
Fd oeffnen_zum_lesen(const fs::path& pfad) {
    return Fd(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC));
}

// Asks the descriptor, not the path, so the answer fits the opened file even if the name has been
// replaced since.
Status art(const Fd& fd, const fs::path& pfad, Art& aus) {
    struct stat st {};
    if (::fstat(fd.roh(), &st) != 0) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    aus.ordner = S_ISDIR(st.st_mode);
    aus.regulaer = S_ISREG(st.st_mode);
    aus.groesse = st.st_size > 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    // For example, 2 s and 5 ns become 2'000'000'005.
    aus.geaendert_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                       static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    // The device number is mixed in because inode numbers repeat across file systems: inode 7 on
    // device 1 gives 2^40 + 7.
    aus.kennung =
        static_cast<std::uint64_t>(st.st_ino) ^ (static_cast<std::uint64_t>(st.st_dev) << 40);
    return {};
}

Status lesen(const Fd& fd, char* puffer, std::size_t n, std::size_t& gelesen,
             const fs::path& pfad) {
    for (;;) {
        const ssize_t m = ::read(fd.roh(), puffer, n);
        if (m >= 0) {
            gelesen = static_cast<std::size_t>(m);
            return {};
        }
        if (errno != EINTR) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    }
}

// pread leaves the file position alone, so calls can be mixed with lesen without disturbing its
// sequence.
Status lesen_bei(const Fd& fd, std::uintmax_t stelle, char* puffer, std::size_t n,
                 std::size_t& gelesen, const fs::path& pfad) {
    for (;;) {
        const ssize_t m = ::pread(fd.roh(), puffer, n, static_cast<off_t>(stelle));
        if (m >= 0) {
            gelesen = static_cast<std::size_t>(m);
            return {};
        }
        if (errno != EINTR) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    }
}

Status schreiben(const Fd& fd, const char* daten, std::size_t n, std::size_t& geschrieben,
                 const fs::path& pfad) {
    for (;;) {
        const ssize_t m = ::write(fd.roh(), daten, n);
        if (m >= 0) {
            geschrieben = static_cast<std::size_t>(m);
            return {};
        }
        if (errno != EINTR) return Status::fehler("Datei schreiben", pfad, letzter_fehler());
    }
}

// Without O_TRUNC an existing lock file keeps its content.
Fd oeffnen_zum_sperren(const fs::path& pfad) {
    return Fd(::open(pfad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
}

// flock, not fcntl: its lock belongs to the open file, so two savers in one process exclude each
// other as well as two processes do.
Status sperre_versuchen(const Fd& fd, const fs::path& pfad, bool& gesperrt) {
    gesperrt = false;
    for (;;) {
        if (::flock(fd.roh(), LOCK_EX | LOCK_NB) == 0) {
            gesperrt = true;
            return {};
        }
        // Held by someone else is no error: the Status is good and gesperrt stays false, so the
        // caller can wait and try again.
        if (errno == EWOULDBLOCK) return {};
        if (errno != EINTR) return Status::fehler("Sperren", pfad, letzter_fehler());
    }
}

std::error_code ersetzend_umbenennen(const fs::path& von, const fs::path& nach) {
    std::error_code ec;
    fs::rename(von, nach, ec);
    return ec;
}

}  // namespace roh

Status exklusiv_anlegen(const fs::path& pfad, Fd& fd) {
    fd = Fd(::open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.offen()) return Status::fehler("Datei anlegen", pfad, letzter_fehler());
    return {};
}

Status sync(const Fd& fd, const fs::path& pfad) {
    if (::fsync(fd.roh()) != 0)
        return Status::fehler("Datei auf den Datenträger schreiben", pfad, letzter_fehler());
    return {};
}

Status ordner_sync(const fs::path& ordner) {
    // A bare file name has an empty parent path, which means the current folder.
    const fs::path o = ordner.empty() ? fs::path(".") : ordner;
    Fd fd(::open(o.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.offen())
        return Status::fehler("Ordner auf den Datenträger schreiben", o, letzter_fehler());
    // Some file systems cannot sync a folder (EINVAL); the rename is then as durable as it gets.
    if (::fsync(fd.roh()) != 0 && errno != EINVAL && errno != EROFS)
        return Status::fehler("Ordner auf den Datenträger schreiben", o, letzter_fehler());
    return {};
}

Status umbenennen_ohne_ersetzen(const fs::path& von, const fs::path& nach) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    // These three codes mean the kernel or file system lacks the flag, so the link below gets its
    // turn; any other error is final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Status::fehler("Umbenennen", errno == EEXIST ? nach : von, letzter_fehler());
#endif
    // Without RENAME_NOREPLACE: a hard link fails on an existing name, then the old name goes.
    if (::link(von.c_str(), nach.c_str()) == 0) {
        if (::unlink(von.c_str()) == 0) return {};
        // Kept before the second unlink, which takes the new name back and may overwrite errno.
        const std::error_code grund = letzter_fehler();
        ::unlink(nach.c_str());
        return Status::fehler("Umbenennen", von, grund);
    }
    if (errno == EEXIST) return Status::fehler("Umbenennen", nach, letzter_fehler());
    return Status::fehler("Umbenennen", von, letzter_fehler());
}

fs::path programmdatei() {
    std::error_code fehler;
    const fs::path exe = fs::read_symlink("/proc/self/exe", fehler);
    return fehler ? fs::path{} : exe;
}

std::tm lokalzeit(Zeitpunkt zeitpunkt) {
    const std::time_t t = std::chrono::system_clock::to_time_t(zeitpunkt);
    std::tm ergebnis{};
    localtime_r(&t, &ergebnis);
    return ergebnis;
}

}  // namespace datei
