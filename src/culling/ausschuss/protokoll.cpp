/*
 * Writes, reads back, finds and retires the JSON logs that let a run of file moves or sidecar
 * changes be undone. A writer records each item with its absolute path and, where it can, a path
 * relative to the shoot or log folder; the reader prefers the relative one, so an undo still works
 * after the shoot folder was moved. Reading goes from raw text through a shape check per item to
 * typed entries, and a malformed item is kept as text so that the undo can report it. The writing,
 * reading and searching parts share the key names, file-name prefixes and size limits. Path
 * containment, the runs' lock and the clearing of leftovers are here too.
 */
#include "culling/ausschuss/protokoll.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "culling/ausschuss/intern/protokoll_intern.h"
#include "culling/grund/sha256.h"
#include "datei/json.h"
#include "datei/text.h"
#include "datei/zeit.h"
#include "texte/texte.h"

namespace culling {

namespace {

using json = nlohmann::ordered_json;

// The keys of both kinds. The reader needs only the list and, in its items, what an undo uses.
constexpr const char* VERSION = "version";
// The time the run's log was started, taken from the same instant as the stamp in the file name.
constexpr const char* ZEITPUNKT = "zeitpunkt";
constexpr const char* ORDNER = "ordner";
constexpr const char* BEWEGUNGEN = "bewegungen";
constexpr const char* VON = "von";
constexpr const char* NACH = "nach";
constexpr const char* STIL = "stil";
constexpr const char* BEGLEITDATEIEN = "begleitdateien";
constexpr const char* DATEI = "datei";
constexpr const char* VORHER = "vorher";
constexpr const char* NACHHER_SHA256 = "nachher_sha256";
// An item carries either this key or "vorher", not both: the writer picks one and the reader
// refuses an item with both or neither.
constexpr const char* VORHER_SHA256 = "vorher_sha256";
// Version 2 adds where each file lies relative to the shoot folder (von, datei) and to the log's
// folder (nach); the absolute paths stay as a hint for people reading the log.
constexpr const char* VON_RELATIV = "von_relativ";
constexpr const char* NACH_RELATIV = "nach_relativ";
constexpr const char* DATEI_RELATIV = "datei_relativ";
// Version 3: moves are logged before they happen ("erledigt": false, with the file's size) and
// marked done after; items without the key are done.
constexpr const char* ERLEDIGT = "erledigt";
constexpr const char* GROESSE = "groesse";

// version, zeitpunkt and ordner, the beginning of every log.
json kopf(std::chrono::system_clock::time_point zeit, const fs::path& basis) {
    // ordered_json keeps keys in the order they are added, so these three come first in the file.
    json inhalt = json::object();
    inhalt[VERSION] = 3;
    inhalt[ZEITPUNKT] = datei::zeit_iso(zeit);
    // The reader takes this folder as the old place of the shoot when it has to translate absolute
    // paths of older logs.
    inhalt[ORDNER] = texte::pfad_text(basis);
    return inhalt;
}

// dump throws on a string that is not UTF-8, so paths and texts must have been checked before they
// reach a log.
std::string log_text(const json& inhalt) { return inhalt.dump(2) + "\n"; }

// Must come before any j[schluessel] on a const json: the library does not allow that access for a
// missing key. A value that is no object gives false as well.
bool ist_text(const json& j, const char* schluessel) {
    return j.contains(schluessel) && j[schluessel].is_string();
}

// Needs ist_text to have passed for this key. The normalising is by spelling only and resolves no
// links, so paths compared later match by how they were written.
fs::path pfad_von(const json& j, const char* schluessel) {
    return texte::pfad_aus(j[schluessel].get<std::string>()).lexically_normal();
}

// Where the log lies now: its folder and the shoot folder holding that folder, both absolute but
// unresolved (a reject folder that is a link still belongs to the folder it lies in).
struct Ort {
    // For a log /a/s/aussortiert/x.json, ordner is /a/s/aussortiert and shooting is /a/s.
    fs::path ordner, shooting;
    std::optional<fs::path> geschrieben;  // the shoot folder the log names (its "ordner")
};

// A relative path that stays below the folder it is relative to; empty otherwise.
fs::path unterhalb(const fs::path& relativ) {
    // Normalising first exposes a path that climbs out midway: "a/../../b" becomes "../b" and is
    // refused, "a/../b" becomes "b" and stays, "a/.." becomes "." and is refused.
    const fs::path p = relativ.lexically_normal();
    // The empty test has to stand first because *p.begin() may not be read on an empty path. The
    // root tests matter on Windows, where "C:x" and "\x" count as relative and yet would replace
    // part of the folder they are appended to.
    if (p.empty() || !p.is_relative() || p.has_root_name() || p.has_root_directory() ||
        *p.begin() == ".." || p == ".")
        return {};
    return p;
}

// A file the log names relative to wo; none when the entry has the wrong shape or climbs out.
std::optional<fs::path> relativ_von(const json& j, const char* schluessel, const fs::path& wo) {
    // The caller must have checked that the entry is a string. An absolute path is refused here,
    // since joining one with / would discard wo.
    const fs::path rest = unterhalb(texte::pfad_aus(j[schluessel].get<std::string>()));
    if (rest.empty()) return std::nullopt;
    return wo / rest;
}

// A log without relative paths (written before they were kept): an absolute path below the
// shoot folder it names is taken relative to that folder and put where the log lies now.
fs::path umgesetzt(const fs::path& absolut, const Ort& ort, const fs::path& von_ordner,
                   const fs::path& nach_ordner) {
    // With von_ordner /a/s and nach_ordner /b/s, /a/s/k/1.jpg becomes /b/s/k/1.jpg. /c/1.jpg gives
    // "../../c/1.jpg" relative to /a/s, which unterhalb refuses, so it is returned as it stands.
    if (!ort.geschrieben || !absolut.is_absolute()) return absolut;
    const fs::path rest = unterhalb(absolut.lexically_relative(von_ordner));
    return rest.empty() ? absolut : nach_ordner / rest;
}

// Gives none for any entry of the wrong shape; lesen then stores the none next to the entry's text
// instead of dropping it.
std::optional<Bewegung> bewegung_aus(const json& j, const Ort& ort) {
    if (!j.is_object() || !ist_text(j, VON) || !ist_text(j, NACH)) return std::nullopt;
    // A size that is negative or has a fraction fails the whole item, as does an "erledigt" that
    // is not a boolean. Missing keys are fine and handled below.
    if ((j.contains(ERLEDIGT) && !j[ERLEDIGT].is_boolean()) ||
        (j.contains(GROESSE) && !j[GROESSE].is_number_unsigned()))
        return std::nullopt;
    const bool erledigt = !j.contains(ERLEDIGT) || j[ERLEDIGT].get<bool>();
    std::optional<std::uintmax_t> groesse;
    if (j.contains(GROESSE)) groesse = j[GROESSE].get<std::uintmax_t>();
    // One relative key is enough to demand both. A damaged or climbing relative path refuses the
    // item and does not fall back to the absolute paths, which may point at a place the shoot no
    // longer lies in.
    if (j.contains(VON_RELATIV) || j.contains(NACH_RELATIV)) {
        if (!ist_text(j, VON_RELATIV) || !ist_text(j, NACH_RELATIV)) return std::nullopt;
        const auto von = relativ_von(j, VON_RELATIV, ort.shooting);
        const auto nach = relativ_von(j, NACH_RELATIV, ort.ordner);
        if (!von || !nach) return std::nullopt;
        return Bewegung{*von, *nach, erledigt, groesse};
    }
    Bewegung b{pfad_von(j, VON), pfad_von(j, NACH), erledigt, groesse};
    // Translated only when the target lay directly in the reject folder of the shoot the log
    // names. The target then is the file of that name beside the log, wherever the log lies now;
    // otherwise both paths stay as written.
    if (ort.geschrieben && b.nach.parent_path() == *ort.geschrieben / ORDNER_AUSSORTIERT) {
        b.von = umgesetzt(b.von, ort, *ort.geschrieben, ort.shooting);
        b.nach = ort.ordner / b.nach.filename();
    }
    return b;
}

// 64 lower-case hex digits: all a name of kept bytes may be, so it never leads anywhere else.
bool ist_sha256(std::string_view text) {
    return text.size() == 64 &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Unlike a move, a sidecar stays in the shoot, so its path is resolved against ort.shooting alone
// and the log's own folder plays no part.
std::optional<Begleitaenderung> begleitaenderung_aus(const json& j, const Ort& ort) {
    if (!j.is_object() || !ist_text(j, DATEI) || !ist_text(j, NACHHER_SHA256)) return std::nullopt;
    // The bytes before: named (VORHER_SHA256), or inline / none (VORHER) in older logs.
    if (j.contains(VORHER_SHA256) == j.contains(VORHER)) return std::nullopt;
    // null is a legal value: the writer uses it when it has neither a checksum nor inline bytes
    // from before the change.
    if (j.contains(VORHER) && !(j[VORHER].is_string() || j[VORHER].is_null())) return std::nullopt;
    if (j.contains(VORHER_SHA256) &&
        (!ist_text(j, VORHER_SHA256) || !ist_sha256(j[VORHER_SHA256].get<std::string>())))
        return std::nullopt;
    Begleitaenderung a;
    if (j.contains(VORHER_SHA256)) a.vorher_sha256 = j[VORHER_SHA256].get<std::string>();
    // As with moves, a relative path that is present but unusable refuses the item; the absolute
    // one is used only when the key is missing.
    if (j.contains(DATEI_RELATIV)) {
        if (!ist_text(j, DATEI_RELATIV)) return std::nullopt;
        const auto datei = relativ_von(j, DATEI_RELATIV, ort.shooting);
        if (!datei) return std::nullopt;
        a.datei = *datei;
    } else if (ort.geschrieben) {
        a.datei = umgesetzt(pfad_von(j, DATEI), ort, *ort.geschrieben, ort.shooting);
    } else {
        a.datei = pfad_von(j, DATEI);
    }
    // For null, both vorher and vorher_sha256 stay empty, which is how the entry says that no
    // earlier bytes were recorded.
    if (j.contains(VORHER) && j[VORHER].is_string()) a.vorher = j[VORHER].get<std::string>();
    a.nachher_sha256 = j[NACHHER_SHA256].get<std::string>();
    return a;
}

// Where a path lies relative to the resolved folder basis_echt (both resolved); empty when it
// cannot be said, then the log carries only the absolute path.
std::string relativ_text(const fs::path& datei, const fs::path& basis_echt) {
    // Only the parent is resolved, so a file that is itself a link keeps its own name and place.
    // For a file directly in the shoot folder the relative folder is ".", and unterhalb turns
    // "./1.jpg" into "1.jpg".
    const fs::path ordner = detail::aufgeloest(datei.parent_path());
    if (basis_echt.empty() || !detail::innerhalb(basis_echt, ordner)) return {};
    const fs::path rest = unterhalb(ordner.lexically_relative(basis_echt) / datei.filename());
    return rest.empty() ? std::string() : texte::pfad_text(rest);
}

// Reads the log and the list under schluessel; each item through aus.
template <class T, class Lesen>
Protokollinhalt<T> lesen(const fs::path& protokoll, const char* schluessel,
                         std::uintmax_t hoechstens, Lesen aus) {
    // Three outcomes: a problem alone when the file could not be read, a problem with unbrauchbar
    // when its content can never be used, or no problem and the list of items. Ruecknahme relies
    // on the difference, as only unusable content makes it retire the log at once.
    Protokollinhalt<T> inhalt;
    std::string text;
    if (const datei::Status s = datei::lesen(protokoll, text, hoechstens); !s.ok()) {
        // Not read at all (gone, no permission, too large): to be left exactly as it is.
        inhalt.problem =
            Problem{.art = Problemart::ProtokollUnlesbar, .datei = protokoll, .fehler = s.code()};
        return inhalt;
    }
    std::string grund;
    std::optional<json> gelesen = datei::json_lesen(text, &grund);
    if (!gelesen) {
        inhalt.problem =
            Problem{.art = Problemart::ProtokollUnlesbar, .datei = protokoll, .detail = grund};
    } else if (!gelesen->is_object()) {
        inhalt.problem = Problem{.art = Problemart::ProtokollKeinObjekt, .datei = protokoll};
    } else if (gelesen->contains(schluessel) && !(*gelesen)[schluessel].is_array()) {
        inhalt.problem = Problem{
            .art = Problemart::ProtokollKeineListe, .datei = protokoll, .detail = schluessel};
    }
    if (inhalt.problem) {
        inhalt.unbrauchbar = true;
        return inhalt;
    }
    // A missing list is no problem, just a log without items; an undo of it has nothing left open
    // and retires the log.
    if (!gelesen->contains(schluessel)) return inhalt;
    Ort ort;
    std::error_code ec;
    // Made absolute before the parent is taken: a bare "x.json" has an empty parent path, and the
    // shoot folder could not be derived from it.
    ort.ordner = fs::absolute(protokoll, ec).lexically_normal().parent_path();
    ort.shooting = ort.ordner.parent_path();
    // Without this entry geschrieben stays empty and the absolute paths of older items are used
    // untranslated.
    if (ist_text(*gelesen, ORDNER)) ort.geschrieben = pfad_von(*gelesen, ORDNER);
    // Each item is added even when aus gives none, with its JSON text beside it, so the undo can
    // name what it refused.
    for (const json& j : (*gelesen)[schluessel]) inhalt.posten.push_back({aus(j, ort), j.dump()});
    return inhalt;
}

// Files in basisordner/aussortiert named praefix + anything + ".json", sorted by name in
// descending order: the time stamp makes that newest first.
std::vector<fs::path> protokolle_mit_praefix(const fs::path& basisordner,
                                             std::string_view praefix_text) {
    const fs::path ordner = basisordner / ORDNER_AUSSORTIERT;
    std::vector<fs::path> protokolle;
    std::error_code fehler;
    // A shoot without a reject folder gives an empty list, not an error.
    if (!fs::is_directory(ordner, fehler)) return protokolle;
    const std::string praefix(praefix_text);
    const std::string endung = ".json";
    for (fs::directory_iterator it(ordner, fehler), ende; !fehler && it != ende;
         it.increment(fehler)) {
        const std::string name = texte::pfad_text(it->path().filename());
        // The length test keeps prefix and ending from sharing characters in a short name.
        if (name.size() < praefix.size() + endung.size() || !name.starts_with(praefix) ||
            !name.ends_with(endung))
            continue;
        std::error_code status_fehler;
        // symlink_status does not follow links, so a link named like a log is skipped. The error
        // goes into its own variable because fehler ends the loop, and one unreadable entry must
        // not hide the rest.
        if (!fs::is_regular_file(it->symlink_status(status_fehler))) continue;
        protokolle.push_back(it->path());
    }
    std::sort(protokolle.begin(), protokolle.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().native() > b.filename().native();
    });
    return protokolle;
}

}  // namespace

namespace detail {

// weakly_canonical alone would treat a link to nowhere as a name that does not exist yet and keep
// it in the result. The walk below finds such a link first: with /a/l pointing to a missing
// folder, /a/l/x gives an empty path.
fs::path aufgeloest(const fs::path& ordner) {
    std::error_code ec;
    const fs::path absolut = fs::absolute(ordner, ec);
    if (ec) return {};
    fs::path teil;
    for (const fs::path& stueck : absolut) {
        teil /= stueck;
        const fs::file_status status = fs::symlink_status(teil, ec);
        // Below the first name that does not exist there can be no further links, so the walk ends
        // and the remaining names are kept as given.
        if (!fs::exists(status)) break;
        // symlink_status looks at the link itself and exists follows it; a link that is there
        // while its target is not is the dangling case.
        if (fs::is_symlink(status) && !fs::exists(teil, ec)) return {};
    }
    fs::path echt = fs::weakly_canonical(absolut, ec);
    return ec ? fs::path{} : echt;
}

// Compares whole path elements, not characters: seen from /a/s, /a/s2 is "../s2" and thus outside,
// although its text begins the same. Equal paths give "." and count as inside. Nothing is resolved
// here, so both must already be.
bool innerhalb(const fs::path& ordner, const fs::path& pfad) {
    if (ordner.empty() || pfad.empty()) return false;
    const fs::path rest = pfad.lexically_relative(ordner);
    return !rest.empty() && *rest.begin() != "..";
}

// The reject folder itself is excluded too, as innerhalb counts a folder as lying in itself.
bool im_shooting(const fs::path& basis, const fs::path& ausschuss, const fs::path& ordner) {
    return innerhalb(basis, ordner) && !innerhalb(ausschuss, ordner);
}

Laufsperre::Laufsperre(const fs::path& ausschuss, const std::function<void()>& aufraeumen) {
    const fs::path datei = ausschuss / LAUFSPERRE;
    // Alone: nobody else is writing here, so every temporary file of ours is a dead run's.
    if (datei::sperren(datei, std::chrono::milliseconds(0), fd_).ok()) {
        // Runs while the exclusive lock is held. It was requested without waiting, so a run that
        // finds others at work goes straight on to the shared lock.
        aufraeumen();
        // Assigning an empty Fd gives up the exclusive lock before the shared one is requested.
        // Another run may get in between and clear, but this one has written nothing yet; the five
        // seconds leave time for that clearing to end.
        fd_ = datei::Fd();
    }
    (void)datei::sperren(datei, std::chrono::seconds(5), fd_, true);
}

// Only stores the path and the callback; nothing on disk is touched before bereit.
Laufbeginn::Laufbeginn(const fs::path& basis, std::function<void()> aufraeumen)
    : ausschuss_(basis / ORDNER_AUSSORTIERT), aufraeumen_(std::move(aufraeumen)) {}

// The held lock doubles as the mark that the opening is done. After a failure sperre_ is still
// empty, so a further call tries again from the start.
bool Laufbeginn::bereit(datei::Status& status) {
    if (sperre_) return true;
    std::error_code ec;
    fs::create_directories(ausschuss_, ec);
    // is_directory follows links, so a reject folder that is a link to a folder is accepted. When
    // the name belongs to something else and no system error was given, not_a_directory is
    // reported.
    if (ec || !fs::is_directory(ausschuss_, ec)) {
        status = datei::Status::fehler("Ordner anlegen", ausschuss_,
                                       ec ? ec : std::make_error_code(std::errc::not_a_directory));
        return false;
    }
    // The Laufsperre constructor calls the lambda, if at all, before emplace returns and does not
    // keep it, so capturing this cannot outlive the object.
    sperre_.emplace(ausschuss_, [this] {
        log_reste_entfernen(ausschuss_);
        if (aufraeumen_) aufraeumen_();
    });
    return true;
}

// If /a/s/aussortiert is a link to /b/r, a log in it gets ort /a/s/aussortiert, ordner /b/r and
// basis /a/s. That is why basis comes from the unresolved ort: the parent of ordner would be /b.
Logort logort(const fs::path& protokoll) {
    Logort wo;
    std::error_code fehler;
    wo.ort = fs::absolute(protokoll, fehler).lexically_normal().parent_path();
    wo.ordner = fs::canonical(wo.ort, fehler);
    wo.bekannt = !fehler;
    wo.basis = aufgeloest(wo.ort.parent_path());
    return wo;
}

// With ".tmp" as anhang, "x.json.tmp.12" has only digits after its last dot and ".tmp" before it,
// so ende drops from 13 to 10 and ziel becomes "x.json". "x.json.tmp" keeps its full length and
// gives the same ziel.
bool temp_name(std::string_view name, std::string_view anhang, std::string& ziel) {
    std::size_t ende = name.size();
    const std::size_t punkt = name.rfind('.');
    if (punkt != std::string_view::npos && punkt + 1 < name.size() &&
        name.find_first_not_of("0123456789", punkt + 1) == std::string_view::npos &&
        name.substr(0, punkt).ends_with(anhang))
        ende = punkt;
    // A name that is nothing but the suffix is refused, since no target name would be left. ziel
    // is written only on success.
    if (!name.substr(0, ende).ends_with(anhang) || ende == anhang.size()) return false;
    ziel = std::string(name.substr(0, ende - anhang.size()));
    return true;
}

// A failed status query counts as not a regular file, so nothing is removed then. The folder is
// synced only when this call really removed something.
void rest_entfernen(const fs::path& datei) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(datei, ec))) return;
    if (fs::remove(datei, ec)) (void)datei::ordner_sync(datei.parent_path());
}

