// The undo-log module: its path rule, its reader's verdicts and its two writers, and problem lines
// in both languages.
#include "culling/ausschuss/protokoll.h"

#include <cerrno>
#include <cstring>

#include <fstream>

#include <gtest/gtest.h>

#include "culling/ausschuss/intern/protokoll_intern.h"
#include "culling/grund/problem.h"
#include "temp_ordner.h"

namespace {

using namespace culling;
using testhilfe::schreiben;

// The rule works on path text alone; none of these folders has to exist.
TEST(Protokollpfade, InsideMeansTheFolderItselfOrBelowIt) {
    const fs::path o = "/a/shooting";
    const struct {
        fs::path pfad;
        bool innen;
    } faelle[] = {
        {o, true},  // "." : the folder itself, as moving into the base folder's top needs
        {o / "x", true},
        {o / "x" / "y", true},
        {o / "x" / "..", true},
        {"/a/shooting2", false},  // sharing the beginning of the name is not lying inside
        {"/a", false},
        {o / ".." / "andere", false},
        {"/", false},
        {"shooting", false},
        {"", false},
    };
    // Paths are normalised before the question is asked, as the rule expects. "/a/shooting/x/.."
    // becomes "/a/shooting/", whose trailing slash must still count as the folder itself, and
    // "/a/shooting/../andere" becomes "/a/andere", which lies outside.
    for (const auto& f : faelle)
        EXPECT_EQ(detail::innerhalb(o, f.pfad.lexically_normal()), f.innen) << f.pfad;
    // An empty folder contains nothing; otherwise an unset path would let everything through.
    EXPECT_FALSE(detail::innerhalb("", o));
    // The shoot without its reject folder: what moving, marking and undoing may touch.
    EXPECT_TRUE(detail::im_shooting(o, o / ORDNER_AUSSORTIERT, o));
    EXPECT_TRUE(detail::im_shooting(o, o / ORDNER_AUSSORTIERT, o / "tag2"));
    EXPECT_FALSE(detail::im_shooting(o, o / ORDNER_AUSSORTIERT, o / ORDNER_AUSSORTIERT));
    EXPECT_FALSE(detail::im_shooting(o, o / ORDNER_AUSSORTIERT, o / ORDNER_AUSSORTIERT / "x"));
    // An empty path, such as aufgeloest returns for a dead link, is not in the shoot either.
    EXPECT_FALSE(detail::im_shooting(o, o / ORDNER_AUSSORTIERT, {}));
}

TEST(Protokollpfade, ResolvedThroughLinksButNotThroughOnesLeadingNowhere) {
    testhilfe::TempOrdner tmp;
    // The temporary directory may itself be reached through a link. Expected paths are built from
    // its canonical form, or they would differ from the resolved ones.
    const fs::path echt = fs::canonical(tmp.pfad());
    fs::create_directories(echt / "ziel" / "unter");
    fs::create_directory_symlink(echt / "ziel", echt / "link");
    // The target "nirgends" is not created, so this link exists but leads nowhere.
    fs::create_directory_symlink(echt / "nirgends", echt / "tot");
    EXPECT_EQ(detail::aufgeloest(echt / "link" / "unter"), echt / "ziel" / "unter");
    EXPECT_EQ(detail::aufgeloest(echt / "link" / "neu"), echt / "ziel" / "neu")
        << "a folder still to be made";
    // An empty path is the sign for "cannot be resolved". Returning the unresolved text instead
    // would let a later check judge a place that nobody can name.
    EXPECT_TRUE(detail::aufgeloest(echt / "tot" / "neu").empty());
}

TEST(Protokoll, ReaderTellsUnreadableFromUnusableAndKeepsEveryItem) {
    testhilfe::TempOrdner tmp;
    const fs::path log = tmp / "_protokoll_x.json";
    // One log content and the verdict expected for it. unbrauchbar says that the text was read but
    // cannot serve as a log, which is kept apart from a log that could not be opened.
    struct Fall {
        std::string inhalt;
        std::optional<Problemart> problem;
        bool unbrauchbar;
        std::size_t posten;
    };
    // Broken JSON, a wrong top level and a list of the wrong type are unusable. An object without
    // the list is merely an empty log, and a bad item inside a good list does not spoil the log:
    // it still counts, giving 2.
    const Fall faelle[] = {
        {"{kaputt", Problemart::ProtokollUnlesbar, true, 0},
        {"[]", Problemart::ProtokollKeinObjekt, true, 0},
        {R"({"bewegungen": {}})", Problemart::ProtokollKeineListe, true, 0},
        {"{}", std::nullopt, false, 0},
        {R"({"bewegungen": [{"von": "/a/x.jpg", "nach": "/a/aussortiert/x.jpg"}, 5]})",
         std::nullopt, false, 2},
    };
    for (const Fall& f : faelle) {
        schreiben(log, f.inhalt);
        const auto inhalt = bewegungen_lesen(log);
        // Turns the problem into an optional kind, so that "no problem" and "this kind" can be
        // compared in one step.
        EXPECT_EQ(inhalt.problem ? std::optional(inhalt.problem->art) : std::nullopt, f.problem)
            << f.inhalt;
        EXPECT_EQ(inhalt.unbrauchbar, f.unbrauchbar) << f.inhalt;
        EXPECT_EQ(inhalt.posten.size(), f.posten) << f.inhalt;
    }
    // The log still holds the text of the last case, so that case has to stay last in the table.
    const auto inhalt = bewegungen_lesen(log);
    ASSERT_TRUE(inhalt.posten[0].wert);
    EXPECT_EQ(inhalt.posten[0].wert->nach, "/a/aussortiert/x.jpg");
    // The number 5 is no move, so it has no value, but its text is kept for a message to the user.
    EXPECT_FALSE(inhalt.posten[1].wert);
    EXPECT_EQ(inhalt.posten[1].text, "5");

    // Relative paths are taken where the log lies now; one climbing out has no value.
    schreiben(log, R"({"bewegungen": [
        {"von": "/alt/x.jpg", "nach": "/alt/aussortiert/x.jpg", "von_relativ": "s/x.jpg",
         "nach_relativ": "x.jpg"},
        {"von": "/a/x.jpg", "nach": "/a/aussortiert/x.jpg", "von_relativ": "../x.jpg",
         "nach_relativ": "x.jpg"},
        {"von": "/a/x.jpg", "nach": "/a/aussortiert/x.jpg", "von_relativ": "x.jpg",
         "nach_relativ": "/x.jpg"}]})");
    const auto relativ = bewegungen_lesen(log);
    ASSERT_EQ(relativ.posten.size(), 3u);
    ASSERT_TRUE(relativ.posten[0].wert);
    // The source is taken from the folder above the log's folder and the target from the log's
    // folder itself. The stored "/alt" paths are ignored, so a shoot that was moved as a whole can
    // still be undone.
    EXPECT_EQ(relativ.posten[0].wert->von, log.parent_path().parent_path() / "s" / "x.jpg");
    EXPECT_EQ(relativ.posten[0].wert->nach, log.parent_path() / "x.jpg");
    // "../x.jpg" climbs out of the base folder and "/x.jpg" is not relative at all. The absolute
    // paths beside them are well formed but are not used as a fallback.
    EXPECT_FALSE(relativ.posten[1].wert);
    EXPECT_FALSE(relativ.posten[2].wert);

    // Not read at all: the system's reason, and the log is to stay as it is.
    const auto fehlt = bewegungen_lesen(tmp / "gibtsnicht.json");
    ASSERT_TRUE(fehlt.problem);
    EXPECT_EQ(fehlt.problem->fehler, std::errc::no_such_file_or_directory);
    // A log that was not opened says nothing about its content, so it must not be treated as
    // unusable.
    EXPECT_FALSE(fehlt.unbrauchbar);
}

