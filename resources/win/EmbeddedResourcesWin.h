// Windows: the embedded pictures and font are resources of the module (compiled in with windres
// under their quoted stored names, types "PNG" and "TTF") and are found through the system's own
// resource lookup, which compares names without regard to case. FindEmbeddedResource and
// EmbeddedResources (resources/EmbeddedResources.h) search the module recorded at load
// (framework/win/WinModule.h); these search a given one. Results stay valid while the module is
// loaded. Any thread.
#pragma once

#include <span>
#include <string_view>

#include "resources/EmbeddedResources.h"

// Every PNG and TTF resource of `module` (an HMODULE), in the order the system lists them.
std::span<const EmbeddedResource> ModuleResources(void* module);
// The resource of `module` with this stored name (quotes included) and type; nullptr when none.
const EmbeddedResource* FindModuleResource(void* module, std::string_view storedName,
                                           std::string_view type);
