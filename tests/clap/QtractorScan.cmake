# Runs Qtractor's plug-in scanner on MODULE as Qtractor does (one "CLAP:<file>" line on its
# standard input) and checks the line it answers: CLAP|name|audio ins:outs|MIDI ins:outs|
# parameter ins:outs|flags|file|index|id. Grindl: stereo in and out, no MIDI, seven parameters
# and the oversampling setting,
# a GUI.
file(WRITE ${WORK}/qtractor-scan-input.txt "CLAP:${MODULE}\n")
# PRELOAD: the sanitizer runtimes an instrumented plug-in needs, when it is one.
set(run ${SCANNER})
if(PRELOAD)
  set(run ${CMAKE_COMMAND} -E env LD_PRELOAD=${PRELOAD} ASAN_OPTIONS=detect_leaks=0 ${SCANNER})
endif()
execute_process(COMMAND ${run} INPUT_FILE ${WORK}/qtractor-scan-input.txt
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
message(STATUS "qtractor_plugin_scan: ${listing}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the scanner failed (${status}): ${errors}")
endif()
string(REGEX MATCHALL "CLAP\\|[^\n]*" lines "${listing}")
list(LENGTH lines count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one plug-in line, got:\n${listing}\n${errors}")
endif()
string(REPLACE "|" ";" fields "${lines}")
list(GET fields 1 name)
list(GET fields 2 audio)
list(GET fields 3 midi)
list(GET fields 4 params)
list(GET fields 5 flags)
list(GET fields 6 path)
if(NOT name STREQUAL "Grindl" OR NOT audio STREQUAL "2:2" OR NOT midi STREQUAL "0:0"
   OR NOT params STREQUAL "8:0" OR NOT flags MATCHES "GUI" OR NOT path STREQUAL MODULE)
  message(FATAL_ERROR "the scanner lists: ${lines}")
endif()
