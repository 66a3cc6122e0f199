#include <windows.h>

#include "framework/aaxhost/AAX_ModuleLocation.h"

std::vector<std::filesystem::path> AAX_ModuleFolders(const std::string& /*buildTreeDir*/,
                                                     const std::string& /*installSubdir*/) {
  // The program's full path, in a buffer grown until it fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return {std::filesystem::path(path).parent_path()};
    }
    path.resize(path.size() * 2);
  }
}
