# The face-detection model in modelle/: every file SHA256SUMS names must have exactly that
# SHA-256, or the build stops before it packs or tests a damaged or replaced model.
# Sets KADRONA_MODELL_ORDNER and KADRONA_MODELL_DATEIEN (what is installed: the model files with
# LICENSE and NOTICE).

set(KADRONA_MODELL_ORDNER ${CMAKE_SOURCE_DIR}/modelle)
set(_summen ${KADRONA_MODELL_ORDNER}/SHA256SUMS)
if(NOT EXISTS ${_summen})
  message(FATAL_ERROR "${_summen} is missing: the face model cannot be checked")
endif()
# A changed model or checksum list runs this check again at the next build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_summen})

file(STRINGS ${_summen} _zeilen)
set(KADRONA_MODELL_DATEIEN)
foreach(_zeile IN LISTS _zeilen)
  if(_zeile STREQUAL "")
    continue()
  endif()
  # sha256sum's format: 64 hex digits, two blanks (or blank and '*' for binary mode), the name.
  if(NOT _zeile MATCHES "^([0-9a-fA-F]+) [ *]([^/]+)$")
    message(FATAL_ERROR "${_summen}: a line is not \"<sha256>  <file>\": ${_zeile}")
  endif()
  string(TOLOWER "${CMAKE_MATCH_1}" _soll)
  set(_name "${CMAKE_MATCH_2}")
  set(_datei ${KADRONA_MODELL_ORDNER}/${_name})
  if(NOT EXISTS ${_datei})
    message(FATAL_ERROR "modelle/${_name} is missing (named in modelle/SHA256SUMS); "
      "restore it with: git checkout -- modelle")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_datei})
  file(SHA256 ${_datei} _ist)
  if(NOT _ist STREQUAL _soll)
    message(FATAL_ERROR "modelle/${_name} has the SHA-256 ${_ist}, but modelle/SHA256SUMS "
      "expects ${_soll}: the file is damaged or was replaced (a Git LFS pointer instead of the "
      "file, a download cut short). Restore it with: git checkout -- modelle")
  endif()
  list(APPEND KADRONA_MODELL_DATEIEN ${_datei})
endforeach()
if(NOT KADRONA_MODELL_DATEIEN)
  message(FATAL_ERROR "${_summen} names no file")
endif()
foreach(_begleiter LICENSE NOTICE)
  if(NOT EXISTS ${KADRONA_MODELL_ORDNER}/${_begleiter})
    message(FATAL_ERROR "modelle/${_begleiter} is missing: the model is not shipped without it")
  endif()
  list(APPEND KADRONA_MODELL_DATEIEN ${KADRONA_MODELL_ORDNER}/${_begleiter})
endforeach()