void log_reste_entfernen(const fs::path& ausschuss) {
    std::error_code fehler;
    for (fs::directory_iterator it(ausschuss, fehler), ende; !fehler && it != ende;
         it.increment(fehler)) {
        const std::string name = texte::pfad_text(it->path().filename());
        std::string ziel;
        // temp_name comes first because it fills ziel, which the following tests read. Finished
        // logs lack the temporary suffix and are left alone.
        if (temp_name(name, datei::TEMP_ANHANG, ziel) && ziel.ends_with(".json") &&
            (ziel.starts_with(PROTOKOLL_PRAEFIX) || ziel.starts_with(XMP_PROTOKOLL_PRAEFIX)))
            rest_entfernen(it->path());
    }
    // The kept sidecar bytes: a folder of ours, "<hex>.xmp" only.
    for (fs::directory_iterator it(ausschuss / XMP_VORHER_ORDNER, fehler), ende;
         !fehler && it != ende; it.increment(fehler)) {
        // The target must be 68 characters: 64 hex digits and the 4 of ".xmp". The length is
        // tested before the digits are cut out. If the folder does not exist, fehler is set and
        // the loop does not start.
        std::string ziel;
        if (temp_name(texte::pfad_text(it->path().filename()), datei::TEMP_ANHANG, ziel) &&
            ziel.size() == 64 + 4 && ziel.ends_with(".xmp") && ist_sha256(ziel.substr(0, 64)))
            rest_entfernen(it->path());
    }
}

