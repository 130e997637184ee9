#include "culling/verschieben.h"
#include "texte/texte.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace culling {

namespace {

using json = nlohmann::ordered_json;

std::string name_von(const fs::path& pfad) { return texte::pfad_text(pfad.filename()); }

bool vorhanden(const fs::path& pfad) {
    std::error_code fehler;
    return fs::exists(fs::symlink_status(pfad, fehler));
}

std::tm lokalzeit(std::time_t t) {
    std::tm zeit{};
#ifdef _WIN32
    localtime_s(&zeit, &t);
#else
    localtime_r(&t, &zeit);
#endif
    return zeit;
}

std::string zeit_text(const std::tm& zeit, const char* format) {
    char puffer[64];
    const std::size_t n = std::strftime(puffer, sizeof puffer, format, &zeit);
    return std::string(puffer, n);
}

// Paths of the file system may be arbitrary bytes on POSIX; the log is UTF-8 JSON, so a name
// that is not valid UTF-8 could not be written and later found again.
bool gueltiges_utf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int folge;
        unsigned minimum;
        unsigned wert;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            folge = 1;
            wert = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            folge = 2;
            wert = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            folge = 3;
            wert = c & 0x07;
            minimum = 0x10000;
        } else
            return false;
        if (i + std::size_t(folge) >= text.size()) return false;
        for (int k = 1; k <= folge; ++k) {
            const unsigned char f = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((f & 0xC0) != 0x80) return false;
            wert = (wert << 6) | (f & 0x3F);
        }
        if (wert < minimum || wert > 0x10FFFF || (wert >= 0xD800 && wert <= 0xDFFF)) return false;
        i += std::size_t(folge) + 1;
    }
    return true;
}

bool ist_fotodatei(const fs::path& pfad) { return ist_bild(pfad) || ist_raw(pfad); }

// Writes the whole file; sync flushes it to the disk before returning.
void datei_schreiben(const fs::path& pfad, const std::string& inhalt, bool sync) {
#ifdef _WIN32
    HANDLE h = CreateFileW(pfad.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw fs::filesystem_error("Datei nicht schreibbar", pfad,
                                   std::error_code(int(GetLastError()), std::system_category()));
    DWORD geschrieben = 0;
    const bool ok = WriteFile(h, inhalt.data(), DWORD(inhalt.size()), &geschrieben, nullptr) &&
                    geschrieben == inhalt.size() && (!sync || FlushFileBuffers(h));
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (!ok)
        throw fs::filesystem_error("Datei nicht schreibbar", pfad,
                                   std::error_code(int(code), std::system_category()));
#else
    const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw fs::filesystem_error("Datei nicht schreibbar", pfad,
                                   std::error_code(errno, std::generic_category()));
    std::size_t fertig = 0;
    while (fertig < inhalt.size()) {
        const ssize_t n = ::write(fd, inhalt.data() + fertig, inhalt.size() - fertig);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            throw fs::filesystem_error("Datei nicht schreibbar", pfad,
                                       std::error_code(code, std::generic_category()));
        }
        fertig += std::size_t(n);
    }
    if (sync && ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        throw fs::filesystem_error("Datei nicht schreibbar", pfad,
                                   std::error_code(code, std::generic_category()));
    }
    if (::close(fd) != 0)
        throw fs::filesystem_error("Datei nicht schreibbar", pfad,
                                   std::error_code(errno, std::generic_category()));
#endif
}

bool datei_synchronisieren(const fs::path& pfad, std::error_code& fehler) {
#ifdef _WIN32
    HANDLE h = CreateFileW(pfad.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        fehler = std::error_code(int(GetLastError()), std::system_category());
        return false;
    }
    const bool ok = FlushFileBuffers(h);
    if (!ok) fehler = std::error_code(int(GetLastError()), std::system_category());
    CloseHandle(h);
    return ok;
#else
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fehler = std::error_code(errno, std::generic_category());
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) fehler = std::error_code(errno, std::generic_category());
    ::close(fd);
    return ok;
#endif
}

