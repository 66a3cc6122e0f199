// Grindl's LV2 identifiers: the plug-ins, the UI, the factory presets and the port layout. The
// TTL generator, the entry points and the tests read them from here.
#pragma once

#include <string>

#include "plugin/GrindlParams.h"

namespace grindl_lv2 {

// The project both plug-ins belong to (doap:Project, with the maker as maintainer).
inline constexpr const char* kProjectUri = "urn:quarnel:grindl";
inline constexpr const char* kStereoUri = "urn:quarnel:grindl:stereo";
inline constexpr const char* kMonoUri = "urn:quarnel:grindl:mono";
inline constexpr const char* kUiUri = "urn:quarnel:grindl:ui";
// A preset's URI is this prefix and its slug (plugin/GrindlPresets.h).
inline constexpr const char* kPresetUriPrefix = "urn:quarnel:grindl:preset:";
// The project's licence (LICENSE).
inline constexpr const char* kLicenseUri = "http://opensource.org/licenses/MIT";

// The bundle's LV2 version, apart from the product's. LV2 asks for a higher minor version when
// ports are added or renumbered, and here when the footswitch port took its present symbol;
// a higher micro version for changes hosts cannot notice. Even numbers mark releases.
inline constexpr int kLv2MinorVersion = 4;
inline constexpr int kLv2MicroVersion = 0;

// The port groups of the stereo plug-in: its inputs and its outputs, each left and right.
inline constexpr const char* kStereoInputGroupUri = "urn:quarnel:grindl:stereo:in";
inline constexpr const char* kStereoOutputGroupUri = "urn:quarnel:grindl:stereo:out";

// Ports: the seven parameters first, at their parameter index, then the audio inputs and the
// audio outputs, then the oversampling factor of the clip stage (an input that is no parameter)
// and the latency it adds (an output). Hosts' saved sessions rely on these indices and symbols:
// ports are only ever added at the end.
inline constexpr int kFirstAudioPort = kNumParams;
constexpr int OversamplePort(int channels) {
  return kFirstAudioPort + 2 * channels;
}
constexpr int LatencyPort(int channels) {
  return OversamplePort(channels) + 1;
}
inline constexpr const char* kOversampleSymbol = "oversample";
// The footswitch's port (the parameter of kind Switch) is the host's own bypass switch
// (lv2:enabled); its symbol and name are in the parameter table, its scale points' labels here.
inline constexpr const char* kFootswitchLabels[] = {"Bypassed", "In circuit"};  // at 0 and 1
inline constexpr const char* kLatencySymbol = "latency";

// The oversampling port's scale points are Oversampler::kFactors, the first being its default.

inline std::string PresetUri(const char* slug) {
  return std::string(kPresetUriPrefix) + slug;
}

}  // namespace grindl_lv2
