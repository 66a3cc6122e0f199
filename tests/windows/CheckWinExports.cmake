# Fails unless the export table of the DLL MODULE (read with OBJDUMP -p) names exactly the seven
# entry points.
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed on ${MODULE}")
endif()
# The name pointer table: lines "\t[   n] +base[   n] name" after "[Ordinal/Name Pointer] Table".
string(FIND "${listing}" "[Ordinal/Name Pointer] Table" start)
if(start LESS 0)
  message(FATAL_ERROR "${MODULE} has no export name table")
endif()
string(SUBSTRING "${listing}" ${start} -1 table)
string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" rows "${table}")
set(names)
foreach(row ${rows})
  string(REGEX REPLACE ".*\\] " "" name "${row}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected ACFCanUnloadNow ACFGetClassFactory ACFGetSDKVersion ACFRegisterComponent
    ACFRegisterPlugin ACFShutdown ACFStartup)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported: ${names}\nexpected: ${expected}")
endif()
