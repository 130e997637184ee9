#include "culling/lauf/durchlauf.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "culling/grund/abdruck.h"
#include "culling/grund/sprache.h"
#include "culling/lauf/intern/durchlauf_intern.h"
#include "culling/messen/messen_genau.h"
#include "culling/speicher/speicher.h"
#include "culling/speicher/wertetext.h"
#include "culling/urteil/urteil.h"
#include "culling/urteil/urteilen.h"

namespace culling {

namespace {

// How many fresh measurements go into one transaction, and how long they may wait for one: a
// cancelled or killed run loses no more than these.
constexpr std::size_t STAPEL = 32;
constexpr auto STAPEL_WARTEN = std::chrono::seconds(2);

// Every shot of a run, the listed ones first, then the reference, with what is known of it.
struct Reihe {
    Reihe(const std::vector<Aufnahme>& a, const std::vector<Aufnahme>& r)
        : aufnahmen(a),
          referenz(r),
          messungen(size()),
          gespeichert(size(), false),
          schluessel(size()),
          pfade(size()) {}

    std::size_t size() const { return aufnahmen.size() + referenz.size(); }
    bool gelistet(std::size_t i) const { return i < aufnahmen.size(); }
    const fs::path& bild(std::size_t i) const {
        return gelistet(i) ? aufnahmen[i].bild : referenz[i - aufnahmen.size()].bild;
    }

    const std::vector<Aufnahme>& aufnahmen;
    const std::vector<Aufnahme>& referenz;
    std::vector<std::optional<Messwerte>> messungen;
    std::vector<bool> gespeichert;  // taken from the store
    // Only with a store: the key each file had before measuring, and where it lies.
    std::vector<std::optional<Schluessel>> schluessel;
    std::vector<fs::path> pfade;
};

// The store lookup: one read for the whole shoot before anything is measured.
void gespeicherte_nehmen(Reihe& reihe, Speicher& speicher, bool augen_pruefen) {
    for (std::size_t i = 0; i < reihe.size(); ++i) {
        std::error_code ec;
        reihe.pfade[i] = fs::absolute(reihe.bild(i), ec).lexically_normal();
        reihe.schluessel[i] = schluessel_bilden(reihe.bild(i));
    }
    std::vector<std::optional<Messwerte>> gefunden =
        speicher.nachschlagen(reihe.schluessel, reihe.pfade, augen_pruefen);
    for (std::size_t i = 0; i < reihe.size(); ++i) {
        if (!gefunden[i]) continue;
        reihe.messungen[i] = std::move(gefunden[i]);
        reihe.gespeichert[i] = true;
    }
}

// Fresh measurements on their way into the store, written in batches on the calling thread.
class Stapel {
  public:
    explicit Stapel(Speicher* speicher) : speicher_(speicher) {}

    // Kept only when the file did not change while it was measured.
    void aufnehmen(const Schluessel& vorher, const std::optional<Schluessel>& nachher,
                   const fs::path& pfad, const Messwerte& werte, bool augen_geprueft) {
        if (speicher_ && nachher == vorher && aufbewahrbar(werte.fehler))
            neue_.push_back({vorher, pfad, werte, augen_geprueft});
    }
    void bei_bedarf_ablegen() {
        const auto jetzt = std::chrono::steady_clock::now();
        if (neue_.size() >= STAPEL || (!neue_.empty() && jetzt - zuletzt_ >= STAPEL_WARTEN)) {
            speicher_->ablegen(neue_);
            neue_.clear();
            zuletzt_ = jetzt;
        }
    }
    // The rest, and the sightings of the stored ones.
    void ablegen() {
        if (speicher_) speicher_->ablegen(neue_);
        neue_.clear();
    }

  private:
    Speicher* speicher_;
    std::vector<Ablage> neue_;
    std::chrono::steady_clock::time_point zuletzt_ = std::chrono::steady_clock::now();
};

struct Gemessen {
    Messwerte werte;
    std::optional<Schluessel> nachher;  // the file's key after measuring
};

// Results arrive in any order from the pool; the caller takes them strictly by index.
class Ergebnisse {
  public:
    explicit Ergebnisse(std::size_t anzahl) : werte_(anzahl), fehler_(anzahl) {}

