#include "culling/speicher/speicher.h"

#include <cctype>
#include <cerrno>
#include <system_error>
#include <utility>

#include <sqlite3.h>

#include "culling/speicher/wertetext.h"
#include "datei/datei.h"
#include "datei/namen.h"
#include "datei/zeit.h"
#include "texte/texte.h"

namespace culling {

namespace {

// Marks the file as our store ("KdrM"); a database without it is someone else's.
constexpr std::int64_t ANWENDUNG = 0x4b64724d;
// 2: the mode is part of the key (1 had one row per file, all of the standard mode).
constexpr std::int64_t SCHEMA = 2;
// A sighting is written at most once a day per entry: checking a folder again the same day
// writes nothing at all.
constexpr std::int64_t EIN_TAG = 24 * 3600;

constexpr const char* TABELLE_ANLEGEN =
    "CREATE TABLE IF NOT EXISTS messungen ("
    " groesse INTEGER NOT NULL,"
    " geaendert INTEGER NOT NULL,"
    " abdruck INTEGER NOT NULL,"
    " version INTEGER NOT NULL,"
    " werte TEXT NOT NULL,"
    " pfad TEXT NOT NULL,"
    " gesehen INTEGER NOT NULL,"
    " modus INTEGER NOT NULL,"
    " PRIMARY KEY (groesse, geaendert, abdruck, modus)) WITHOUT ROWID";

// The photographer's decisions, keyed like the measurements but the same in every mode. Made on
// the first decision, so that a store of the same schema without it stays readable both ways.
constexpr const char* ENTSCHEIDUNGEN_ANLEGEN =
    "CREATE TABLE IF NOT EXISTS entscheidungen ("
    " groesse INTEGER NOT NULL,"
    " geaendert INTEGER NOT NULL,"
    " abdruck INTEGER NOT NULL,"
    " wahl INTEGER NOT NULL,"
    " sterne INTEGER,"
    " farbe INTEGER NOT NULL,"
    " pfad TEXT NOT NULL,"
    " gesetzt INTEGER NOT NULL,"
    " PRIMARY KEY (groesse, geaendert, abdruck)) WITHOUT ROWID";

// From schema 1: its rows were all measured in the standard mode and stay valid. The new table
// is made by TABELLE_ANLEGEN, so the two layouts cannot drift apart.
std::string schema_1_uebernehmen() {
    return std::string("ALTER TABLE messungen RENAME TO messungen_1; ") + TABELLE_ANLEGEN +
           "; INSERT INTO messungen SELECT groesse, geaendert, abdruck, version, werte, pfad,"
           " gesehen, 0 FROM messungen_1; DROP TABLE messungen_1";
}

class Anweisung {
  public:
    Anweisung(sqlite3* db, const char* sql) {
        code_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
    }
    ~Anweisung() { sqlite3_finalize(s_); }
    Anweisung(const Anweisung&) = delete;
    Anweisung& operator=(const Anweisung&) = delete;

    bool bereit() const { return code_ == SQLITE_OK && s_ != nullptr; }
    int code() const { return code_; }
    sqlite3_stmt* operator*() const { return s_; }

    void zahl(int stelle, std::int64_t wert) { sqlite3_bind_int64(s_, stelle, wert); }
    void text(int stelle, const std::string& wert) {
        sqlite3_bind_text(s_, stelle, wert.data(), static_cast<int>(wert.size()), SQLITE_TRANSIENT);
    }
    void schluessel(int stelle, const Schluessel& s) {
        zahl(stelle, static_cast<std::int64_t>(s.groesse));
        zahl(stelle + 1, s.geaendert_ns);
        zahl(stelle + 2, static_cast<std::int64_t>(s.abdruck));
    }
    int schritt() { return sqlite3_step(s_); }
    void zuruecksetzen() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }

  private:
    sqlite3_stmt* s_ = nullptr;
    int code_ = SQLITE_OK;
};

// The first column of the first row.
int zahl_lesen(sqlite3* db, const char* sql, std::int64_t& wert) {
    Anweisung a(db, sql);
    if (!a.bereit()) return a.code();
    const int code = a.schritt();
    if (code == SQLITE_ROW) {
        wert = sqlite3_column_int64(*a, 0);
        return SQLITE_OK;
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

int ausfuehren(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

bool ist_kaputt(int code) {
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

std::string spalten_text(sqlite3_stmt* s, int spalte) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, spalte));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, spalte)))
                : std::string();
}

}  // namespace

