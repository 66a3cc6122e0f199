// Grindl's CLAP plug-in id, which hosts' saved projects name it by (it never changes). The entry
// point and the tests read it from here; the oversampling setting's id is in
// host/GrindlHostSettings.h.
#pragma once

namespace grindl_clap {

inline constexpr const char* kPluginId = "com.quarnel.grindl";

}  // namespace grindl_clap
