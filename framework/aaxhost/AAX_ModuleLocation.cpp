#include "framework/aaxhost/AAX_ModuleLocation.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> AAX_ModuleCandidates(const std::string& fileName,
                                              const std::string& buildTreeDir,
                                              const std::string& installSubdir) {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const fs::path dir = exe.parent_path();
  return {(dir / buildTreeDir / fileName).lexically_normal().string(),
          (dir / AAX_BIN_TO_LIB / installSubdir / fileName).lexically_normal().string()};
}

std::string AAX_FindModule(const std::string& fileName, const std::string& buildTreeDir,
                           const std::string& installSubdir) {
  for (const std::string& candidate : AAX_ModuleCandidates(fileName, buildTreeDir, installSubdir)) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return "";
}
