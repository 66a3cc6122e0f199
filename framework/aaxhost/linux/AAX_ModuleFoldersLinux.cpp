/*
 * Derives the module folders from the running program's own location, so the working directory has
 * no influence.
 */
#include <system_error>

#include "framework/aaxhost/AAX_ModuleLocation.h"

std::vector<std::filesystem::path> AAX_ModuleFolders(const std::string& buildTreeDir,
                                                     const std::string& installSubdir) {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // An unreadable link gives no folders, hence no candidates.
  if (error) return {};
  const std::filesystem::path dir = exe.parent_path();
  return {dir / buildTreeDir, dir / AAX_BIN_TO_LIB / installSubdir};
}
