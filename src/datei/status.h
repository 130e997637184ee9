// The outcome of a file operation as a value: ok, or a text that names the step, the file and
// the system's reason. Nothing in the file layer throws for an expected failure.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace datei {

namespace fs = std::filesystem;

class [[nodiscard]] Status {
  public:
    Status() = default;

    // "<schritt> fehlgeschlagen: <pfad>: <grund>"
    static Status fehler(std::string_view schritt, const fs::path& pfad, std::error_code grund);
    // Any other failure with a ready text.
    static Status fehler(std::string text, std::error_code grund = {});

    bool ok() const { return !fehlgeschlagen_; }
    explicit operator bool() const { return ok(); }
    const std::string& text() const { return text_; }
    std::error_code code() const { return code_; }

  private:
    bool fehlgeschlagen_ = false;
    std::string text_;
    std::error_code code_;
};

// errno (or GetLastError on Windows) of the last failed system call.
std::error_code letzter_fehler();

}  // namespace datei
