// The VST3 module's entry points: one audio effect, Grindl by Quarnel (Fx|Distortion), mono or
// stereo, its seven parameters under the panel's words, the footswitch as the host's bypass, and
// the oversampling factor as a host setting beyond them (its latency reported).
#include <algorithm>
#include <string>

#include "dsp/Oversampler.h"
#include "framework/vst3/Vst3Factory.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlEditor.h"
#include "plugin/GrindlLimits.h"
#include "plugin/GrindlVersion.h"

namespace {

vst3::PlugInstance MakeGrindl() {
  Grindl* plug = MakePlug(InstanceInfo{});
  if (!plug) return {};
  // The footswitch reads as the panel's words.
  IParam* footswitch = plug->GetParam(ParamOfKind(EParamKind::Switch));
  for (size_t i = 0; i < kFootswitchWords.size(); ++i)
    footswitch->SetDisplayText(static_cast<double>(i), kFootswitchWords[i]);
  return {std::unique_ptr<IPlugAPIBase>(plug), plug};
}

void ApplyOversampling(IPlugAPIBase& plug, int factor) {
  static_cast<Grindl&>(plug).SetOversampling(factor);
}
int ReadOversampling(const IPlugAPIBase& plug) {
  return static_cast<const Grindl&>(plug).GetOversampling();
}
int LatencyFrames(const IPlugAPIBase& plug) {
  return static_cast<const Grindl&>(plug).OversamplingLatency();
}

// Its id stays beyond the parameters' for good: hosts save automation and settings by it.
constexpr v3_param_id kOversamplingId = 100;
static_assert(kOversamplingId >= kNumParams);
const vst3::ListControl kListControls[] = {
    {kOversamplingId, "Oversampling", Oversampler::kFactors, "x", 0, ApplyOversampling,
     ReadOversampling}};

const vst3::PlugDescription kGrindl{
    MakeGrindl,
    AttachGrindlEditor,
    V3_ID(0x4752494E, 0x444C5152, 0x4E4C4658, 0x50524F43),  // "GRINDLQRNLFXPROC"
    V3_ID(0x4752494E, 0x444C5152, 0x4E4C4658, 0x4354524C),  // "GRINDLQRNLFXCTRL"
    "Grindl",
    "Quarnel",
    "https://quarnel.example/grindl",
    "grindl@quarnel.example",
    kGrindlVersionText,
    "Fx|Distortion",
    kMinSafeSampleRateHz,
    kMaxSafeSampleRateHz,
    ParamOfKind(EParamKind::Switch),
    ParamTitle,
    kListControls,
    LatencyFrames};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) v3_plugin_factory** GetPluginFactory() {
  return vst3::GetFactory(kGrindl);
}

// Linux hosts call these around the module's use.
__attribute__((visibility("default"))) bool ModuleEntry(void* /*sharedLibraryHandle*/) {
  return true;
}
__attribute__((visibility("default"))) bool ModuleExit() {
  return true;
}

}  // extern "C"
