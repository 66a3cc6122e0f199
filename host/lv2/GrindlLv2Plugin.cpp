// The LV2 DSP module's entry point: Grindl stereo (2 in, 2 out) and mono (1 in, 1 out), each with
// the oversampling factor as a control input and the latency it adds as a control output, and the
// footswitch as the host's bypass switch.
#include <lv2/core/lv2.h>

#include <algorithm>
#include <cmath>

#include "dsp/Oversampler.h"
#include "framework/lv2/IPlugLV2.h"
#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlLimits.h"

namespace {

LV2PlugInstance MakeGrindl() {
  Grindl* plug = MakePlug(InstanceInfo{});
  return {std::unique_ptr<IPlugAPIBase>(plug), plug};
}

// Audio thread. The port is an integer port; a host's float in between goes to the nearest
// integer (within the port's range), and Grindl takes the largest factor not above it.
void ApplyOversampling(IPlugAPIBase& plug, float value) {
  const float clamped = std::clamp(value, static_cast<float>(Oversampler::kFactors.front()),
                                   static_cast<float>(Oversampler::kFactors.back()));
  static_cast<Grindl&>(plug).SetOversampling(static_cast<int>(std::lround(clamped)));
}

// Audio thread. The latency of the factor the port asked for, which the next block runs at.
float ReadLatency(const IPlugAPIBase& plug) {
  return static_cast<float>(static_cast<const Grindl&>(plug).OversamplingLatency());
}

// Audio thread. The same, for the LV2 layer's cross-fade of the footswitch.
int LatencyFrames(const IPlugAPIBase& plug) {
  return static_cast<const Grindl&>(plug).OversamplingLatency();
}
static_assert(Grindl::kMaxLatencyFrames <= IPlugLV2::kMaxLatencyFrames);

constexpr LV2ControlInput kControlInputs[] = {
    {static_cast<float>(Oversampler::kFactors.front()), ApplyOversampling}};
constexpr LV2ControlOutput kControlOutputs[] = {{ReadLatency}};

// The footswitch is the host's bypass switch (lv2:enabled), cross-faded by the LV2 layer.
const LV2PlugDescription kStereo{
    grindl_lv2::kStereoUri, MakeGrindl,     2, 2, kMinSafeSampleRateHz, kMaxSafeSampleRateHz,
    kControlInputs,         kControlOutputs, ParamOfKind(EParamKind::Switch), LatencyFrames};
const LV2PlugDescription kMono{
    grindl_lv2::kMonoUri, MakeGrindl,     1, 1, kMinSafeSampleRateHz, kMaxSafeSampleRateHz,
    kControlInputs,       kControlOutputs, ParamOfKind(EParamKind::Switch), LatencyFrames};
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