TEST(Protokoll, WhatTheWritersWriteTheReadersRead) {
    testhilfe::TempOrdner tmp;
    const fs::path basis = fs::canonical(tmp.pfad()), aus = basis / ORDNER_AUSSORTIERT;
    fs::create_directories(aus);

    // The log numbers its items in the order they are planned, from 0: a.jpg is 0, Jül.nef is 1
    // and weg.jpg is 2. The calls below refer to these numbers.
    Bewegungsprotokoll bewegungen(aus, basis);
    ASSERT_TRUE(bewegungen.anlegen().ok());
    // Planned and done at once, without a known size. The other items stay planned, as after a run
    // that was interrupted between writing the log and moving the file.
    bewegungen.erledigen(bewegungen.planen(basis / "a.jpg", aus / "a.jpg", std::nullopt));
    bewegungen.planen(basis / "Jül.nef", aus / "Jül.nef", 1234);
    // Gives item 1 a new target, as when the first name is taken; its source and size stay as
    // planned.
    bewegungen.umplanen(1, aus / "Jül_1.nef");
    bewegungen.planen(basis / "weg.jpg", aus / "weg.jpg", 1);
    // Takes the third item out again, so two of the three planned moves reach the disk.
    bewegungen.entfernen(2);
    ASSERT_TRUE(bewegungen.schreiben().ok());
    const auto gelesen = bewegungen_lesen(bewegungen.pfad());
    ASSERT_EQ(gelesen.posten.size(), 2u);
    EXPECT_TRUE(gelesen.posten[0].wert->erledigt);
    // An unknown size comes back as unknown, not as 0, which would be a real size.
    EXPECT_FALSE(gelesen.posten[0].wert->groesse);
    EXPECT_EQ(gelesen.posten[1].wert->von, basis / "Jül.nef");
    EXPECT_EQ(gelesen.posten[1].wert->nach, aus / "Jül_1.nef");
    EXPECT_FALSE(gelesen.posten[1].wert->erledigt);
    // The plan was written with its size although the move is not marked done, so an undo after an
    // interruption has something to compare the file with.
    EXPECT_EQ(gelesen.posten[1].wert->groesse, 1234u);
    EXPECT_EQ(protokolle_finden(basis), std::vector<fs::path>{bewegungen.pfad()});

    // Previous bytes inline (as older runs wrote them) or kept beside the log by their hash.
    std::string sha;
    // Stores the bytes under their hash and hands that hash back in sha, which the third change
    // below refers to.
    ASSERT_TRUE(vorher_ablegen(aus, "<x:xmpmeta/>", sha).ok());
    // Three ways to describe what was there before: nothing, the bytes inline, or the hash of a
    // kept copy. The 64 repeated letters have the length of a SHA-256 in hex; no .xmp file exists
    // here to compare them with.
    const Begleitaenderung neu{basis / "a.xmp", std::nullopt, std::string(64, 'a'), std::nullopt};
    const Begleitaenderung inline_{basis / "b.xmp", "<x:xmpmeta/>", std::string(64, 'b'),
                                   std::nullopt};
    const Begleitaenderung abgelegt{basis / "c.xmp", std::nullopt, std::string(64, 'c'), sha};
    fs::path xmp;
    // The writer gets pointers, so the three changes have to outlive this call. The path of the
    // new log comes back in xmp.
    ASSERT_TRUE(xmp_protokoll_schreiben(aus, basis, "voll", {&neu, &inline_, &abgelegt}, xmp).ok());
    EXPECT_TRUE(ist_xmp_protokoll(xmp));
    const auto begleiter = begleitdateien_lesen(xmp);
    ASSERT_EQ(begleiter.posten.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Items come back in the order they were written, which lets position alone choose the
        // expected change.
        const Begleitaenderung& erwartet = i == 0 ? neu : i == 1 ? inline_ : abgelegt;
        ASSERT_TRUE(begleiter.posten[i].wert);
        EXPECT_EQ(begleiter.posten[i].wert->datei, erwartet.datei);
        // Inline bytes and stored hash must not be mixed up: the second item has bytes and no
        // hash, the third a hash and no bytes, and the first neither.
        EXPECT_EQ(begleiter.posten[i].wert->vorher, erwartet.vorher);
        EXPECT_EQ(begleiter.posten[i].wert->nachher_sha256, erwartet.nachher_sha256);
        EXPECT_EQ(begleiter.posten[i].wert->vorher_sha256, erwartet.vorher_sha256);
    }
    std::string zurueck;
    ASSERT_TRUE(vorher_lesen(aus, sha, zurueck).ok());
    EXPECT_EQ(zurueck, "<x:xmpmeta/>");
    // A kept file that no longer holds what its name says is refused, never put back.
    std::ofstream(aus / XMP_VORHER_ORDNER / (sha + ".xmp"), std::ios::binary) << "<x:xmpmeta />";
    // The temporary stream was closed at the end of its statement, so the changed bytes are on
    // disk. One added space is enough to give another hash than the file name states.
    EXPECT_EQ(vorher_lesen(aus, sha, zurueck).code(), std::errc::bad_message);
    // Storing the original bytes again fails too: the name is taken by a file with other content,
    // and reporting success would leave a log pointing at the wrong bytes.
    EXPECT_FALSE(vorher_ablegen(aus, "<x:xmpmeta/>", sha).ok());
    // The log of the moves lies in the same folder and must not be listed here.
    EXPECT_EQ(xmp_protokolle_finden(basis), std::vector<fs::path>{xmp});
}

