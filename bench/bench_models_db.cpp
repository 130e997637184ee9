// Figures for the model list: loading and saving models.json, and filtering plus ordering on
// every keystroke, over 10,000 generated entries.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "models_db/sammlung.h"
#include "models_db/suche.h"
#include "temp_ordner.h"

namespace {

namespace fs = std::filesystem;
using models_db::Eintrag;
using models_db::Sammlung;

constexpr int ANZAHL = 10000;
// A fixed day instead of today's, so filtering and ordering work on the same dates whenever this
// runs. It lies inside the generated wiedervorlage range of 2026-04-01 to 2026-07-19: tag 74 gives
// the day before it, tag 76 the day after.
constexpr const char* STICHTAG = "2026-06-15";

const char* const VORNAMEN[] = {"Anna",  "Änne",   "Élodie", "Sofia",     "Lena",  "Mia",
                                "Zoë",   "Ørsted", "Hanna",  "Lucía",     "Marta", "Jule",
                                "Greta", "Noémie", "Ida",    "Katarzyna", "Aylin", "Chloé"};
const char* const NACHNAMEN[] = {"Müller", "Schmidt",  "Łukasiewicz", "Weiß",   "Dubois",  "Novák",
                                 "Becker", "Andersen", "Rossi",       "Yılmaz", "Fischer", "Kovač"};
const char* const PORTALE[] = {"Model-Kartei", "Instagram", "Modelbörse", "Fotocommunity",
                               "Website"};
const char* const ORTE[] = {"Nordstadt", "Südhafen", "Altdorf am See",
                            "Bergheim",  "Westfeld", "Östringen"};
// Each sentence ends in a space because erzeugen joins them without a separator. "Abendsonne" is
// what the search text "sonne" can hit in the notes, so changing that sentence changes the
// fuenf_buchstaben figures.
const char* const SAETZE[] = {
    "Sehr natürliche Ausstrahlung, gute Bilder im Gegenlicht. ",
    "Hat bereits Erfahrung mit Low-Key und Outdoor-Shootings. ",
    "Möchte vorher telefonieren, Begleitperson kommt mit. ",
    "Portfolio zeigt viele Portraits am Wasser und in der Abendsonne. ",
    "Antwortet meistens abends, bevorzugt Termine am Wochenende. ",
    "Interessiert an Lifestyle und Fashion, Teilakt nur nach Absprache. ",
    "Kennt die Location im Stadtpark, bringt eigene Outfits mit. ",
    "Vertrag schon einmal mit einem anderen Fotografen gemacht. ",
};
const char* const VERLAUF[] = {"Erstanfrage über das Portal geschickt",
                               "Antwort erhalten, grundsätzlich Interesse",
                               "Termin vorgeschlagen",
                               "Vertrag per Mail geschickt",
                               "Kurz nachgefasst",
                               "Location besprochen",
                               "Bilder ausgewählt und geliefert"};

// The fixed seed gives one build the same entries on every run. All draws come from the one
// generator in sequence, so adding, dropping or moving a draw changes every value drawn after it
// and makes new figures hard to compare with old ones.
Sammlung erzeugen(const fs::path& pfad) {
    std::mt19937 zufall(42);
    // The upper bound of the distribution is inclusive, hence size - 1. An empty list would wrap
    // that to a huge index, so the lists must have at least one element.
    auto wahl = [&](const auto& liste) {
        return liste[std::uniform_int_distribution<std::size_t>(0, std::size(liste) - 1)(zufall)];
    };
    std::vector<Eintrag> eintraege;
    eintraege.reserve(ANZAHL);
    for (int i = 1; i <= ANZAHL; ++i) {
        Eintrag e = models_db::leerer_eintrag(i);
        e.name = std::string(wahl(VORNAMEN)) + " " + wahl(NACHNAMEN);
        // 18 first names times 97 suffixes allow 1,746 different values, so among 10,000 entries
        // many share a portalname.
        e.portalname = std::string(wahl(VORNAMEN)) + "_" + std::to_string(i % 97);
        e.portal = wahl(PORTALE);
        e.profil_url = "https://example.org/profil/" + std::to_string(100000 + i);
        e.ort = wahl(ORTE);
        e.status = wahl(models_db::STATUS_LISTE);
        e.art = wahl(models_db::ART_LISTE);
        e.bereiche = {wahl(models_db::BEREICHE), wahl(models_db::BEREICHE)};
        // Draws 0 to 120 inclusive. The 11 values from 110 up leave the field as leerer_eintrag
        // made it, which is about 9 percent of the entries.
        int tag = std::uniform_int_distribution<int>(0, 120)(zufall);
        if (tag < 110) e.wiedervorlage = models_db::iso_plus_tage("2026-04-01", tag);
        e.erstkontakt = "2026-03-01";
        // Whole sentences are added until at least 300 bytes are reached. size() counts UTF-8
        // bytes, so an umlaut counts twice.
        std::string notiz;
        while (notiz.size() < 300) notiz += wahl(SAETZE);
        e.notizen = notiz;
        // The steps fall on days 0, 3, 6, 9 and 12 after 2026-03-01, so the last is 2026-03-13,
        // before the earliest wiedervorlage.
        for (int k = 0; k < 5; ++k)
            models_db::verlauf_ergaenzen(e, wahl(VERLAUF),
                                         models_db::iso_plus_tage("2026-03-01", k * 3));
        eintraege.push_back(std::move(e));
    }
    return Sammlung(pfad, std::move(eintraege));
}

// ordner is declared first, so it is built before sammlung and destroyed after it.
struct Umgebung {
    testhilfe::TempOrdner ordner;
    Sammlung sammlung;
    Umgebung() {
        // Without the file there is nothing to measure, so a failed save ends the whole program
        // instead of giving figures for an empty list.
        if (!erzeugen(ordner / "models.json").speichern().ok()) std::abort();
        // As in the program: the list as laden builds it from the file.
        sammlung = Sammlung::laden(ordner / "models.json");
    }
};

// Built on the first call and then shared. The library may call a benchmark function several times
// to find its number of rounds, and the static keeps the 10,000 entries from being made again each
// time. Callers fetch it before their loop, so building is not timed.
Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void BM_laden(benchmark::State& state) {
    auto& u = umgebung();
    state.counters["MB"] = static_cast<double>(fs::file_size(u.sammlung.pfad())) / 1e6;
    // s is destroyed at the end of each round, so freeing the entries is part of the time.
    for (auto _ : state) {
        Sammlung s = Sammlung::laden(u.sammlung.pfad());
        benchmark::DoNotOptimize(s.eintraege().data());
    }
}

void BM_speichern(benchmark::State& state) {
    auto& u = umgebung();
    for (auto _ : state)
        if (!u.sammlung.speichern().ok()) state.SkipWithError("speichern fehlgeschlagen");
}

// Only the search text differs between the registered cases; the other filters stay at "" and
// false. Treffer reports the size of the last result, which helps to tell searching cost from the
// cost of ordering many hits.
void BM_filtern(benchmark::State& state, const char* suche) {
    auto& u = umgebung();
    std::size_t treffer = 0;
    for (auto _ : state) {
        auto liste = u.sammlung.filtern(suche, "", false, STICHTAG);
        treffer = liste.size();
        benchmark::DoNotOptimize(liste.data());
    }
    state.counters["Treffer"] = static_cast<double>(treffer);
}

// The pointers refer into the shared list and stay valid only while that list is not changed. They
// are collected before the loop, so only the ordering is timed.
void BM_sortieren(benchmark::State& state) {
    auto& u = umgebung();
    std::vector<const Eintrag*> zeiger;
    for (const auto& e : u.sammlung.eintraege()) zeiger.push_back(&e);
    for (auto _ : state) {
        auto liste = models_db::sortieren(zeiger, STICHTAG);
        benchmark::DoNotOptimize(liste.data());
    }
}

}  // namespace

BENCHMARK(BM_laden)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_speichern)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// filtern includes sortieren: these are the full cost of one keystroke.
BENCHMARK_CAPTURE(BM_filtern, leer, "")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_filtern, ein_buchstabe, "a")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_filtern, fuenf_buchstaben, "sonne")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// These letters occur in none of the generated names, places or sentences, so no entry can drop
// out of the search early through a hit there.
BENCHMARK_CAPTURE(BM_filtern, fuenf_ohne_treffer, "qxzvw")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// The names hold "Müller" with a capital M, so a hit on them depends on the search ignoring case,
// next to a letter of two bytes.
BENCHMARK_CAPTURE(BM_filtern, umlaut, "müll")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_sortieren)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
