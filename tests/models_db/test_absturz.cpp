// A save killed at any moment leaves models.json (and every backup) as a whole earlier or newer
// state, never a torn file.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "models_db/sammlung.h"
#include "temp_ordner.h"

extern char** environ;

namespace {

using J = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The generation of a whole state written by speicher_kind, or -1 when the file is torn.
long long generation(const fs::path& pfad) {
    J datei = J::parse(testhilfe::lesen(pfad), nullptr, false);
    if (datei.is_discarded() || !datei.is_object() || !datei["models"].is_array()) return -1;
    const auto& models = datei["models"];
    if (models.empty()) return 0;
    const std::string notiz = models[0]["notizen"].get<std::string>();
    long long g = std::stoll(notiz.substr(6));
    if (static_cast<long long>(models.size()) != 300 + (g * 37) % 500) return -1;
    for (std::size_t i = 0; i < models.size(); ++i)
        if (models[i]["notizen"] != notiz || models[i]["id"] != static_cast<long long>(i + 1))
            return -1;
    return g;
}

}  // namespace

TEST(Absturz, SigkillWaehrendDesSpeichernsHinterlaesstNieEineZerrisseneDatei) {
    testhilfe::TempOrdner tmp;
    const fs::path pfad = tmp / "models.json";
    models_db::Sammlung leer = models_db::Sammlung::laden(pfad);
    ASSERT_TRUE(leer.speichern().ok());

    std::mt19937 zufall(12345);
    std::uniform_int_distribution<int> warten_ms(0, 60);
    const int RUNDEN = 40;
    int neue_staende = 0;
    long long vorher = 0;
    for (int runde = 1; runde <= RUNDEN; ++runde) {
        std::string datei = pfad.string(), start = std::to_string(runde * 100000LL);
        char* argv[] = {const_cast<char*>(KADRONA_SPEICHER_KIND), datei.data(), start.data(),
                        nullptr};
        int rohr[2];
        ASSERT_EQ(pipe(rohr), 0);
        posix_spawn_file_actions_t umleitung;
        posix_spawn_file_actions_init(&umleitung);
        posix_spawn_file_actions_adddup2(&umleitung, rohr[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&umleitung, rohr[0]);
        pid_t kind;
        ASSERT_EQ(posix_spawn(&kind, KADRONA_SPEICHER_KIND, &umleitung, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&umleitung);
        close(rohr[1]);
        // Wait until the child has saved once, then kill it somewhere in its next saves.
        pollfd bereit{rohr[0], POLLIN, 0};
        ASSERT_EQ(poll(&bereit, 1, 60000), 1) << "the child never finished a save";
        std::this_thread::sleep_for(std::chrono::milliseconds(warten_ms(zufall)));
        kill(kind, SIGKILL);
        close(rohr[0]);
        int status = 0;
        waitpid(kind, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

        long long g = generation(pfad);
        ASSERT_GE(g, 0) << "torn models.json after kill " << runde;
        EXPECT_TRUE(g >= runde * 100000LL) << "an unknown state after kill " << runde;
        if (g != vorher) ++neue_staende;
        vorher = g;
        if (fs::exists(tmp / "sicherung"))
            for (const auto& sicherung : fs::directory_iterator(tmp / "sicherung")) {
                if (sicherung.path().extension() == ".json") {
                    EXPECT_GE(generation(sicherung.path()), 0)
                        << "torn backup " << sicherung.path();
                }
            }
    }
    // Every child saved at least once before it was killed.
    EXPECT_EQ(neue_staende, RUNDEN);
}

#endif
