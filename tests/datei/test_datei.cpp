/*
 * Checks the datei functions against real folders on disk: atomic writes, copies, renames, reads,
 * free names, locks and the Ablage load and save cycle, then the UTF-8 and JSON checks, which need
 * no disk. Each disk test owns a fresh TempOrdner, sets the scene with the plain stream helpers
 * schreiben and lesen, and calls the function under test. It then compares the returned Status,
 * the contents and often the complete folder listing, so that a file left behind fails the test as
 * surely as a wrong content. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <chrono>

#include <string>
#include <vector>

#include "datei/ablage.h"
#include "datei/datei.h"
#include "datei/json.h"
#include "datei/namen.h"
#include "datei/text.h"
#include "datei/zeit.h"
#include "temp_ordner.h"

namespace fs = std::filesystem;
using testhilfe::lesen;
using testhilfe::schreiben;
using testhilfe::TempOrdner;

namespace {

// Sorted because directory_iterator promises no order, so the result can be compared with a
// literal list. It does not descend: a subfolder counts as one name. string() converts to the
// narrow encoding on Windows, so names beyond ASCII need u8string() instead.
std::vector<std::string> namen(const fs::path& ordner) {
    std::vector<std::string> alle;
    for (const auto& e : fs::directory_iterator(ordner))
        alle.push_back(e.path().filename().string());
    std::sort(alle.begin(), alle.end());
    return alle;
}

// Moves a file's modification time on by dauer, finer than a second. MinGW's std::filesystem
// sets whole seconds only; Windows keeps 100 ns steps.
void aenderungszeit_verschieben(const fs::path& pfad, std::chrono::nanoseconds dauer) {
#ifdef _WIN32
    // Asks for attribute access only, which is enough for the times. OPEN_EXISTING makes a missing
    // file an error instead of creating it.
    HANDLE h = CreateFileW(pfad.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // ASSERT macros return from the function they stand in, which is why this helper has to be
    // void. The calling test carries on after such a return.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME zeit{};
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &zeit));
    // FILETIME is two 32-bit halves. Joining them in one 64-bit value lets a carry out of the low
    // half reach the high one.
    ULARGE_INTEGER schritte{};
    schritte.LowPart = zeit.dwLowDateTime;
    schritte.HighPart = zeit.dwHighDateTime;
    // One step is 100 ns, so a microsecond (1000 ns) adds 10 steps. A duration under 100 ns would
    // be cut to 0 and leave the time as it was.
    schritte.QuadPart += static_cast<ULONGLONG>(dauer.count() / 100);
    zeit.dwLowDateTime = schritte.LowPart;
    zeit.dwHighDateTime = schritte.HighPart;
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &zeit));
    CloseHandle(h);
#else
    fs::last_write_time(pfad, fs::last_write_time(pfad) + dauer);
#endif
}

}  // namespace

TEST(AtomarSchreiben, ErsetztUndHinterlaesstNichts) {
    TempOrdner t;
    const fs::path ziel = t / "models.json";
    schreiben(ziel, "alt");
    ASSERT_TRUE(datei::atomar_schreiben(ziel, "neu").ok());
    EXPECT_EQ(lesen(ziel), "neu");
    // The whole listing is compared, not just the content: any helper file still beside the target
    // would add a name.
    EXPECT_EQ(namen(t.pfad()), std::vector<std::string>{"models.json"});
}

TEST(AtomarSchreiben, FremdeTempDateiBleibtUnberuehrt) {
    // A temporary file left by a killed save, or held by a second writer right now.
    TempOrdner t;
    const fs::path ziel = t / "models.json";
    // Occupies the obvious temporary name, target plus ".tmp". A writer relying on that fixed name
    // would overwrite this file or fail on it.
    schreiben(datei::name_plus(ziel, ".tmp"), "fremd");
    ASSERT_TRUE(datei::atomar_schreiben(ziel, "neu").ok());
    EXPECT_EQ(lesen(ziel), "neu");
    EXPECT_EQ(lesen(datei::name_plus(ziel, ".tmp")), "fremd");
    EXPECT_EQ(namen(t.pfad()), (std::vector<std::string>{"models.json", "models.json.tmp"}));
}

TEST(AtomarSchreiben, FehlschlagLaesstZielUndOrdnerWieVorher) {
    TempOrdner t;
    // The target is a folder: the rename must fail, and nothing may be left behind.
    fs::create_directory(t / "ziel");
    // The file inside keeps the folder from being empty and shows afterwards that its contents
    // were not touched.
    schreiben(t / "ziel" / "drin", "x");
    const datei::Status s = datei::atomar_schreiben(t / "ziel", "neu");
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.text().find("ziel"), std::string::npos) << s.text();
    EXPECT_EQ(namen(t.pfad()), std::vector<std::string>{"ziel"});
    EXPECT_EQ(lesen(t / "ziel" / "drin"), "x");
}

// A read-only file: POSIX replaces it (a rename asks the folder, not the file), Windows may refuse
// (MoveFileExW; Wine replaces it). Either way it holds one whole content, a refusal names it, and
// nothing is left beside it.
TEST(AtomarSchreiben, SchreibgeschuetztesZiel) {
    TempOrdner t;
    const fs::path ziel = t / "models.json";
    schreiben(ziel, "alt");
    fs::permissions(ziel, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const datei::Status s = datei::atomar_schreiben(ziel, "neu");
    if (s.ok()) {
        EXPECT_EQ(lesen(ziel), "neu");
    } else {
        EXPECT_NE(s.text().find("models.json"), std::string::npos) << s.text();
        EXPECT_EQ(lesen(ziel), "alt");
    }
    // Holds for both outcomes above: neither a success nor a refusal may leave a second name.
    EXPECT_EQ(namen(t.pfad()), std::vector<std::string>{"models.json"});
    // Windows removes no read-only file, also not at the end of the test.
    fs::permissions(ziel, fs::perms::owner_write, fs::perm_options::add);
}

// Names beyond ASCII go through every operation unchanged (UTF-16 on Windows, UTF-8 bytes on
// POSIX) and come back as UTF-8 in the texts.
TEST(Pfade, UmlauteUndAndereSchriften) {
    TempOrdner t;
    // A path made from a char8_t literal is converted from UTF-8 on every platform. A plain narrow
    // string would be read in the current code page on Windows.
    const fs::path ordner = t / fs::path(u8"Jürgen Groß – Öztürk ✓ 李");
    fs::create_directory(ordner);
    const fs::path ziel = ordner / fs::path(u8"models ä.json");
    // The steps build on each other: create, replace, read back, copy aside, rename the copy,
    // lock. The listing further down expects exactly the three names this chain leaves.
    ASSERT_TRUE(datei::atomar_anlegen(ziel, "eins").ok());
    ASSERT_TRUE(datei::atomar_schreiben(ziel, "zwei").ok());
    std::string inhalt;
    ASSERT_TRUE(datei::lesen(ziel, inhalt).ok());
    EXPECT_EQ(inhalt, "zwei");
    fs::path kopie;
    ASSERT_TRUE(
        datei::beiseite_kopieren(ziel, ".kaputt_", std::chrono::system_clock::now(), kopie).ok());
    EXPECT_EQ(lesen(kopie), "zwei");
    ASSERT_TRUE(datei::umbenennen_ohne_ersetzen(kopie, ordner / fs::path(u8"Kopie ß.json")).ok());
    datei::Fd sperre;
    ASSERT_TRUE(
        datei::sperren(datei::name_plus(ziel, ".sperre"), std::chrono::milliseconds(0), sperre)
            .ok());
    std::vector<std::string> alle;  // UTF-8
    for (const auto& e : fs::directory_iterator(ordner)) {
        const std::u8string name = e.path().filename().u8string();
        alle.emplace_back(name.begin(), name.end());
    }
    // Byte order: 'K' (0x4B) sorts before 'm' (0x6D), and a name sorts before a longer one that
    // begins with it.
    std::sort(alle.begin(), alle.end());
    EXPECT_EQ(alle,
              (std::vector<std::string>{"Kopie ß.json", "models ä.json", "models ä.json.sperre"}));
    // The target still exists, so creating it again must fail, which yields an error text whose
    // path contains the folder's name.
    const datei::Status s = datei::atomar_anlegen(ziel, "drei");
    EXPECT_EQ(s.code(), std::errc::file_exists);
    const std::u8string name = u8"Jürgen Groß – Öztürk ✓ 李";
    EXPECT_NE(s.text().find(std::string(name.begin(), name.end())), std::string::npos) << s.text();
}

TEST(AtomarErsetzenFalls, ErsetztNurWasNochDerErwarteteInhaltIst) {
    TempOrdner t;
    const fs::path ziel = t / "a.xmp";
    schreiben(ziel, "alt");
    ASSERT_TRUE(datei::atomar_ersetzen_falls(ziel, "neu", "alt").ok());
    EXPECT_EQ(lesen(ziel), "neu");

    // Changed by someone else, grown, or gone: left as it is, nothing left behind.
    for (const std::string& fremd : {std::string("anders"), std::string("neu+")}) {
        // Both contents differ from the expected "neu" in their own way. "neu+" begins with it, so
        // a comparison that stopped after the expected three bytes would wrongly replace the file.
        schreiben(ziel, fremd);
        const datei::Status s = datei::atomar_ersetzen_falls(ziel, "x", "neu");
        // A content that no longer matches has its own code, so a caller can tell it from a failed
        // read or write.
        EXPECT_EQ(s.code(), std::errc::operation_canceled) << fremd;
        EXPECT_EQ(lesen(ziel), fremd);
        EXPECT_EQ(namen(t.pfad()), std::vector<std::string>{"a.xmp"});
    }
    fs::remove(ziel);
    // With the file gone there is nothing to compare. The call must fail without creating the
    // target.
    EXPECT_FALSE(datei::atomar_ersetzen_falls(ziel, "x", "neu").ok());
    EXPECT_FALSE(datei::vorhanden(ziel));
    EXPECT_TRUE(namen(t.pfad()).empty());
}

TEST(AtomarAnlegen, LegtNurNeuAnUndErsetztNie) {
    TempOrdner t;
    ASSERT_TRUE(datei::atomar_anlegen(t / "a.xmp", "eins").ok());
    EXPECT_EQ(lesen(t / "a.xmp"), "eins");
    const datei::Status s = datei::atomar_anlegen(t / "a.xmp", "zwei");
    EXPECT_EQ(s.code(), std::errc::file_exists);
    EXPECT_EQ(lesen(t / "a.xmp"), "eins");
    EXPECT_EQ(namen(t.pfad()), std::vector<std::string>{"a.xmp"});
}

TEST(Kopieren, ErsetztNieUndBehaeltDasDatum) {
    TempOrdner t;
    schreiben(t / "a", "inhalt");
    schreiben(t / "b", "schon da");
    const datei::Status s = datei::kopieren(t / "a", t / "b");
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.code(), std::errc::file_exists);
    EXPECT_EQ(lesen(t / "b"), "schon da");

    const auto frueher = testhilfe::alte_zeit();
    // An old date, so that a copy merely stamped with the time of copying cannot match by chance.
    fs::last_write_time(t / "a", frueher);
    ASSERT_TRUE(datei::kopieren(t / "a", t / "c").ok());
    EXPECT_EQ(lesen(t / "c"), "inhalt");
    EXPECT_EQ(fs::last_write_time(t / "c"), frueher);
}

TEST(Kopieren, FehlendeQuelleLegtNichtsAn) {
    TempOrdner t;
    EXPECT_FALSE(datei::kopieren(t / "fehlt", t / "ziel").ok());
    // A copy that opened its target before its source would leave an empty file here.
    EXPECT_FALSE(datei::vorhanden(t / "ziel"));
}

TEST(Umbenennen, ErsetztNie) {
    TempOrdner t;
    schreiben(t / "a", "a");
    schreiben(t / "b", "b");
    const datei::Status s = datei::umbenennen_ohne_ersetzen(t / "a", t / "b");
    EXPECT_EQ(s.code(), std::errc::file_exists);
    // A refused rename must leave both sides alone: the source keeps its name and the target its
    // content.
    EXPECT_EQ(lesen(t / "a"), "a");
    EXPECT_EQ(lesen(t / "b"), "b");
    ASSERT_TRUE(datei::umbenennen_ohne_ersetzen(t / "a", t / "c").ok());
    EXPECT_FALSE(datei::vorhanden(t / "a"));
    EXPECT_EQ(lesen(t / "c"), "a");
}

TEST(Lesen, GrenzeUndFehler) {
    TempOrdner t;
    schreiben(t / "gross", std::string(1000, 'x'));
    std::string inhalt;
    // The limit is inclusive: 1000 bytes are too many for 999 and just fit into 1000.
    EXPECT_EQ(datei::lesen(t / "gross", inhalt, 999).code(), std::errc::file_too_large);
    ASSERT_TRUE(datei::lesen(t / "gross", inhalt, 1000).ok());
    EXPECT_EQ(inhalt.size(), 1000u);
    EXPECT_EQ(datei::lesen(t / "fehlt", inhalt).code(), std::errc::no_such_file_or_directory);
    // POSIX lets a folder be opened for reading and fails only at the read itself, so success in
    // opening is not enough. No particular code is required here.
    EXPECT_FALSE(datei::lesen(t.pfad(), inhalt).ok());
}

TEST(EndenLesen, BeideEndenOhneUeberlappungGroesseUndZeit) {
    TempOrdner t;
    std::string inhalt;
    // The letters 'a' to 'y', each used once, so a block read from a wrong offset shows up in the
    // text.
    for (int i = 0; i < 25; ++i) inhalt += static_cast<char>('a' + i);
    // With 13 bytes the start takes 10 ("a" to "j") and the end the remaining 3 ("klm"). With 25
    // the end is the last 10, offsets 15 to 24 ("p" to "y"), and "k" to "o" are in neither. Up to
    // 10 bytes the end stays empty.
    struct Fall {
        std::size_t laenge;
        std::string anfang, ende;
    };
    // je = 10: the end block takes only what the start block left.
    const std::vector<Fall> faelle{{0, "", ""},
                                   {4, "abcd", ""},
                                   {10, "abcdefghij", ""},
                                   {13, "abcdefghij", "klm"},
                                   {25, "abcdefghij", "pqrstuvwxy"}};
    for (const Fall& f : faelle) {
        schreiben(t / "d", inhalt.substr(0, f.laenge));
        // A fixed time with a fraction below the second. It is set after the write, because
        // writing moves the modification time.
        const auto zeit = fs::file_time_type(std::chrono::seconds(1'700'000'000) +
                                             std::chrono::nanoseconds(123'456'789));
        fs::last_write_time(t / "d", zeit);
        datei::Enden enden;
        ASSERT_TRUE(datei::enden_lesen(t / "d", 10, enden).ok()) << f.laenge;
        EXPECT_EQ(enden.groesse, f.laenge);
        EXPECT_EQ(enden.anfang, f.anfang) << f.laenge;
        EXPECT_EQ(enden.ende, f.ende) << f.laenge;
        // An untouched file must report the same time twice, otherwise the difference checked
        // further down would prove nothing.
        datei::Enden wieder;
        ASSERT_TRUE(datei::enden_lesen(t / "d", 10, wieder).ok());
        EXPECT_EQ(wieder.geaendert_ns, enden.geaendert_ns);
        // Below the second counts: a file touched within the same second is another file.
        aenderungszeit_verschieben(t / "d", std::chrono::microseconds(1));
        ASSERT_TRUE(datei::enden_lesen(t / "d", 10, wieder).ok());
        EXPECT_NE(wieder.geaendert_ns, enden.geaendert_ns);
    }
    datei::Enden enden;
    EXPECT_EQ(datei::enden_lesen(t / "fehlt", 10, enden).code(),
              std::errc::no_such_file_or_directory);
    EXPECT_EQ(datei::enden_lesen(t.pfad(), 10, enden).code(), std::errc::is_a_directory);
}

TEST(FreierName, ZaehltHoch) {
    TempOrdner t;
    EXPECT_EQ(datei::freier_name(t / "DSC_0042.JPG"), t / "DSC_0042.JPG");
    schreiben(t / "DSC_0042.JPG", "");
    // The number goes before the extension. With the plain name and _1 both taken, the next free
    // one is _2.
    schreiben(t / "DSC_0042_1.JPG", "");
    EXPECT_EQ(datei::freier_name(t / "DSC_0042.JPG"), t / "DSC_0042_2.JPG");
}

// One way to the next free name: each name is handed to the claim until it is not taken; any
// other failure ends the search at once, and a search that runs out says the names are taken.
TEST(FreierName, NehmenProbiertBisEinNameNichtBelegtIst) {
    TempOrdner t;
    schreiben(t / "a", "");
    schreiben(t / "a_1", "");
    // Number 0 gives the plain name "a", 1 gives "a_1" and 2 gives "a_2", as the recorded tries
    // show.
    auto name = [&](int n) { return datei::nummeriert(t / "a", n); };
    std::vector<fs::path> versucht;
    // Records each try, then claims the name by creating the file. The status of that creation
    // decides whether the search goes on.
    auto anlegen = [&](const fs::path& p) {
        versucht.push_back(p);
        datei::Fd fd;
        return datei::exklusiv_anlegen(p, fd);
    };
    fs::path genommen;
    ASSERT_TRUE(datei::freien_namen_nehmen(name, anlegen, genommen).ok());
    EXPECT_EQ(genommen, t / "a_2");
    EXPECT_EQ(versucht, (std::vector<fs::path>{t / "a", t / "a_1", t / "a_2"}));

    versucht.clear();
    // The parent folder does not exist, so no higher number could help and one try has to be
    // enough.
    const datei::Status s = datei::freien_namen_nehmen(
        [&](int n) { return t / "fehlt" / std::to_string(n); }, anlegen, genommen);
    EXPECT_EQ(s.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(versucht.size(), 1u) << "a failure other than a taken name ends the search";

    // The first search created a_2, so a, a_1 and a_2 are all taken now. The listing below shows
    // that the bound of 2 kept the search from going on to a_3.
    EXPECT_EQ(datei::freien_namen_nehmen(name, anlegen, genommen, 2).code(),
              std::errc::file_exists);
    EXPECT_EQ(namen(t.pfad()), (std::vector<std::string>{"a", "a_1", "a_2"}));
}

// The pattern of a data file the program owns, on a file without extension and with a reader
// that throws: what loading could not take over is copied aside once, and saving refuses
// nothing afterwards; the backups keep the newest only.
TEST(Ablage, LesenDasWirftGiltAlsUnbrauchbarUndSicherungenRotieren) {
    TempOrdner t;
    const fs::path pfad = t / "daten";
    schreiben(pfad, "original");
    // Each reading of the clock is one second later, which gives every backup its own stamp. The
    // copy set aside must carry the first reading, as its expected name uses anfang itself.
    int sekunde = 0;
    const auto anfang = std::chrono::system_clock::from_time_t(1781500000);
    datei::Ablage ablage(
        pfad, [&] { return anfang + std::chrono::seconds(sekunde++); }, datei::Sicherung{"alt", 2});
    // Even an exception that has nothing to do with the content must not escape laden; it counts
    // as unusable content.
    EXPECT_EQ(ablage.laden([]() -> datei::Lesart { throw std::bad_alloc(); }),
              datei::Lesart::unbrauchbar);
    ASSERT_TRUE(ablage.beiseite());
    EXPECT_TRUE(ablage.beiseite()->unbrauchbar());
    EXPECT_EQ(lesen(ablage.beiseite()->kopie), "original");
    EXPECT_EQ(ablage.beiseite()->kopie.filename().string(),
              "daten.kaputt_" + datei::zeit_stempel(anfang));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ablage.speichern([&] { return "Stand " + std::to_string(i); }).ok());
    // Save i replaces "Stand i-1". After the fourth save the file holds "Stand 3", and of the
    // older states only the newest two, "Stand 1" and "Stand 2", remain as backups.
    EXPECT_EQ(lesen(pfad), "Stand 3");
    // Sorting by name is sorting by age here, because the stamps rise with each reading of the
    // clock.
    const auto alt = namen(t / "alt");
    ASSERT_EQ(alt.size(), 2u);
    EXPECT_EQ(lesen(t / "alt" / alt[0]), "Stand 1");
    EXPECT_EQ(lesen(t / "alt" / alt[1]), "Stand 2");
    EXPECT_TRUE(ablage.fremd_beiseite().empty());
}

TEST(Ablage, SpeichernWartetBegrenztAufDieSperreUndAendertDannNichts) {
    TempOrdner t;
    const fs::path pfad = t / "daten.json";
    schreiben(pfad, "alt");
    datei::Ablage ablage(pfad, {}, datei::Sicherung{"alt", 5});
    (void)ablage.laden([] { return datei::Lesart::unveraendert; });
    // A short wait keeps the test quick while still going through the timeout.
    ablage.sperre_warten_setzen(std::chrono::milliseconds(100));
    {
        // Another program is saving.
        datei::Fd anderer;
        // The other program is played by a second descriptor in this same process, so the lock has
        // to conflict within one process too. A lock owned by the process as a whole would not
        // stop the save.
        ASSERT_TRUE(
            datei::sperren(ablage.sperrdatei(), std::chrono::milliseconds(0), anderer).ok());
        // Taken after locking, so the lock file is already in the list and only the save itself
        // could change it.
        const auto vorher = namen(t.pfad());
        const datei::Status s = ablage.speichern([] { return std::string("neu"); });
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.code(), std::errc::timed_out);
        EXPECT_NE(s.text().find("daten.json"), std::string::npos) << s.text();
        EXPECT_NE(s.text().find("nichts geändert"), std::string::npos) << s.text();
        EXPECT_EQ(lesen(pfad), "alt");
        EXPECT_EQ(namen(t.pfad()), vorher);  // no backup, no temporary file
    }
    // Released with the other program's descriptor; the lock file stays for the next save.
    ASSERT_TRUE(ablage.speichern([] { return std::string("neu"); }).ok());
    EXPECT_EQ(lesen(pfad), "neu");
    EXPECT_TRUE(fs::exists(t / ".daten.json.sperre"));
}

TEST(Utf8, StrengeRegeln) {
    struct Fall {
        std::string text;
        bool gueltig;
    };
    // Decoded loosely, C0 AF and E0 80 AF would both give 0x2F ('/'), ED A0 80 the surrogate
    // U+D800 and F4 90 80 80 the value 0x110000. FF occurs nowhere in UTF-8.
    const std::vector<Fall> faelle = {
        {"", true},
        {"Müller ✓ 😀", true},
        {"\xC3", false},              // cut off
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"a\xFFz", false},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(datei::ist_utf8(f.text), f.gueltig) << testing::PrintToString(f.text);
}

TEST(JsonLesen, RefusesWhatWeNeverWrite) {
    std::string grund;
    EXPECT_TRUE(datei::json_lesen(R"({"a": [1, "}"]})").has_value());
    EXPECT_FALSE(datei::json_lesen("\xEF\xBB\xBF{}", &grund));
    EXPECT_FALSE(datei::json_lesen("{\"a\": \"\xFF\"}", &grund));
    EXPECT_FALSE(datei::json_lesen("{\"a\": ", &grund));
    EXPECT_FALSE(grund.empty());
    // Deep nesting is refused before the parser walks it; brackets inside strings do not count.
    const int n = datei::JSON_TIEFE_MAX + 1;
    // The brackets are balanced and the text is valid JSON, so the depth, one above the limit, is
    // the only ground for refusal.
    EXPECT_FALSE(datei::json_lesen(std::string(n, '[') + std::string(n, ']'), &grund));
    EXPECT_TRUE(datei::json_lesen("[\"" + std::string(5000, '[') + "\"]").has_value());
    EXPECT_FALSE(datei::json_lesen(std::string(80000, '[') + std::string(80000, ']')));
    // Escaped quotes keep a string open, an escaped backslash before a quote closes it.
    const std::string tief = std::string(n, '[') + std::string(n, ']');
    // The text reads ["a\" [[...]]"]: the escaped quote does not end the string, so the brackets
    // after it are mere characters.
    EXPECT_TRUE(datei::json_lesen("[\"a\\\" " + tief + "\"]").has_value());
    // The text reads ["a\\", [[...]]]: the two backslashes form one escaped pair, the quote closes
    // the string and the brackets count as real nesting.
    EXPECT_FALSE(datei::json_lesen("[\"a\\\\\", " + tief + "]", &grund));
}

TEST(JsonPruefen, PrueftOhneZuParsen) {
    EXPECT_TRUE(datei::json_pruefen("{\"a\": "));  // syntax is the parser's business
    EXPECT_FALSE(datei::json_pruefen("\xEF\xBB\xBF{}"));
    // C3 announces a second byte from 80 to BF, but 28 is a plain '('.
    EXPECT_FALSE(datei::json_pruefen("\"\xC3\x28\""));
    // Opening braces alone are enough: the depth is exceeded before any closing one is needed.
    EXPECT_FALSE(datei::json_pruefen(std::string(datei::JSON_TIEFE_MAX + 1, '{')));
}

TEST(BeiseiteKopieren, ZaehltHochUndErsetztNie) {
    TempOrdner t;
    const fs::path original = t / "models.json";
    schreiben(original, "original");
    // Both copies get the same time, which forces equal stamps, so the second has to move on to
    // "_1".
    const auto zeit = std::chrono::system_clock::now();
    const std::string stempel = datei::zeit_stempel(zeit);
    fs::path erste, zweite;
    ASSERT_TRUE(datei::beiseite_kopieren(original, ".kaputt_", zeit, erste).ok());
    schreiben(original, "zweiter Stand");
    ASSERT_TRUE(datei::beiseite_kopieren(original, ".kaputt_", zeit, zweite).ok());
    EXPECT_EQ(erste.filename().string(), "models.json.kaputt_" + stempel);
    EXPECT_EQ(zweite.filename().string(), "models.json.kaputt_" + stempel + "_1");
    EXPECT_EQ(lesen(erste), "original");
    EXPECT_EQ(lesen(zweite), "zweiter Stand");
    EXPECT_EQ(lesen(original), "zweiter Stand");

    fs::path keine;
    const datei::Status s = datei::beiseite_kopieren(t / "fehlt.json", ".kaputt_", zeit, keine);
    EXPECT_FALSE(s.ok());
    // The original and its two copies: the failed call added nothing.
    EXPECT_EQ(namen(t.pfad()).size(), 3u);
}