// basis is made absolute by spelling only and keeps its links; aufgeloest is the one that resolves
// them. The UTF-8 test belongs here, before a run changes anything, because writing the log would
// throw on such a name.
datei::Status log_basis(const fs::path& basisordner, fs::path& basis) {
    std::error_code ec;
    basis = fs::absolute(basisordner, ec).lexically_normal();
    if (ec) return datei::Status::fehler("Ordner prüfen", basisordner, ec);
    if (!datei::ist_utf8(texte::pfad_text(basis)))
        return datei::Status::fehler("Protokoll anlegen", basis,
                                     std::make_error_code(std::errc::illegal_byte_sequence));
    return {};
}

}  // namespace detail

std::vector<fs::path> protokolle_finden(const fs::path& basisordner) {
    return protokolle_mit_praefix(basisordner, PROTOKOLL_PRAEFIX);
}

std::vector<fs::path> xmp_protokolle_finden(const fs::path& basisordner) {
    return protokolle_mit_praefix(basisordner, XMP_PROTOKOLL_PRAEFIX);
}

bool ist_xmp_protokoll(const fs::path& protokoll) {
    return texte::pfad_text(protokoll.filename()).starts_with(XMP_PROTOKOLL_PRAEFIX);
}

// Merges both kinds of log into one list, newest run first. Full names cannot be compared across
// kinds because their prefixes differ, so each name is cut after its prefix.
std::vector<fs::path> alle_protokolle_finden(const fs::path& basisordner) {
    struct Lauf {
        std::string stempel;  // YYYYmmdd_HHMMSS from the name
        fs::file_time_type zeit;
        std::string rest;
        fs::path pfad;
    };
    std::vector<Lauf> laeufe;
    auto aufnehmen = [&](const std::vector<fs::path>& protokolle, std::string_view praefix) {
        for (const fs::path& p : protokolle) {
            const std::string rest = texte::pfad_text(p.filename()).substr(praefix.size());
            // The stamp has 8 digits, an underscore and 6 digits, hence 15 characters. If the file
            // time cannot be read, last_write_time gives the smallest value, so that log ranks as
            // the oldest of its second.
            std::error_code egal;
            laeufe.push_back({rest.substr(0, 15), fs::last_write_time(p, egal), rest, p});
        }
    };
    aufnehmen(protokolle_finden(basisordner), PROTOKOLL_PRAEFIX);
    aufnehmen(xmp_protokolle_finden(basisordner), XMP_PROTOKOLL_PRAEFIX);
    // Two runs of different kinds in one second: the log written last belongs to the later run.
    std::sort(laeufe.begin(), laeufe.end(), [](const Lauf& a, const Lauf& b) {
        return std::tie(a.stempel, a.zeit, a.rest) > std::tie(b.stempel, b.zeit, b.rest);
    });
    std::vector<fs::path> alle;
    for (Lauf& l : laeufe) alle.push_back(std::move(l.pfad));
    return alle;
}

