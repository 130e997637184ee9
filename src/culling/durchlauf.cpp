#include "culling/durchlauf.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "culling/serien.h"
#include "culling/sprache.h"

namespace culling {

namespace {

// Results arrive in any order from the pool; the caller takes them strictly by index.
class Ergebnisse {
  public:
    explicit Ergebnisse(std::size_t anzahl) : werte_(anzahl), fehler_(anzahl) {}

    void ablegen(std::size_t i, Messwerte werte) {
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
            werte_[i] = Messwerte{};
        }
        signal_.notify_all();
    }
    // Waits for result i; rethrows a failure of its task.
    Messwerte abholen(std::size_t i) {
        std::unique_lock<std::mutex> halten(sperre_);
        signal_.wait(halten, [&] { return werte_[i].has_value(); });
        if (fehler_[i]) std::rethrow_exception(fehler_[i]);
        return *werte_[i];
    }

  private:
    std::mutex sperre_;
    std::condition_variable signal_;
    std::vector<std::optional<Messwerte>> werte_;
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

}  // namespace

int standard_threads(unsigned prozessoren) {
    const int p = prozessoren == 0 ? 4 : int(std::min(prozessoren, 1024u));
    return std::max(1, std::min(8, p / 2));
}

double median_schaerfe(const std::vector<double>& werte) {
    std::vector<double> gueltig;
    gueltig.reserve(werte.size());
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
    if (werte.hat_fehler()) {
        Befund nicht_bewertbar{.art = Befundart::NichtBewertbar};
        nicht_bewertbar.fehler = werte.fehler;
        urteil.hinweise.push_back(nicht_bewertbar);
        return urteil;
    }
    if (schwellen.schaerfe_pruefen) {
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
        urteil.hinweise.push_back(anteil(Befundart::VielWeiss, werte.ueberbelichtet));
    }
    if (werte.gesichter == 0 && !werte.schaerfe_gesicht)
        urteil.hinweise.push_back({.art = Befundart::KeinGesicht});
    urteil.aussortieren = !urteil.gruende.empty();
    return urteil;
}

std::vector<Bewertung> _durchlauf(const std::vector<Aufnahme>& aufnahmen,
                                  const Schwellen& schwellen, Fortschritt fortschritt,
                                  Abbruch abbruch, int threads, const Messfunktion& messen) {
    if (aufnahmen.empty()) return {};
    const std::string lauf_sprache = sprache();
    const std::size_t gesamt = aufnahmen.size();
    if (threads <= 0) threads = standard_threads(std::thread::hardware_concurrency());
    threads = int(std::min<std::size_t>(std::size_t(threads), gesamt));

    Ergebnisse ergebnisse(gesamt);
    std::atomic<std::size_t> naechste{0};
    std::vector<std::optional<Messwerte>> messungen(gesamt);
    {
        Pool pool;
        auto arbeiten = [&] {
            for (;;) {
                if (pool.stop.load()) return;
                const std::size_t i = naechste.fetch_add(1);
                if (i >= gesamt) return;
                try {
                    if (abbruch && abbruch()) {
                        Messwerte abgebrochen;
                        abgebrochen.fehler = Messfehler::Abgebrochen;
                        ergebnisse.ablegen(i, std::move(abgebrochen));
                    } else {
                        ergebnisse.ablegen(i, messen(aufnahmen[i].bild, schwellen.augen_pruefen));
                    }
                } catch (...) {
                    ergebnisse.fehler_ablegen(i, std::current_exception());
                }
            }
        };
        pool.threads.reserve(std::size_t(threads));
        for (int t = 0; t < threads; ++t) pool.threads.emplace_back(arbeiten);

        for (std::size_t i = 0; i < gesamt; ++i) {
            messungen[i] = ergebnisse.abholen(i);
            if (fortschritt) fortschritt(int(i + 1), int(gesamt), aufnahmen[i].name());
        }
    }

    std::vector<double> schaerfen;
    schaerfen.reserve(gesamt);
    for (const auto& m : messungen)
        if (m) schaerfen.push_back(m->schaerfe());
    const double median = median_schaerfe(schaerfen);

    std::vector<Bewertung> bewertungen;
    bewertungen.reserve(gesamt);
    for (std::size_t i = 0; i < gesamt; ++i) {
        Bewertung b;
        b.aufnahme = aufnahmen[i];
        if (messungen[i]) {
            b.werte = std::move(*messungen[i]);
        } else {
            b.werte.fehler = Messfehler::NichtGemessen;
        }
        b.sprache = lauf_sprache;
        Urteil urteil = urteil_faellen(b.werte, schwellen, median);
        b.aussortieren = urteil.aussortieren;
        b.gruende = std::move(urteil.gruende);
        b.hinweise = std::move(urteil.hinweise);
        bewertungen.push_back(std::move(b));
    }
    serien_urteilen(bewertungen, schwellen);
    return bewertungen;
}

std::vector<Bewertung> durchlauf(const std::vector<Aufnahme>& aufnahmen, const Schwellen& schwellen,
                                 Fortschritt fortschritt, Abbruch abbruch, int threads) {
    return _durchlauf(aufnahmen, schwellen, std::move(fortschritt), std::move(abbruch), threads,
                      [](const fs::path& bild, bool augen) { return bild_messen(bild, augen); });
}

}  // namespace culling
