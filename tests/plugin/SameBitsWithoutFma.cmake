# cmake -DPROBE=grindl_rate_probe -P SameBitsWithoutFma.cmake: the probe's output as it stands and
# with glibc told the CPU has no AVX2, FMA or AVX-512 (so that it picks its other maths routines)
# must be the same.
execute_process(COMMAND ${PROBE} OUTPUT_VARIABLE usual RESULT_VARIABLE usualResult)
execute_process(COMMAND ${CMAKE_COMMAND} -E env GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX512F
                        ${PROBE}
                OUTPUT_VARIABLE withoutFma RESULT_VARIABLE withoutFmaResult)
if(NOT usualResult EQUAL 0 OR NOT withoutFmaResult EQUAL 0)
  message(FATAL_ERROR "the probe failed: ${usualResult}, ${withoutFmaResult}")
endif()
if(NOT usual STREQUAL withoutFma)
  message(FATAL_ERROR "the output depends on the CPU's maths routines:\n${usual}\nwithout FMA:\n${withoutFma}")
endif()
message(STATUS "${usual}")
