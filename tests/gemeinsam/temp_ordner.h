// A fresh folder per test, removed afterwards.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace testhilfe {

class TempOrdner {
  public:
    TempOrdner() {
        std::random_device zufall;
        pfad_ = std::filesystem::temp_directory_path() /
                ("kadrona_test_" + std::to_string(zufall()) + "_" + std::to_string(zufall()));
        std::filesystem::create_directories(pfad_);
    }
    ~TempOrdner() {
        std::error_code ec;
        std::filesystem::remove_all(pfad_, ec);
    }
    TempOrdner(const TempOrdner&) = delete;
    TempOrdner& operator=(const TempOrdner&) = delete;
    const std::filesystem::path& pfad() const { return pfad_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return pfad_ / name;
    }

  private:
    std::filesystem::path pfad_;
};

// A modification time well in the past, in whole seconds (MinGW's std::filesystem sets no
// finer ones). Counted back from now: the file clock's epoch is each standard library's own.
inline std::filesystem::file_time_type alte_zeit() {
    return std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now() -
                                                    std::chrono::hours(24 * 1000));
}

inline void schreiben(const std::filesystem::path& pfad, std::string_view inhalt) {
    std::ofstream aus(pfad, std::ios::binary);
    aus.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
}

inline std::string lesen(const std::filesystem::path& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(ein), {});
}

}  // namespace testhilfe
