# The play command on a machine without a display: it says so in one line, then plays every
# stage of the game scene by its shipped solution, one line a stage, and ends on the tally.
# Run with -DSTEPBACK=<binary> -DSCENE=<game scene file>.
file(READ "${SCENE}" scene)
string(REGEX MATCHALL "\"/Stages/Stage[0-9]+\"" slots "${scene}")
list(LENGTH slots count)
if(count LESS 1)
  message(FATAL_ERROR "no stage slots found in ${SCENE}")
endif()

# A data directory of its own: the player's default one may be in use by a running game.
set(data "${CMAKE_CURRENT_BINARY_DIR}/no-display-data")
file(REMOVE_RECURSE "${data}")
file(MAKE_DIRECTORY "${data}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
          "XDG_DATA_HOME=${data}" "${STEPBACK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the play command exited with ${rc}\n${out}\n${err}")
endif()
if(NOT out MATCHES "^stepback: no display to open a window on")
  message(FATAL_ERROR "the first line does not say there is no display:\n${out}")
endif()

string(REGEX MATCHALL "\nstage +[0-9]+: cleared in [0-9]+ frames, [0-9]+ rewinds?" lines "${out}")
list(LENGTH lines cleared)
if(NOT cleared EQUAL count)
  message(FATAL_ERROR "${cleared} stage lines say cleared, the scene has ${count} stages:\n${out}")
endif()
# One line per slot, in slot order.
set(slot 0)
foreach(line IN LISTS lines)
  math(EXPR slot "${slot} + 1")
  if(NOT line MATCHES "stage +${slot}: ")
    message(FATAL_ERROR "line ${slot} is not stage ${slot}: ${line}")
  endif()
endforeach()
if(NOT out MATCHES "\n${count} passed, 0 failed")
  message(FATAL_ERROR "no tally of ${count} passed, 0 failed:\n${out}")
endif()
message(STATUS "${count} stages played, one line each")
