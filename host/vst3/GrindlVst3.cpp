// The VST3 module's entry points: one audio effect, Grindl by Quarnel (Fx|Distortion), mono or
// stereo, its seven parameters under the panel's words, the footswitch as the host's bypass, and
// the oversampling factor as a host setting beyond them (its latency reported).
#include <algorithm>
#include <string>

#include "framework/vst3/Vst3Factory.h"
#include "host/GrindlHostSettings.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlEditor.h"
#include "plugin/GrindlLimits.h"
#include "plugin/GrindlVersion.h"

namespace {

PlugInstance MakeGrindl() {
  Grindl* plug = MakePlug(InstanceInfo{});
  if (!plug) return {};
  // The footswitch reads as the panel's words.
  IParam* footswitch = plug->GetParam(ParamOfKind(EParamKind::Switch));
  for (size_t i = 0; i < kFootswitchWords.size(); ++i)
    footswitch->SetDisplayText(static_cast<double>(i), kFootswitchWords[i]);
  return {std::unique_ptr<IPlugAPIBase>(plug), plug};
}

int LatencyFrames(const IPlugAPIBase& plug) {
  return static_cast<const Grindl&>(plug).OversamplingLatency();
}

const vst3::ListControl kListControls[] = {grindl_host::kOversampling};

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
