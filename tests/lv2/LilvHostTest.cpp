// A small LV2 host built on lilv, loading the bundle from the build tree: both plug-ins at 44.1
// and 96 kHz, random block lengths from 0 to 4096 with and without the host's maxBlockLength,
// no allocation inside run(), parameters at their range ends, the factory presets, and the
// oversampling port with the latency it reports, each for the stereo and the mono plug-in. Every
// output is compared with the plug-in driven directly, in the blocks `grindl render` uses. Last,
// host mistakes, each in a process of its own.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/UridMap.h"
#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlLimits.h"
#include "plugin/GrindlPresets.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/DirectRender.h"
#include "tests/support/PublishedParameters.h"
#include "tests/support/Subprocess.h"

namespace {

using namespace grindl_lv2;

// The host's URID map: URIs numbered in order of first use.
class World {
 public:
  World() : mWorld(lilv_world_new()) {
    LilvNode* bundle = lilv_new_file_uri(mWorld, nullptr, GRINDL_LV2_BUNDLE "/");
    lilv_world_load_bundle(mWorld, bundle);
    lilv_node_free(bundle);
  }
  ~World() { lilv_world_free(mWorld); }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  LilvWorld* Get() const { return mWorld; }

  const LilvPlugin* Plugin(const char* uri) const {
    LilvNode* node = lilv_new_uri(mWorld, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(mWorld), node);
    lilv_node_free(node);
    return plugin;
  }

 private:
  LilvWorld* mWorld;
};

World& SharedWorld() {
  static World world;
  return world;
}

// Stereo or mono test signal: two tones and a little noise, loud enough to clip.
std::vector<std::vector<float>> Signal(int channels, int frames, double rate) {
  std::vector<std::vector<float>> signal(static_cast<size_t>(channels),
                                         std::vector<float>(static_cast<size_t>(frames)));
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i)
      signal[static_cast<size_t>(c)][static_cast<size_t>(i)] =
          static_cast<float>(0.6 * std::sin(2.0 * M_PI * (110.0 + 55.0 * c) * i / rate) +
                             0.3 * std::sin(2.0 * M_PI * 1760.0 * i / rate)) +
          noise(random);
  return signal;
}

using direct_render::Defaults;
using direct_render::FactorSchedule;

// The control ports' symbols as hosts and saved sessions name them, in parameter order.
constexpr std::array<const char*, kNumParams> kPortSymbols = {"gain",   "model", "tone",   "bass",
                                                              "treble", "out",   "enabled"};

// The footswitch's cross-fade at 48 kHz: 10 ms.
constexpr int kFadeFrames48k = 480;

// Each plug-in of the bundle: its URI and channel count, and a name for the test list.
struct Layout {
  const char* uri;
  int channels;
  const char* name;
};
constexpr Layout kStereo{kStereoUri, 2, "Stereo"};
constexpr Layout kMono{kMonoUri, 1, "Mono"};
const Layout kLayouts[] = {kStereo, kMono};
void PrintTo(const Layout& layout, std::ostream* os) {
  *os << layout.name;
}
std::string LayoutName(const ::testing::TestParamInfo<Layout>& info) {
  return info.param.name;
}