struct Speicher::Verbindung {
    sqlite3* db = nullptr;
    ~Verbindung() {
        // Statements are finalised where they are made; close_v2 waits for none of them.
        if (db) sqlite3_close_v2(db);
    }
};

Speicher::Speicher(fs::path datei, std::uint64_t version,
                   std::chrono::system_clock::time_point jetzt, Messmodus modus)
    : datei_(std::move(datei)),
      version_(version),
      modus_(modus),
      geoeffnet_(jetzt),
      jetzt_(std::chrono::duration_cast<std::chrono::seconds>(jetzt.time_since_epoch()).count()) {
    zustand_.datei = datei_;
    oeffnen();
    if (zustand_.problem == Speicherproblem::Beschaedigt && !lesen_an_ && kaputt_beiseitelegen())
        oeffnen();
    aufraeumen();
}

Speicher::~Speicher() = default;

bool Speicher::an() const { return lesen_an_ && db_ && db_->db; }

void Speicher::oeffnen() {
    lesen_an_ = schreiben_an_ = nur_lesend_ = false;
    std::error_code egal;
    if (!datei_.parent_path().empty()) fs::create_directories(datei_.parent_path(), egal);
    db_ = std::make_unique<Verbindung>();
    const std::string name = texte::pfad_text(datei_);
    const int code =
        sqlite3_open_v2(name.c_str(), &db_->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        scheitern(code);
        db_.reset();
        return;
    }
    sqlite3_extended_result_codes(db_->db, 1);
    sqlite3_busy_timeout(db_->db, SPEICHER_WARTEN_MS);
    lesbar_versuchen_ = false;
    if (!einrichten()) {
        // A damaged file must not be touched again before it is set aside: no checkpoint on close.
        sqlite3_db_config(db_->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        db_.reset();
        lesen_an_ = schreiben_an_ = false;
        if (lesbar_versuchen_) nur_lesend_oeffnen();
    }
}

// For a store that cannot be written to (read-only file or folder, full disk): its shared-memory
// file cannot be made, so the database is opened as unchanging. What it holds at its last
// checkpoint is read; nothing is written, and a page that seems damaged is never a reason to set
// the file aside, as another program may be writing it.
void Speicher::nur_lesend_oeffnen() {
    std::error_code ec;
    std::string pfad = texte::pfad_text(fs::absolute(datei_, ec).lexically_normal());
    if (ec) return;
#ifdef _WIN32
    for (char& c : pfad)
        if (c == '\\') c = '/';
    if (pfad.size() > 1 && pfad[1] == ':') pfad.insert(0, "/");
#endif
    std::string uri = "file:";
    for (const unsigned char c : pfad) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            constexpr const char* HEX = "0123456789ABCDEF";
            uri += '%';
            uri += HEX[c >> 4];
            uri += HEX[c & 0xf];
        }
    }
    uri += "?immutable=1";
    auto db = std::make_unique<Verbindung>();
    if (sqlite3_open_v2(uri.c_str(), &db->db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return;
    sqlite3_extended_result_codes(db->db, 1);
    std::int64_t anwendung = 0, schema = 0;
    if (zahl_lesen(db->db, "PRAGMA application_id", anwendung) != SQLITE_OK ||
        zahl_lesen(db->db, "PRAGMA user_version", schema) != SQLITE_OK || anwendung != ANWENDUNG ||
        schema != SCHEMA)
        return;
    db_ = std::move(db);
    nur_lesend_ = lesen_an_ = true;
}

bool Speicher::einrichten() {
    sqlite3* db = db_->db;
    std::int64_t anwendung = 0, schema = 0, tabellen = 0;
    // The first read of the header: a file that is no database fails here.
    int code = zahl_lesen(db, "PRAGMA application_id", anwendung);
    if (code == SQLITE_OK) code = zahl_lesen(db, "PRAGMA user_version", schema);
    if (code == SQLITE_OK) code = zahl_lesen(db, "SELECT count(*) FROM sqlite_schema", tabellen);
    if (code != SQLITE_OK) {
        // Not even the header: where that is for want of writing, the store is still read.
        const int primaer = code & 0xff;
        lesbar_versuchen_ = !ist_kaputt(code) && primaer != SQLITE_BUSY && primaer != SQLITE_LOCKED;
        return scheitern(code);
    }
    if (anwendung != ANWENDUNG && (anwendung != 0 || tabellen != 0))
        return scheitern(SQLITE_NOTADB);  // someone else's database: set aside like a damaged one
    if (anwendung == ANWENDUNG && schema > SCHEMA) {
        // A newer program's store: left as it is.
        scheitern(SQLITE_CANTOPEN);
        return false;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        zustand_.problem = Speicherproblem::Schreibgeschuetzt;
        lesen_an_ = anwendung == ANWENDUNG;
        return lesen_an_;
    }
    // WAL: the window and the command-line tool read while the other writes.
    code = ausfuehren(db, "PRAGMA journal_mode=WAL");
    if (code == SQLITE_OK) code = ausfuehren(db, "PRAGMA synchronous=NORMAL");
    if (code != SQLITE_OK) {
        lesbar_versuchen_ = !ist_kaputt(code) && anwendung == ANWENDUNG && schema == SCHEMA;
        return scheitern(code);
    }
    if (anwendung != ANWENDUNG || schema < SCHEMA) {
        // Read again under the write lock: another program may have set it up meanwhile.
        code = ausfuehren(db, "BEGIN IMMEDIATE");
        if (code == SQLITE_OK) code = zahl_lesen(db, "PRAGMA user_version", schema);
        if (code == SQLITE_OK && schema == 1) code = ausfuehren(db, schema_1_uebernehmen().c_str());
        if (code == SQLITE_OK && schema < SCHEMA) {
            const std::string anlegen = "PRAGMA application_id=" + std::to_string(ANWENDUNG) +
                                        "; PRAGMA user_version=" + std::to_string(SCHEMA) + "; " +
                                        TABELLE_ANLEGEN;
            code = ausfuehren(db, anlegen.c_str());
        }
        if (code == SQLITE_OK) code = ausfuehren(db, "COMMIT");
        if (code != SQLITE_OK) {
            scheitern(code);
            ausfuehren(db, "ROLLBACK");
            return false;
        }
    }
    lesen_an_ = schreiben_an_ = true;
    return true;
}

void Speicher::aufraeumen() {
    if (!schreiben_an_) return;
    sqlite3* db = db_->db;
    // Old entries can wait for another day: never wait for a lock because of them.
    sqlite3_busy_timeout(db, 0);
    int code = SQLITE_OK;
    {
        Anweisung loeschen(db, "DELETE FROM messungen WHERE gesehen < ?1");
        if (loeschen.bereit()) {
            const auto frist =
                std::chrono::duration_cast<std::chrono::seconds>(SPEICHER_AUFBEWAHREN);
            loeschen.zahl(1, jetzt_ - frist.count());
            code = loeschen.schritt();
            if (code == SQLITE_DONE) code = SQLITE_OK;
        } else {
            code = loeschen.code();
        }
    }
    sqlite3_busy_timeout(db, SPEICHER_WARTEN_MS);
    const int primaer = code & 0xff;
    if (code == SQLITE_OK || primaer == SQLITE_BUSY || primaer == SQLITE_LOCKED) return;
    scheitern(code);
    if (ist_kaputt(code)) {
        if (kaputt_beiseitelegen()) oeffnen();
        return;
    }
    schreiben_an_ = false;
}

bool Speicher::scheitern(int code) {
    Speicherproblem problem = Speicherproblem::Fehler;
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            problem = Speicherproblem::Gesperrt;
            break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            problem = Speicherproblem::Beschaedigt;
            break;
        case SQLITE_FULL:
            problem = Speicherproblem::Voll;
            break;
        case SQLITE_READONLY:
            problem = Speicherproblem::Schreibgeschuetzt;
            break;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            problem = Speicherproblem::NichtOffen;
            break;
        case SQLITE_IOERR: {
#ifndef _WIN32
            const int nummer = db_ && db_->db ? sqlite3_system_errno(db_->db) : 0;
            if (nummer == ENOSPC || nummer == EFBIG || nummer == EDQUOT)
                problem = Speicherproblem::Voll;
            else if (nummer == EROFS)
                problem = Speicherproblem::Schreibgeschuetzt;
#endif
            break;
        }
        default:
            break;
    }
    // The first problem is the one shown, unless a damaged store turns up later: that one is
    // news the user must get (where the old file went).
    if (zustand_.ok() || (problem == Speicherproblem::Beschaedigt &&
                          zustand_.problem != Speicherproblem::Beschaedigt)) {
        zustand_.problem = problem;
        zustand_.grund = db_ && db_->db ? sqlite3_errmsg(db_->db) : sqlite3_errstr(code);
    }
    return false;
}