// Goes from newest to oldest and stops at the first log that can be opened; those passed over are
// listed with the reason. The content is not parsed, so a garbled log can still be offered and is
// dealt with by the undo. With no usable log, protokoll stays as default-constructed.
Angebot protokoll_anbieten(const fs::path& basisordner) {
    Angebot a;
    for (const fs::path& p : alle_protokolle_finden(basisordner)) {
        // The same limits the readers use, so a log that lesen would refuse as too large is not
        // offered.
        const std::uintmax_t hoechstens =
            ist_xmp_protokoll(p) ? XMP_PROTOKOLL_HOECHSTENS : PROTOKOLL_HOECHSTENS;
        std::error_code ec;
        const std::uintmax_t groesse = fs::file_size(p, ec);
        if (!ec && groesse > hoechstens) ec = std::make_error_code(std::errc::file_too_large);
        if (!ec) {
            datei::Enden enden;  // opened, nothing read: whether it can be read at all
            ec = datei::enden_lesen(p, 0, enden).code();
        }
        if (!ec) {
            a.protokoll = p;
            break;
        }
        a.uebersprungen.push_back(
            {.art = Problemart::ProtokollUebersprungen, .datei = p, .fehler = ec});
    }
    return a;
}

Protokollinhalt<Bewegung> bewegungen_lesen(const fs::path& protokoll) {
    return lesen<Bewegung>(protokoll, BEWEGUNGEN, PROTOKOLL_HOECHSTENS, bewegung_aus);
}