// One instance with its ports, in a host that gives maxBlockLength or no options at all.
class Host {
 public:
  Host(const Layout& layout, double rate, std::optional<int> maxBlock) : mRate(rate) {
    const LilvPlugin* plugin = SharedWorld().Plugin(layout.uri);
    if (!plugin) return;
    mChannels = layout.channels;
    mAtomInt = mMap.Get(LV2_ATOM__Int);
    if (maxBlock) {
      mMaxBlock = *maxBlock;
      mOptions[0] = {LV2_OPTIONS_INSTANCE, 0,        mMap.Get(LV2_BUF_SIZE__maxBlockLength),
                     sizeof(int32_t),      mAtomInt, &mMaxBlock};
      mOptions[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
      mOptionsFeature = {LV2_OPTIONS__options, mOptions};
      mFeatures = {mMap.Feature(), &mOptionsFeature, nullptr};
    } else {
      mFeatures = {nullptr};
    }
    const long before = AllocationCount();
    mInstance = lilv_plugin_instantiate(plugin, rate, mFeatures.data());
    mInstantiateAllocations = AllocationCount() - before;
    if (!mInstance) return;
    for (int i = 0; i < kNumParams; ++i) {
      mControls[static_cast<size_t>(i)] =
          static_cast<float>(kParamTable[static_cast<size_t>(i)].defaultValue);
      lilv_instance_connect_port(mInstance, static_cast<uint32_t>(i),
                                 &mControls[static_cast<size_t>(i)]);
    }
    lilv_instance_connect_port(mInstance, static_cast<uint32_t>(OversamplePort(mChannels)),
                               &mOversample);
    lilv_instance_connect_port(mInstance, static_cast<uint32_t>(LatencyPort(mChannels)), &mLatency);
  }
  ~Host() {
    if (mInstance) lilv_instance_free(mInstance);
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool Ok() const { return mInstance != nullptr; }
  // lilv itself allocates with malloc: what is counted here is the module's own.
  long InstantiateAllocations() const { return mInstantiateAllocations; }
  LilvInstance* Instance() const { return mInstance; }
  float& Control(int param) { return mControls[static_cast<size_t>(param)]; }
  float& Oversample() { return mOversample; }
  float Latency() const { return mLatency; }

  // Runs `in` through in blocks of the given lengths (cycled), counting allocations in run();
  // the oversample port takes the schedule's factors before their blocks.
  std::vector<std::vector<float>> Render(const std::vector<std::vector<float>>& in,
                                         const std::vector<int>& blocks, long* allocations,
                                         const FactorSchedule& factors = {}) {
    std::vector<std::vector<float>> out(in.size(), std::vector<float>(in[0].size()));
    const int frames = static_cast<int>(in[0].size());
    long counted = 0;
    size_t b = 0;
    for (int start = 0; start < frames;) {
      if (const auto factor = factors.find(b); factor != factors.end())
        mOversample = static_cast<float>(factor->second);
      const int n = std::min(blocks[b++ % blocks.size()], frames - start);
      for (int c = 0; c < mChannels; ++c) {
        lilv_instance_connect_port(mInstance, static_cast<uint32_t>(kFirstAudioPort + c),
                                   const_cast<float*>(in[static_cast<size_t>(c)].data()) + start);
        lilv_instance_connect_port(mInstance,
                                   static_cast<uint32_t>(kFirstAudioPort + mChannels + c),
                                   out[static_cast<size_t>(c)].data() + start);
      }
      const long before = AllocationCount();
      lilv_instance_run(mInstance, static_cast<uint32_t>(n));
      counted += AllocationCount() - before;
      start += n;
    }
    if (allocations) *allocations = counted;
    return out;
  }

 private:
  double mRate;
  int mChannels = 0;
  UridMap mMap;
  LV2_URID mAtomInt = 0;
  int32_t mMaxBlock = 0;
  LV2_Options_Option mOptions[2]{};
  LV2_Feature mOptionsFeature{};
  std::vector<const LV2_Feature*> mFeatures;
  LilvInstance* mInstance = nullptr;
  long mInstantiateAllocations = 0;
  std::array<float, kNumParams> mControls{};
  float mOversample = 1.0f;
  float mLatency = -1.0f;  // not yet written
};

// Random block lengths from 0 to 4096 (zero-length runs included).
std::vector<int> RandomBlocks(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(0, 4096);
  std::vector<int> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(i % 7 == 3 ? 0 : length(random));
  return blocks;
}

struct Case {
  Layout layout;
  double rate;
  std::optional<int> maxBlock;
  int factor = 1;
};

class LilvHostTest : public ::testing::TestWithParam<Case> {};

TEST_P(LilvHostTest, RandomBlocksAllocateNothingAndMatchTheDirectRender) {
  const Case& c = GetParam();
  Host host(c.layout, c.rate, c.maxBlock);
  ASSERT_TRUE(host.Ok());
  const int channels = c.layout.channels;
  const auto in = Signal(channels, static_cast<int>(c.rate), c.rate);  // one second

  direct_render::Settings values = Defaults();
  values[kGain] = 6.5;
  values[kModel] = kHalverdun;
  values[kBass] = 3.25;
  for (int i = 0; i < kNumParams; ++i) host.Control(i) = static_cast<float>(values[size_t(i)]);
  host.Oversample() = static_cast<float>(c.factor);
  lilv_instance_activate(host.Instance());
  long allocations = -1;
  const auto out = host.Render(in, RandomBlocks(static_cast<unsigned>(c.rate)), &allocations);
  lilv_instance_deactivate(host.Instance());

  EXPECT_GT(host.InstantiateAllocations(), 0) << "the module's allocations are not counted";
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(out == direct_render::Render(in, c.rate, values, {{0, c.factor}}))
      << "output differs from the direct render";
}

INSTANTIATE_TEST_SUITE_P(
    BothPluginsBothRates, LilvHostTest,
    ::testing::Values(Case{kStereo, 44100.0, 4096}, Case{kStereo, 96000.0, std::nullopt},
                      Case{kMono, 44100.0, std::nullopt}, Case{kMono, 96000.0, 4096},
                      Case{kStereo, 44100.0, 100}, Case{kMono, 96000.0, 1000},
                      Case{kStereo, 48000.0, 1000, 8}, Case{kMono, 44100.0, std::nullopt, 4}),
    [](const auto& param) {
      return std::string(param.param.layout.name) +
             std::to_string(static_cast<int>(param.param.rate)) +
             (param.param.maxBlock ? "Max" + std::to_string(*param.param.maxBlock) : "NoOptions") +
             (param.param.factor > 1 ? "Oversampled" + std::to_string(param.param.factor) : "");
    });

// The per-plug-in cases: each runs for the stereo and the mono plug-in.
class LilvHostDescription : public ::testing::TestWithParam<Layout> {};
class LilvHostOversampling : public ::testing::TestWithParam<Layout> {};
class LilvHostRanges : public ::testing::TestWithParam<Layout> {};
class LilvHostPresets : public ::testing::TestWithParam<Layout> {};
INSTANTIATE_TEST_SUITE_P(BothPlugins, LilvHostDescription, ::testing::ValuesIn(kLayouts), LayoutName);
INSTANTIATE_TEST_SUITE_P(BothPlugins, LilvHostOversampling, ::testing::ValuesIn(kLayouts),
                         LayoutName);
INSTANTIATE_TEST_SUITE_P(BothPlugins, LilvHostRanges, ::testing::ValuesIn(kLayouts), LayoutName);
INSTANTIATE_TEST_SUITE_P(BothPlugins, LilvHostPresets, ::testing::ValuesIn(kLayouts), LayoutName);

// What hosts read of the ports is the published parameter table (not the code's own, from which
// the TTL is generated): names, ranges, defaults, the model names and the port properties; the
// footswitch's port reads by what 1 means. Each plug-in is listed by its own name, and the LV2
// version is the one that followed the footswitch's change of symbol, in the manifest too.
TEST_P(LilvHostDescription, PortsMatchThePublishedParameterTable) {
  LilvWorld* world = SharedWorld().Get();
  const auto uri = [world](const char* text) { return lilv_new_uri(world, text); };
  LilvNode* integer = uri(LV2_CORE__integer);
  LilvNode* enumeration = uri(LV2_CORE__enumeration);
  LilvNode* toggled = uri(LV2_CORE__toggled);
  LilvNode* minor = uri(LV2_CORE__minorVersion);
  LilvNode* micro = uri(LV2_CORE__microVersion);
  const char* pluginUri = GetParam().uri;
  const LilvPlugin* plugin = SharedWorld().Plugin(pluginUri);
  ASSERT_NE(plugin, nullptr);
  // The parameters, the audio ports, the oversampling factor and the latency.
  EXPECT_EQ(lilv_plugin_get_num_ports(plugin),
            kNumParams + 2u * static_cast<unsigned>(GetParam().channels) + 2u);
  LilvNode* name = lilv_plugin_get_name(plugin);
  EXPECT_STREQ(lilv_node_as_string(name), GetParam().channels == 2 ? "Grindl" : "Grindl Mono");
  lilv_node_free(name);
  LilvNodes* minors = lilv_plugin_get_value(plugin, minor);
  LilvNodes* micros = lilv_plugin_get_value(plugin, micro);
  EXPECT_EQ(lilv_nodes_size(minors), 1u) << "one version, in the manifest and the description";
  EXPECT_EQ(lilv_node_as_int(lilv_nodes_get_first(minors)), 4);
  EXPECT_EQ(lilv_node_as_int(lilv_nodes_get_first(micros)), 0);
  lilv_nodes_free(minors);
  lilv_nodes_free(micros);
  LilvNodes* required = lilv_plugin_get_required_features(plugin);
  EXPECT_EQ(lilv_nodes_size(required), 0u);
  lilv_nodes_free(required);

  // Hosts name the controls with the words of the pedal's panel.
  const char* const portNames[] = {"Drive", "Model", "Pre-tone", "Bass", "Treble", "Output",
                                   "Footswitch"};
  for (int i = 0; i < kNumParams; ++i) {
    const PublishedParameter& row = kPublishedParameters[static_cast<size_t>(i)];
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(i));
    ASSERT_NE(port, nullptr);
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)),
                 kPortSymbols[static_cast<size_t>(i)]);
    LilvNode* portName = lilv_port_get_name(plugin, port);
    EXPECT_STREQ(lilv_node_as_string(portName), portNames[i]);
    lilv_node_free(portName);
    LilvNode* def = nullptr;
    LilvNode* min = nullptr;
    LilvNode* max = nullptr;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    EXPECT_EQ(lilv_node_as_float(def), static_cast<float>(row.defaultValue)) << row.name;
    EXPECT_EQ(lilv_node_as_float(min), static_cast<float>(row.minValue)) << row.name;
    EXPECT_EQ(lilv_node_as_float(max), static_cast<float>(row.maxValue)) << row.name;
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    EXPECT_EQ(lilv_port_has_property(plugin, port, integer), row.integer) << row.name;
    EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration), i == kModel) << row.name;
    EXPECT_FALSE(lilv_port_has_property(plugin, port, toggled)) << row.name;
  }
  const LilvPort* model = lilv_plugin_get_port_by_index(plugin, kModel);
  LilvScalePoints* points = lilv_port_get_scale_points(plugin, model);
  ASSERT_EQ(lilv_scale_points_size(points), kPublishedModelNames.size());
  LILV_FOREACH(scale_points, it, points) {
    const LilvScalePoint* point = lilv_scale_points_get(points, it);
    const int value = static_cast<int>(lilv_node_as_float(lilv_scale_point_get_value(point)));
    ASSERT_TRUE(value >= 0 && value < static_cast<int>(kPublishedModelNames.size()));
    EXPECT_STREQ(lilv_node_as_string(lilv_scale_point_get_label(point)),
                 kPublishedModelNames[static_cast<size_t>(value)]);
  }
  lilv_scale_points_free(points);
  for (LilvNode* node : {integer, enumeration, toggled, minor, micro}) lilv_node_free(node);
}

