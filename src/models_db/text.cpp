#include "models_db/text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <utf8proc.h>

namespace models_db {

namespace {

// Decodes one code point at text[i]; on invalid bytes gives -1 and a length of 1.
std::int32_t _dekodieren(std::string_view text, std::size_t i, std::size_t& laenge) noexcept {
  utf8proc_int32_t cp = -1;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                            static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
  if (n <= 0) {
    laenge = 1;
    return -1;
  }
  laenge = static_cast<std::size_t>(n);
  return cp;
}

bool _ist_leerraum(std::int32_t cp) noexcept {
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0d) || (cp >= 0x1c && cp <= 0x1f);
  if (cp == 0x85) return true;
  auto kategorie = utf8proc_category(cp);
  return kategorie == UTF8PROC_CATEGORY_ZS || kategorie == UTF8PROC_CATEGORY_ZL ||
         kategorie == UTF8PROC_CATEGORY_ZP;
}

constexpr std::array<char, 256> _ascii_klein_tabelle() {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  return t;
}
constexpr auto ASCII_KLEIN = _ascii_klein_tabelle();

}  // namespace

std::string_view trimmen_sicht(std::string_view text) {
  std::size_t anfang = text.size(), ende = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t laenge;
    auto cp = static_cast<unsigned char>(text[i]) < 0x80
                  ? (laenge = 1, static_cast<std::int32_t>(text[i]))
                  : _dekodieren(text, i, laenge);
    if (!_ist_leerraum(cp)) {
      if (anfang == text.size()) anfang = i;
      ende = i + laenge;
    }
    i += laenge;
  }
  if (anfang == text.size()) return {};
  return text.substr(anfang, ende - anfang);
}

std::string trimmen(std::string_view text) { return std::string(trimmen_sicht(text)); }

bool ist_ascii(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t block;
    std::memcpy(&block, p + i, 8);
    if (block & 0x8080808080808080ULL) return false;
  }
  for (; i < n; ++i)
    if (p[i] & 0x80) return false;
  return true;
}

void klein_anhaengen(std::string& ziel, std::string_view text) {
  if (ist_ascii(text)) {
    auto alt = ziel.size();
    ziel.resize(alt + text.size());
    char* z = ziel.data() + alt;
    for (std::size_t i = 0; i < text.size(); ++i)
      z[i] = ASCII_KLEIN[static_cast<unsigned char>(text[i])];
    return;
  }
  ziel.reserve(ziel.size() + text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ziel.push_back(ASCII_KLEIN[c]);
      ++i;
      continue;
    }
    std::size_t laenge;
    auto cp = _dekodieren(text, i, laenge);
    if (cp < 0) {
      ziel.push_back(text[i]);
    } else {
      utf8proc_uint8_t puffer[4];
      auto n = utf8proc_encode_char(utf8proc_tolower(cp), puffer);
      ziel.append(reinterpret_cast<const char*>(puffer), static_cast<std::size_t>(n));
    }
    i += laenge;
  }
}

std::string klein(std::string_view text) {
  std::string ergebnis;
  klein_anhaengen(ergebnis, text);
  return ergebnis;
}

bool ist_utf8(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t block;
      std::memcpy(&block, p + i, 8);
      if (!(block & 0x8080808080808080ULL)) {
        i += 8;
        continue;
      }
    }
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t folge;
    std::uint32_t cp;
    if (c >= 0xc2 && c <= 0xdf) {
      folge = 1;
      cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      folge = 2;
      cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      folge = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (n - i <= folge) return false;
    for (std::size_t k = 1; k <= folge; ++k) {
      if ((p[i + k] & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3f);
    }
    if ((folge == 2 && cp < 0x800) || (folge == 3 && cp < 0x10000) || cp > 0x10ffff ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += folge + 1;
  }
  return true;
}

std::string_view erste_zeichen(std::string_view text, std::size_t n) noexcept {
  std::size_t i = 0;
  for (std::size_t zeichen = 0; i < text.size() && zeichen < n; ++zeichen) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace models_db
