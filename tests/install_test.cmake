# Installs the build into a fresh prefix and starts the installed player there: on a folder
# that does not exist it names it and fails; on the sample game it plays until stopped.
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -DDEMO=<sample game> -P install_test.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
include(GNUInstallDirs)
set(player ${PREFIX}/${CMAKE_INSTALL_BINDIR}/orvane)
foreach(f ${player} ${PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/orvane/LICENSE)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
execute_process(COMMAND ${player} ${PREFIX}/missing RESULT_VARIABLE status
                ERROR_VARIABLE err WORKING_DIRECTORY ${PREFIX})
if(status EQUAL 0 OR NOT err MATCHES "missing\": no such folder")
  message(FATAL_ERROR "the installed player on a missing folder: status ${status}, ${err}")
endif()
# From a folder of its own, so nothing of the build tree is at hand; "timeout" gives 124
# when the player was still playing after three seconds.
execute_process(COMMAND timeout -s TERM 3 ${player} ${DEMO} -wm window
                RESULT_VARIABLE status ERROR_VARIABLE err WORKING_DIRECTORY ${PREFIX})
if(NOT status EQUAL 124)
  message(FATAL_ERROR "the installed player stopped playing the sample game: status ${status}, ${err}")
endif()
message("installed and played: ${player}")
