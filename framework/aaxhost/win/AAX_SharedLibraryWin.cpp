#include <windows.h>

#include <cstring>
#include <filesystem>

#include "framework/aaxhost/AAX_SharedLibrary.h"

namespace {

// Windows paths are UTF-16; the host's are UTF-8.
std::wstring Widen(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
  wide.resize(wide.size() - 1);
  return wide;
}

}  // namespace

AAX_LibraryHandle AAX_OpenLibrary(const std::string& path) {
  // As a host does: the library's own folder first for the libraries it needs, which takes an
  // absolute path.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(Widen(path), error);
  const std::wstring widePath =
      error ? Widen(path) : std::filesystem::path(absolute).make_preferred().wstring();
  return LoadLibraryExW(widePath.c_str(), nullptr,
                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

AAX_LibrarySymbol AAX_FindSymbol(AAX_LibraryHandle library, const char* name) {
  // GetProcAddress answers a generic function pointer of its own type.
  const FARPROC symbol = GetProcAddress(static_cast<HMODULE>(library), name);
  AAX_LibrarySymbol function = nullptr;
  static_assert(sizeof symbol == sizeof function);
  std::memcpy(&function, &symbol, sizeof symbol);
  return function;
}

void AAX_CloseLibrary(AAX_LibraryHandle library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

std::string AAX_LastLibraryError(const std::string& /*path*/) {
  const DWORD code = GetLastError();
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof text, nullptr);
  // The system's text ends in a full stop and a line break.
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}