// So that a rename into the folder survives a power cut (no-op where folders cannot be synced).
void ordner_synchronisieren([[maybe_unused]] const fs::path& ordner) {
#ifndef _WIN32
    const int fd = ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

// Temp file beside the target, then rename over it: a reader never sees half a log.
void protokoll_ersetzen(const fs::path& protokoll, const std::string& inhalt, bool sync) {
    fs::path temp = protokoll;
    temp += ".tmp";
    datei_schreiben(temp, inhalt, sync);
    std::error_code fehler;
    fs::rename(temp, protokoll, fehler);
    if (fehler) {
        fs::remove(temp, fehler);
        throw fs::filesystem_error("Protokoll nicht schreibbar", protokoll, fehler);
    }
    if (sync) ordner_synchronisieren(protokoll.parent_path());
}

bool umbenennen_standard(const fs::path& von, const fs::path& nach, std::error_code& fehler);

// Writes the first version of a new log without ever replacing an existing file, so two runs
// in the same second (even from two processes) get two logs.
fs::path protokoll_anlegen(const fs::path& ordner, const std::string& stempel,
                           const std::string& inhalt) {
    for (int versuch = 0; versuch < 100; ++versuch) {
        const fs::path protokoll =
            _freier_name(ordner / (std::string(PROTOKOLL_PRAEFIX) + stempel + ".json"));
        fs::path temp = protokoll;
        temp += ".tmp";
        datei_schreiben(temp, inhalt, true);
        std::error_code fehler;
        // Same folder, so never a cross-device case: no replaceable hook, no copy fallback.
        if (umbenennen_standard(temp, protokoll, fehler)) {
            ordner_synchronisieren(ordner);
            return protokoll;
        }
        std::error_code egal;
        fs::remove(temp, egal);
        if (fehler != std::errc::file_exists)
            throw fs::filesystem_error("Protokoll nicht schreibbar", protokoll, fehler);
    }
    throw std::runtime_error("Protokoll nicht schreibbar: kein freier Name in " +
                             texte::pfad_text(ordner));
}

std::string protokoll_text(const json& protokoll) { return protokoll.dump(2) + "\n"; }

bool kopieren_und_loeschen(const fs::path& von, const fs::path& nach, std::error_code& fehler) {
    fehler.clear();
    if (!fs::copy_file(von, nach, fs::copy_options::none, fehler)) {
        // A target that already existed is not ours to remove.
        if (fehler != std::errc::file_exists) {
            std::error_code egal;
            fs::remove(nach, egal);
        }
        return false;
    }
    auto verwerfen = [&](std::error_code grund) {
        std::error_code egal;
        fs::remove(nach, egal);
        fehler = grund;
        return false;
    };
    std::error_code e1, e2;
    const auto groesse_von = fs::file_size(von, e1);
    const auto groesse_nach = fs::file_size(nach, e2);
    if (e1 || e2 || groesse_von != groesse_nach)
        return verwerfen(e1 ? e1 : e2 ? e2 : std::make_error_code(std::errc::io_error));
    // Photo tools sort by file date; a move must not look like a new picture.
    std::error_code zeit_fehler;
    const auto zeit = fs::last_write_time(von, zeit_fehler);
    if (!zeit_fehler) fs::last_write_time(nach, zeit, zeit_fehler);
    std::error_code sync_fehler;
    if (!datei_synchronisieren(nach, sync_fehler)) return verwerfen(sync_fehler);
    std::error_code loesch_fehler;
    if (!fs::remove(von, loesch_fehler)) {
        // The source vanished meanwhile: our copy is now the only one and must stay.
        if (!loesch_fehler && !vorhanden(von)) return true;
        // Keeping both copies would leave the shot half moved; the source stays authoritative.
        return verwerfen(loesch_fehler ? loesch_fehler : std::make_error_code(std::errc::io_error));
    }
    return true;
}

bool umbenennen_standard(const fs::path& von, const fs::path& nach, std::error_code& fehler) {
    fehler.clear();
#ifdef _WIN32
    if (MoveFileExW(von.c_str(), nach.c_str(), 0)) return true;
    fehler = std::error_code(int(GetLastError()), std::system_category());
    if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS)
        fehler = std::make_error_code(std::errc::file_exists);
    return false;
#else
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        fehler = std::error_code(errno, std::generic_category());
        return false;
    }
#endif
    // The file system cannot refuse to replace; check first (a narrow race remains).
    if (vorhanden(nach)) {
        fehler = std::make_error_code(std::errc::file_exists);
        return false;
    }
    if (std::rename(von.c_str(), nach.c_str()) == 0) return true;
    fehler = std::error_code(errno, std::generic_category());
    return false;
#endif
}

std::string problem(const fs::path& datei, const std::error_code& fehler) {
    return name_von(datei) + ": " + fehler.message();
}

}  // namespace

Umbenenner& _umbenenner() {
    static Umbenenner aktuell = &umbenennen_standard;
    return aktuell;
}

bool _umbenennen(const fs::path& von, const fs::path& nach, std::error_code& fehler) {
    return _umbenenner()(von, nach, fehler);
}

