# Tests of the Windows form. Programs built for Windows run under Wine (windows/run-wine.sh) in a
# Wine prefix of their own inside the build folder; checks of the binaries themselves run here.
set(mingw_objdump x86_64-w64-mingw32-objdump)

# The library exports the seven entry points and nothing else.
add_test(NAME win_dll_exports
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${mingw_objdump} -DMODULE=$<TARGET_FILE:Grindl>
          -P ${root}/tests/windows/CheckWinExports.cmake)