// The footswitch is the host's bypass switch: found by its designation, a toggle whose scale
// points say what 0 and 1 do, and no longer a switch that clicks.
TEST(LilvHostDescription, FootswitchIsTheHostsEnabledPort) {
  LilvWorld* world = SharedWorld().Get();
  const auto uri = [world](const char* text) { return lilv_new_uri(world, text); };
  LilvNode* input = uri(LV2_CORE__InputPort);
  LilvNode* enabled = uri(LV2_CORE__enabled);
  LilvNode* artifacts = uri(LV2_PORT_PROPS__causesArtifacts);
  for (const char* pluginUri : {kStereoUri, kMonoUri}) {
    const LilvPlugin* plugin = SharedWorld().Plugin(pluginUri);
    ASSERT_NE(plugin, nullptr);
    const LilvPort* port = lilv_plugin_get_port_by_designation(plugin, input, enabled);
    ASSERT_NE(port, nullptr) << pluginUri;
    EXPECT_EQ(lilv_port_get_index(plugin, port), static_cast<uint32_t>(kBypass));
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), "enabled");
    LilvNode* name = lilv_port_get_name(plugin, port);
    EXPECT_STREQ(lilv_node_as_string(name), "Footswitch");
    lilv_node_free(name);
    EXPECT_FALSE(lilv_port_has_property(plugin, port, artifacts));
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
    std::map<int, std::string> labels;
    LILV_FOREACH(scale_points, it, points) {
      const LilvScalePoint* point = lilv_scale_points_get(points, it);
      labels[static_cast<int>(lilv_node_as_float(lilv_scale_point_get_value(point)))] =
          lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(points);
    EXPECT_EQ(labels, (std::map<int, std::string>{{0, "Bypassed"}, {1, "In circuit"}}));
  }
  for (LilvNode* node : {input, enabled, artifacts}) lilv_node_free(node);
}