bool Speicher::kaputt_beiseitelegen() {
    if (db_ && db_->db) sqlite3_db_config(db_->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db_.reset();  // closed before its files move
    lesen_an_ = schreiben_an_ = false;
    const std::string anhang = ".kaputt_" + datei::zeit_stempel(geoeffnet_);
    fs::path ziel;
    const datei::Status s =
        datei::freien_namen_nehmen([&](int n) { return datei::mit_anhang(datei_, anhang, n); },
                                   [&](const fs::path& name) {
                                       // The three files stay one set under one name: a wal file
                                       // left behind (or one from an earlier set) would be read as
                                       // part of the wrong database.
                                       if (datei::vorhanden(datei::name_plus(name, "-wal")) ||
                                           datei::vorhanden(datei::name_plus(name, "-shm")))
                                           return datei::belegt(name);
                                       return datei::umbenennen_ohne_ersetzen(datei_, name);
                                   },
                                   ziel);
    if (s.code() == std::errc::file_exists) return false;  // every name taken
    if (!s.ok()) {
        if (!datei::vorhanden(datei_)) return true;  // someone else set it aside just now
        zustand_.grund = s.text();
        return false;
    }
    zustand_.beiseite = ziel;
    bool alle = true;
    for (const char* begleiter : {"-wal", "-shm"}) {
        const fs::path von = datei::name_plus(datei_, begleiter);
        if (!datei::vorhanden(von)) continue;
        if (!datei::umbenennen_ohne_ersetzen(von, datei::name_plus(ziel, begleiter)).ok())
            alle = false;
    }
    (void)datei::ordner_sync(datei_.parent_path());
    return alle;
}

std::vector<std::optional<Messwerte>> Speicher::nachschlagen(
    const std::vector<std::optional<Schluessel>>& schluessel, const std::vector<fs::path>& pfade,
    bool augen_pruefen) {
    std::vector<std::optional<Messwerte>> gefunden(schluessel.size());
    if (!an()) return gefunden;
    sqlite3* db = db_->db;
    int code = ausfuehren(db, "BEGIN");
    std::vector<Sichtung> gesehen;
    if (code == SQLITE_OK) {
        Anweisung suche(db,
                        "SELECT version, werte, pfad, gesehen FROM messungen"
                        " WHERE groesse = ?1 AND geaendert = ?2 AND abdruck = ?3 AND modus = ?4");
        code = suche.bereit() ? SQLITE_OK : suche.code();
        for (std::size_t i = 0; code == SQLITE_OK && i < schluessel.size(); ++i) {
            if (!schluessel[i]) continue;
            suche.schluessel(1, *schluessel[i]);
            suche.zahl(4, static_cast<std::int64_t>(modus_));
            const int schritt = suche.schritt();
            if (schritt == SQLITE_ROW) {
                const auto version = static_cast<std::uint64_t>(sqlite3_column_int64(*suche, 0));
                const std::optional<GespeicherteWerte> werte =
                    version == version_ ? werte_lesen(spalten_text(*suche, 1)) : std::nullopt;
                if (werte && (werte->augen_geprueft || !augen_pruefen)) {
                    gefunden[i] = werte->werte;
                    // As if measured now without the eye check: no eyes were searched. The
                    // accurate check measures the eyes' sharpness at the keypoints either way.
                    if (!augen_pruefen) {
                        gefunden[i]->augen_zu.reset();
                        gefunden[i]->augen_unklar = false;
                        if (!gefunden[i]->genau) gefunden[i]->schaerfe_augen.reset();
                    }
                    const std::string pfad = i < pfade.size() ? texte::pfad_text(pfade[i]) : "";
                    if (sqlite3_column_int64(*suche, 3) < jetzt_ - EIN_TAG ||
                        (!pfad.empty() && spalten_text(*suche, 2) != pfad))
                        gesehen.push_back(
                            {*schluessel[i], i < pfade.size() ? pfade[i] : fs::path()});
                }
            } else if (schritt != SQLITE_DONE) {
                code = schritt;
            }
            suche.zuruecksetzen();
        }
    }
    if (code == SQLITE_OK) code = ausfuehren(db, "COMMIT");
    if (code == SQLITE_OK) {
        gesehen_.insert(gesehen_.end(), gesehen.begin(), gesehen.end());
        return gefunden;
    }
    scheitern(code);
    ausfuehren(db, "ROLLBACK");
    gefunden.assign(schluessel.size(), std::nullopt);
    if (ist_kaputt(code) && !nur_lesend_) {
        if (kaputt_beiseitelegen()) oeffnen();
    } else {
        lesen_an_ = schreiben_an_ = false;
    }
    return gefunden;
}

bool Speicher::schreiben(const std::vector<Ablage>& neue, int& code) {
    sqlite3* db = db_->db;
    code = ausfuehren(db, "BEGIN IMMEDIATE");
    if (code == SQLITE_OK) {
        Anweisung einfuegen(db,
                            "INSERT OR REPLACE INTO messungen"
                            " (groesse, geaendert, abdruck, version, werte, pfad, gesehen, modus)"
                            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        code = einfuegen.bereit() ? SQLITE_OK : einfuegen.code();
        for (std::size_t i = 0; code == SQLITE_OK && i < neue.size(); ++i) {
            const Ablage& a = neue[i];
            einfuegen.schluessel(1, a.schluessel);
            einfuegen.zahl(4, static_cast<std::int64_t>(version_));
            einfuegen.text(5, werte_text(a.werte, a.augen_geprueft));
            einfuegen.text(6, texte::pfad_text(a.pfad));
            einfuegen.zahl(7, jetzt_);
            einfuegen.zahl(8, static_cast<std::int64_t>(modus_));
            const int schritt = einfuegen.schritt();
            if (schritt != SQLITE_DONE) code = schritt;
            einfuegen.zuruecksetzen();
        }
    }
    if (code == SQLITE_OK && !gesehen_.empty()) {
        Anweisung sehen(db,
                        "UPDATE messungen SET gesehen = ?4, pfad = ?5"
                        " WHERE groesse = ?1 AND geaendert = ?2 AND abdruck = ?3 AND modus = ?6");
        code = sehen.bereit() ? SQLITE_OK : sehen.code();
        for (std::size_t i = 0; code == SQLITE_OK && i < gesehen_.size(); ++i) {
            sehen.schluessel(1, gesehen_[i].schluessel);
            sehen.zahl(4, jetzt_);
            sehen.text(5, texte::pfad_text(gesehen_[i].pfad));
            sehen.zahl(6, static_cast<std::int64_t>(modus_));
            const int schritt = sehen.schritt();
            if (schritt != SQLITE_DONE) code = schritt;
            sehen.zuruecksetzen();
        }
    }
    if (code == SQLITE_OK) code = ausfuehren(db, "COMMIT");
    if (code == SQLITE_OK) return true;
    scheitern(code);
    ausfuehren(db, "ROLLBACK");
    return false;
}

void Speicher::ablegen(const std::vector<Ablage>& neue) {
    std::vector<Ablage> gueltig;
    gueltig.reserve(neue.size());
    for (const Ablage& a : neue)
        if (aufbewahrbar(a.werte.fehler)) gueltig.push_back(a);
    if (!schreiben_an_ || !db_ || (gueltig.empty() && gesehen_.empty())) {
        gesehen_.clear();
        return;
    }
    int code = SQLITE_OK;
    const bool ok = schreiben(gueltig, code);
    gesehen_.clear();
    if (ok) return;
    if (ist_kaputt(code)) {
        // The measurements are good; the new store takes them.
        if (kaputt_beiseitelegen()) {
            oeffnen();
            if (schreiben_an_ && !gueltig.empty() && !schreiben(gueltig, code))
                schreiben_an_ = false;
        }
        return;
    }
    // Locked, full, read-only: the rest of the run goes on without writing (and without
    // waiting again).
    schreiben_an_ = false;
}

int Speicher::entscheidungen_lesen(const std::vector<std::optional<Schluessel>>& schluessel,
                                   std::vector<Entscheidung>& gefunden) {
    gefunden.assign(schluessel.size(), Entscheidung{});
    Anweisung suche(db_->db,
                    "SELECT wahl, sterne, farbe FROM entscheidungen"
                    " WHERE groesse = ?1 AND geaendert = ?2 AND abdruck = ?3");
    // No table yet: no decision was ever made with this store.
    if (!suche.bereit()) return SQLITE_OK;
    for (std::size_t i = 0; i < schluessel.size(); ++i) {
        if (!schluessel[i]) continue;
        suche.schluessel(1, *schluessel[i]);
        const int schritt = suche.schritt();
        if (schritt == SQLITE_ROW) {
            Entscheidung& e = gefunden[i];
            const std::int64_t wahl = sqlite3_column_int64(*suche, 0);
            const std::int64_t farbe = sqlite3_column_int64(*suche, 2);
            // A value this program does not know stays unread rather than misread.
            if (wahl >= 0 && wahl <= static_cast<std::int64_t>(Wahl::Aussortieren))
                e.wahl = static_cast<Wahl>(wahl);
            if (sqlite3_column_type(*suche, 1) == SQLITE_INTEGER) {
                const std::int64_t sterne = sqlite3_column_int64(*suche, 1);
                if (sterne >= 0 && sterne <= 5) e.sterne = static_cast<int>(sterne);
            }
            if (const std::optional<Farbe> f = farbe_aus_zahl(farbe)) e.farbe = *f;
        } else if (schritt != SQLITE_DONE) {
            gefunden.assign(schluessel.size(), Entscheidung{});
            return schritt;
        }
        suche.zuruecksetzen();
    }
    return SQLITE_OK;
}

std::vector<Entscheidung> Speicher::entscheidungen(
    const std::vector<std::optional<Schluessel>>& schluessel) {
    std::vector<Entscheidung> gefunden(schluessel.size());
    if (!an()) return gefunden;
    if (const int code = entscheidungen_lesen(schluessel, gefunden); code != SQLITE_OK)
        scheitern(code);
    return gefunden;
}

std::optional<Entscheidung> Speicher::entscheiden(
    const Schluessel& schluessel, const fs::path& pfad,
    const std::function<void(Entscheidung&)>& aendern) {
    if (!schreiben_an_ || !db_) return std::nullopt;
    sqlite3* db = db_->db;
    // Read and write under one lock: the window and the tool may decide on one file at once.
    int code = ausfuehren(db, "BEGIN IMMEDIATE");
    if (code == SQLITE_OK) code = ausfuehren(db, ENTSCHEIDUNGEN_ANLEGEN);
    Entscheidung e;
    if (code == SQLITE_OK) {
        std::vector<Entscheidung> bisher;
        code = entscheidungen_lesen({schluessel}, bisher);
        if (code == SQLITE_OK) e = bisher.front();
    }
    if (code == SQLITE_OK) {
        aendern(e);
        if (e.sterne && (*e.sterne < 0 || *e.sterne > 5)) e.sterne.reset();
        Anweisung a(db, e.leer()
                            ? "DELETE FROM entscheidungen"
                              " WHERE groesse = ?1 AND geaendert = ?2 AND abdruck = ?3"
                            : "INSERT OR REPLACE INTO entscheidungen"
                              " (groesse, geaendert, abdruck, wahl, sterne, farbe, pfad, gesetzt)"
                              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        code = a.bereit() ? SQLITE_OK : a.code();
        if (code == SQLITE_OK) {
            a.schluessel(1, schluessel);
            if (!e.leer()) {
                a.zahl(4, static_cast<std::int64_t>(e.wahl));
                if (e.sterne) a.zahl(5, *e.sterne);  // unbound: NULL
                a.zahl(6, static_cast<std::int64_t>(e.farbe));
                a.text(7, texte::pfad_text(pfad));
                a.zahl(8, jetzt_);
            }
            const int schritt = a.schritt();
            if (schritt != SQLITE_DONE) code = schritt;
        }
    }
    if (code == SQLITE_OK) code = ausfuehren(db, "COMMIT");
    if (code == SQLITE_OK) return e;
    scheitern(code);
    ausfuehren(db, "ROLLBACK");
    return std::nullopt;
}

}  // namespace culling
