# The installed program: desktop entry, metainfo, icon, man pages, the face model, install rules
# and the Debian package (CPack). Every build can be packed as it is (scripts/paket packs the
# release build): whether the program runs installed is decided when it starts, not here. The
# checks of the desktop files run in every test build.

set(KADRONA_ID de.ovrenta.kadrona)
set(KADRONA_PAKETDATEIEN ${CMAKE_SOURCE_DIR}/packaging)

# Command-line tools installed beside the program, each with a man page made from its --help
# (plus packaging/man/<tool>.h2m when there is one). A further tool is one more name here.
set(KADRONA_WERKZEUGE kadrona-pruefen kadrona-models)

foreach(werkzeug IN LISTS KADRONA_WERKZEUGE)
  if(NOT TARGET ${werkzeug})
    message(FATAL_ERROR "KADRONA_WERKZEUGE names ${werkzeug}, but no such target is built")
  endif()
endforeach()

# The metainfo names every installed program.
set(KADRONA_METAINFO_WERKZEUGE "")
foreach(werkzeug IN LISTS KADRONA_WERKZEUGE)
  list(APPEND KADRONA_METAINFO_WERKZEUGE "    <binary>${werkzeug}</binary>")
endforeach()
list(JOIN KADRONA_METAINFO_WERKZEUGE "\n" KADRONA_METAINFO_WERKZEUGE)
set(KADRONA_METAINFO ${CMAKE_BINARY_DIR}/paket/${KADRONA_ID}.metainfo.xml)
configure_file(${KADRONA_PAKETDATEIEN}/${KADRONA_ID}.metainfo.xml.in ${KADRONA_METAINFO} @ONLY)

if(BUILD_TESTING)
  # A validator that is not installed fails its test with a message instead of passing silently.
  function(kadrona_validator_test name programm debianpaket)
    find_program(KADRONA_${programm}_PROGRAMM ${programm})
    if(KADRONA_${programm}_PROGRAMM)
      add_test(NAME ${name} COMMAND ${KADRONA_${programm}_PROGRAMM} ${ARGN})
    else()
      kadrona_fehlt_test(${name} "${programm} (Debian package ${debianpaket})")
    endif()
  endfunction()

  kadrona_validator_test(paket_desktop_eintrag desktop-file-validate desktop-file-utils
    ${KADRONA_PAKETDATEIEN}/${KADRONA_ID}.desktop)
  if(TEST paket_desktop_eintrag)
    # desktop-file-validate exits 0 on warnings and hints (such as a missing main category,
    # which hides the entry in a catch-all menu); here they count as faults too.
    set_property(TEST paket_desktop_eintrag APPEND PROPERTY FAIL_REGULAR_EXPRESSION
      "error:" "warning:" "hint:")
  endif()
  kadrona_validator_test(paket_metainfo appstreamcli appstream
    validate --no-net --strict ${KADRONA_METAINFO})

  # Every option a tool's --help names is explained in its man page text.
  foreach(werkzeug IN LISTS KADRONA_WERKZEUGE)
    if(EXISTS ${KADRONA_PAKETDATEIEN}/man/${werkzeug}.h2m)
      add_test(NAME paket_man_optionen_${werkzeug}
        COMMAND ${CMAKE_COMMAND} -DPROGRAMM=$<TARGET_FILE:${werkzeug}>
          -DMANTEXT=${KADRONA_PAKETDATEIEN}/man/${werkzeug}.h2m
          -P ${CMAKE_SOURCE_DIR}/cmake/man_optionen_pruefen.cmake)
    endif()
  endforeach()
endif()

# The README's screenshots (scripts/bildschirmfotos): the real window driven through its widgets.
if(TARGET kadrona_app)
  add_executable(kadrona_bildschirmfotos ${CMAKE_SOURCE_DIR}/scripts/bildschirmfotos.cpp)
  target_link_libraries(kadrona_bildschirmfotos PRIVATE kadrona_app nlohmann_json::nlohmann_json)
  kadrona_warnungen(kadrona_bildschirmfotos)
endif()

# Without the window (the fuzz build) there is nothing to install.
if(NOT TARGET kadrona)
  return()
endif()

if(WIN32)
  # The program has no console window; main() stays the entry point.
  set_target_properties(kadrona PROPERTIES WIN32_EXECUTABLE ON)
  if(MSVC)
    target_link_options(kadrona PRIVATE /ENTRY:mainCRTStartup)
  endif()
endif()

