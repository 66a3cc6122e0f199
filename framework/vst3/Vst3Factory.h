// The module's factory: one audio effect class (the component and processor) and its edit
// controller class, as the description gives them. GetPluginFactory hands it out; it lives as
// long as the module is loaded.
#pragma once

#include "framework/vst3/Vst3Description.h"

namespace vst3 {

// The factory for `description` (made on the first call, the same one afterwards), with a
// reference added for the caller; nullptr when it cannot be made.
v3_plugin_factory** GetFactory(const PlugDescription& description);

}  // namespace vst3