    void ablegen(std::size_t i, Gemessen werte) {
        {
            std::lock_guard<std::mutex> halten(sperre_);
            werte_[i] = std::move(werte);
        }
        signal_.notify_all();
    }
    void fehler_ablegen(std::size_t i, std::exception_ptr fehler) {
        {
            std::lock_guard<std::mutex> halten(sperre_);
            fehler_[i] = std::move(fehler);
            werte_[i] = Gemessen{};
        }
        signal_.notify_all();
    }
    // Waits for result i; rethrows a failure of its task.
    Gemessen abholen(std::size_t i) {
        std::unique_lock<std::mutex> halten(sperre_);
        signal_.wait(halten, [&] { return werte_[i].has_value(); });
        if (fehler_[i]) std::rethrow_exception(fehler_[i]);
        return std::move(*werte_[i]);
    }

  private:
    std::mutex sperre_;
    std::condition_variable signal_;
    std::vector<std::optional<Gemessen>> werte_;
    std::vector<std::exception_ptr> fehler_;
};

// Joins the pool on every way out, also when progress or a task throws.
class Pool {
  public:
    ~Pool() {
        stop.store(true);
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

// Measures what the store did not have on a pool of threads and takes the results in list order
// on the calling thread, which alone reports progress and writes the store.
void offene_messen(Reihe& reihe, const Schwellen& schwellen, const Fortschritt& fortschritt,
                   const Abbruch& abbruch, const Messfunktion& messen, int threads,
                   Speicher* speicher, const Zwischenstand& zwischenstand) {
    std::vector<std::size_t> offen;
    for (std::size_t i = 0; i < reihe.size(); ++i)
        if (!reihe.messungen[i]) offen.push_back(i);
    if (threads <= 0) threads = standard_threads(std::thread::hardware_concurrency());
    threads = int(std::min<std::size_t>(std::size_t(threads), offen.size()));

    Ergebnisse ergebnisse(reihe.size());
    std::atomic<std::size_t> naechste{0};
    Stapel stapel(speicher);
    {
        Pool pool;
        auto arbeiten = [&] {
            for (;;) {
                if (pool.stop.load()) return;
                const std::size_t k = naechste.fetch_add(1);
                if (k >= offen.size()) return;
                const std::size_t i = offen[k];
                try {
                    Gemessen g;
                    if (abbruch && abbruch()) {
                        g.werte.fehler = Messfehler::Abgebrochen;
                    } else {
                        g.werte = messen(reihe.bild(i), schwellen.augen_pruefen);
                        // Read again afterwards: a file rewritten while it was measured keeps
                        // no measurement.
                        if (speicher) g.nachher = schluessel_bilden(reihe.bild(i));
                    }
                    ergebnisse.ablegen(i, std::move(g));
                } catch (...) {
                    ergebnisse.fehler_ablegen(i, std::current_exception());
                }
            }
        };
        pool.threads.reserve(std::size_t(threads));
        for (int t = 0; t < threads; ++t) pool.threads.emplace_back(arbeiten);

        const std::size_t gelistet = reihe.aufnahmen.size();
        for (std::size_t i = 0; i < reihe.size(); ++i) {
            if (!reihe.messungen[i]) {
                Gemessen g = ergebnisse.abholen(i);
                if (reihe.schluessel[i])
                    stapel.aufnehmen(*reihe.schluessel[i], g.nachher, reihe.pfade[i], g.werte,
                                     schwellen.augen_pruefen);
                reihe.messungen[i] = std::move(g.werte);
            }
            if (reihe.gelistet(i) && zwischenstand) {
                Bewertung vorlaeufig;
                vorlaeufig.aufnahme = reihe.aufnahmen[i];
                vorlaeufig.werte = *reihe.messungen[i];
                vorlaeufig.aus_speicher = reihe.gespeichert[i];
                zwischenstand(i, vorlaeufig);
            }
            if (reihe.gelistet(i) && fortschritt)
                fortschritt(int(i + 1), int(gelistet), reihe.aufnahmen[i].name());
            stapel.bei_bedarf_ablegen();
        }
    }
    stapel.ablegen();
}

// The median is the shoot's: the moved shots count as if they were still here.
double median_der_reihe(const Reihe& reihe) {
    std::vector<double> schaerfen;
    schaerfen.reserve(reihe.size());
    for (const auto& m : reihe.messungen)
        if (m) schaerfen.push_back(m->schaerfe());
    return median_schaerfe(schaerfen);
}

// Each listed shot's record with what is known of it, in list order, not judged yet.
std::vector<Bewertung> bewertungen_bilden(Reihe& reihe, const std::string& lauf_sprache) {
    std::vector<Bewertung> bewertungen;
    bewertungen.reserve(reihe.aufnahmen.size());
    for (std::size_t i = 0; i < reihe.aufnahmen.size(); ++i) {
        Bewertung b;
        b.aufnahme = reihe.aufnahmen[i];
        if (reihe.messungen[i]) {
            b.werte = std::move(*reihe.messungen[i]);
        } else {
            b.werte.fehler = Messfehler::NichtGemessen;
        }
        b.sprache = lauf_sprache;
        b.aus_speicher = reihe.gespeichert[i];
        bewertungen.push_back(std::move(b));
    }
    return bewertungen;
}

}  // namespace

int standard_threads(unsigned prozessoren) {
    const int p = prozessoren == 0 ? 4 : int(std::min(prozessoren, 1024u));
    return std::max(1, std::min(8, p / 2));
}

namespace detail {

Laufausgang durchlaufen(const std::vector<Aufnahme>& aufnahmen, const Schwellen& schwellen,
                        const Fortschritt& fortschritt, const Abbruch& abbruch,
                        const Laufoptionen& optionen) {
    Laufausgang ausgang;
    if (aufnahmen.empty()) return ausgang;
    const std::string lauf_sprache = sprache();
    const bool genau = optionen.modus == Messmodus::Genau;
    Messfunktion messen = optionen.messen;
    if (!messen && genau)
        messen = [](const fs::path& b, bool augen) { return bild_messen_genau(b, augen); };
    if (!messen) messen = [](const fs::path& b, bool augen) { return bild_messen(b, augen); };
    Speicher* speicher = optionen.speicher && optionen.speicher->an() ? optionen.speicher : nullptr;

    Reihe reihe(aufnahmen, optionen.referenz);
    if (speicher) gespeicherte_nehmen(reihe, *speicher, schwellen.augen_pruefen);
    offene_messen(reihe, schwellen, fortschritt, abbruch, messen, optionen.threads, speicher,
                  optionen.zwischenstand);
    ausgang.median_ordner = median_der_reihe(reihe);
    for (std::size_t i = aufnahmen.size(); i < reihe.size(); ++i)
        if (reihe.messungen[i]) ausgang.referenz.push_back(*reihe.messungen[i]);
    ausgang.bewertungen = bewertungen_bilden(reihe, lauf_sprache);
    ausgang.median = urteilen(ausgang.bewertungen, schwellen, optionen.modus, ausgang.median_ordner,
                              ausgang.referenz);
    if (speicher)
        ausgang.schluessel.assign(reihe.schluessel.begin(),
                                  reihe.schluessel.begin() + std::ptrdiff_t(aufnahmen.size()));
    return ausgang;
}

}  // namespace detail

std::vector<Bewertung> durchlauf(const std::vector<Aufnahme>& aufnahmen, const Schwellen& schwellen,
                                 Fortschritt fortschritt, Abbruch abbruch,
                                 const Laufoptionen& optionen) {
    return detail::durchlaufen(aufnahmen, schwellen, fortschritt, abbruch, optionen).bewertungen;
}

}  // namespace culling
