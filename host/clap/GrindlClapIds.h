// Grindl's CLAP identifiers: the plug-in's id, which hosts' saved projects name it by (it never
// changes), and the extension through which a host sets the oversampling factor of the clip
// stage (a setting that is no parameter, as the LV2 bundle's oversample port). The entry point
// and the tests read them from here.
#pragma once

namespace grindl_clap {

inline constexpr const char* kPluginId = "com.quarnel.grindl";
// The extension's struct is ClapSettingExtension (framework/clap/ClapPlug.h): set(factor), get().
inline constexpr const char* kOversamplingExtension = "com.quarnel.grindl.oversampling";

}  // namespace grindl_clap
