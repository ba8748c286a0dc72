# Runs a program that must refuse its input and checks how it refuses: the
# exact exit code and the exact one-line message on standard error, so that
# a crash (a signal, an exception code under Wine, a sanitizer report) does
# not pass for the intended failure.
#   cmake -DCODE=N "-DMESSAGE=TEXT" [-DNOT_WRITTEN=FILE] -P expect_failure.cmake
#         -- [RUNNER] PROGRAM ARGUMENTS...
# NOT_WRITTEN names a file the program must not leave behind.
set(command "")
set(seen_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(seen_separator)
    string(REPLACE ";" "\\;" argument "${CMAKE_ARGV${i}}") # one argument, not a list
    list(APPEND command "${argument}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_separator ON)
  endif()
endforeach()
if(NOT command OR NOT DEFINED CODE OR NOT DEFINED MESSAGE)
  message(FATAL_ERROR "usage: cmake -DCODE=N -DMESSAGE=TEXT -P expect_failure.cmake -- COMMAND...")
endif()

if(DEFINED NOT_WRITTEN)
  file(REMOVE "${NOT_WRITTEN}")
endif()
list(JOIN command " " shown)
execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r" "" err "${err}")
string(REGEX REPLACE "\n$" "" err "${err}")
if(NOT rc STREQUAL "${CODE}")
  message(FATAL_ERROR "exit code ${rc}, expected ${CODE}: ${shown}\n${err}")
endif()
if(NOT "${err}" STREQUAL "${MESSAGE}")
  message(FATAL_ERROR "error output differs: ${shown}\n got: ${err}\nwant: ${MESSAGE}")
endif()
if(DEFINED NOT_WRITTEN AND EXISTS "${NOT_WRITTEN}")
  message(FATAL_ERROR "${NOT_WRITTEN} was written by a failing run: ${shown}")
endif()
message(STATUS "exit code ${rc} and message as expected: ${shown}")
