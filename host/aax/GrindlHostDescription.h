// What Grindl declares to a host beyond its configuration record: the effect identifier, the
// plug-in category, the type codes of each channel configuration and the MIDI node settings, in
// one place, checked at compile time against the channel configurations they describe.
#pragma once

#include <array>
#include <string_view>

#include "framework/IPlugConfig.h"
#include "framework/aax/IPlugAAXDescription.h"
#include "plugin/GrindlConfig.h"

namespace grindl_host {

inline constexpr char kEffectID[] = "com.Quarnel.aax.Grindl";
inline constexpr uint32_t kCategory = AAX_ePlugInCategory_Harmonic;
inline constexpr std::string_view kChannelIO = kGrindlChannelIO;
// One entry per configuration of kChannelIO, in its order.
inline constexpr std::array<IPlugAAXTypeCodes, 2> kTypeCodes = {{
    {FourCharCode("IEF1"), FourCharCode("IEA1")},
    {FourCharCode("IEF2"), FourCharCode("IEA2")},
}};
// The MIDI nodes are named but switched off (the configuration takes and sends no MIDI).
inline constexpr char kMidiNodeName[] = "Grindl Midi";
inline constexpr uint32_t kMidiChannelMask = 1;
inline constexpr bool kCanBypass = true;
inline constexpr bool kUsesTransport = true;

// Compile-time reading of a channel I/O text: configurations separated by spaces, "in-out" each,
// buses separated by '.'.
constexpr size_t CountConfigurations(std::string_view io) {
  size_t count = 0;
  for (size_t i = 0; i < io.size(); ++i)
    if (io[i] != ' ' && (i == 0 || io[i - 1] == ' ')) ++count;
  return count;
}
// True when every configuration has one input and one output bus of 1 or 2 channels, the only
// buses with a stem format here (no side-chain, no auxiliary outputs).
constexpr bool OnlyMonoOrStereoSingleBuses(std::string_view io) {
  for (size_t i = 0; i < io.size(); ++i) {
    const char c = io[i];
    if (c == '.') return false;
    if (c >= '0' && c <= '9') {
      const bool last = i + 1 == io.size() || io[i + 1] == ' ' || io[i + 1] == '-';
      const bool first = i == 0 || io[i - 1] == ' ' || io[i - 1] == '-';
      if (!first || !last || (c != '1' && c != '2')) return false;
    }
  }
  return true;
}
constexpr bool DistinctCodes() {
  for (size_t i = 0; i < kTypeCodes.size(); ++i) {
    if (kTypeCodes[i].native == kTypeCodes[i].second) return false;
    for (size_t j = i + 1; j < kTypeCodes.size(); ++j)
      if (kTypeCodes[i].native == kTypeCodes[j].native ||
          kTypeCodes[i].second == kTypeCodes[j].second)
        return false;
  }
  return true;
}

static_assert(CountConfigurations(kChannelIO) == kTypeCodes.size(),
              "each channel configuration needs its own type codes");
static_assert(OnlyMonoOrStereoSingleBuses(kChannelIO),
              "components are described for one mono or stereo input and output bus only");
static_assert(DistinctCodes(), "a type code may name only one component");
static_assert(std::string_view(kEffectID).size() > 0, "a host files the effect by its identifier");

// The description record of Grindl, from its configuration and the constants above.
IPlugAAXDescription MakeDescription(AAX_CCreateObjectProc createEffectParameters,
                                    AAX_CCreateObjectProc createEffectGUI);

}  // namespace grindl_host