// The stereo plug-in's main input and output are stereo groups whose ports say which side they
// carry; the mono plug-in has no groups.
TEST(LilvHostDescription, StereoPortGroups) {
  LilvWorld* world = SharedWorld().Get();
  const auto uri = [world](const char* text) { return lilv_new_uri(world, text); };
  LilvNode* group = uri(LV2_PORT_GROUPS__group);
  LilvNode* designation = uri(LV2_CORE__designation);
  LilvNode* mainInput = uri(LV2_PORT_GROUPS__mainInput);
  LilvNode* mainOutput = uri(LV2_PORT_GROUPS__mainOutput);
  LilvNode* type = uri(LILV_NS_RDF "type");
  LilvNode* stereoGroup = uri(LV2_PORT_GROUPS__StereoGroup);
  const LilvPlugin* stereo = SharedWorld().Plugin(kStereoUri);
  ASSERT_NE(stereo, nullptr);

  struct Expected {
    const char* symbol;
    LilvNode* groupOf;  // the plug-in's property naming the group
    const char* groupClass;
    const char* side;
  };
  const Expected ports[] = {
      {"in_l", mainInput, LV2_PORT_GROUPS__InputGroup, LV2_PORT_GROUPS__left},
      {"in_r", mainInput, LV2_PORT_GROUPS__InputGroup, LV2_PORT_GROUPS__right},
      {"out_l", mainOutput, LV2_PORT_GROUPS__OutputGroup, LV2_PORT_GROUPS__left},
      {"out_r", mainOutput, LV2_PORT_GROUPS__OutputGroup, LV2_PORT_GROUPS__right},
  };
  for (const Expected& expected : ports) {
    LilvNode* symbol = lilv_new_string(world, expected.symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(stereo, symbol);
    lilv_node_free(symbol);
    ASSERT_NE(port, nullptr) << expected.symbol;
    LilvNodes* groups = lilv_port_get_value(stereo, port, group);
    LilvNodes* sides = lilv_port_get_value(stereo, port, designation);
    LilvNodes* main = lilv_plugin_get_value(stereo, expected.groupOf);
    ASSERT_EQ(lilv_nodes_size(groups), 1u) << expected.symbol;
    ASSERT_EQ(lilv_nodes_size(main), 1u) << expected.symbol;
    const LilvNode* portGroup = lilv_nodes_get_first(groups);
    EXPECT_TRUE(lilv_node_equals(portGroup, lilv_nodes_get_first(main))) << expected.symbol;
    LilvNode* groupClass = uri(expected.groupClass);
    EXPECT_TRUE(lilv_world_ask(world, portGroup, type, groupClass)) << expected.symbol;
    EXPECT_TRUE(lilv_world_ask(world, portGroup, type, stereoGroup)) << expected.symbol;
    lilv_node_free(groupClass);
    LilvNode* side = uri(expected.side);
    EXPECT_TRUE(lilv_nodes_contains(sides, side)) << expected.symbol;
    lilv_node_free(side);
    for (LilvNodes* nodes : {groups, sides, main}) lilv_nodes_free(nodes);
  }

  const LilvPlugin* mono = SharedWorld().Plugin(kMonoUri);
  ASSERT_NE(mono, nullptr);
  for (LilvNode* property : {mainInput, mainOutput}) {
    LilvNodes* none = lilv_plugin_get_value(mono, property);
    EXPECT_EQ(lilv_nodes_size(none), 0u);
    lilv_nodes_free(none);
  }
  for (LilvNode* node : {group, designation, mainInput, mainOutput, type, stereoGroup})
    lilv_node_free(node);
}

// The two ports after the audio ports: the oversampling factor, an integer enumeration of 1, 2,
// 4 and 8 (default 1) that hosts do not automate, and the latency output that hosts compensate.
TEST_P(LilvHostDescription, OversampleAndLatencyPorts) {
  LilvWorld* world = SharedWorld().Get();
  const auto uri = [world](const char* text) { return lilv_new_uri(world, text); };
  LilvNode* input = uri(LV2_CORE__InputPort);
  LilvNode* output = uri(LV2_CORE__OutputPort);
  LilvNode* control = uri(LV2_CORE__ControlPort);
  LilvNode* integer = uri(LV2_CORE__integer);
  LilvNode* enumeration = uri(LV2_CORE__enumeration);
  LilvNode* notAutomatic = uri(LV2_PORT_PROPS__notAutomatic);
  LilvNode* reportsLatency = uri(LV2_CORE__reportsLatency);
  LilvNode* latencyDesignation = uri(LV2_CORE__latency);
  const char* pluginUri = GetParam().uri;
  const LilvPlugin* plugin = SharedWorld().Plugin(pluginUri);
  ASSERT_NE(plugin, nullptr);
  const uint32_t audioPorts = 2u * static_cast<uint32_t>(GetParam().channels);

  LilvNode* symbol = lilv_new_string(world, "oversample");
  const LilvPort* oversample = lilv_plugin_get_port_by_symbol(plugin, symbol);
  lilv_node_free(symbol);
  ASSERT_NE(oversample, nullptr) << pluginUri;
  EXPECT_EQ(lilv_port_get_index(plugin, oversample), kNumParams + audioPorts);
  EXPECT_TRUE(lilv_port_is_a(plugin, oversample, input));
  EXPECT_TRUE(lilv_port_is_a(plugin, oversample, control));
  LilvNode* name = lilv_port_get_name(plugin, oversample);
  EXPECT_STREQ(lilv_node_as_string(name), "Oversampling");
  lilv_node_free(name);
  LilvNode* def = nullptr;
  LilvNode* min = nullptr;
  LilvNode* max = nullptr;
  lilv_port_get_range(plugin, oversample, &def, &min, &max);
  EXPECT_EQ(lilv_node_as_float(def), 1.0f);
  EXPECT_EQ(lilv_node_as_float(min), 1.0f);
  EXPECT_EQ(lilv_node_as_float(max), 8.0f);
  lilv_node_free(def);
  lilv_node_free(min);
  lilv_node_free(max);
  for (LilvNode* property : {integer, enumeration, notAutomatic})
    EXPECT_TRUE(lilv_port_has_property(plugin, oversample, property))
        << lilv_node_as_uri(property);
  LilvScalePoints* points = lilv_port_get_scale_points(plugin, oversample);
  std::map<int, std::string> labels;
  LILV_FOREACH(scale_points, it, points) {
    const LilvScalePoint* point = lilv_scale_points_get(points, it);
    labels[static_cast<int>(lilv_node_as_float(lilv_scale_point_get_value(point)))] =
        lilv_node_as_string(lilv_scale_point_get_label(point));
  }
  lilv_scale_points_free(points);
  EXPECT_EQ(labels,
            (std::map<int, std::string>{{1, "1x (off)"}, {2, "2x"}, {4, "4x"}, {8, "8x"}}));

  // What hosts look for: the latency port by its designation and by its property.
  EXPECT_TRUE(lilv_plugin_has_latency(plugin));
  EXPECT_EQ(lilv_plugin_get_latency_port_index(plugin), kNumParams + audioPorts + 1);
  const LilvPort* latency =
      lilv_plugin_get_port_by_designation(plugin, output, latencyDesignation);
  ASSERT_NE(latency, nullptr) << pluginUri;
  EXPECT_EQ(lilv_port_get_index(plugin, latency), kNumParams + audioPorts + 1);
  EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, latency)), "latency");
  EXPECT_TRUE(lilv_port_is_a(plugin, latency, control));
  EXPECT_TRUE(lilv_port_has_property(plugin, latency, reportsLatency));
  EXPECT_TRUE(lilv_port_has_property(plugin, latency, integer));
  for (LilvNode* node : {input, output, control, integer, enumeration, notAutomatic, reportsLatency,
                         latencyDesignation})
    lilv_node_free(node);
}

