// A save killed at any moment leaves models.json (and every backup) as a whole earlier or newer
// state, never a torn file.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "models_db/sammlung.h"
#include "temp_ordner.h"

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

#ifdef _WIN32

// speicher_kind with its standard output on a pipe; killed with TerminateProcess, which stops it
// at once wherever it is, as SIGKILL does.
class Kind {
  public:
    Kind(const std::string& datei, const std::string& start) {
        SECURITY_ATTRIBUTES erben{sizeof erben, nullptr, TRUE};
        HANDLE schreiben = nullptr;
        if (!CreatePipe(&lesen_, &schreiben, &erben, 0)) return;
        SetHandleInformation(lesen_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW info{};
        info.cb = sizeof info;
        info.dwFlags = STARTF_USESTDHANDLES;
        info.hStdOutput = schreiben;
        info.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        const std::wstring programm = std::filesystem::path(KADRONA_SPEICHER_KIND).wstring();
        std::wstring zeile = L"\"" + programm + L"\" \"" + std::filesystem::path(datei).wstring() +
                             L"\" " + std::filesystem::path(start).wstring();
        gestartet_ = CreateProcessW(programm.c_str(), zeile.data(), nullptr, nullptr, TRUE, 0,
                                    nullptr, nullptr, &info, &prozess_);
        CloseHandle(schreiben);
    }
    ~Kind() {
        if (gestartet_) {
            TerminateProcess(prozess_.hProcess, TOT);
            WaitForSingleObject(prozess_.hProcess, INFINITE);
            CloseHandle(prozess_.hThread);
            CloseHandle(prozess_.hProcess);
        }
        if (lesen_) CloseHandle(lesen_);
    }
    bool gestartet() const { return gestartet_; }
    // Waits at most 60 s for the first byte.
    bool bereit() {
        for (int i = 0; i < 60000; ++i) {
            DWORD da = 0;
            if (!PeekNamedPipe(lesen_, nullptr, 0, nullptr, &da, nullptr)) return false;
            if (da > 0) return true;
            Sleep(1);
        }
        return false;
    }
    // True when the kill ended it (not its own end).
    bool toeten() {
        TerminateProcess(prozess_.hProcess, TOT);
        WaitForSingleObject(prozess_.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(prozess_.hProcess, &code);
        return code == TOT;
    }

  private:
    static constexpr UINT TOT = 99;
    HANDLE lesen_ = nullptr;
    PROCESS_INFORMATION prozess_{};
    bool gestartet_ = false;
};

#else

class Kind {
  public:
    Kind(std::string datei, std::string start) {
        char* argv[] = {const_cast<char*>(KADRONA_SPEICHER_KIND), datei.data(), start.data(),
                        nullptr};
        if (pipe(rohr_) != 0) return;
        posix_spawn_file_actions_t umleitung;
        posix_spawn_file_actions_init(&umleitung);
        posix_spawn_file_actions_adddup2(&umleitung, rohr_[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&umleitung, rohr_[0]);
        gestartet_ =
            posix_spawn(&pid_, KADRONA_SPEICHER_KIND, &umleitung, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&umleitung);
        close(rohr_[1]);
    }
    ~Kind() {
        if (gestartet_ && pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(rohr_[0]);
    }
    bool gestartet() const { return gestartet_; }
    // Waits at most 60 s for the first byte.
    bool bereit() {
        pollfd bereit{rohr_[0], POLLIN, 0};
        return poll(&bereit, 1, 60000) == 1;
    }
    // True when the kill ended it (not its own end).
    bool toeten() {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status);
    }

  private:
    int rohr_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool gestartet_ = false;
};

#endif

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
        Kind kind(pfad.string(), std::to_string(runde * 100000LL));
        ASSERT_TRUE(kind.gestartet());
        // Wait until the child has saved once, then kill it somewhere in its next saves.
        ASSERT_TRUE(kind.bereit()) << "the child never finished a save";
        std::this_thread::sleep_for(std::chrono::milliseconds(warten_ms(zufall)));
        ASSERT_TRUE(kind.toeten()) << "the child ended on its own";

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
