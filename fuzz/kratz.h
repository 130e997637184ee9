// A scratch folder of this fuzzing process, in memory where the system offers one: the engine
// reads files by path, so every input becomes a file first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

}  // namespace fuzz