Protokollinhalt<Begleitaenderung> begleitdateien_lesen(const fs::path& protokoll) {
    return lesen<Begleitaenderung>(protokoll, BEGLEITDATEIEN, XMP_PROTOKOLL_HOECHSTENS,
                                   begleitaenderung_aus);
}

// Retiring is a rename within the same folder, never a deletion. If it fails, the log keeps its
// name and the failure is added to r.
void protokoll_ablegen(const fs::path& protokoll, RuecknahmeErgebnis& r) {
    const fs::path wunsch = protokoll.parent_path() / (std::string(ERLEDIGT_PRAEFIX) +
                                                       texte::pfad_text(protokoll.filename()));
    datei::Status s;
    for (int versuch = 0; versuch < detail::VERSUCHE; ++versuch) {
        const fs::path ziel = datei::freier_name(wunsch);
        // The name was free when chosen but may be taken by now. The rename refuses to replace a
        // file, and the loop then picks another name.
        s = datei::umbenennen_ohne_ersetzen(protokoll, ziel);
        if (s.ok()) {
            r.erledigt = ziel;
            (void)datei::ordner_sync(protokoll.parent_path());
            return;
        }
        // Only a taken name is worth another try; any other error would come again.
        if (s.code() != std::errc::file_exists) break;
    }
    r.probleme.push_back({.art = Problemart::Systemfehler, .datei = protokoll, .fehler = s.code()});
}

