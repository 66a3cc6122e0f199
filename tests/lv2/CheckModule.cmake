# With EXPECTED: fails unless MODULE's dynamic symbol table defines exactly that symbol.
# With NO_GRAPHICS: fails if MODULE needs, directly (readelf) or through its dependencies (ldd),
# any of X11, xcb, cairo, pixman, fontconfig or FreeType.
# With NO_HOST_SIDE: fails if MODULE defines a symbol of the host-facing side of our AAX layer (the
# module registration and host services, the description function, the GUI object) or of the
# stand-in host, none of which a plug-in other than the AAX module has any use for.
if(EXPECTED)
  execute_process(COMMAND nm -D --defined-only --format=posix ${MODULE}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${MODULE}")
  endif()
  string(REGEX MATCHALL "(^|\n)[^ \n]+" names "${listing}")
  list(TRANSFORM names STRIP)
  if(NOT names STREQUAL EXPECTED)
    message(FATAL_ERROR "${MODULE} exports: ${names}\nexpected: ${EXPECTED}")
  endif()
endif()
if(NO_GRAPHICS)
  execute_process(COMMAND readelf -d ${MODULE} OUTPUT_VARIABLE needed RESULT_VARIABLE s1)
  execute_process(COMMAND ldd ${MODULE} OUTPUT_VARIABLE loaded RESULT_VARIABLE s2)
  if(NOT s1 EQUAL 0 OR NOT s2 EQUAL 0)
    message(FATAL_ERROR "readelf or ldd failed on ${MODULE}")
  endif()
  if(NOT needed MATCHES "NEEDED")
    message(FATAL_ERROR "readelf shows no needed library for ${MODULE}:\n${needed}")
  endif()
  foreach(library libX11 libxcb libcairo libpixman libfontconfig libfreetype)
    if(needed MATCHES "${library}" OR loaded MATCHES "${library}")
      message(FATAL_ERROR "${MODULE} links ${library}:\n${needed}\n${loaded}")
    endif()
  endforeach()
endif()
if(NO_HOST_SIDE)
  execute_process(COMMAND nm -C --defined-only ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${MODULE}")
  endif()
  set(host_side "AAX_RegisterPlugin|AAX_SetHostServices|AAX_ReportAssertion|AAX_Log\\(|IPlugAAXDescri"
                "|AAX_CEffectGUI_IPLUG|AAX_CCollection|AAX_CPropertyMap|AAX_CComponentDescriptor"
                "|AAX_CEffectDescriptor|AAX_SEffect|AAX_CChunkRecord|AAX_CHost|AAX_ModuleCandidates"
                "|AAX_FindModule")
  string(JOIN "" host_side ${host_side})
  string(REGEX MATCHALL "[^\n]*(${host_side})[^\n]*" found "${symbols}")
  if(found)
    list(JOIN found "\n" found)
    message(FATAL_ERROR "${MODULE} holds host-side symbols:\n${found}")
  endif()
endif()
