// The CLAP module's entry point: one plug-in, Grindl, with a main input and output that carry
// stereo (or mono, when the host's buffers have one channel), the seven parameters and the
// oversampling factor as an eighth (a setting, not automatable), the state
// chunk, the latency of the oversampling factor and the pedal panel.
#include <string>

#include "clap/entry.h"
#include "clap/plugin-features.h"
#include "framework/clap/ClapPlug.h"
#include "host/GrindlHostSettings.h"
#include "host/clap/GrindlClapIds.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlConfig.h"
#include "plugin/GrindlEditor.h"
#include "plugin/GrindlLimits.h"
#include "plugin/GrindlVersion.h"

namespace {

PlugInstance MakeGrindl() {
  Grindl* plug = MakePlug(InstanceInfo{});
  return {std::unique_ptr<IPlugAPIBase>(plug), plug};
}

std::string ParamName(int paramIdx) {
  return ParamTitle(paramIdx);
}

// The model's names, and the footswitch's "off" and "on".
ParamWords ParamWordsOf(int paramIdx) {
  if (ParamRowOf(paramIdx).kind == EParamKind::Switch) return kFootswitchWords;
  return ParamRowOf(paramIdx).valueNames;
}

int LatencyFrames(const IPlugAPIBase& plug) {
  return static_cast<const Grindl&>(plug).OversamplingLatency();
}

const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_DISTORTION,
                           CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MONO, nullptr};

const ClapPlugDescription kGrindl{
    {CLAP_VERSION_INIT, grindl_clap::kPluginId, "Grindl", "Quarnel", "", "", "",
     kGrindlVersionText, "A stereo drive pedal with five clipping models", kFeatures},
    MakeGrindl,
    kMinSafeSampleRateHz,
    kMaxSafeSampleRateHz,
    2,
    ParamName,
    ParamWordsOf,
    {&grindl_host::kOversampling, LatencyFrames},
    AttachGrindlEditor,
    kEditorDrawScale};
const IPlugClapFactory kFactory = MakeClapFactory(kGrindl);

bool Init(const char* /*pluginPath*/) {
  return true;
}
void Deinit() {}
const void* GetFactory(const char* factoryId) {
  return factoryId && std::string(factoryId) == CLAP_PLUGIN_FACTORY_ID ? &kFactory.clap : nullptr;
}

}  // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry{CLAP_VERSION_INIT, Init, Deinit,
                                                             GetFactory};
