// The library's load hook: keeps the module handle, which the editor registers its window class
// with.
#include <windows.h>

#include "framework/win/WinModule.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    RecordWinModuleHandle(instance);
    // No per-thread work here; spare the loader the calls for every host thread.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
