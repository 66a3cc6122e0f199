// Where a host program finds a module that was built or installed together with it. Allocates.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The folders to look in, in order; the platform's layout (linux/, win/). Linux: the build tree's
// <exe dir>/<buildTreeDir>, then the install layout's <exe dir>/<bin-to-lib>/<installSubdir>
// (bin-to-lib from the configured install dirs). Windows: the program's own folder, where the
// library sits beside it in the build folder and in an installed copy alike. Empty when the
// program's folder cannot be known.
std::vector<std::filesystem::path> AAX_ModuleFolders(const std::string& buildTreeDir,
                                                     const std::string& installSubdir);
// <folder>/<fileName> for each folder above.
std::vector<std::string> AAX_ModuleCandidates(const std::string& fileName,
                                              const std::string& buildTreeDir,
                                              const std::string& installSubdir);
// The first candidate that exists, or "" when none does.
std::string AAX_FindModule(const std::string& fileName, const std::string& buildTreeDir,
                           const std::string& installSubdir);
