// Windows form of cli/Console.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cli/Console.h"
#include "cli/win/WideText.h"

// The C runtime's own split of the wide command line (msvcrt.dll), the same rules as argv's.
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expandWildcards,
                              int* startInfo);

void PrepareConsole() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Names are printed as the UTF-8 they are held in.
  SetConsoleOutputCP(CP_UTF8);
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

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  int count = 0;
  wchar_t** words = nullptr;
  wchar_t** environment = nullptr;
  int newMode = 0;
  if (__wgetmainargs(&count, &words, &environment, 0, &newMode) != 0 || !words)
    return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i) result.push_back(Utf8FromWide(words[i]));
  return result;
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::filesystem::path ExecutableFolder() {
  std::wstring name(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
  if (length == 0 || length >= name.size()) return {};
  name.resize(length);
  return std::filesystem::path(name).parent_path();
}
