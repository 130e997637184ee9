// Runs a program without a shell and collects its standard output (Linux; tests only).
#pragma once

#ifdef __linux__

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testhilfe {

struct Ausgang {
    int code = -1;  // -1: not started or killed by a signal
    std::string ausgabe;
};

// programm is searched in PATH when it has no slash. Standard error goes to fehler_datei
// (created or emptied), else nowhere.
inline Ausgang ausfuehren(const std::string& programm, const std::vector<std::string>& argumente,
                          const std::string& fehler_datei = "") {
    std::vector<std::string> kopie{programm};
    kopie.insert(kopie.end(), argumente.begin(), argumente.end());
    std::vector<char*> argv;
    for (auto& a : kopie) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rohr[2];
    if (pipe(rohr) != 0) return {};
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 1);
    posix_spawn_file_actions_addclose(&aktionen, rohr[0]);
    if (fehler_datei.empty())
        posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&aktionen, 2, fehler_datei.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int fehler =
        posix_spawnp(&pid, programm.c_str(), &aktionen, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&aktionen);
    close(rohr[1]);
    Ausgang a;
    char puffer[4096];
    ssize_t n;
    while ((n = read(rohr[0], puffer, sizeof puffer)) > 0) a.ausgabe.append(puffer, std::size_t(n));
    close(rohr[0]);
    if (fehler != 0) return a;
    int status = 0;
    waitpid(pid, &status, 0);
    a.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return a;
}

}  // namespace testhilfe

#endif
