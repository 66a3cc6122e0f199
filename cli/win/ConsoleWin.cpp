#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cli/win/CommandsWin.h"

void PrepareWindowsConsole() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Per-monitor awareness where the system has it (looked up: older systems lack the call),
  // else the older system-wide awareness.
  using SetContext = BOOL(WINAPI*)(HANDLE);
  HMODULE user32 = GetModuleHandleA("user32.dll");
  const FARPROC found = user32 ? GetProcAddress(user32, "SetProcessDpiAwarenessContext") : nullptr;
  SetContext setContext = nullptr;
  static_assert(sizeof found == sizeof setContext);
  std::memcpy(&setContext, &found, sizeof found);
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
  if (!setContext || !setContext(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4))))
    SetProcessDPIAware();
}
