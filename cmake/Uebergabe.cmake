# Hands what the build knows to the scripts, so that none of them reads a CMake file or repeats a
# build flag: <build folder>/uebergabe.sh, written at every configure and sourced by bash.
#   KADRONA_WERKZEUGE, KADRONA_PAKETZIELE  the packaged tools and the targets a package needs
#   KADRONA_FUZZ_ZIELE                     the libFuzzer targets (fuzz build only)
#   KADRONA_CXX_STANDARD, KADRONA_WARNUNGEN
#   WINDOWS_QUELLEN                        "<target>|<file>" for every C++ file the Windows build
#                                          compiles: POSIX-only files replaced by their Windows ones
#   WINDOWS_DEFINES[<target>], WINDOWS_INCLUDES[<target>], WINDOWS_OPTIONEN[<target>]
#                                          ";"-separated, as CMake computes them for the target

# Every target defined in ordner and below it.
function(_kadrona_alle_ziele ordner ergebnis)
  get_property(ziele DIRECTORY ${ordner} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(unterordner DIRECTORY ${ordner} PROPERTY SUBDIRECTORIES)
  foreach(unter IN LISTS unterordner)
    _kadrona_alle_ziele(${unter} weitere)
    list(APPEND ziele ${weitere})
  endforeach()
  set(${ergebnis} ${ziele} PARENT_SCOPE)
endfunction()

# A bash word: single-quoted, so nothing in a path or a define is expanded.
function(_kadrona_bash_wort text ergebnis)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${ergebnis} "'${text}'" PARENT_SCOPE)
endfunction()

function(_kadrona_bash_liste name)
  set(woerter)
  foreach(wert IN LISTS ARGN)
    _kadrona_bash_wort("${wert}" wort)
    list(APPEND woerter "${wort}")
  endforeach()
  list(JOIN woerter " " woerter)
  set(_zeile "${name}=(${woerter})\n" PARENT_SCOPE)
endfunction()

function(kadrona_uebergabe)
  set(inhalt "# Written by CMake (cmake/Uebergabe.cmake) at configure time; do not edit.\n")
  _kadrona_bash_liste(KADRONA_WERKZEUGE ${KADRONA_WERKZEUGE})
  string(APPEND inhalt "${_zeile}")
  _kadrona_bash_liste(KADRONA_PAKETZIELE ${KADRONA_PAKETZIELE})
  string(APPEND inhalt "${_zeile}")
  get_property(fuzz GLOBAL PROPERTY KADRONA_FUZZ_ZIELE)
  _kadrona_bash_liste(KADRONA_FUZZ_ZIELE ${fuzz})
  string(APPEND inhalt "${_zeile}")
  _kadrona_bash_liste(KADRONA_CXX_STANDARD ${CMAKE_CXX_STANDARD})
  string(APPEND inhalt "${_zeile}")
  _kadrona_bash_liste(KADRONA_WARNUNGEN ${KADRONA_WARNUNGEN})
  string(APPEND inhalt "${_zeile}")

  get_property(nur_posix GLOBAL PROPERTY KADRONA_NUR_POSIX)
  get_property(nur_windows GLOBAL PROPERTY KADRONA_NUR_WINDOWS)
  _kadrona_alle_ziele(${CMAKE_SOURCE_DIR} ziele)
  set(quellen)
  set(je_ziel "declare -A WINDOWS_DEFINES WINDOWS_INCLUDES WINDOWS_OPTIONEN\n")
  foreach(ziel IN LISTS ziele)
    get_target_property(art ${ziel} TYPE)
    if(NOT art MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(ordner ${ziel} SOURCE_DIR)
    get_target_property(dateien ${ziel} SOURCES)
    foreach(datei IN LISTS dateien)
      if(NOT datei MATCHES "\\.cpp$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH datei BASE_DIRECTORY ${ordner} NORMALIZE)
      if("${ziel}|${datei}" IN_LIST nur_posix)
        continue()
      endif()
      list(APPEND quellen "${ziel}|${datei}")
    endforeach()
    foreach(paar IN LISTS nur_windows)
      if(paar MATCHES "^${ziel}\\|")
        list(APPEND quellen "${paar}")
      endif()
    endforeach()
    # Evaluated when the build is generated: with the usage requirements of every library the
    # target links (Qt's defines and include folders among them).
    foreach(eigenschaft DEFINES:COMPILE_DEFINITIONS INCLUDES:INCLUDE_DIRECTORIES
        OPTIONEN:COMPILE_OPTIONS)
      string(REPLACE ":" ";" eigenschaft ${eigenschaft})
      list(GET eigenschaft 0 feld)
      list(GET eigenschaft 1 cmake_name)
      string(APPEND je_ziel "WINDOWS_${feld}[${ziel}]='$<JOIN:$<REMOVE_DUPLICATES:"
        "$<TARGET_PROPERTY:${ziel},${cmake_name}>>,;>'\n")
    endforeach()
  endforeach()
  _kadrona_bash_liste(WINDOWS_QUELLEN ${quellen})
  string(APPEND inhalt "${_zeile}${je_ziel}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/uebergabe.sh CONTENT "${inhalt}")
endfunction()

kadrona_uebergabe()
