# Fails when the binary BINARY (ELF or PE, read with OBJDUMP -h) holds debug sections: what users
# receive is stripped, its debug information split off beside it or left out.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -h ${BINARY} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -h failed on ${BINARY}")
endif()
string(REGEX MATCHALL "[ \t]\\.(z?debug_[a-z_.]+|stab[a-z]*)[ \t]" sections "${listing}")
if(sections)
  list(TRANSFORM sections STRIP)
  list(JOIN sections " " names)
  message(FATAL_ERROR "${BINARY} carries debug sections: ${names}")
endif()
message(STATUS "${BINARY}: no debug sections")