// The latency port shows, after every run (a zero-frame one too), the latency the plug-in class
// gives for the factor the oversample port asks for.
TEST_P(LilvHostOversampling, LatencyPortReadsTheFactorsLatency) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  const char* uri = GetParam().uri;
  Host host(GetParam(), 48000.0, 512);
  ASSERT_TRUE(host.Ok());
  const int channels = GetParam().channels;
  const auto in = Signal(channels, 64, 48000.0);
  std::vector<std::vector<float>> out;  // the buffers the output ports point into
  lilv_instance_activate(host.Instance());
  for (int factor : {8, 1, 2, 4, 8}) {
    plug->SetOversampling(factor);
    host.Oversample() = static_cast<float>(factor);
    // A zero-frame run first (before any audio port is connected, the first time round).
    lilv_instance_run(host.Instance(), 0);
    EXPECT_EQ(host.Latency(), static_cast<float>(plug->OversamplingLatency()))
        << uri << " at " << factor << "x, zero frames";
    out = host.Render(in, {64}, nullptr);
    EXPECT_EQ(host.Latency(), static_cast<float>(plug->OversamplingLatency()))
        << uri << " at " << factor << "x";
  }
  EXPECT_GT(host.Latency(), 0.0f) << "8x adds latency";
  host.Oversample() = 1.0f;
  lilv_instance_run(host.Instance(), 0);
  EXPECT_EQ(host.Latency(), 0.0f);
}

// At 8x the host's run gives exactly what the plug-in class gives at 8x, whatever the host's
// block length.
TEST_P(LilvHostOversampling, EightTimesEqualsThePluginAtEveryBlockLength) {
  direct_render::Settings values = Defaults();
  values[kGain] = 8.0;
  values[kModel] = kKrevo;
  const char* uri = GetParam().uri;
  const int channels = GetParam().channels;
  const auto in = Signal(channels, 6000, 44100.0);
  const auto expected = direct_render::Render(in, 44100.0, values, {{0, 8}});
  ASSERT_FALSE(expected == direct_render::Render(in, 44100.0, values)) << "8x sounds like 1x";
  for (int block : {1, 17, 512}) {
    Host host(GetParam(), 44100.0, 512);
    ASSERT_TRUE(host.Ok());
    for (int i = 0; i < kNumParams; ++i) host.Control(i) = static_cast<float>(values[size_t(i)]);
    host.Oversample() = 8.0f;
    lilv_instance_activate(host.Instance());
    EXPECT_TRUE(host.Render(in, {block}, nullptr) == expected) << uri << ", blocks of " << block;
  }
}

