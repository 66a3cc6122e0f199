// Where the files installed with grindl are: the plug-in module that `grindl describe` loads, the
// LV2 and VST3 bundles and the CLAP plug-in. Each is looked for beside the running tool in the
// build tree first, then in the install layout it was configured for.
#pragma once

#include <string>
#include <vector>

// The plug-in module's file name on this platform ("Grindl.so", "Grindl.dll").
const char* ModuleFileName();
// The places looked at, in order.
std::vector<std::string> ModuleCandidates();
std::vector<std::string> Lv2BundleCandidates();
std::vector<std::string> ClapCandidates();
// The first place where the file (or the bundle's manifest.ttl) exists, or "" when none does.
std::string FindModule();
std::string FindLv2Bundle();
std::string FindClap();
std::vector<std::string> Vst3BundleCandidates();
// The VST3 bundle whose Linux binary exists.
std::string FindVst3Bundle();
