// The validator's driver for the LV2 bundle in the build tree, loaded through lilv as LV2 hosts
// load it: the stereo plug-in for two channels, the mono one for one. What the interface asks and
// LV2 has, it maps onto ports; what LV2 does not have here, it reports as missing:
// - parameters are control ports in the plug-in's own units, so a normalized position becomes
//   the value on the parameter's shape; positions beyond the ends continue the range linearly
//   (a host may write any float to a port), and a missing position (NaN) is written as NaN;
// - the host's bypass is the footswitch's own port (lv2:enabled), which the parameters already
//   drive; its changes cross-fade between the processed output and the input;
// - the bundle has no state extension: a host keeps the port values itself, so there is no chunk
//   to save, restore or compare (HasStateChunk() is false);
// - a largest block the suite announces is passed as bufsz:maxBlockLength;
// - the ports beyond the parameters and the audio (the oversampling factor and the latency it
//   reports) are connected as every host connects them, the factor left at its default.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "tests/support/UridMap.h"
#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/GrindlParams.h"
#include "tests/validator/PluginDriver.h"

namespace {

using WorldPtr = std::shared_ptr<LilvWorld>;

// The port value a host writes for a normalized position of parameter `idx`.
float PortValue(int idx, double normalized) {
  if (std::isnan(normalized)) return std::numeric_limits<float>::quiet_NaN();
  const ParamRow& row = kParamTable[static_cast<size_t>(idx)];
  const double range = row.maxValue - row.minValue;
  double value = row.minValue + range * normalized;
  if (normalized >= 0.0 && normalized <= 1.0 && row.powExponent != 0.0)
    value = row.minValue + range * std::pow(normalized, row.powExponent);
  return static_cast<float>(value);
}

// The host's URID map: URIs numbered in order of first use.
class LilvPluginInstance final : public PluginInstance {
 public:
  // Keeps the world (and so the loaded module) alive as long as the instance.
  LilvPluginInstance(WorldPtr world, const LilvPlugin* plugin, double sampleRate, int channels,
                     int largestBlock)
      : mWorld(std::move(world)), mChannels(channels) {
    const LV2_URID atomInt = mMap.Get(LV2_ATOM__Int);
    mMaxBlock = largestBlock;
    mOptions[0] = {LV2_OPTIONS_INSTANCE, 0,       mMap.Get(LV2_BUF_SIZE__maxBlockLength),
                   sizeof(int32_t),      atomInt, &mMaxBlock};
    mOptionsFeature = {LV2_OPTIONS__options, mOptions.data()};
    mFeatures = {mMap.Feature(), largestBlock > 0 ? &mOptionsFeature : nullptr, nullptr};
    mInstance = lilv_plugin_instantiate(plugin, sampleRate, mFeatures.data());
    if (!mInstance) return;
    for (int i = 0; i < kNumParams; ++i) {
      float& control = mControls[static_cast<size_t>(i)];
      control = static_cast<float>(kParamTable[static_cast<size_t>(i)].defaultValue);
      lilv_instance_connect_port(mInstance, static_cast<uint32_t>(i), &control);
    }
    lilv_instance_connect_port(
        mInstance, static_cast<uint32_t>(grindl_lv2::OversamplePort(channels)), &mOversample);
    lilv_instance_connect_port(mInstance, static_cast<uint32_t>(grindl_lv2::LatencyPort(channels)),
                               &mLatency);
    lilv_instance_activate(mInstance);
  }
  ~LilvPluginInstance() override {
    if (!mInstance) return;
    lilv_instance_deactivate(mInstance);
    lilv_instance_free(mInstance);
  }
  LilvPluginInstance(const LilvPluginInstance&) = delete;
  LilvPluginInstance& operator=(const LilvPluginInstance&) = delete;

  bool Ok() const { return mInstance != nullptr; }
  int Channels() const override { return mChannels; }
  void SetParameter(int idx, double normalized) override {
    mControls[static_cast<size_t>(idx)] = PortValue(idx, normalized);
  }
  void SetHostBypass(bool) override {}
  bool FootswitchCrossFades() const override { return true; }
  // Audio thread: the ports are connected to this block's buffers, then the plug-in runs.
  void Render(float* const* inputs, float* const* outputs, int frames) override {
    for (int c = 0; c < mChannels; ++c) {
      lilv_instance_connect_port(mInstance, static_cast<uint32_t>(grindl_lv2::kFirstAudioPort + c),
                                 inputs[c]);
      lilv_instance_connect_port(mInstance,
                                 static_cast<uint32_t>(grindl_lv2::kFirstAudioPort + mChannels + c),
                                 outputs[c]);
    }
    lilv_instance_run(mInstance, static_cast<uint32_t>(frames));
  }
  std::vector<uint8_t> SaveState() override { return {}; }
  bool RestoreState(const std::vector<uint8_t>&) override { return false; }
  bool StateEquals(const std::vector<uint8_t>&) override { return false; }

 private:
  WorldPtr mWorld;
  int mChannels;
  UridMap mMap;
  int32_t mMaxBlock = 0;
  std::array<LV2_Options_Option, 2> mOptions{};
  LV2_Feature mOptionsFeature{};
  std::array<const LV2_Feature*, 3> mFeatures{};
  LilvInstance* mInstance = nullptr;
  std::array<float, kNumParams> mControls{};
  float mOversample = 1.0f;
  float mLatency = 0.0f;
};

class LilvDriver final : public PluginDriver {
 public:
  std::string Name() const override { return "lilv"; }
  bool HasHostBypass() const override { return false; }  // no lv2:enabled port
  bool HasStateChunk() const override { return false; }
  bool TakesLargestBlock() const override { return true; }
  bool Load(std::string* error) override {
    mWorld = WorldPtr(lilv_world_new(), &lilv_world_free);
    LilvNode* bundle = lilv_new_file_uri(mWorld.get(), nullptr, GRINDL_LV2_BUNDLE "/");
    lilv_world_load_bundle(mWorld.get(), bundle);
    lilv_node_free(bundle);
    const LilvPlugins* all = lilv_world_get_all_plugins(mWorld.get());
    for (const char* uri : {grindl_lv2::kMonoUri, grindl_lv2::kStereoUri}) {
      LilvNode* node = lilv_new_uri(mWorld.get(), uri);
      const LilvPlugin* plugin = lilv_plugins_get_by_uri(all, node);
      lilv_node_free(node);
      if (!plugin) {
        *error = std::string("no plug-in ") + uri + " in " GRINDL_LV2_BUNDLE;
        Unload();
        return false;
      }
      (uri == grindl_lv2::kMonoUri ? mMono : mStereo) = plugin;
    }
    return true;
  }
  void Unload() override {
    mMono = mStereo = nullptr;
    mWorld.reset();
  }
  std::unique_ptr<PluginInstance> Create(double sampleRate, int channels,
                                         int largestBlock) override {
    if (!mWorld || (channels != 1 && channels != 2)) return nullptr;
    auto instance = std::make_unique<LilvPluginInstance>(mWorld, channels == 1 ? mMono : mStereo,
                                                         sampleRate, channels, largestBlock);
    if (!instance->Ok()) return nullptr;
    return instance;
  }

 private:
  WorldPtr mWorld;
  const LilvPlugin* mMono = nullptr;
  const LilvPlugin* mStereo = nullptr;
};

}  // namespace

std::unique_ptr<PluginDriver> MakeLilvDriver() {
  return std::make_unique<LilvDriver>();
}
