// Grindl's CLAP identifiers: the plug-in's id, which hosts' saved projects name it by (it never
// changes), and a plug-in-specific extension that sets the oversampling factor directly (our test
// host checks a refused factor's answer through it; hosts set the factor through its parameter,
// host/GrindlHostSettings.h). The entry point and the tests read them from here.
#pragma once

namespace grindl_clap {

inline constexpr const char* kPluginId = "com.quarnel.grindl";
// The extension's struct is ClapSettingExtension (framework/clap/ClapPlug.h): set(factor), get().
inline constexpr const char* kOversamplingExtension = "com.quarnel.grindl.oversampling";

}  // namespace grindl_clap
