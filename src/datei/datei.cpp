/*
 * Builds the program's file operations on the low-level calls in roh: locking with a time limit,
 * reading whole files or just their ends, replacing, creating and copying. Writers that replace or
 * create share one path: a temporary file beside the target is written, synced and closed, and
 * only then renamed, so the target's name never stands for half a file. They differ in what the
 * rename may do to an existing target. Failures travel as a Status with text and error code, and
 * temporary files are removed on the way out.
 */
#include "datei/datei.h"

#include <algorithm>
#include <thread>

#include "datei/namen.h"
#include "datei/roh.h"
#include "datei/zeit.h"

namespace datei {

namespace {

std::string pfad_text(const fs::path& pfad) {
    const std::u8string text = pfad.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

// Puts step, path and system message into one text, such as "Datei lesen fehlgeschlagen: a.json:
// ...", and keeps the code beside it, because callers branch on the code and not on the text.
Status Status::fehler(std::string_view schritt, const fs::path& pfad, std::error_code grund) {
    return fehler(
        std::string(schritt) + " fehlgeschlagen: " + pfad_text(pfad) + ": " + grund.message(),
        grund);
}

Status Status::fehler(std::string text, std::error_code grund) {
    Status s;
    // Failure has a flag of its own, so it does not depend on grund holding a nonzero code.
    s.fehlgeschlagen_ = true;
    s.text_ = std::move(text);
    s.code_ = grund;
    return s;
}

// --- Fd (closing is the platform's) ---

Fd& Fd::operator=(Fd&& anderes) noexcept {
    if (this != &anderes) {
        this->~Fd();
        roh_ = anderes.roh_;
        anderes.roh_ = ungueltig();
    }
    return *this;
}

// --- locking ---

Status sperren(const fs::path& sperrdatei, std::chrono::milliseconds warten, Fd& fd) {
    // On success fd holds the lock and the caller keeps it for as long as the lock is needed; on
    // each failure fd is reset, so an open handle never passes for a lock.
    fd = roh::oeffnen_zum_sperren(sperrdatei);
    if (!fd.offen()) return Status::fehler("Sperrdatei öffnen", sperrdatei, letzter_fehler());
    // The steady clock, so that setting the system time neither shortens nor stretches the wait.
    const auto bis = std::chrono::steady_clock::now() + warten;
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        bool gesperrt = false;
        if (Status s = roh::sperre_versuchen(fd, sperrdatei, gesperrt); !s.ok()) {
            fd = Fd();
            return s;
        }
        if (gesperrt) return {};
        const auto jetzt = std::chrono::steady_clock::now();
        // Checked after the attempt: even with warten 0 the lock is tried once.
        if (jetzt >= bis) break;
        // Polled rather than blocking: a blocking lock cannot be given up after a while.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, bis - jetzt));
        // The pauses run 2, 4, 8, 16, 32 and then 50 ms. A short save is noticed quickly, a long
        // one costs little; the min above cuts the last pause so that a final attempt falls at the
        // deadline.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    fd = Fd();
    return Status::fehler("Sperren", sperrdatei, std::make_error_code(std::errc::timed_out));
}

// --- reading ---

Status lesen(const fs::path& pfad, std::string& inhalt, std::uintmax_t hoechstens,
             std::size_t reserve_dahinter) {
    // Two stages: a regular file is read straight into its known size, then the loop below picks
    // up whatever lies behind it. Files without a usable size, such as pipes, go through the loop
    // alone. After an error inhalt may hold a part, so callers must look at the Status first.
    inhalt.clear();
    Fd fd = roh::oeffnen_zum_lesen(pfad);
    if (!fd.offen()) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    roh::Art art;
    if (Status s = roh::art(fd, pfad, art); !s.ok()) return s;
    if (art.ordner)
        return Status::fehler("Datei lesen", pfad, std::make_error_code(std::errc::is_a_directory));
    if (art.groesse > hoechstens)
        return Status::fehler("Datei lesen", pfad, std::make_error_code(std::errc::file_too_large));
    // A size of 0 is not taken at its word: some system files report 0 and still have content,
    // which the loop below then finds.
    if (art.regulaer && art.groesse > 0) {
        // Straight into the string: a large file is not copied a second time.
        const auto groesse = static_cast<std::size_t>(art.groesse);
        // Room for reserve_dahinter more bytes lets the caller append that much without the string
        // being moved.
        inhalt.reserve(groesse + reserve_dahinter);
        inhalt.resize(groesse);
        std::size_t gelesen = 0;
        while (gelesen < groesse) {
            std::size_t n = 0;
            if (Status s = roh::lesen(fd, inhalt.data() + gelesen, groesse - gelesen, n, pfad);
                !s.ok())
                return s;
            // The file became shorter since its size was asked; what was there is the result, not
            // an error.
            if (n == 0) break;
            gelesen += n;
        }
        inhalt.resize(gelesen);
        // The end has been seen already, so looking for more behind it is pointless.
        if (gelesen < groesse) return {};
    }
    char puffer[1 << 16];
    for (;;) {
        std::size_t n = 0;
        if (Status s = roh::lesen(fd, puffer, sizeof puffer, n, pfad); !s.ok()) return s;
        if (n == 0) break;
        // The file may grow while it is read (or be a pipe); the limit holds all the same.
        if (inhalt.size() + n > hoechstens)
            return Status::fehler("Datei lesen", pfad,
                                  std::make_error_code(std::errc::file_too_large));
        inhalt.append(puffer, n);
    }
    return {};
}

namespace {

// Reads exactly n bytes at the offset (less only at the end of the file).
Status lesen_bei(const Fd& fd, std::uintmax_t stelle, std::size_t n, std::string& aus,
                 const fs::path& pfad) {
    aus.assign(n, '\0');
    std::size_t gelesen = 0;
    // One call may return fewer bytes than asked for, so both offset and target move on by what
    // has arrived.
    while (gelesen < n) {
        std::size_t m = 0;
        if (Status s =
                roh::lesen_bei(fd, stelle + gelesen, aus.data() + gelesen, n - gelesen, m, pfad);
            !s.ok())
            return s;
        if (m == 0) break;
        gelesen += m;
    }
    // Cuts off the zero bytes that were never filled when the file ended early.
    aus.resize(gelesen);
    return {};
}

}  // namespace

Status enden_lesen(const fs::path& pfad, std::size_t je, Enden& aus) {
    aus = Enden{};
    Fd fd = roh::oeffnen_zum_lesen(pfad);
    if (!fd.offen()) return Status::fehler("Datei lesen", pfad, letzter_fehler());
    roh::Art art;
    if (Status s = roh::art(fd, pfad, art); !s.ok()) return s;
    if (art.ordner)
        return Status::fehler("Datei lesen", pfad, std::make_error_code(std::errc::is_a_directory));
    // Reading at offsets from the end needs a real size, which pipes and devices do not have.
    if (!art.regulaer)
        return Status::fehler("Datei lesen", pfad,
                              std::make_error_code(std::errc::invalid_argument));
    aus.groesse = art.groesse;
    aus.geaendert_ns = art.geaendert_ns;
    // The two parts never overlap. With je 100, a file of 150 bytes gives 100 in front and the 50
    // behind them, read from offset 100; a file of 80 gives 80 and an empty end.
    const std::size_t vorne = static_cast<std::size_t>(std::min<std::uintmax_t>(je, aus.groesse));
    const std::size_t hinten =
        static_cast<std::size_t>(std::min<std::uintmax_t>(je, aus.groesse - vorne));
    if (Status s = lesen_bei(fd, 0, vorne, aus.anfang, pfad); !s.ok()) return s;
    return lesen_bei(fd, aus.groesse - hinten, hinten, aus.ende, pfad);
}

// --- writing ---

Status alles_schreiben(const Fd& fd, std::string_view inhalt, const fs::path& pfad) {
    // A write may take only part of the data; the view shrinks by what was taken until nothing is
    // left.
    while (!inhalt.empty()) {
        std::size_t n = 0;
        if (Status s = roh::schreiben(fd, inhalt.data(), inhalt.size(), n, pfad); !s.ok()) return s;
        // No progress without an error would otherwise keep this loop running forever.
        if (n == 0)
            return Status::fehler("Datei schreiben", pfad,
                                  std::make_error_code(std::errc::io_error));
        inhalt.remove_prefix(n);
    }
    return {};
}

namespace {

// A new temporary file beside ziel: "<ziel>.tmp", or "<ziel>.tmp.<n>" when another writer (or a
// killed save) holds that name; the caller owns exactly the file it gets here.
Status temp_anlegen(const fs::path& ziel, fs::path& temp, Fd& fd) {
    // The name is taken by creating the file exclusively and not by looking first, so two writers
    // cannot end up in the same temporary file.
    const Status s = freien_namen_nehmen(
        [&](int n) { return name_plus(ziel, n == 0 ? ".tmp" : ".tmp." + std::to_string(n)); },
        [&](const fs::path& name) { return exklusiv_anlegen(name, fd); }, temp);
    if (!s.ok()) return Status::fehler("Temporäre Datei anlegen", temp, s.code());
    return s;
}

void entfernen(const fs::path& pfad) {
    // The error is dropped on purpose: callers are already reporting the failure that made them
    // clean up.
    std::error_code egal;
    fs::remove(pfad, egal);
}

// Writes the content to a new temporary file beside ziel and syncs it; on failure nothing is
// left behind.
Status temp_schreiben(const fs::path& ziel, std::string_view inhalt, fs::path& temp) {
    Fd fd;
    if (Status s = temp_anlegen(ziel, temp, fd); !s.ok()) return s;
    Status s = alles_schreiben(fd, inhalt, temp);
    // Synced before any rename; otherwise a power cut could leave the final name pointing at
    // content that never reached the disk.
    if (s.ok()) s = sync(fd, temp);
    // Closes in every case, but its error counts only if nothing failed before: the first failure
    // is the one reported.
    if (Status z = fd.schliessen(temp); s.ok()) s = z;
    if (!s.ok()) {
        entfernen(temp);
        return Status::fehler("Temporäre Datei schreiben", temp, s.code());
    }
    return {};
}

// Renames the finished temporary file over ziel; on failure the temporary file goes.
Status temp_ueber_ziel(const fs::path& temp, const fs::path& ziel) {
    // Both names lie in the same folder, so this stays a rename within one file system and never
    // turns into a copy.
    if (const std::error_code ec = roh::ersetzend_umbenennen(temp, ziel)) {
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
    // The slow part, writing and syncing, is done before the comparison, which leaves little time
    // between reading ziel and renaming over it.
    if (Status s = temp_schreiben(ziel, inhalt, temp); !s.ok()) return s;
    // Read as late as possible: whatever another program wrote up to here is never replaced.
    std::string jetzt;
    // One byte above the expected size is enough to see a difference without reading a huge file.
    // With 10 expected bytes, 11 are read and compare unequal, while 12 are refused as
    // file_too_large.
    const Status gelesen = lesen(ziel, jetzt, erwartet.size() + 1);
    if (!gelesen.ok() || jetzt != erwartet) {
        entfernen(temp);
        // Changed content and an oversized file both become operation_canceled, so callers can
        // tell "someone else changed it" from a file that could not be read, which keeps its own
        // code.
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
    // The rename itself decides whether ziel is free, so a file that appeared during the writing
    // stays untouched and the caller gets the error.
    if (Status s = umbenennen_ohne_ersetzen(temp, ziel); !s.ok()) {
        entfernen(temp);
        return Status::fehler("Datei anlegen", ziel, s.code());
    }
    (void)ordner_sync(ziel.parent_path());
    return {};
}

Status kopieren(const fs::path& von, const fs::path& nach) {
    // Opened before the target is created: a missing source leaves no empty file behind.
    Fd quelle = roh::oeffnen_zum_lesen(von);
    if (!quelle.offen()) return Status::fehler("Datei lesen", von, letzter_fehler());
    Fd fd;
    // An existing nach fails here and is not removed, since it belongs to someone else.
    if (Status s = exklusiv_anlegen(nach, fd); !s.ok()) return s;
    // From here on nach is ours: every failure removes it again.
    Status s;
    std::uintmax_t kopiert = 0;
    std::string puffer(std::size_t{1} << 20, '\0');
    for (;;) {
        std::size_t n = 0;
        s = roh::lesen(quelle, puffer.data(), puffer.size(), n, von);
        if (!s.ok() || n == 0) break;
        s = alles_schreiben(fd, std::string_view(puffer.data(), n), nach);
        if (!s.ok()) break;
        kopiert += n;
    }
    if (s.ok()) s = sync(fd, nach);
    if (Status z = fd.schliessen(nach); s.ok()) s = z;
    // The bytes copied must match both sizes on disk. If the source grew from 5 to 6 MB during the
    // copy, its size no longer equals kopiert and the copy is given up as io_error.
    if (s.ok()) {
        std::error_code e1, e2;
        const auto groesse_von = fs::file_size(von, e1);
        const auto groesse_nach = fs::file_size(nach, e2);
        if (e1 || e2 || groesse_nach != kopiert || groesse_von != kopiert)
            s = Status::fehler("Kopie prüfen", nach,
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
    // Set after closing, because writing would move the date again. A date that cannot be carried
    // over does not spoil the copy.
    const auto zeit = fs::last_write_time(von, ec);
    if (!ec) fs::last_write_time(nach, zeit, ec);
    return {};
}

Status beiseite_kopieren(const fs::path& datei, std::string_view anhang,
                         std::chrono::system_clock::time_point zeitpunkt, fs::path& kopie) {
    const std::string name = std::string(anhang) + zeit_stempel(zeitpunkt);
    // The copying itself takes the name: kopieren creates its target exclusively, so an existing
    // copy with the same stamp is never overwritten. kopie tells the caller which name it became.
    return freien_namen_nehmen([&](int n) { return mit_anhang(datei, name, n); },
                               [&](const fs::path& ziel) { return kopieren(datei, ziel); }, kopie);
}

bool vorhanden(const fs::path& pfad) {
    std::error_code egal;
    // Does not follow links, so a link whose target is gone still counts as present and its name
    // as taken. If the status cannot be determined, the answer is false.
    return fs::exists(fs::symlink_status(pfad, egal));
}

fs::path name_plus(const fs::path& ziel, std::string_view anhang) {
    fs::path ergebnis = ziel;
    // Appends to the name itself, not as a new path component: "a.json" and ".tmp" give
    // "a.json.tmp". The suffix is taken as UTF-8.
    ergebnis += fs::path(std::u8string(anhang.begin(), anhang.end()));
    return ergebnis;
}

fs::path freier_name(const fs::path& ziel) {
    fs::path frei;
    // Only looks and creates nothing, so the name is free at this moment but not reserved; whoever
    // uses it still needs a step that refuses to replace.
    if (freien_namen_nehmen(
            [&](int n) { return nummeriert(ziel, n); },
            [](const fs::path& name) { return vorhanden(name) ? belegt(name) : Status{}; }, frei)
            .ok())
        return frei;
    // Reached when the numbered names gave no result: a time stamp goes between stem and extension
    // instead.
    const fs::path ordner = ziel.parent_path();
    const fs::path stamm = ziel.stem();
    const fs::path endung = ziel.extension();
    fs::path letzter = ordner / stamm;
    letzter += "_";
    letzter += uhrzeit_stempel(std::chrono::system_clock::now());
    letzter += endung;
    return letzter;
}

}  // namespace datei
