# Runs the program with FRAMES as its argument, as a player would, and checks that it ended
# with exit code 0. With HELLO_LINES, it also checks that hello went through every step in
# order, one line each.
#   cmake -DPROGRAM=path -DFRAMES=n -DWORKDIR=folder [-DHELLO_LINES=ON] -P run_test.cmake
execute_process(COMMAND ${PROGRAM} ${FRAMES} WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(ok TRUE)
if(NOT code STREQUAL "0")
  set(ok FALSE)
elseif(HELLO_LINES)
  set(expected
    "runtime bound"
    "runtime started"
    "loaded a 128x128 picture, a [1-9][0-9]*x[1-9][0-9]* text and a 0\\.50 s sound"
    "first frame shown"
    "${FRAMES} frames shown: exit"
    "window closed"
    "runtime freed")

  string(REGEX REPLACE "\n$" "" trimmed "${out}")
  string(REPLACE "\n" ";" lines "${trimmed}")
  list(LENGTH lines got)
  list(LENGTH expected want)
  if(NOT got EQUAL want)
    set(ok FALSE)
  else()
    foreach(line pattern IN ZIP_LISTS lines expected)
      if(NOT line MATCHES "^${pattern}$")
        set(ok FALSE)
      endif()
    endforeach()
  endif()
endif()
if(NOT ok)
  message(FATAL_ERROR "exit code ${code}\nstandard output:\n${out}\nstandard error:\n${err}")
endif()