// Changing the port while running allocates nothing in run() and lands at the next block, as
// SetOversampling does on the plug-in.
TEST_P(LilvHostOversampling, ChangingTheFactorMidStreamAllocatesNothing) {
  const std::vector<int> blocks{300, 17, 512, 1, 0, 256};
  const FactorSchedule factors{{3, 8}, {9, 2}, {14, 4}, {20, 1}, {26, 8}};
  direct_render::Settings values = Defaults();
  values[kModel] = kMossel;
  const char* uri = GetParam().uri;
  Host host(GetParam(), 48000.0, 512);
  ASSERT_TRUE(host.Ok());
  const int channels = GetParam().channels;
  const auto in = Signal(channels, 12000, 48000.0);
  for (int i = 0; i < kNumParams; ++i) host.Control(i) = static_cast<float>(values[size_t(i)]);
  lilv_instance_activate(host.Instance());
  long allocations = -1;
  const auto out = host.Render(in, blocks, &allocations, factors);
  EXPECT_EQ(allocations, 0) << uri;
  EXPECT_TRUE(out == direct_render::Render(in, 48000.0, values, factors, blocks)) << uri;
}

// A port value between the factors goes to the nearest integer and then down to a factor; values
// beyond the range end at it; NaN gives the default (1x) and an infinite value is ignored.
TEST_P(LilvHostOversampling, OddPortValuesGiveAFactor) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, int> cases[] = {{3.6f, 4}, {0.0f, 1}, {5.0f, 4}, {100.0f, 8},
                                         {nan, 1},  {2.4f, 2}, {inf, 2},  {-7.0f, 1}};
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  Host host(GetParam(), 48000.0, 512);
  ASSERT_TRUE(host.Ok());
  const auto in = Signal(GetParam().channels, 16, 48000.0);
  lilv_instance_activate(host.Instance());
  for (const auto& [port, factor] : cases) {
    host.Oversample() = port;
    host.Render(in, {16}, nullptr);
    plug->SetOversampling(factor);
    EXPECT_EQ(host.Latency(), static_cast<float>(plug->OversamplingLatency())) << port;
  }
}

// A second activation forgets the first run's history: it sounds like a new instance.
TEST(LilvHostActivation, ReactivationStartsAfresh) {
  Host host(kStereo, 44100.0, 4096);
  ASSERT_TRUE(host.Ok());
  const auto in = Signal(2, 20000, 44100.0);
  lilv_instance_activate(host.Instance());
  host.Render(in, {700}, nullptr);
  lilv_instance_deactivate(host.Instance());
  host.Control(kTreble) = 2.5f;
  lilv_instance_activate(host.Instance());
  const auto out = host.Render(in, {700}, nullptr);
  direct_render::Settings values = Defaults();
  values[kTreble] = 2.5;
  EXPECT_TRUE(out == direct_render::Render(in, 44100.0, values));
}

// The fresh plug-in a second activation makes takes the oversample port's factor too (the port's
// value has not changed since the first run).
TEST(LilvHostActivation, ReactivationKeepsThePortsFactor) {
  Host host(kMono, 44100.0, 4096);
  ASSERT_TRUE(host.Ok());
  const auto in = Signal(1, 20000, 44100.0);
  host.Oversample() = 8.0f;
  lilv_instance_activate(host.Instance());
  host.Render(in, {700}, nullptr);
  lilv_instance_deactivate(host.Instance());
  lilv_instance_activate(host.Instance());
  EXPECT_TRUE(host.Render(in, {700}, nullptr) == direct_render::Render(in, 44100.0, Defaults(), {{0, 8}}));
}

// Every parameter at its minimum, then at its maximum, and beyond both (the host may write any
// float): the output stays finite and equals the direct render with the clamped values.
TEST_P(LilvHostRanges, ParametersAtTheirRangeEnds) {
  const char* uri = GetParam().uri;
  for (double which : {0.0, 1.0}) {
    for (double beyond : {0.0, 5.0}) {
      Host host(GetParam(), 48000.0, 512);
      ASSERT_TRUE(host.Ok());
      const int channels = GetParam().channels;
      const auto in = Signal(channels, 24000, 48000.0);
      direct_render::Settings ends{};
      for (int i = 0; i < kNumParams; ++i) {
        const ParamRow& row = kParamTable[static_cast<size_t>(i)];
        ends[static_cast<size_t>(i)] = which == 0.0 ? row.minValue : row.maxValue;
        host.Control(i) =
            static_cast<float>(which == 0.0 ? row.minValue - beyond : row.maxValue + beyond);
      }
      lilv_instance_activate(host.Instance());
      const auto out = host.Render(in, {333}, nullptr);
      for (const auto& channel : out)
        EXPECT_TRUE(std::all_of(channel.begin(), channel.end(),
                                [](float s) { return std::isfinite(s); }));
      EXPECT_TRUE(out == direct_render::Render(in, 48000.0, ends)) << uri << " at " << which;
    }
  }
}

// NaN on a port gives that parameter's default, as on every other host path: from a fresh
// activation every value is the default, and a NaN arriving while running puts the footswitch
// back in circuit (its default) instead of leaving the pedal bypassed.
TEST_P(LilvHostRanges, NotANumberGivesTheDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Host host(GetParam(), 48000.0, 512);
  ASSERT_TRUE(host.Ok());
  const auto in = Signal(GetParam().channels, 12000, 48000.0);
  for (int i = 0; i < kNumParams; ++i) host.Control(i) = nan;
  lilv_instance_activate(host.Instance());
  EXPECT_TRUE(host.Render(in, {333}, nullptr) == direct_render::Render(in, 48000.0, Defaults()));

  host.Control(kBypass) = 0.0f;
  const auto bypassed = host.Render(in, {333}, nullptr);
  for (size_t c = 0; c < in.size(); ++c)
    EXPECT_TRUE(std::equal(bypassed[c].begin() + kFadeFrames48k, bypassed[c].end(),
                           in[c].begin() + kFadeFrames48k))
        << "bypassed after the fade: the input unchanged";
  host.Control(kBypass) = nan;
  const auto back = host.Render(in, {333}, nullptr);
  for (size_t c = 0; c < in.size(); ++c)
    EXPECT_FALSE(std::equal(back[c].begin() + kFadeFrames48k, back[c].end(),
                            in[c].begin() + kFadeFrames48k))
        << "NaN left the pedal bypassed";
}