// basis_echt_ is computed from the member basis_, since the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so basis_ must stay declared before
// basis_echt_. zeit_ is set once, so rewriting the log changes neither its name nor its recorded
// time.
Bewegungsprotokoll::Bewegungsprotokoll(fs::path ordner, fs::path basis)
    : ordner_(std::move(ordner)),
      basis_(std::move(basis)),
      basis_echt_(detail::aufgeloest(basis_)),
      zeit_(std::chrono::system_clock::now()) {}

// Writes the moves planned so far straight into a newly created file. pfad_ is set only on
// success, and schreiben needs it, so this has to succeed first.
datei::Status Bewegungsprotokoll::anlegen() {
    const std::string text = als_text();
    const std::string name = std::string(PROTOKOLL_PRAEFIX) + datei::zeit_stempel(zeit_) + ".json";
    datei::Status s;
    for (int versuch = 0; versuch < detail::VERSUCHE; ++versuch) {
        const fs::path pfad = datei::freier_name(ordner_ / name);
        datei::Fd fd;
        s = datei::exklusiv_anlegen(pfad, fd);
        if (s.code() == std::errc::file_exists) continue;
        if (!s.ok()) return s;
        s = datei::alles_schreiben(fd, text, pfad);
        if (s.ok()) s = datei::sync(fd, pfad);
        // The file is closed even after a failed write, and the first error is the one kept.
        if (datei::Status z = fd.schliessen(pfad); s.ok()) s = z;
        if (!s.ok()) {
            std::error_code egal;
            fs::remove(pfad, egal);  // created just now by this call
            return s;
        }
        pfad_ = pfad;
        (void)datei::ordner_sync(ordner_);
        return {};
    }
    // Reached only when every attempt found its name taken; s then holds file_exists.
    return s;
}

