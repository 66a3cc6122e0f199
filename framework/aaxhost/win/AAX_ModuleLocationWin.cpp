// Windows: the module sits beside the program (the build folder and an installed copy alike).
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "framework/aaxhost/AAX_ModuleLocation.h"

namespace fs = std::filesystem;

namespace {

// Grows the buffer until the program's full path fits, then strips the file name; an empty path
// reports failure.
fs::path ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A truncated result returns the full buffer size, so only a smaller count proves the path
    // fitted. With 260 characters of room, a return of 260 means retry with 520.
    if (n < path.size()) {
      path.resize(n);
      return fs::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::vector<std::string> AAX_ModuleCandidates(const std::string& fileName,
                                              const std::string& /*buildTreeDir*/,
                                              const std::string& /*installSubdir*/) {
  const fs::path dir = ProgramFolder();
  // Without this test an empty folder would leave the bare file name, which resolves against the
  // working directory.
  if (dir.empty()) return {};
  return {(dir / fileName).lexically_normal().string()};
}

std::string AAX_FindModule(const std::string& fileName, const std::string& buildTreeDir,
                           const std::string& installSubdir) {
  for (const std::string& candidate : AAX_ModuleCandidates(fileName, buildTreeDir, installSubdir)) {
    std::error_code error;
    // The error-code overload makes a failed query count as no match.
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return "";
}
