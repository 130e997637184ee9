/*
 * Reads whole files, parses JSON and replaces or copies files. A write goes to a temporary file
 * next to the target, is forced to disk and is then renamed over it, so a failure before the
 * rename leaves the old file in place. Failures reach the caller in different ways: reading and
 * parsing return no value, copying returns false, and writing throws Speicherfehler.
 */
#include "models_db/datei.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "models_db/text.h"
#include "texte/texte.h"

namespace models_db {

namespace {

// Takes the reason as text, because clean-up between the failure and this call can change errno.
[[noreturn]] void _fehler(std::string_view schritt, const fs::path& pfad,
                          const std::string& grund) {
    throw Speicherfehler(std::string(schritt) + " fehlgeschlagen: " + texte::pfad_text(pfad) +
                         ": " + grund);
}

// Limits the nesting before the parser sees the text. Brackets inside strings do not count: ["[["]
// has depth 1. Whether brackets match is left to the parser.
bool _tiefe_ok(std::string_view text) {
    int tiefe = 0;
    bool in_text = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_text) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_text = false;
        } else if (c == '"') {
            in_text = true;
        } else if (c == '[' || c == '{') {
            if (++tiefe > JSON_TIEFE_MAX) return false;
        } else if (c == ']' || c == '}') {
            --tiefe;
        }
    }
    return true;
}

#ifndef _WIN32
// write may take fewer bytes than asked, so the loop goes on with the rest; a call interrupted by
// a signal is repeated.
void _alles_schreiben(int fd, std::string_view inhalt, const fs::path& pfad) {
    const char* p = inhalt.data();
    std::size_t rest = inhalt.size();
    while (rest > 0) {
        ssize_t n = ::write(fd, p, rest);
        if (n < 0) {
            if (errno == EINTR) continue;
            _fehler("Temporaere Datei schreiben", pfad, std::strerror(errno));
        }
        p += n;
        rest -= static_cast<std::size_t>(n);
    }
}
#endif

}  // namespace

// += appends to the last name without a path separator: a.json and .tmp give a.json.tmp. anhang is
// taken as UTF-8.
fs::path name_plus(const fs::path& ziel, std::string_view anhang) {
    fs::path ergebnis = ziel;
    ergebnis += fs::path(std::u8string(anhang.begin(), anhang.end()));
    return ergebnis;
}

std::optional<std::string> datei_lesen(const fs::path& pfad, std::string* fehler) {
#ifdef _WIN32
    std::FILE* f = _wfopen(pfad.c_str(), L"rb");
#else
    std::FILE* f = std::fopen(pfad.c_str(), "rb");
#endif
    if (!f) {
        if (fehler) *fehler = std::strerror(errno);
        return std::nullopt;
    }
    std::string inhalt;
    std::error_code ec;
    // The size serves just to reserve memory. If it is missing or wrong, the read loop still
    // fetches everything up to the end.
    auto groesse = fs::file_size(pfad, ec);
    if (!ec && groesse < (std::uint64_t{1} << 32))
        inhalt.reserve(static_cast<std::size_t>(groesse));
    char puffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(puffer, 1, sizeof puffer, f)) > 0) inhalt.append(puffer, n);
    bool fehlerhaft = std::ferror(f) != 0;
    // Saved before fclose, which may overwrite errno.
    int grund = errno;
    std::fclose(f);
    if (fehlerhaft) {
        if (fehler) *fehler = std::strerror(grund);
        return std::nullopt;
    }
    return inhalt;
}

std::optional<nlohmann::ordered_json> json_lesen(std::string_view inhalt) {
    // The parser itself would skip a byte-order mark, so it has to be refused here.
    if (inhalt.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
    if (!ist_utf8(inhalt) || !_tiefe_ok(inhalt)) return std::nullopt;
    // With exceptions switched off, a syntax error comes back as a discarded value.
    auto wert = nlohmann::ordered_json::parse(inhalt, nullptr, false);
    if (wert.is_discarded()) return std::nullopt;
    return wert;
}

void atomar_schreiben(const fs::path& ziel, std::string_view inhalt) {
    // The same folder means the same file system, which the rename needs. The name is fixed, so
    // two writers must not work on one target at the same time.
    const fs::path tmp = name_plus(ziel, ".tmp");
#ifdef _WIN32
    {
        std::FILE* f = _wfopen(tmp.c_str(), L"wb");
        if (!f) _fehler("Temporaere Datei schreiben", tmp, std::strerror(errno));
        bool ok = std::fwrite(inhalt.data(), 1, inhalt.size(), f) == inhalt.size() &&
                  std::fflush(f) == 0 && _commit(_fileno(f)) == 0;
        int grund = errno;
        // fclose stands first so that it runs even when writing has failed.
        ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            std::error_code ec;
            fs::remove(tmp, ec);
            _fehler("Temporaere Datei schreiben", tmp, std::strerror(grund));
        }
    }
#else
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) _fehler("Temporaere Datei anlegen", tmp, std::strerror(errno));
    try {
        _alles_schreiben(fd, inhalt, tmp);
        if (::fsync(fd) != 0)
            _fehler("Temporaere Datei auf den Datentraeger schreiben", tmp, std::strerror(errno));
    } catch (...) {
        ::close(fd);
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
    // close can still report a write error, so the target is not replaced before it succeeds.
    if (::close(fd) != 0) {
        int grund = errno;
        std::error_code ec;
        fs::remove(tmp, ec);
        _fehler("Temporaere Datei schliessen", tmp, std::strerror(grund));
    }
#endif
    std::error_code ec;
    fs::rename(tmp, ziel, ec);
    if (ec) {
        std::error_code egal;
        fs::remove(tmp, egal);
        _fehler("Datei ersetzen", ziel, ec.message());
    }
#ifndef _WIN32
    // The rename itself becomes durable only with the folder's entry.
    fs::path ordner = ziel.parent_path().empty() ? fs::path(".") : ziel.parent_path();
    // The new file is already in place, so a folder that cannot be opened is no error.
    int dfd = ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
#endif
}

// On false the copy may still exist, with its times not carried over.
bool kopieren_mit_zeiten(const fs::path& von, const fs::path& nach) noexcept {
    try {
        std::error_code ec;
        fs::copy_file(von, nach, fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
#ifdef _WIN32
        auto zeit = fs::last_write_time(von, ec);
        if (!ec) fs::last_write_time(nach, zeit, ec);
        return !ec;
#else
        struct stat st {};
        if (::stat(von.c_str(), &st) != 0) return false;
        // utimensat expects the access time first and the modification time second.
        struct timespec zeiten[2] = {st.st_atim, st.st_mtim};
        return ::utimensat(AT_FDCWD, nach.c_str(), zeiten, 0) == 0;
#endif
    } catch (...) {
        return false;
    }
}

}  // namespace models_db