// Adds the move in memory only; it reaches the disk with the next anlegen or schreiben. The
// returned index holds until an entry with a lower index is removed.
std::size_t Bewegungsprotokoll::planen(const fs::path& von, const fs::path& nach,
                                       std::optional<std::uintmax_t> groesse) {
    bewegungen_.push_back({von, nach, false, groesse});
    von_relativ_.push_back(relativ_text(von, basis_echt_));
    return bewegungen_.size() - 1;
}

// Both lists must shrink together, as als_text reads them with one index. Later entries move up:
// after removing 1 out of 0, 1, 2, the former 2 is 1. index must be in range.
void Bewegungsprotokoll::entfernen(std::size_t index) {
    bewegungen_.erase(bewegungen_.begin() + static_cast<std::ptrdiff_t>(index));
    von_relativ_.erase(von_relativ_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Synced at every step: after a power cut or a kill the log still names every moved file.
datei::Status Bewegungsprotokoll::schreiben() const {
    // Replaces the whole log each time instead of appending, as a JSON document cannot be extended
    // at its end.
    return datei::atomar_schreiben(pfad_, als_text());
}

std::string Bewegungsprotokoll::als_text() const {
    json inhalt = kopf(zeit_, basis_);
    // ordered_json keeps its members in a vector, so adding another key to inhalt could leave
    // liste dangling. Top-level keys therefore have to be added before this line.
    json& liste = inhalt[BEWEGUNGEN] = json::array();
    for (std::size_t i = 0; i < bewegungen_.size(); ++i) {
        const Bewegung& b = bewegungen_[i];
        json eintrag{{VON, texte::pfad_text(b.von)}, {NACH, texte::pfad_text(b.nach)}};
        // The undo finds the files where the log lies then, even after the folder moved.
        if (!von_relativ_[i].empty() && b.nach.parent_path() == ordner_) {
            // Both relative keys are written or neither, because the reader refuses an item that
            // has only one.
            eintrag[VON_RELATIV] = von_relativ_[i];
            eintrag[NACH_RELATIV] = texte::pfad_text(b.nach.filename());
        }
        eintrag[ERLEDIGT] = b.erledigt;
        if (b.groesse) eintrag[GROESSE] = *b.groesse;
        liste.push_back(std::move(eintrag));
    }
    return log_text(inhalt);
}

namespace {

// The checksum becomes the file name unchanged, which is why the reader accepts only 64 hex digits
// for it.
fs::path vorher_pfad(const fs::path& ausschuss, const std::string& sha256) {
    return ausschuss / XMP_VORHER_ORDNER / (sha256 + ".xmp");
}

}  // namespace

// Files are named after their content, so equal earlier bytes from several sidecars or runs share
// one file.
datei::Status vorher_ablegen(const fs::path& ausschuss, std::string_view bytes,
                             std::string& sha256) {
    sha256 = culling::sha256_hex(bytes);
    const fs::path pfad = vorher_pfad(ausschuss, sha256);
    std::error_code ec;
    fs::create_directories(pfad.parent_path(), ec);
    if (ec) return datei::Status::fehler("Ordner anlegen", pfad.parent_path(), ec);
    datei::Status s = datei::atomar_anlegen(pfad, bytes);
    // Returns both success and any failure other than a taken name.
    if (s.code() != std::errc::file_exists) return s;
    // Kept by an earlier run: used only when it still holds these very bytes.
    std::string da;
    if (vorher_lesen(ausschuss, sha256, da).ok() && da == bytes) return {};
    return datei::Status::fehler("Datei anlegen", pfad,
                                 std::make_error_code(std::errc::file_exists));
}

datei::Status vorher_lesen(const fs::path& ausschuss, const std::string& sha256,
                           std::string& bytes) {
    const fs::path pfad = vorher_pfad(ausschuss, sha256);
    if (datei::Status s = datei::lesen(pfad, bytes, BEGLEITER_HOECHSTENS); !s.ok()) return s;
    // Bytes that no longer match their name are cleared and reported, so a damaged copy is not
    // handed on as the earlier sidecar.
    if (culling::sha256_hex(bytes) != sha256) {
        bytes.clear();
        return datei::Status::fehler("Datei lesen", pfad,
                                     std::make_error_code(std::errc::bad_message));
    }
    return {};
}

datei::Status xmp_protokoll_schreiben(const fs::path& ordner, const fs::path& basis,
                                      std::string_view stil,
                                      const std::vector<const Begleitaenderung*>& aenderungen,
                                      fs::path& pfad) {
    // One instant serves both the recorded time and the file name, so the two cannot differ by a
    // second.
    const auto jetzt = std::chrono::system_clock::now();
    json inhalt = kopf(jetzt, basis);
    // Added before the list for the same reason as in als_text: liste must stay valid while it is
    // filled.
    inhalt[STIL] = std::string(stil);
    json& liste = inhalt[BEGLEITDATEIEN] = json::array();
    const fs::path basis_echt = detail::aufgeloest(basis);
    for (const Begleitaenderung* a : aenderungen) {
        json eintrag{{DATEI, texte::pfad_text(a->datei)}};
        if (const std::string relativ = relativ_text(a->datei, basis_echt); !relativ.empty())
            eintrag[DATEI_RELATIV] = relativ;
        // Writes exactly one of the two keys, as begleitaenderung_aus demands. The checksum wins
        // when both values are set.
        if (a->vorher_sha256)
            eintrag[VORHER_SHA256] = *a->vorher_sha256;
        else
            eintrag[VORHER] = a->vorher ? json(*a->vorher) : json(nullptr);
        eintrag[NACHHER_SHA256] = a->nachher_sha256;
        liste.push_back(std::move(eintrag));
    }
    // Paths and previous bytes were checked to be UTF-8, so dumping cannot throw.
    const std::string text = log_text(inhalt);
    const std::string name = std::string(XMP_PROTOKOLL_PRAEFIX) + datei::zeit_stempel(jetzt);
    datei::Status s;
    for (int versuch = 0; versuch < detail::VERSUCHE; ++versuch) {
        pfad = datei::freier_name(ordner / (name + ".json"));
        s = datei::atomar_anlegen(pfad, text);
        if (s.code() != std::errc::file_exists) break;
    }
    // pfad was already set to the last name tried; clearing it keeps the caller from taking that
    // for a written log.
    if (!s.ok()) pfad.clear();
    return s;
}

}  // namespace culling
