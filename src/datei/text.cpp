#include "datei/text.h"

#include <utf8proc.h>

#include <cstdint>
#include <cstring>

namespace datei {

bool ist_utf8(std::string_view text) noexcept {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto rest = static_cast<utf8proc_ssize_t>(text.size());
    while (rest > 0) {
        // Plain ASCII needs no decoding; most names and notes are mostly ASCII.
        if (rest >= 8) {
            std::uint64_t block;
            std::memcpy(&block, p, 8);
            if (!(block & 0x8080808080808080ULL)) {
                p += 8;
                rest -= 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            --rest;
            continue;
        }
        utf8proc_int32_t zeichen = 0;
        // Refuses overlong forms, surrogates and code points above U+10FFFF.
        const utf8proc_ssize_t n = utf8proc_iterate(p, rest, &zeichen);
        if (n <= 0 || zeichen < 0) return false;
        p += n;
        rest -= n;
    }
    return true;
}

}  // namespace datei
