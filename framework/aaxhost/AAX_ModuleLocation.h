// Where a host program finds a module that was built or installed together with it: beside the
// running executable in the build tree, or in the install layout's library folder. Allocates.
#pragma once

#include <string>
#include <vector>

// Candidates in the order to try: <exe dir>/<buildTreeDir>/<fileName>, then
// <exe dir>/<bin-to-lib>/<installSubdir>/<fileName> (bin-to-lib from the configured install dirs).
std::vector<std::string> AAX_ModuleCandidates(const std::string& fileName,
                                              const std::string& buildTreeDir,
                                              const std::string& installSubdir);
// The first candidate that exists, or "" when none does.
std::string AAX_FindModule(const std::string& fileName, const std::string& buildTreeDir,
                           const std::string& installSubdir);
