// What the tests on real photos need. The photos come with the repository and the cascades with
// scripts/bootstrap, so a missing one fails the test and says how to get it back; only a build
// made without face detection skips the tests that need it.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "culling/messen/messen.h"
#include "fixtures.h"

namespace culling::fixtures {

inline bool testfotos_da() {
    std::error_code egal;
    for (const char* ordner : {"portraits", "orientation", "raw"})
        if (!std::filesystem::is_directory(testdaten() / ordner, egal)) return false;
    return true;
}

}  // namespace culling::fixtures

#define TESTFOTOS_NOETIG()                                                     \
    ASSERT_TRUE(::culling::fixtures::testfotos_da())                           \
        << "the test photos are missing: " << ::culling::fixtures::testdaten() \
        << " (they belong to the repository, tests/daten: git checkout -- tests/daten)"

#define GESICHTSERKENNUNG_NOETIG()                                                          \
    do {                                                                                    \
        if (::culling::erkennungs_status().grund_code == "fehlt")                           \
            GTEST_SKIP() << "built without face detection (KADRONA_GESICHTSERKENNUNG=OFF)"; \
        ASSERT_TRUE(::culling::erkennung_meldung().first)                                   \
            << "face detection does not work: " << ::culling::erkennung_meldung().second    \
            << " (OpenCV's Haar cascades: Debian package opencv-data, scripts/bootstrap)";  \
    } while (false)