// The footswitch is the host's bypass switch, so its changes must not click: over 10 ms (480
// frames at 48 kHz) the output moves linearly from the pedal's sound to the input and back, the
// pedal playing on underneath; outside the fades it is exactly the one or the other. The input
// passes through delayed by the latency the port reports (the host compensates both alike), so
// the fades mix two signals lined up at every oversampling factor; at 1x it is the input itself.
struct FootswitchCase {
  int factor;
  int latencyFrames;  // what the oversampling adds at that factor: 0, 3, 5 and 5 frames
};
class LilvHostFootswitch : public ::testing::TestWithParam<FootswitchCase> {};
INSTANTIATE_TEST_SUITE_P(EveryFactor, LilvHostFootswitch,
                         ::testing::Values(FootswitchCase{1, 0}, FootswitchCase{2, 3},
                                           FootswitchCase{4, 5}, FootswitchCase{8, 5}),
                         [](const auto& param) {
                           return "X" + std::to_string(param.param.factor);
                         });

TEST_P(LilvHostFootswitch, ChangesCrossFadeOverTenMillisecondsLinedUp) {
  const auto [factor, latency] = GetParam();
  for (const Layout& layout : kLayouts) {
    const int channels = layout.channels;
    constexpr int kPart = 4800;
    const auto in = Signal(channels, 3 * kPart, 48000.0);
    const auto wet = direct_render::Render(in, 48000.0, Defaults(), {{0, factor}});
    // The input as it passes through: `latency` frames later, silence before it.
    auto dry = in;
    for (auto& channel : dry) {
      std::copy_backward(channel.begin(), channel.end() - latency, channel.end());
      std::fill_n(channel.begin(), latency, 0.0f);
    }
    const auto part = [&](const std::vector<std::vector<float>>& whole, int index) {
      std::vector<std::vector<float>> piece;
      for (const auto& channel : whole)
        piece.emplace_back(channel.begin() + index * kPart, channel.begin() + (index + 1) * kPart);
      return piece;
    };

    // Out of circuit from the start: the input delayed, exactly.
    Host bypassed(layout, 48000.0, 4096);
    ASSERT_TRUE(bypassed.Ok());
    bypassed.Oversample() = static_cast<float>(factor);
    bypassed.Control(kBypass) = 0.0f;
    lilv_instance_activate(bypassed.Instance());
    EXPECT_TRUE(bypassed.Render(in, {333}, nullptr) == dry) << layout.name << " bypassed";
    EXPECT_EQ(bypassed.Latency(), static_cast<float>(latency)) << layout.name;

    for (const int block : {64, 333, 4096}) {
      Host host(layout, 48000.0, 4096);
      ASSERT_TRUE(host.Ok());
      host.Oversample() = static_cast<float>(factor);
      lilv_instance_activate(host.Instance());
      EXPECT_TRUE(host.Render(part(in, 0), {block}, nullptr) == part(wet, 0)) << layout.name;
      host.Control(kBypass) = 0.0f;
      const auto out = host.Render(part(in, 1), {block}, nullptr);
      host.Control(kBypass) = 1.0f;
      const auto after = host.Render(part(in, 2), {block}, nullptr);
      for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
        for (int i = 0; i < kPart; ++i) {
          const auto at = static_cast<size_t>(i);
          const double input = dry[c][kPart + at];
          const double pedal = wet[c][kPart + at];
          const double toPedal = i < kFadeFrames48k ? (kFadeFrames48k - 1.0 - i) / kFadeFrames48k : 0.0;
          ASSERT_NEAR(out[c][at], input + toPedal * (pedal - input), 1e-6)
              << layout.name << " block " << block << " frame " << i << " of the fade out";
          const double input2 = dry[c][2 * kPart + at];
          const double pedal2 = wet[c][2 * kPart + at];
          const double fadeIn = i < kFadeFrames48k ? (i + 1.0) / kFadeFrames48k : 1.0;
          ASSERT_NEAR(after[c][at], input2 + fadeIn * (pedal2 - input2), 1e-6)
              << layout.name << " block " << block << " frame " << i << " of the fade in";
        }
        EXPECT_TRUE(std::equal(out[c].begin() + kFadeFrames48k, out[c].end(),
                               dry[c].begin() + kPart + kFadeFrames48k));
        EXPECT_TRUE(std::equal(after[c].begin() + kFadeFrames48k, after[c].end(),
                               wet[c].begin() + 2 * kPart + kFadeFrames48k));
      }
    }
  }
}

