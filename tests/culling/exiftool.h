// exiftool (Debian's libimage-exiftool-perl) as a reader of sidecars independent of Exiv2.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ausfuehren.h"

namespace testhilfe {

inline bool exiftool_da() {
#ifdef __linux__
    static const bool da = ausfuehren("exiftool", {"-ver"}).code == 0;
    return da;
#else
    return false;
#endif
}

#define EXIFTOOL_NOETIG()                                                            \
    ASSERT_TRUE(testhilfe::exiftool_da())                                            \
        << "exiftool is missing, so the sidecars cannot be read back independently " \
           "(Debian package libimage-exiftool-perl; scripts/bootstrap test installs it)"

// Every XMP tag exiftool reads in the file, as "Group:Tag" -> value (numbers as numbers); an
// empty object when the file holds none or exiftool fails.
inline nlohmann::json xmp_tags(const std::filesystem::path& datei) {
#ifdef __linux__
    const Ausgang a =
        ausfuehren("exiftool", {"-j", "-a", "-G1", "-n", "-struct", "-XMP:all", datei.string()});
    const auto j = nlohmann::json::parse(a.ausgabe, nullptr, false);
    if (j.is_array() && j.size() == 1 && j[0].is_object()) {
        nlohmann::json tags = j[0];
        tags.erase("SourceFile");
        return tags;
    }
#endif
    (void)datei;
    return nlohmann::json::object();
}

}  // namespace testhilfe