if(NOT WIN32)
  # What only packing needs (scripts/bootstrap paket): without it the build still serves the tests
  # and the program, and installing or packing stops with the list of what is missing.
  set(_fehlt)
  find_program(KADRONA_HELP2MAN help2man)
  find_program(KADRONA_RSVG rsvg-convert)
  find_program(KADRONA_GZIP gzip)
  foreach(werkzeug HELP2MAN:help2man RSVG:librsvg2-bin GZIP:gzip)
    string(REPLACE ":" ";" werkzeug ${werkzeug})
    list(GET werkzeug 0 variable)
    list(GET werkzeug 1 debianpaket)
    if(NOT KADRONA_${variable})
      list(APPEND _fehlt "Debian package ${debianpaket}")
    endif()
  endforeach()
  # The man pages and icons are made by the tools above: with all of them in every build, else
  # only when asked for (and then the missing tool says so).
  set(_paketdateien_immer ALL)
  if(_fehlt)
    set(_paketdateien_immer)
  endif()

  # The program finds its cascades in the OpenCV data folder known at build time; the package
  # that owns that folder becomes a dependency, so the installed self-test finds them.
  set(_daten_paket "")
  if(KADRONA_GESICHTSERKENNUNG)
    if(NOT KADRONA_HAAR_ORDNER)
      list(APPEND _fehlt "OpenCV's Haar cascades (Debian package opencv-data): the installed program would run without face detection")
    else()
      execute_process(COMMAND dpkg-query -S ${KADRONA_HAAR_ORDNER}/haarcascade_frontalface_default.xml
        OUTPUT_VARIABLE _besitzer RESULT_VARIABLE _rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(_rc EQUAL 0 AND _besitzer MATCHES "^([^:]+):")
        set(_daten_paket ${CMAKE_MATCH_1})
      else()
        list(APPEND _fehlt "the Debian package that owns ${KADRONA_HAAR_ORDNER} (the package must depend on it)")
      endif()
    endif()
  endif()

  if(_fehlt)
    list(JOIN _fehlt "\n  " _fehlt_text)
    message(STATUS "Installing and packing need: ${_fehlt}")
    # First of all install steps, so that no half package is made.
    install(CODE "message(FATAL_ERROR \"Cannot install or pack, missing:\\n  ${_fehlt_text}\\n(scripts/bootstrap paket installs the tools)\")")
  endif()
endif()

install(TARGETS kadrona ${KADRONA_WERKZEUGE} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# What a package needs built; scripts/paket builds just these.
set(KADRONA_PAKETZIELE kadrona ${KADRONA_WERKZEUGE})

if(WIN32)
  # The face model with its licence in modelle\ beside the program, where it looks first.
  install(FILES ${KADRONA_MODELL_DATEIEN} DESTINATION ${CMAKE_INSTALL_BINDIR}/modelle)
  # The program looks for the cascades in <exe folder>/haarcascades first.
  if(KADRONA_GESICHTSERKENNUNG)
    if(NOT KADRONA_HAAR_ORDNER)
      message(FATAL_ERROR "Haar cascades not found: set KADRONA_HAAR_ORDNER to OpenCV's haarcascades folder")
    endif()
    install(FILES ${KADRONA_HAAR_ORDNER}/haarcascade_frontalface_default.xml
                  ${KADRONA_HAAR_ORDNER}/haarcascade_eye.xml
            DESTINATION ${CMAKE_INSTALL_BINDIR}/haarcascades)
  endif()
  # A dynamically linked Qt needs its DLLs and plugins beside the program; a static Qt has none.
  get_target_property(_qt_art Qt6::Core TYPE)
  if(_qt_art STREQUAL "SHARED_LIBRARY")
    # A Qt from vcpkg keeps its host tools in tools/Qt6/bin.
    find_program(KADRONA_WINDEPLOYQT windeployqt REQUIRED
      HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/tools/Qt6/bin")
    install(CODE "execute_process(COMMAND \"${KADRONA_WINDEPLOYQT}\" --release --no-translations
        --no-system-d3d-compiler --no-opengl-sw
        \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kadrona.exe\" COMMAND_ERROR_IS_FATAL ANY)")
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME kadrona)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME kadrona-${PROJECT_VERSION}-windows-x64)
  include(CPack)
  return()
endif()

# --- Linux: freedesktop files, man pages and the Debian package ---

set(_bau ${CMAKE_BINARY_DIR}/paket)
set(_erzeugt)

install(FILES ${KADRONA_PAKETDATEIEN}/${KADRONA_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KADRONA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The face model with its licence and notice; the copyright file names it.
install(FILES ${KADRONA_MODELL_DATEIEN} DESTINATION ${CMAKE_INSTALL_DATADIR}/kadrona/modelle)
install(FILES ${KADRONA_PAKETDATEIEN}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kadrona)

# Icon: the SVG, and PNG sizes rendered from it.
set(_svg ${KADRONA_PAKETDATEIEN}/icons/${KADRONA_ID}.svg)
install(FILES ${_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(groesse 16 22 24 32 48 64 128 256)
  set(_png ${_bau}/icons/${groesse}x${groesse}/${KADRONA_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_bau}/icons/${groesse}x${groesse}
    COMMAND ${KADRONA_RSVG} -w ${groesse} -h ${groesse} -o ${_png} ${_svg}
    DEPENDS ${_svg} VERBATIM)
  list(APPEND _erzeugt ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${groesse}x${groesse}/apps)
endforeach()

# Man pages, gzipped as Debian wants them.
string(TIMESTAMP KADRONA_MAN_DATUM "%Y-%m-%d" UTC)
set(KADRONA_MAN_SIEHE_AUCH "")
foreach(werkzeug IN LISTS KADRONA_WERKZEUGE)
  string(REPLACE "-" "\\-" _name ${werkzeug})
  if(KADRONA_MAN_SIEHE_AUCH)
    string(APPEND KADRONA_MAN_SIEHE_AUCH ",\n")
  endif()
  string(APPEND KADRONA_MAN_SIEHE_AUCH ".BR ${_name} (1)")
endforeach()
configure_file(${KADRONA_PAKETDATEIEN}/man/kadrona.1.in ${_bau}/man/kadrona.1 @ONLY)

function(kadrona_gz quelle ziel)
  add_custom_command(OUTPUT ${ziel}
    COMMAND ${KADRONA_GZIP} -9 -n -f -k ${quelle}
    DEPENDS ${quelle} VERBATIM)
endfunction()

kadrona_gz(${_bau}/man/kadrona.1 ${_bau}/man/kadrona.1.gz)
list(APPEND _erzeugt ${_bau}/man/kadrona.1.gz)
foreach(werkzeug IN LISTS KADRONA_WERKZEUGE)
  set(_seite ${_bau}/man/${werkzeug}.1)
  set(_h2m ${KADRONA_PAKETDATEIEN}/man/${werkzeug}.h2m)
  set(_zusatz)
  if(EXISTS ${_h2m})
    set(_zusatz --include=${_h2m})
  endif()
  # help2man reads the English help (the tools speak German unless told --en) through a
  # wrapper that joins an indented continuation of the usage line onto it, so the whole usage
  # lands in SYNOPSIS.
  set(_hilfe ${_bau}/man/${werkzeug})
  file(GENERATE OUTPUT ${_hilfe} CONTENT "#!/bin/sh
\"$<TARGET_FILE:${werkzeug}>\" \"$@\" | sed -e ':a' -e 'N' -e '$!ba' -e 's/\\n[[:space:]]\\{8,\\}/ /g'
" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
  add_custom_command(OUTPUT ${_seite}
    COMMAND ${KADRONA_HELP2MAN} --no-info --no-discard-stderr --section=1
      "--source=Ovrenta Kadrona ${PROJECT_VERSION}"
      --version-string=${PROJECT_VERSION} "--help-option=--en --help"
      ${_zusatz} --output=${_seite} ${_hilfe}
    DEPENDS ${werkzeug} ${_h2m} VERBATIM)
  kadrona_gz(${_seite} ${_seite}.gz)
  list(APPEND _erzeugt ${_seite}.gz)
endforeach()
install(FILES ${_bau}/man/kadrona.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(werkzeug IN LISTS KADRONA_WERKZEUGE)
  install(FILES ${_bau}/man/${werkzeug}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set(KADRONA_PAKET_KONTAKT "Ovrenta Kadrona <kadrona@ovrenta.invalid>")
string(TIMESTAMP _jetzt "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${_bau}/changelog.Debian "kadrona (${PROJECT_VERSION}-1) stable; urgency=medium

  * Ovrenta Kadrona ${PROJECT_VERSION}.

 -- ${KADRONA_PAKET_KONTAKT}  ${_jetzt}
")
kadrona_gz(${_bau}/changelog.Debian ${_bau}/changelog.Debian.gz)
list(APPEND _erzeugt ${_bau}/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${_bau}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kadrona)
add_custom_target(kadrona_paketdateien ${_paketdateien_immer} DEPENDS ${_erzeugt})
list(APPEND KADRONA_PAKETZIELE kadrona_paketdateien)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_NAME kadrona)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ovrenta")
set(CPACK_PACKAGE_CONTACT "${KADRONA_PAKET_KONTAKT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "model contacts and photo culling for portrait photographers")
# CPack puts the summary first and indents these lines as Debian wants them.
set(CPACK_PACKAGE_DESCRIPTION "Ovrenta Kadrona keeps two chores of a portrait photographer in one
window: a small contact manager for models (status, follow-ups, history,
message templates) and the culling of a shoot (blurry shots, closed eyes,
optionally bad exposure, judged against the folder's median; rejects are moved
into a subfolder with an undo log, nothing is deleted). kadrona-pruefen runs
the same check from the command line; kadrona-models lists the models and
exports them as vCard, iCalendar or CSV, or imports CSV and vCard files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from dpkg-shlibdeps; only the data package is named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_daten_paket}")
# German labels of Qt's own buttons and dialogs; without them those stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
