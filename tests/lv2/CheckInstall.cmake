# Installs the build into a fresh prefix (PREFIX) and checks that the LV2 bundle lands in
# <prefix>/<LV2_DIR> (the install folder, <libdir>/lv2/grindl.lv2 by default) with the same files as the bundle in the build tree (BUNDLE).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(installed ${PREFIX}/${LV2_DIR})
foreach(name manifest.ttl grindl.ttl presets.ttl grindl.so grindl_ui.so)
  if(NOT EXISTS ${installed}/${name})
    message(FATAL_ERROR "${installed}/${name} is missing")
  endif()
  if(name MATCHES "\\.ttl$")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUNDLE}/${name} ${installed}/${name}
                    RESULT_VARIABLE different)
    if(different)
      message(FATAL_ERROR "${installed}/${name} differs from the build tree's")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
