# Fails unless the plug-in module MODULE exports exactly the seven entry points: read from the
# dynamic symbol table with nm on Linux, or from the DLL's export name table with OBJDUMP -p when
# OBJDUMP is given (the Windows form).
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  # The name pointer table: lines "\t[   n] +base[   n] name" after "[Ordinal/Name Pointer] Table".
  string(FIND "${listing}" "[Ordinal/Name Pointer] Table" start)
  if(status EQUAL 0 AND start LESS 0)
    message(FATAL_ERROR "${MODULE} has no export name table")
  endif()
  string(SUBSTRING "${listing}" ${start} -1 table)
  string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" rows "${table}")
  list(TRANSFORM rows REPLACE ".*\\] " "")
  set(names ${rows})
else()
  execute_process(COMMAND nm -D --defined-only --format=posix ${MODULE}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  string(REGEX MATCHALL "(^|\n)[^ \n]+" names "${listing}")
  list(TRANSFORM names STRIP)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not list the exports of ${MODULE}")
endif()
list(SORT names)
set(expected ACFCanUnloadNow ACFGetClassFactory ACFGetSDKVersion ACFRegisterComponent
    ACFRegisterPlugin ACFShutdown ACFStartup)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported: ${names}\nexpected: ${expected}")
endif()