// Every kind of problem line, as the user reads it in each language.
struct Zeile {
    // The problem as the code carries it, without any text. The two strings beside it are what
    // problem_text has to make of it.
    Problem problem;
    const char* de;
    const char* en;
};

TEST(Problemzeilen, InBothLanguages) {
    const fs::path d = "/s/IMG_1.jpg";
    // Shots and logs appear by file name only, while the expected folder is shown in full. An
    // error code is put into words in the language asked for, but a detail is passed through as it
    // stands, so the English line about UTF-8 keeps its German detail. The English reasons are the
    // system's own wording.
    const Zeile zeilen[] = {
        {{.art = Problemart::FehltBereits, .datei = d},
         "fehlt bereits: IMG_1.jpg",
         "already missing: IMG_1.jpg"},
        {{.art = Problemart::Systemfehler,
          .datei = d,
          .fehler = std::make_error_code(std::errc::permission_denied)},
         "IMG_1.jpg: keine Berechtigung",
         "IMG_1.jpg: Permission denied"},
        {{.art = Problemart::Verknuepfung, .datei = d},
         "IMG_1.jpg: symbolische Verknüpfung - die Aufnahme bleibt liegen",
         "IMG_1.jpg: symbolic link - the shot stays where it is"},
        {{.art = Problemart::AusserhalbOrdner, .datei = d, .ordner = "/t"},
         "IMG_1.jpg: liegt nicht im Ordner /t - die Aufnahme bleibt liegen",
         "IMG_1.jpg: not inside the folder /t - the shot stays where it is"},
        {{.art = Problemart::ProtokollUnlesbar,
          .fehler = std::make_error_code(std::errc::file_too_large)},
         "Protokoll nicht lesbar: Datei zu groß",
         "Log not readable: File too large"},
        {{.art = Problemart::ProtokollUnlesbar, .detail = "kein gültiges UTF-8"},
         "Protokoll nicht lesbar: kein gültiges UTF-8",
         "Log not readable: kein gültiges UTF-8"},
        {{.art = Problemart::ProtokollKeinObjekt},
         "Protokoll nicht lesbar: kein JSON-Objekt",
         "Log not readable: not a JSON object"},
        {{.art = Problemart::ProtokollKeineListe, .detail = "bewegungen"},
         "Protokoll nicht lesbar: bewegungen ist keine Liste",
         "Log not readable: bewegungen is not a list"},
        {{.art = Problemart::ProtokollUebersprungen,
          .datei = "/s/aussortiert/_protokoll_x.json",
          .fehler = std::make_error_code(std::errc::file_too_large)},
         "Protokoll _protokoll_x.json übersprungen, nicht lesbar: Datei zu groß",
         "Log _protokoll_x.json skipped, not readable: File too large"},
        {{.art = Problemart::UngueltigerPosten, .datei = d},
         "ungültiger Eintrag: IMG_1.jpg",
         "invalid item: IMG_1.jpg"},
        {{.art = Problemart::UngueltigerPosten, .detail = "{\"von\":5}"},
         "ungültiger Eintrag: {\"von\":5}",
         "invalid item: {\"von\":5}"},
        {{.art = Problemart::XmpSchreibgeschuetzt, .datei = "/s/IMG_1.xmp"},
         "IMG_1.xmp: schreibgeschützt - bleibt wie sie ist",
         "IMG_1.xmp: read-only - left as it is"},
        {{.art = Problemart::XmpVeraendert, .datei = "/s/IMG_1.xmp"},
         "IMG_1.xmp: seit dem Markieren geändert - bleibt wie sie ist",
         "IMG_1.xmp: changed since the marking - left as it is"},
        {{.art = Problemart::XmpZuGross, .datei = "/s/IMG_1.xmp"},
         "IMG_1.xmp: zu groß zum Markieren - bleibt wie sie ist",
         "IMG_1.xmp: too large to mark - left as it is"},
    };
    for (const Zeile& z : zeilen) {
        // The language is handed in with each call, so nothing has to be restored afterwards.
        EXPECT_EQ(problem_text(z.problem, "de"), z.de);
        EXPECT_EQ(problem_text(z.problem, "en"), z.en);
    }
}

