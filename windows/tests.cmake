# Tests of the Windows form. Programs built for Windows run under Wine (windows/run-wine.sh) in a
# Wine prefix of their own inside the build folder; checks of the binaries themselves run here.
set(mingw_objdump x86_64-w64-mingw32-objdump)

# The library exports the seven entry points and nothing else.
add_test(NAME win_dll_exports
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${mingw_objdump} -DMODULE=$<TARGET_FILE:Grindl>
          -P ${root}/tests/support/CheckModuleExports.cmake)

# GoogleTest built for Windows from the sources Debian ships (libgtest-dev).
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Windows programs run through Wine, in a prefix inside this build folder.
set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine_run ${root}/tests/windows/wine-run.sh ${wine_prefix})

# grindl_win_add_test(NAME SOURCES... LIBS ...): one GoogleTest program, run as one CTest test
# under Wine (listing its cases would start Wine once per case).
function(grindl_win_add_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} gtest gtest_main grindl_warnings)
  target_include_directories(${name} PRIVATE ${root})
  add_test(NAME ${name} COMMAND ${wine_run} $<TARGET_FILE:${name}> --gtest_brief=1)
endfunction()

# Resource lookup through the system's own, over the script linked into the test program.
grindl_win_add_test(win_resource_tests
  SOURCES ${root}/tests/windows/ResourceLookupWinTest.cpp ${root}/framework/graphics/ResourceLookup.cpp
  LIBS grindl_resources)
target_compile_definitions(win_resource_tests PRIVATE GRINDL_RESOURCES_DIR="${root}/resources")

# The library's resource table holds the pictures and the font under their stored names, byte
# for byte (read from the built DLL with windres).
add_test(NAME win_dll_resource_table
  COMMAND python3 ${root}/tests/windows/check_resource_table.py $<TARGET_FILE:Grindl> ${root}/resources)

# The module trace program (tests/windows/ModuleTrace.cpp), for the comparison with Linux.
add_executable(grindl_module_trace ${root}/tests/windows/ModuleTrace.cpp)
target_link_libraries(grindl_module_trace PRIVATE grindl_aaxhost grindl_warnings)
target_include_directories(grindl_module_trace PRIVATE ${root})
add_dependencies(grindl_module_trace Grindl)

# Against the Linux build, when its folder is given (scripts/test.sh gives it).
set(GRINDL_LINUX_BUILD "" CACHE PATH "A Linux build of this source tree to compare the Windows build with")
if(GRINDL_LINUX_BUILD)
  add_test(NAME win_same_as_linux
    COMMAND python3 ${root}/tests/windows/compare_with_linux.py ${GRINDL_LINUX_BUILD} ${CMAKE_BINARY_DIR}
            ${root}/tests/windows/wine-run.sh ${wine_prefix})
endif()

# The command-line tables of the Linux tool (tests/cli/cli_table.py), the same rows against
# grindl.exe.
add_test(NAME win_cli_table
  COMMAND python3 ${root}/tests/cli/cli_table.py windows ${wine_run} $<TARGET_FILE:grindl>)

# The editor in a host's window under Wine with a display; run by editor_under_wine.py at each
# screen DPI.
add_executable(win_editor_tests ${root}/tests/windows/EditorWindowWinTest.cpp)
target_link_libraries(win_editor_tests PRIVATE grindl_plugin_core grindl_editor gtest gtest_main
  grindl_warnings)
target_include_directories(win_editor_tests PRIVATE ${root})
# A prefix of its own: Wine's desktop process belongs to a prefix's server and keeps the X display
# it was started with, so windows opened through the shared prefix (whose server the other tests
# keep alive without a display) could not be created.
add_test(NAME win_editor_dpi_and_mouse
  COMMAND python3 ${root}/tests/windows/editor_under_wine.py ${root}/tests/windows/wine-run.sh
          ${wine_prefix}-display $<TARGET_FILE:win_editor_tests>)

# The library and the tool need nothing beyond Windows' own DLLs, and carry no debug information
# (it sits beside them in <file>.debug).
foreach(binary Grindl grindl)
  add_test(NAME win_${binary}_imports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${mingw_objdump} -DBINARY=$<TARGET_FILE:${binary}>
            -P ${root}/tests/windows/CheckWinImports.cmake)
  add_test(NAME win_${binary}_no_debug_sections
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${mingw_objdump} -DBINARY=$<TARGET_FILE:${binary}>
            -P ${root}/tests/support/CheckNoDebugSections.cmake)
endforeach()
