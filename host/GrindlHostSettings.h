// Grindl's settings that hosts of the VST3 and CLAP forms show beside the seven parameters: the
// oversampling factor of the clip stage (1x, 2x, 4x, 8x; not automated, not in the state, its
// latency reported). Both modules take it from here, so its id, title and texts are the same in
// each format. The LV2 bundle has its oversample port instead.
#pragma once

#include "dsp/Oversampler.h"
#include "framework/HostListSetting.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlParams.h"

namespace grindl_host {

inline void ApplyOversampling(IPlugAPIBase& plug, int factor) {
  static_cast<Grindl&>(plug).SetOversampling(factor);
}
inline int ReadOversampling(const IPlugAPIBase& plug) {
  return static_cast<const Grindl&>(plug).GetOversampling();
}

// The id stays beyond the parameters' for good: hosts save projects and settings by it.
inline constexpr uint32_t kOversamplingId = 100;
static_assert(kOversamplingId >= kNumParams);

inline constexpr HostListSetting kOversampling{
    kOversamplingId, "Oversampling", Oversampler::kFactors, "x", 0, ApplyOversampling,
    ReadOversampling};

}  // namespace grindl_host
