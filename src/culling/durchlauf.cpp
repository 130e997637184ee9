/*
 * Measures the pictures of a shoot on a thread pool and turns the numbers into verdicts on the
 * calling thread. Stored measurements are looked up first; for the rest, workers claim indices
 * from a shared counter and hand results back through Ergebnisse. The calling thread collects them
 * in list order, reports progress and writes batches to the store. Each verdict depends on the
 * median of the whole shoot, so judging is a second pass, and the comparison within series comes
 * last, on the finished list.
 */
#include "culling/durchlauf.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "culling/serien.h"
#include "culling/speicher.h"
#include "culling/sprache.h"

namespace culling {

namespace {

// How many fresh measurements go into one transaction, and how long they may wait for one: a
// cancelled or killed run loses no more than these.
constexpr std::size_t STAPEL = 32;
constexpr auto STAPEL_WARTEN = std::chrono::seconds(2);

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
    // Also fills the value slot with an empty Gemessen: abholen waits for has_value() alone, so
    // without it a failed task would leave the caller waiting forever.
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
        // Moves the result out but leaves the slot engaged, so a second call for the same i would
        // return a moved-from value without waiting. Collect each index once.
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
    // Raises stop before joining, so that each worker leaves at its next look at it instead of
    // working through the queue. Destroying a std::thread that is still joinable would end the
    // program.
    ~Pool() {
        stop.store(true);
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

}  // namespace

int standard_threads(unsigned prozessoren) {
    // The cap at 1024 keeps the conversion to int in range. 0 processors give 4 / 2 = 2 threads, 1
    // gives 0, raised to 1, 12 give 6, and 32 give 16, cut to 8.
    const int p = prozessoren == 0 ? 4 : int(std::min(prozessoren, 1024u));
    return std::max(1, std::min(8, p / 2));
}

double median_schaerfe(const std::vector<double>& werte) {
    std::vector<double> gueltig;
    gueltig.reserve(werte.size());
    // NaN has to go before std::sort, whose ordering it would break. For {20, 0, NaN, 8, 12} the
    // rest is 8, 12, 20 and the median 12; with a further 30 it is (12 + 20) / 2 = 16.
    for (double w : werte)
        if (std::isfinite(w) && w > 0.0) gueltig.push_back(w);
    if (gueltig.empty()) return 0.0;
    std::sort(gueltig.begin(), gueltig.end());
    const std::size_t n = gueltig.size();
    return n % 2 == 1 ? gueltig[n / 2] : (gueltig[n / 2 - 1] + gueltig[n / 2]) / 2.0;
}

double median_schaerfe(const std::vector<Messwerte>& werte) {
    std::vector<double> schaerfen;
    schaerfen.reserve(werte.size());
    for (const Messwerte& w : werte) schaerfen.push_back(w.schaerfe());
    return median_schaerfe(schaerfen);
}

Urteil urteil_faellen(const Messwerte& werte, const Schwellen& schwellen, double median) {
    Urteil urteil;
    // A failed measurement yields a hint and no reason, and returns before any threshold is looked
    // at, so aussortieren stays false.
    if (werte.hat_fehler()) {
        Befund nicht_bewertbar{.art = Befundart::NichtBewertbar};
        nicht_bewertbar.fehler = werte.fehler;
        urteil.hinweise.push_back(nicht_bewertbar);
        return urteil;
    }
    if (schwellen.schaerfe_pruefen) {
        // The limit follows the median but has a floor: with the defaults a median of 100 gives
        // 45, so a sharpness of 40 is blurry, while a median of 20 gives 9 and the floor of 12
        // applies. A value equal to the limit passes.
        const double grenze =
            std::max(schwellen.schaerfe_boden, median * schwellen.schaerfe_anteil);
        const double wert = werte.schaerfe();
        if (wert < grenze)
            urteil.gruende.push_back({.art = Befundart::Unscharf,
                                      .wert = wert,
                                      .grenze = grenze,
                                      .wo = werte.schaerfe_gesicht ? Ort::Gesicht : Ort::Bild});
    }
    if (schwellen.augen_pruefen && werte.augen_zu.value_or(false))
        urteil.gruende.push_back({.art = Befundart::AugenZu});
    auto anteil = [](Befundart art, double wert) { return Befund{.art = art, .anteil = wert}; };
    if (schwellen.belichtung_pruefen) {
        if (werte.ueberbelichtet > schwellen.max_ueberbelichtet)
            urteil.gruende.push_back(anteil(Befundart::Lichter, werte.ueberbelichtet));
        if (werte.unterbelichtet > schwellen.max_unterbelichtet)
            urteil.gruende.push_back(anteil(Befundart::Tiefen, werte.unterbelichtet));
    } else if (werte.ueberbelichtet > 0.25) {
        // With the exposure check off, much white is only a hint: a share of 0.30 is noted,
        // exactly 0.25 is not, and dark areas are not mentioned.
        urteil.hinweise.push_back(anteil(Befundart::VielWeiss, werte.ueberbelichtet));
    }
    if (werte.gesichter == 0 && !werte.schaerfe_gesicht)
        urteil.hinweise.push_back({.art = Befundart::KeinGesicht});
    urteil.aussortieren = !urteil.gruende.empty();
    return urteil;
}

std::vector<Bewertung> durchlauf(const std::vector<Aufnahme>& aufnahmen, const Schwellen& schwellen,
                                 Fortschritt fortschritt, Abbruch abbruch,
                                 const Laufoptionen& optionen) {
    // Ends before the reference shots are measured, and *optionen.median keeps what it held.
    if (aufnahmen.empty()) return {};
    const std::string lauf_sprache = sprache();
    const std::size_t gelistet = aufnahmen.size();
    const std::size_t gesamt = gelistet + optionen.referenz.size();
    // Listed and reference shots share one index range, the listed ones first: with 10 listed,
    // index 11 is referenz[1]. The vectors below are indexed the same way.
    auto bild = [&](std::size_t i) -> const fs::path& {
        return i < gelistet ? aufnahmen[i].bild : optionen.referenz[i - gelistet].bild;
    };
    const Messfunktion messen =
        optionen.messen ? optionen.messen
                        : [](const fs::path& b, bool augen) { return bild_messen(b, augen); };

    std::vector<std::optional<Messwerte>> messungen(gesamt);
    std::vector<bool> gespeichert(gesamt, false);
    std::vector<std::optional<Schluessel>> schluessel(gesamt);
    std::vector<fs::path> pfade(gesamt);
    Speicher* speicher = optionen.speicher && optionen.speicher->an() ? optionen.speicher : nullptr;
    if (speicher) {
        for (std::size_t i = 0; i < gesamt; ++i) {
            std::error_code ec;
            pfade[i] = fs::absolute(bild(i), ec).lexically_normal();
            schluessel[i] = schluessel_bilden(bild(i));
        }
        std::vector<std::optional<Messwerte>> gefunden =
            speicher->nachschlagen(schluessel, pfade, schwellen.augen_pruefen);
        for (std::size_t i = 0; i < gesamt; ++i) {
            if (!gefunden[i]) continue;
            messungen[i] = std::move(gefunden[i]);
            gespeichert[i] = true;
        }
    }
    std::vector<std::size_t> offen;
    for (std::size_t i = 0; i < gesamt; ++i)
        if (!messungen[i]) offen.push_back(i);

    int threads = optionen.threads;
    if (threads <= 0) threads = standard_threads(std::thread::hardware_concurrency());
    // No more threads than open pictures. If the store knew them all this is 0, no worker starts
    // and the loop below never waits.
    threads = int(std::min<std::size_t>(std::size_t(threads), offen.size()));

    // Declared outside the pool's block, like offen and the counter, because the workers use them
    // by reference: ~Pool joins the threads before any of these is destroyed.
    Ergebnisse ergebnisse(gesamt);
    std::atomic<std::size_t> naechste{0};
    std::vector<Ablage> stapel;
    auto zuletzt_abgelegt = std::chrono::steady_clock::now();
    {
        Pool pool;
        auto arbeiten = [&] {
            for (;;) {
                if (pool.stop.load()) return;
                // fetch_add gives each position in offen to exactly one worker, in ascending
                // order, which stays close to the order the caller collects in.
                const std::size_t k = naechste.fetch_add(1);
                if (k >= offen.size()) return;
                const std::size_t i = offen[k];
                try {
                    Gemessen g;
                    // Asked once per picture, before it is started. After a cancel the remaining
                    // indices still get a result each, because the caller waits for every open
                    // one.
                    if (abbruch && abbruch()) {
                        g.werte.fehler = Messfehler::Abgebrochen;
                    } else {
                        g.werte = messen(bild(i), schwellen.augen_pruefen);
                        // Read again afterwards: a file rewritten while it was measured keeps
                        // no measurement.
                        if (speicher) g.nachher = schluessel_bilden(bild(i));
                    }
                    ergebnisse.ablegen(i, std::move(g));
                } catch (...) {
                    // An exception leaving a thread function would end the program, so it is
                    // carried to the caller, where abholen rethrows it.
                    ergebnisse.fehler_ablegen(i, std::current_exception());
                }
            }
        };
        pool.threads.reserve(std::size_t(threads));
        for (int t = 0; t < threads; ++t) pool.threads.emplace_back(arbeiten);

        for (std::size_t i = 0; i < gesamt; ++i) {
            if (!messungen[i]) {
                Gemessen g = ergebnisse.abholen(i);
                // The test of schluessel[i] is needed because two empty optionals compare equal: a
                // file unreadable both times would pass as unchanged, and an empty key would be
                // dereferenced.
                if (speicher && schluessel[i] && g.nachher == schluessel[i] &&
                    aufbewahrbar(g.werte.fehler))
                    stapel.push_back({*schluessel[i], pfade[i], g.werte, schwellen.augen_pruefen});
                messungen[i] = std::move(g.werte);
            }
            if (i < gelistet && fortschritt)
                fortschritt(int(i + 1), int(gelistet), aufnahmen[i].name());
            const auto jetzt = std::chrono::steady_clock::now();
            // stapel fills only when speicher is set, so the pointer is not null inside. The age
            // is checked only after a result is taken; a long wait in abholen can stretch the two
            // seconds.
            if (stapel.size() >= STAPEL ||
                (!stapel.empty() && jetzt - zuletzt_abgelegt >= STAPEL_WARTEN)) {
                speicher->ablegen(stapel);
                stapel.clear();
                zuletzt_abgelegt = jetzt;
            }
        }
    }
    // Also notes the sightings of the stored ones.
    if (speicher) speicher->ablegen(stapel);

    // The median is the shoot's: the moved shots count as if they were still here.
    std::vector<double> schaerfen;
    // The sharpness values have to be collected before the loop below moves the measurements into
    // the Bewertungen.
    schaerfen.reserve(gesamt);
    for (const auto& m : messungen)
        if (m) schaerfen.push_back(m->schaerfe());
    const double median = median_schaerfe(schaerfen);
    if (optionen.median) *optionen.median = median;

    std::vector<Bewertung> bewertungen;
    bewertungen.reserve(gelistet);
    for (std::size_t i = 0; i < gelistet; ++i) {
        Bewertung b;
        b.aufnahme = aufnahmen[i];
        if (messungen[i]) {
            b.werte = std::move(*messungen[i]);
        } else {
            b.werte.fehler = Messfehler::NichtGemessen;
        }
        b.sprache = lauf_sprache;
        b.aus_speicher = gespeichert[i];
        Urteil urteil = urteil_faellen(b.werte, schwellen, median);
        b.aussortieren = urteil.aussortieren;
        b.gruende = std::move(urteil.gruende);
        b.hinweise = std::move(urteil.hinweise);
        bewertungen.push_back(std::move(b));
    }
    serien_urteilen(bewertungen, schwellen);
    return bewertungen;
}

std::vector<Bewertung> _durchlauf(const std::vector<Aufnahme>& aufnahmen,
                                  const Schwellen& schwellen, Fortschritt fortschritt,
                                  Abbruch abbruch, int threads, const Messfunktion& messen) {
    // speicher stays null, so nothing is looked up or kept and the given function is asked for
    // each shot that is not cancelled.
    Laufoptionen optionen;
    optionen.threads = threads;
    optionen.messen = messen;
    return durchlauf(aufnahmen, schwellen, std::move(fortschritt), std::move(abbruch), optionen);
}

std::vector<Bewertung> durchlauf(const std::vector<Aufnahme>& aufnahmen, const Schwellen& schwellen,
                                 Fortschritt fortschritt, Abbruch abbruch, int threads) {
    Laufoptionen optionen;
    optionen.threads = threads;
    return durchlauf(aufnahmen, schwellen, std::move(fortschritt), std::move(abbruch), optionen);
}

}  // namespace culling
