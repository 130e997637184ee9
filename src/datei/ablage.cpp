/*
 * Loads and saves one data file as a whole and keeps copies of what a save would otherwise lose.
 * laden notes the file's state on disk and copies it aside if the reader could not take it over as
 * it was. speichern works under a lock file: it catches up on a missing copy, compares the noted
 * state with the disk, asks the caller for the content, keeps an overruled foreign version,
 * rotates backups and replaces the file. The noted state links the two, so a successful save of a
 * loaded file renews it.
 */
#include "datei/ablage.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>

#include "datei/datei.h"
#include "datei/namen.h"
#include "datei/roh.h"

namespace datei {

namespace {

// Goes through u8string so that names are UTF-8 on every platform; char8_t does not convert to
// std::string by itself, hence the copy.
std::string _text(const fs::path& pfad) {
    const std::u8string text = pfad.u8string();
    return std::string(text.begin(), text.end());
}

// The same suffix finds an earlier copy and names a new one, so both uses have to come from here.
const char* _anhang(Beiseite::Grund grund) {
    return grund == Beiseite::Grund::unbrauchbar ? ".kaputt_" : ".vor_bereinigung_";
}

// "<vorsilbe>YYYYmmdd_HHMMSS<endung>" or "<vorsilbe>YYYYmmdd_HHMMSS_<n><endung>" -> (stamp, n).
std::optional<std::pair<std::string, long long>> _sicherung_lesen(std::string_view name,
                                                                  std::string_view vorsilbe,
                                                                  std::string_view endung) {
    // With "models_" and ".json", the name "models_20240501_101530_2.json" shrinks to
    // "20240501_101530_2" and gives stamp "20240501_101530" and 2. Any name that does not fit
    // gives nullopt, which keeps foreign files out of the rotation.
    if (!name.starts_with(vorsilbe) || !name.ends_with(endung)) return std::nullopt;
    name.remove_prefix(vorsilbe.size());
    name.remove_suffix(endung.size());
    auto ziffern = [](std::string_view t) {
        return !t.empty() &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Eight digits, "_" at index 8 and six digits from index 9 make 15 characters. The size test
    // has to come first, since the others index into the name. Only the digits are checked, not
    // whether they form a real date.
    if (name.size() < 15 || name[8] != '_' || !ziffern(name.substr(0, 8)) ||
        !ziffern(name.substr(9, 6)))
        return std::nullopt;
    std::string stempel(name.substr(0, 15));
    name.remove_prefix(15);
    if (name.empty()) return std::pair{stempel, 0LL};
    // At most ten characters means "_" and nine digits, so stoll below can neither overflow nor
    // throw.
    if (name.front() != '_' || !ziffern(name.substr(1)) || name.size() > 10) return std::nullopt;
    return std::pair{stempel, std::stoll(std::string(name.substr(1)))};
}

std::string _dauer(std::chrono::milliseconds ms) {
    // Whole seconds are shown as such, the rest stays exact: 5000 gives "5 s", 1500 gives "1500
    // ms".
    if (ms.count() < 1000 || ms.count() % 1000 != 0) return std::to_string(ms.count()) + " ms";
    return std::to_string(ms.count() / 1000) + " s";
}

std::string _groesse(std::uintmax_t bytes) {
    if (bytes < (std::uintmax_t{1} << 20)) return std::to_string(bytes) + " Bytes";
    return std::to_string(bytes >> 20) + " MB";
}

// Compares in blocks of 1 MiB, so a large file never has to fit into memory. A file that cannot be
// opened counts as different, which leads to one more copy rather than a missing one.
bool _gleicher_inhalt(const fs::path& a, const fs::path& b) {
    std::ifstream ea(a, std::ios::binary), eb(b, std::ios::binary);
    if (!ea || !eb) return false;
    std::string pa(1 << 20, '\0'), pb(1 << 20, '\0');
    for (;;) {
        ea.read(pa.data(), static_cast<std::streamsize>(pa.size()));
        eb.read(pb.data(), static_cast<std::streamsize>(pb.size()));
        if (ea.gcount() != eb.gcount()) return false;
        if (std::char_traits<char>::compare(pa.data(), pb.data(),
                                            static_cast<std::size_t>(ea.gcount())) != 0)
            return false;
        // Equal only if both streams stopped at their end and not at a read error. A file of
        // exactly 1 MiB fills the first block without reaching the end; the next round reads 0
        // bytes, sets eof on both and returns true.
        if (ea.gcount() == 0 || !ea || !eb) return ea.eof() && eb.eof() && !ea.bad() && !eb.bad();
    }
}

// A copy "<datei><anhang>…" beside datei with the same bytes: a file that stays unusable is set
// aside once, not again at every start.
std::optional<fs::path> _vorhandene_kopie(const fs::path& datei, std::string_view anhang) {
    std::error_code ec;
    const auto groesse = fs::file_size(datei, ec);
    if (ec) return std::nullopt;
    // For models.json this is "models.json.kaputt_" or "models.json.vor_bereinigung_"; the stamp
    // behind it is left open, as a copy from any earlier start will do.
    const std::string anfang = _text(datei.filename()) + std::string(anhang);
    for (fs::directory_iterator
             it(datei.parent_path().empty() ? fs::path(".") : datei.parent_path(), ec),
         ende;
         !ec && it != ende; it.increment(ec)) {
        // An error code per entry: one unreadable entry is skipped without ending the scan. Links
        // are left out because is_regular_file follows them, and a link to the file itself would
        // pass for its copy. Size is compared before the bytes, so few files are read.
        std::error_code ec2;
        if (!_text(it->path().filename()).starts_with(anfang) || !it->is_regular_file(ec2) ||
            fs::is_symlink(it->symlink_status(ec2)) || fs::file_size(it->path(), ec2) != groesse ||
            ec2)
            continue;
        if (_gleicher_inhalt(datei, it->path())) return it->path();
    }
    // Also reached when the folder cannot be listed; the caller then makes a new copy.
    return std::nullopt;
}

}  // namespace

Ablage::Ablage(fs::path pfad, Uhr uhr, std::optional<Sicherung> sicherung)
    : pfad_(std::move(pfad)), uhr_(std::move(uhr)), sicherung_(std::move(sicherung)) {}

Zeitpunkt Ablage::jetzt() const { return uhr_ ? uhr_() : std::chrono::system_clock::now(); }

std::optional<Ablage::Stand> Ablage::_stand(const fs::path& pfad) {
    // Everything is asked of one open handle, so size, time and identity belong to the same file
    // even if another program renames a new one into place meanwhile. No value means the file
    // could not be opened or queried.
    const Fd fd = roh::oeffnen_zum_lesen(pfad);
    if (!fd.offen()) return std::nullopt;
    roh::Art art;
    if (!roh::art(fd, pfad, art).ok()) return std::nullopt;
    return Stand{art.groesse, art.geaendert_ns, art.kennung};
}

// Hidden beside the file: a name that lists of the file's copies ("models.json.*") never see.
fs::path Ablage::sperrdatei() const {
    fs::path name(".");
    name += pfad_.filename();
    name += ".sperre";
    return pfad_.parent_path() / name;
}

Lesart Ablage::laden(const std::function<Lesart()>& lesen) {
    // Taken before reading: a write in between makes the next save keep that version aside.
    stand_.emplace(_stand(pfad_));
    // A finding from an earlier load must not hold up saves after this one. The list of foreign
    // versions is kept and goes on growing.
    beiseite_.reset();
    Lesart art = Lesart::unbrauchbar;
    try {
        art = lesen();
    } catch (...) {
        // Out of memory on a huge file: start empty rather than fail the program's start, and
        // keep the file as unusable.
        art = Lesart::unbrauchbar;
    }
    if (art == Lesart::unbrauchbar || art == Lesart::bereinigt) {
        const auto grund =
            art == Lesart::unbrauchbar ? Beiseite::Grund::unbrauchbar : Beiseite::Grund::bereinigt;
        // Recorded before the copy is tried: if that fails, kopie stays empty, and this is what
        // makes _beiseite_sichern try again at each save.
        beiseite_ = Beiseite{grund, pfad_, {}, {}};
        fs::path kopie;
        if (auto vorhanden = _vorhandene_kopie(pfad_, _anhang(grund)))
            beiseite_->kopie = *vorhanden;
        else if (Status s = beiseite_kopieren(pfad_, _anhang(grund), jetzt(), kopie); s.ok())
            beiseite_->kopie = kopie;
        else
            beiseite_->fehler = s.text();
    }
    return art;
}

Status Ablage::_beiseite_sichern() {
    // Nothing to do if loading took the file over cleanly, if a copy exists already, or if the
    // file is gone from the disk.
    if (!beiseite_ || !beiseite_->kopie.empty() || !vorhanden(pfad_)) return {};
    // The file on disk is the only copy of what loading could not take over: it is not
    // replaced before it is copied aside.
    fs::path kopie;
    const Status s = beiseite_kopieren(pfad_, _anhang(beiseite_->grund), jetzt(), kopie);
    if (!s.ok()) {
        beiseite_->fehler = s.text();
        return Status::fehler("Speichern abgelehnt: " + _text(pfad_) +
                                  " ließ sich nicht lesen wie geschrieben und ist noch nicht "
                                  "beiseite kopiert (" +
                                  s.text() + ")",
                              s.code());
    }
    beiseite_->kopie = kopie;
    beiseite_->fehler.clear();
    return {};
}

// A file never loaded has no stand_ and never counts as foreign; neither does one that has been
// deleted, since there is nothing to lose. If loading found no file and one exists now, the empty
// inner optional differs from its state and the result is true.
bool Ablage::_fremd() const { return stand_ && vorhanden(pfad_) && _stand(pfad_) != *stand_; }

Status Ablage::_fremde_fassung_sichern() {
    // Another program wrote the file since it was read here: its version is kept beside, never
    // only in the rotating backups.
    fs::path kopie;
    if (Status s = beiseite_kopieren(pfad_, ".fremd_", jetzt(), kopie); !s.ok())
        return Status::fehler("Speichern abgelehnt: " + _text(pfad_) +
                                  " wurde von einem anderen Programm geändert und ließ sich "
                                  "nicht beiseite kopieren (" +
                                  s.text() + ")",
                              s.code());
    // The state is renewed along with the list, so if the write fails later, the next save does
    // not copy the same version a second time.
    fremd_beiseite_.push_back(kopie);
    stand_.emplace(_stand(pfad_));
    return {};
}

void Ablage::_sichern() noexcept {
    if (!sicherung_) return;
    try {
        std::error_code ec;
        if (!fs::is_regular_file(pfad_, ec)) return;
        const fs::path ordner = pfad_.parent_path() / sicherung_->ordner;
        fs::create_directories(ordner, ec);
        if (ec) return;
        // models.json gives "models_" and ".json"; both building and recognising backup names rest
        // on this pair.
        const std::string vorsilbe = _text(pfad_.stem()) + "_";
        const std::string endung = _text(pfad_.extension());
        const std::string stempel = zeit_stempel(jetzt());

        std::vector<std::pair<std::pair<std::string, long long>, fs::path>> sicherungen;
        for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
            if (auto schluessel = _sicherung_lesen(_text(it->path().filename()), vorsilbe, endung))
                sicherungen.emplace_back(std::move(*schluessel), it->path());
        // A second save in the same second counts on from the highest counter of that second,
        // so a newer backup never takes a lower number than an older one.
        long long zaehler = 0;
        // The highest counter decides, not the number of files, because the rotation may have
        // removed the lower ones: if only counter 3 is left of this second, the new backup starts
        // at 4. Without any from this second it stays 0.
        for (const auto& [schluessel, pfad] : sicherungen)
            if (schluessel.first == stempel) zaehler = std::max(zaehler, schluessel.second + 1);

        // Copied under a temporary name first, so a killed save never leaves a torn backup.
        const fs::path name = ordner / fs::path(std::u8string(vorsilbe.begin(), vorsilbe.end()));
        // The text behind the stamp keeps _sicherung_lesen from taking an unfinished copy for a
        // backup, so it is neither counted nor rotated.
        const std::string zwischen_anhang = stempel + endung + ".tmp";
        fs::path zwischen;
        Status s = freien_namen_nehmen(
            [&](int n) {
                return name_plus(
                    name, n == 0 ? zwischen_anhang : zwischen_anhang + "." + std::to_string(n));
            },
            [&](const fs::path& ziel) { return kopieren(pfad_, ziel); }, zwischen, 100);
        if (!s.ok()) return;
        // No backup replaces another.
        fs::path ziel;
        s = freien_namen_nehmen(
            [&](int n) { return name_plus(mit_anhang(name, stempel, zaehler + n), endung); },
            [&](const fs::path& kandidat) { return umbenennen_ohne_ersetzen(zwischen, kandidat); },
            ziel);
        if (!s.ok()) {
            fs::remove(zwischen, ec);  // ours, made a moment ago
            return;
        }
        (void)ordner_sync(ordner);
        // Read back from the name actually taken, as the counter may have moved on. The new backup
        // has to be in the list to count towards behalten.
        if (auto schluessel = _sicherung_lesen(_text(ziel.filename()), vorsilbe, endung))
            sicherungen.emplace_back(std::move(*schluessel), ziel);

        // The newest by time and counter; nothing but our own backups.
        const auto behalten = static_cast<std::size_t>(std::max(sicherung_->behalten, 0));
        if (sicherungen.size() <= behalten) return;
        // Stamps have a fixed width, so their text order is their time order; counters compare as
        // numbers, 10 after 9. With five backups and behalten 3 the loop removes indexes 0 and 1.
        std::sort(sicherungen.begin(), sicherungen.end());
        for (std::size_t i = 0; i + behalten < sicherungen.size(); ++i)
            fs::remove(sicherungen[i].second, ec);
    } catch (...) {
        // A save never fails because of its backup.
    }
}

Status Ablage::speichern(const std::function<Fassung(bool fremd)>& inhalt) {
    const fs::path ordner = pfad_.parent_path();
    if (!ordner.empty()) {
        std::error_code ec;
        fs::create_directories(ordner, ec);
        if (ec) return Status::fehler("Ordner anlegen", ordner, ec);
    }
    // Lives until the function returns, so the lock covers the checks, the making of the content
    // and the rename.
    Fd sperre;
    if (Status s = sperren(sperrdatei(), warten_, sperre); !s.ok()) {
        if (s.code() != std::errc::timed_out) return s;
        return Status::fehler("Speichern abgelehnt: " + _text(pfad_) +
                                  " wird gerade von einem anderen Programm "
                                  "gespeichert (nach " +
                                  _dauer(warten_) +
                                  " noch gesperrt); nichts geändert, bitte noch einmal versuchen",
                              s.code());
    }
    if (Status s = _beiseite_sichern(); !s.ok()) return s;
    const bool fremd = _fremd();
    Fassung fassung;
    try {
        // Called only under the lock, so what the caller reads again here cannot be changed by
        // another save that takes the same lock. Lack of memory becomes a Status, which lets
        // aendern take its change back.
        fassung = inhalt(fremd);
    } catch (const std::bad_alloc&) {
        return Status::fehler("Speichern fehlgeschlagen: " + _text(pfad_) + ": kein Speicher",
                              std::make_error_code(std::errc::not_enough_memory));
    }
    if (fassung.text.size() > hoechstens_)
        return Status::fehler("Speichern abgelehnt: " + _text(pfad_) + " würde " +
                                  _groesse(fassung.text.size()) +
                                  " groß, das Programm liest höchstens " + _groesse(hoechstens_) +
                                  "; nichts geändert",
                              std::make_error_code(std::errc::file_too_large));
    // Content that has taken the foreign version in needs no copy of it.
    if (fremd && fassung.ueberstimmt)
        if (Status s = _fremde_fassung_sichern(); !s.ok()) return s;
    // Comes after every refusal above, so a refused save does not push an old backup out of the
    // rotation.
    _sichern();
    if (vor_ersetzen_) vor_ersetzen_();
    Status s = atomar_schreiben(pfad_, fassung.text);
    // Without this the next save would take our own write for a foreign one. A file that was never
    // loaded keeps its empty stand_, and a failed write leaves the old state standing.
    if (s.ok() && stand_) stand_.emplace(_stand(pfad_));
    return s;
}

Status Ablage::speichern(const std::function<std::string()>& inhalt) {
    return speichern([&](bool fremd) { return Fassung{inhalt(), fremd}; });
}

Status Ablage::aendern(const std::function<void()>& aendern,
                       const std::function<void()>& zuruecknehmen,
                       const std::function<std::string()>& inhalt) {
    // The change has to come first, because inhalt is called during the save and must already see
    // it.
    aendern();
    Status s = speichern(inhalt);
    if (!s.ok()) zuruecknehmen();
    return s;
}

}  // namespace datei
