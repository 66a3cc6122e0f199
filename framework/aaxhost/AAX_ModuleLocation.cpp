/*
 * Joins the file name to each folder from AAX_ModuleFolders and picks the first result that is a
 * regular file, so folder order decides which copy wins.
 */
#include "framework/aaxhost/AAX_ModuleLocation.h"

#include <system_error>

std::vector<std::string> AAX_ModuleCandidates(const std::string& fileName,
                                              const std::string& buildTreeDir,
                                              const std::string& installSubdir) {
  std::vector<std::string> candidates;
  for (const std::filesystem::path& folder : AAX_ModuleFolders(buildTreeDir, installSubdir))
    candidates.push_back((folder / fileName).lexically_normal().string());
  return candidates;
}

std::string AAX_FindModule(const std::string& fileName, const std::string& buildTreeDir,
                           const std::string& installSubdir) {
  for (const std::string& candidate : AAX_ModuleCandidates(fileName, buildTreeDir, installSubdir)) {
    // With an error code, an unreadable or missing path counts as not found instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return "";
}