TEST(Problemzeilen, SystemReasonsInTheLanguageOfTheRun) {
    // The error codes that have a German wording of their own. Only the German text is fixed here.
    const struct {
        std::errc fehler;
        const char* de;
    } gruende[] = {
        {std::errc::no_such_file_or_directory, "nicht vorhanden"},
        {std::errc::permission_denied, "keine Berechtigung"},
        {std::errc::no_space_on_device, "kein Platz mehr auf dem Laufwerk"},
        {std::errc::read_only_file_system, "Laufwerk nur lesbar"},
        {std::errc::file_exists, "existiert bereits"},
        {std::errc::cross_device_link, "liegt auf einem anderen Laufwerk"},
        {std::errc::file_too_large, "Datei zu groß"},
    };
    for (const auto& g : gruende) {
        // Made in the generic category. The loop later builds the same number in the system
        // category, as a failed system call would report it; a lookup that compared categories
        // strictly would miss one of them.
        const std::error_code fehler = std::make_error_code(g.fehler);
        EXPECT_EQ(grund_text(fehler, "de"), g.de);
        // The English wording comes from the platform and may differ between systems, so it only
        // has to be there.
        EXPECT_FALSE(grund_text(fehler, "en").empty());
        // As the system reports it (errno), not only as the library spells it.
        EXPECT_EQ(
            grund_text(std::error_code(static_cast<int>(g.fehler), std::system_category()), "de"),
            g.de);
    }
    // Others in the system's own words.
    const std::error_code io = std::make_error_code(std::errc::io_error);
    // An input/output error is not in the table. The fallback is the message of the code itself,
    // even when German is asked for, so the reason is not lost.
    EXPECT_EQ(grund_text(io, "de"), io.message());
}

}  // namespace