fs::path _freier_name(const fs::path& ziel) {
    if (!vorhanden(ziel)) return ziel;
    const fs::path ordner = ziel.parent_path();
    const fs::path stamm = ziel.stem();
    const fs::path endung = ziel.extension();
    for (int n = 1; n <= 999; ++n) {
        fs::path kandidat = ordner / stamm;
        kandidat += "_";
        kandidat += std::to_string(n);
        kandidat += endung;
        if (!vorhanden(kandidat)) return kandidat;
    }
    fs::path letzter = ordner / stamm;
    letzter += "_";
    letzter += zeit_text(lokalzeit(std::time(nullptr)), "%H%M%S");
    letzter += endung;
    return letzter;
}

VerschiebeErgebnis verschieben(const std::vector<Bewertung>& bewertungen,
                               const fs::path& basisordner, bool nur_markierte) {
    // Absolute paths keep the log valid whatever the working folder is at undo time.
    const fs::path basis = fs::absolute(basisordner).lexically_normal();
    const fs::path ordner = basis / ORDNER_AUSSORTIERT;
    fs::create_directories(ordner);
    if (!fs::is_directory(ordner))
        throw std::runtime_error("Ordner " + texte::pfad_text(ordner) +
                                 " kann nicht angelegt werden: dort liegt eine Datei");

    const std::tm zeit = lokalzeit(std::time(nullptr));
    json protokoll = json::object();
    protokoll["version"] = 1;
    protokoll["zeitpunkt"] = zeit_text(zeit, "%Y-%m-%dT%H:%M:%S");
    protokoll["ordner"] = texte::pfad_text(basis);
    protokoll["bewegungen"] = json::array();

    VerschiebeErgebnis ergebnis;
    if (!gueltiges_utf8(texte::pfad_text(basis)))
        throw std::runtime_error(
            "Protokoll nicht schreibbar: der Ordnername ist kein gueltiges UTF-8");
    // The log exists before the first file moves.
    ergebnis.protokoll =
        protokoll_anlegen(ordner, zeit_text(zeit, "%Y%m%d_%H%M%S"), protokoll_text(protokoll));

    for (const Bewertung& b : bewertungen) {
        if (nur_markierte && !b.aussortieren) continue;
        for (const fs::path& datei_roh : b.aufnahme.alle_dateien()) {
            const fs::path datei = fs::absolute(datei_roh).lexically_normal();
            if (!vorhanden(datei)) continue;
            if (!gueltiges_utf8(texte::pfad_text(datei))) {
                ergebnis.probleme.push_back(
                    name_von(datei) + ": " +
                    std::make_error_code(std::errc::illegal_byte_sequence).message());
                continue;
            }
            fs::path ziel;
            std::error_code fehler;
            bool bewegt = false;
            // A name taken between choosing and renaming is simply chosen again.
            for (int versuch = 0; versuch < 3 && !bewegt; ++versuch) {
                ziel = _freier_name(ordner / datei.filename());
                bewegt = _umbenennen(datei, ziel, fehler);
                if (!bewegt && fehler != std::errc::file_exists)
                    bewegt = kopieren_und_loeschen(datei, ziel, fehler);
                if (!bewegt && fehler != std::errc::file_exists) break;
            }
            if (!bewegt) {
                ergebnis.probleme.push_back(problem(datei, fehler));
                continue;
            }
            protokoll["bewegungen"].push_back(
                json{{"von", texte::pfad_text(datei)}, {"nach", texte::pfad_text(ziel)}});
            try {
                // Synced at every step: after a power cut the log still names every moved file.
                protokoll_ersetzen(ergebnis.protokoll, protokoll_text(protokoll), true);
            } catch (const std::exception& e) {
                // A file in the reject folder that no log names could never be brought back:
                // put it back where it was before reporting the failure.
                std::error_code zurueck;
                const bool zurueckgelegt = _umbenennen(ziel, datei, zurueck) ||
                                           kopieren_und_loeschen(ziel, datei, zurueck);
                std::string text = std::string("Protokoll nicht schreibbar: ") + e.what();
                if (!zurueckgelegt)
                    text += "; " + texte::pfad_text(ziel) + " liegt ohne Protokolleintrag in " +
                            texte::pfad_text(ordner);
                throw std::runtime_error(text);
            }
            ++ergebnis.anzahl;
        }
    }
    if (ergebnis.anzahl > 0) {
        std::error_code fehler;
        if (!datei_synchronisieren(ergebnis.protokoll, fehler))
            throw fs::filesystem_error("Protokoll nicht schreibbar", ergebnis.protokoll, fehler);
        ordner_synchronisieren(ordner);
    }
    return ergebnis;
}

