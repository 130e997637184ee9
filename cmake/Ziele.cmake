# Our own code builds warning-free; third-party headers are included as system headers.
set(KADRONA_WARNUNGEN -Wall -Wextra)
function(kadrona_warnungen ziel)
  target_compile_options(${ziel} PRIVATE ${KADRONA_WARNUNGEN})
endfunction()

# A target's platform files: the POSIX one here, the Windows one in the Windows build. Both are
# recorded, so the Windows compile check (scripts/windows_pruefen) knows them without being told.
function(kadrona_plattform_quellen ziel)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "POSIX;WINDOWS")
  if(WIN32)
    target_sources(${ziel} PRIVATE ${arg_WINDOWS})
  else()
    target_sources(${ziel} PRIVATE ${arg_POSIX})
  endif()
  foreach(art POSIX WINDOWS)
    foreach(datei IN LISTS arg_${art})
      cmake_path(ABSOLUTE_PATH datei BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
      set_property(GLOBAL APPEND PROPERTY KADRONA_NUR_${art} "${ziel}|${datei}")
    endforeach()
  endforeach()
endfunction()