// lilv finds every preset of the table, with its label, and restoring one sets the ports to the
// table's values: the output equals the direct render with them.
TEST_P(LilvHostPresets, EveryPresetLoadsAndSounds) {
  LilvWorld* world = SharedWorld().Get();
  UridMap map;
  const char* uri = GetParam().uri;
  const LilvPlugin* plugin = SharedWorld().Plugin(uri);
  ASSERT_NE(plugin, nullptr);
  LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
  LilvNodes* related = lilv_plugin_get_related(plugin, presetClass);
  EXPECT_EQ(lilv_nodes_size(related), kPresets.size());
  lilv_nodes_free(related);
  lilv_node_free(presetClass);

  for (const PresetRow& preset : kPresets) {
    LilvNode* node = lilv_new_uri(world, PresetUri(preset.slug).c_str());
    ASSERT_GE(lilv_world_load_resource(world, node), 0) << preset.name;
    LilvNode* labelPredicate = lilv_new_uri(world, LILV_NS_RDFS "label");
    LilvNode* label = lilv_world_get(world, node, labelPredicate, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(lilv_node_as_string(label), preset.name);
    lilv_node_free(label);
    lilv_node_free(labelPredicate);

    LilvState* state = lilv_state_new_from_world(world, map.Data(), node);
    lilv_node_free(node);
    ASSERT_NE(state, nullptr) << preset.name;
    Host host(GetParam(), 44100.0, 4096);
    ASSERT_TRUE(host.Ok());
    struct Target {
      Host* host;
    } target{&host};
    lilv_state_emit_port_values(
        state,
        [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t) {
          Host& h = *static_cast<Target*>(data)->host;
          for (int i = 0; i < kNumParams; ++i) {
            if (std::strcmp(kPortSymbols[static_cast<size_t>(i)], symbol) == 0 &&
                size == sizeof(float))
              std::memcpy(&h.Control(i), value, sizeof(float));
          }
        },
        &target);
    lilv_state_free(state);
    for (int i = 0; i < kNumParams; ++i)
      EXPECT_EQ(host.Control(i), static_cast<float>(preset.values[static_cast<size_t>(i)]))
          << preset.name << " " << kParamTable[static_cast<size_t>(i)].name;

    const int channels = GetParam().channels;
    const auto in = Signal(channels, 22050, 44100.0);
    lilv_instance_activate(host.Instance());
    const auto out = host.Render(in, {1024}, nullptr);
    EXPECT_TRUE(out == direct_render::Render(in, 44100.0, preset.values)) << preset.name;
  }
}

// A host asking for a rate the processing is not proven right at gets no instance, above the
// range as below it; the range's ends themselves are taken.
TEST(LilvHostRates, InstantiationOutsideTheSupportedRatesFails) {
  struct RateCase {
    double rate;
    bool taken;
  } rateCases[] = {
      {kMinSafeSampleRateHz, true},
      {kMaxSafeSampleRateHz, true},
      {kMinSafeSampleRateHz * 0.999, false},
      {kMaxSafeSampleRateHz * 1.001, false},
      {2304000.0, false},
      {5644800.0, false},
      {1e300, false},
  };
  for (const Layout& layout : kLayouts)
    for (const RateCase& c : rateCases) {
      const Host host(layout, c.rate, 512);
      EXPECT_EQ(host.Ok(), c.taken) << layout.name << " at " << c.rate << " Hz";
    }
}

// Host mistakes on the DSP side, each in a process of its own (a crash ends only the case): the
// plug-in survives and the host hears nothing stale. A case returns "" when all held.
struct DspMistake {
  const char* name;
  std::string (*run)();
};
void PrintTo(const DspMistake& mistake, std::ostream* os) {
  *os << mistake.name;
}

// Audio ports left unconnected (one input, one output): nothing is processed, and the outputs
// that are connected are silent, not what their buffers held.
std::string RunWithAnAudioPortUnconnected(int unconnectedPort) {
  Host host(kStereo, 48000.0, 512);
  if (!host.Ok()) return "no instance";
  const auto in = Signal(2, 256, 48000.0);
  std::vector<std::vector<float>> out(2, std::vector<float>(256, 0.5f));
  const auto firstAudio = static_cast<uint32_t>(kFirstAudioPort);
  for (uint32_t c = 0; c < 2; ++c) {
    lilv_instance_connect_port(host.Instance(), firstAudio + c, const_cast<float*>(in[c].data()));
    lilv_instance_connect_port(host.Instance(), firstAudio + 2 + c, out[c].data());
  }
  lilv_instance_connect_port(host.Instance(), static_cast<uint32_t>(unconnectedPort), nullptr);
  lilv_instance_activate(host.Instance());
  lilv_instance_run(host.Instance(), 256);
  for (uint32_t c = 0; c < 2; ++c) {
    if (firstAudio + 2 + c == static_cast<uint32_t>(unconnectedPort)) continue;
    if (!std::all_of(out[c].begin(), out[c].end(), [](float v) { return v == 0.0f; }))
      return "output " + std::to_string(c) + " is not silent";
  }
  return "";
}

const DspMistake kDspMistakes[] = {
    {"InputUnconnected", [] { return RunWithAnAudioPortUnconnected(kFirstAudioPort); }},
    {"OutputUnconnected", [] { return RunWithAnAudioPortUnconnected(kFirstAudioPort + 3); }},
    {"ExtensionDataWithoutAUri",
     [] {
       Host host(kStereo, 48000.0, 512);
       if (!host.Ok()) return std::string("no instance");
       return std::string(lilv_instance_get_descriptor(host.Instance())->extension_data(nullptr)
                              ? "an interface for no URI"
                              : "");
     }},
};

class LilvHostMistakes : public ::testing::TestWithParam<DspMistake> {};
INSTANTIATE_TEST_SUITE_P(Cases, LilvHostMistakes, ::testing::ValuesIn(kDspMistakes),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(LilvHostMistakes, ThePluginSurvivesAndTheHostHearsNothingStale) {
  EXPECT_EQ(RunInOwnProcess(GetParam().run), "");
}

}  // namespace