std::vector<fs::path> protokolle_finden(const fs::path& basisordner) {
    const fs::path ordner = basisordner / ORDNER_AUSSORTIERT;
    std::vector<fs::path> protokolle;
    std::error_code fehler;
    if (!fs::is_directory(ordner, fehler)) return protokolle;
    const std::string praefix = PROTOKOLL_PRAEFIX;
    const std::string endung = ".json";
    for (fs::directory_iterator it(ordner, fehler), ende; !fehler && it != ende;
         it.increment(fehler)) {
        const std::string name = texte::pfad_text(it->path().filename());
        if (name.size() < praefix.size() + endung.size() || !name.starts_with(praefix) ||
            !name.ends_with(endung))
            continue;
        std::error_code status_fehler;
        if (!it->is_regular_file(status_fehler)) continue;
        protokolle.push_back(it->path());
    }
    std::sort(protokolle.begin(), protokolle.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().native() > b.filename().native();
    });
    return protokolle;
}

RuecknahmeErgebnis zuruecknehmen(const fs::path& protokoll) {
    RuecknahmeErgebnis ergebnis;
    json inhalt;
    try {
        std::ifstream datei(protokoll, std::ios::binary);
        if (!datei) {
            const std::error_code grund =
                vorhanden(protokoll) ? std::make_error_code(std::errc::permission_denied)
                                     : std::make_error_code(std::errc::no_such_file_or_directory);
            throw std::runtime_error(grund.message());
        }
        const std::string text{std::istreambuf_iterator<char>(datei),
                               std::istreambuf_iterator<char>()};
        if (datei.bad())
            throw std::runtime_error(std::make_error_code(std::errc::io_error).message());
        inhalt = json::parse(text);
        if (!inhalt.is_object()) throw std::runtime_error("kein JSON-Objekt");
        if (inhalt.contains("bewegungen") && !inhalt["bewegungen"].is_array())
            throw std::runtime_error("bewegungen ist keine Liste");
    } catch (const std::exception& e) {
        ergebnis.probleme.push_back(std::string("Protokoll nicht lesbar: ") + e.what());
        return ergebnis;
    }

    std::error_code fehler;
    const fs::path ordner = fs::weakly_canonical(fs::absolute(protokoll).parent_path(), fehler);
    const json bewegungen = inhalt.contains("bewegungen") ? inhalt["bewegungen"] : json::array();
    for (const json& eintrag : bewegungen) {
        const bool texte = eintrag.is_object() && eintrag.contains("von") &&
                           eintrag["von"].is_string() && eintrag.contains("nach") &&
                           eintrag["nach"].is_string();
        const fs::path von =
            texte ? texte::pfad_aus(eintrag["von"].get<std::string>()).lexically_normal()
                  : fs::path{};
        const fs::path quelle =
            texte ? texte::pfad_aus(eintrag["nach"].get<std::string>()).lexically_normal()
                  : fs::path{};
        auto ungueltig = [&] {
            const std::string wer = quelle.has_filename() ? name_von(quelle)
                                    : texte               ? eintrag["nach"].get<std::string>()
                                                          : eintrag.dump();
            ergebnis.probleme.push_back("ungueltiger Eintrag: " + wer);
        };
        // A log can come from anyone: restore only photos that sit directly in this log's folder.
        std::error_code e;
        if (!texte || !von.is_absolute() || !quelle.is_absolute() || !ist_fotodatei(von) ||
            !ist_fotodatei(quelle) || fehler ||
            fs::weakly_canonical(quelle.parent_path(), e) != ordner || e) {
            ungueltig();
            continue;
        }
        const fs::file_status status = fs::symlink_status(quelle, e);
        if (!fs::exists(status)) {
            ergebnis.probleme.push_back("fehlt bereits: " + name_von(quelle));
            continue;
        }
        if (!fs::is_regular_file(status)) {
            ungueltig();
            continue;
        }
        std::error_code fehler_zurueck;
        fs::create_directories(von.parent_path(), fehler_zurueck);
        bool zurueck = false;
        if (!fehler_zurueck) {
            for (int versuch = 0; versuch < 3; ++versuch) {
                zurueck = _umbenennen(quelle, _freier_name(von), fehler_zurueck);
                if (zurueck || fehler_zurueck != std::errc::file_exists) break;
            }
        }
        if (!zurueck) {
            ergebnis.probleme.push_back(problem(quelle, fehler_zurueck));
            continue;
        }
        ++ergebnis.anzahl;
    }
    if (ergebnis.anzahl > 0 && ergebnis.probleme.empty()) {
        std::error_code egal;
        fs::remove(protokoll, egal);
    }
    return ergebnis;
}

}  // namespace culling
