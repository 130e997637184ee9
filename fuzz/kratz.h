// A scratch folder of this fuzzing process, in memory where the system offers one: the engine
// reads files by path, so every input becomes a file first.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace fuzz {

namespace fs = std::filesystem;

inline const fs::path& kratz() {
    static const fs::path ordner = [] {
        std::error_code ec;
        const fs::path basis =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path o = basis / ("kadrona_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(o);
        std::atexit([] {
            std::error_code egal;
            fs::remove_all(kratz(), egal);
        });
        return o;
    }();
    return ordner;
}

inline void schreiben(const fs::path& pfad, const std::uint8_t* daten, std::size_t groesse) {
    std::ofstream aus(pfad, std::ios::binary | std::ios::trunc);
    aus.write(reinterpret_cast<const char*>(daten), static_cast<std::streamsize>(groesse));
}

// Stops the fuzzer with a report: a property of the result does not hold.
[[noreturn]] inline void verletzt(const char* was) {
    std::fprintf(stderr, "property violated: %s\n", was);
    std::abort();
}

// The whole file; a file the target wrote itself must always be readable.
inline std::string inhalt(const fs::path& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein) verletzt("file readable");
    return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
}

// A fixed "now", so that stamps and backup names do not depend on when an input runs.
inline std::chrono::system_clock::time_point feste_uhr() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1'790'000'000));
}

}  // namespace fuzz
