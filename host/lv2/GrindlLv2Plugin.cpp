// The LV2 DSP module's entry point: Grindl stereo (2 in, 2 out) and mono (1 in, 1 out).
#include <lv2/core/lv2.h>

#include "framework/lv2/IPlugLV2.h"
#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlLimits.h"

namespace {

LV2PlugInstance MakeGrindl() {
  Grindl* plug = MakePlug(InstanceInfo{});
  return {std::unique_ptr<IPlugAPIBase>(plug), plug};
}

const LV2PlugDescription kStereo{grindl_lv2::kStereoUri, MakeGrindl, 2, 2, kMinSafeSampleRateHz};
const LV2PlugDescription kMono{grindl_lv2::kMonoUri, MakeGrindl, 1, 1, kMinSafeSampleRateHz};
const IPlugLV2Descriptor kStereoDescriptor = MakeLV2Descriptor(kStereo);
const IPlugLV2Descriptor kMonoDescriptor = MakeLV2Descriptor(kMono);

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  switch (index) {
    case 0:
      return &kStereoDescriptor.lv2;
    case 1:
      return &kMonoDescriptor.lv2;
    default:
      return nullptr;
  }
}
