# The Windows test build (preset windows-wine, cmake/mingw.cmake): the libraries that need nothing
# but the standard library and the Windows API, the kadrona-models tool and the tests of those
# libraries, built for x86_64-w64-mingw32; scripts/windows_testen runs the tests under Wine.
# Third-party code is built here from sources this machine has, as no Windows builds of it are
# packaged in Debian:
#   GoogleTest          Debian's googletest sources (/usr/src/googletest)
#   nlohmann-json       header-only (Debian's nlohmann-json3-dev)
#   utf8proc, simdjson  the Debian source packages of the versions the Linux build links,
#                       unpacked by scripts/windows_testen (KADRONA_UTF8PROC_QUELLE,
#                       KADRONA_SIMDJSON_QUELLE)
if(NOT WIN32)
  message(FATAL_ERROR "KADRONA_NUR_BASIS is the Windows test build: configure it with the "
    "windows-wine preset (cmake/mingw.cmake)")
endif()
enable_language(C)
# GCC 12 warns about std::string copies in libstdc++ that cannot happen (GCC bug 105329).
add_compile_options(-Wno-restrict)

set(KADRONA_UTF8PROC_QUELLE "" CACHE PATH "Unpacked utf8proc sources (scripts/windows_testen)")
set(KADRONA_SIMDJSON_QUELLE "" CACHE PATH "Unpacked simdjson sources (scripts/windows_testen)")
set(KADRONA_GOOGLETEST_QUELLE /usr/src/googletest CACHE PATH "GoogleTest sources")
foreach(datei "${KADRONA_UTF8PROC_QUELLE}/utf8proc.c"
    "${KADRONA_SIMDJSON_QUELLE}/singleheader/simdjson.cpp"
    "${KADRONA_GOOGLETEST_QUELLE}/googletest/CMakeLists.txt")
  if(NOT EXISTS "${datei}")
    message(FATAL_ERROR "${datei} is missing: scripts/windows_testen fetches the sources")
  endif()
endforeach()

# Each third-party header folder on its own: /usr/include itself would put the Linux C library's
# headers before MinGW's.
set(_fremd ${CMAKE_BINARY_DIR}/fremd/include)
file(MAKE_DIRECTORY ${_fremd})
file(CREATE_LINK /usr/include/nlohmann ${_fremd}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${_fremd})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

add_library(utf8proc STATIC ${KADRONA_UTF8PROC_QUELLE}/utf8proc.c)
target_compile_definitions(utf8proc PUBLIC UTF8PROC_STATIC)
target_include_directories(utf8proc SYSTEM PUBLIC ${KADRONA_UTF8PROC_QUELLE})
add_library(PkgConfig::UTF8PROC ALIAS utf8proc)

add_library(simdjson STATIC ${KADRONA_SIMDJSON_QUELLE}/singleheader/simdjson.cpp)
target_include_directories(simdjson SYSTEM PUBLIC ${KADRONA_SIMDJSON_QUELLE}/singleheader)
add_library(simdjson::simdjson ALIAS simdjson)
# find_package(simdjson) in src/models_db finds this one.
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/simdjson-config.cmake "")

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KADRONA_GOOGLETEST_QUELLE}/googletest ${CMAKE_BINARY_DIR}/googletest
  EXCLUDE_FROM_ALL SYSTEM)

add_subdirectory(src/datei)
add_subdirectory(src/plattform)
add_subdirectory(src/texte)
add_subdirectory(src/models_db)
add_subdirectory(src/vorlagen)
add_subdirectory(src/tools)

# Each test executable runs whole under Wine (one Wine process per executable, not per test);
# scripts/windows_testen reads the list.
function(gtest_discover_tests ziel)
  set_property(GLOBAL APPEND PROPERTY KADRONA_WINDOWS_TESTS ${ziel})
endfunction()
add_subdirectory(tests/gemeinsam)
add_subdirectory(tests/datei)
add_subdirectory(tests/plattform)
add_subdirectory(tests/texte)
add_subdirectory(tests/models_db)
add_subdirectory(tests/vorlagen)
get_property(_tests GLOBAL PROPERTY KADRONA_WINDOWS_TESTS)
set(_liste)
foreach(ziel IN LISTS _tests)
  string(APPEND _liste "$<TARGET_FILE:${ziel}>\n")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/windows_tests.txt CONTENT "${_liste}")
