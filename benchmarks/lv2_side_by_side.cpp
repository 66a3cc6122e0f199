// Grindl beside installed LV2 plug-ins, timed in one interleaved run (by hand, not in CI):
//   build/benchmarks/grindl_lv2_side_by_side [--seconds S] [--rounds R] [URI...]
// Every subject processes the same stereo signal at 48 kHz in blocks of 512 frames: Grindl's
// chain directly (knobs at rest, MOSSEL, drive 5, as grindl_bench_chain), each LV2 plug-in
// through lilv with its controls at their defaults (a mono plug-in runs as two instances, one
// per channel). Rounds take the subjects in turn, so machine load hits all of them alike; the
// table gives each one's median real-time factor. Without URIs it times Debian's guitarix
// ts9sim and Boss DS-1 models and Calf's Saturator. Plug-ins that require host features beyond
// URID mapping, options (block length and rate) and bounded blocks are skipped. Set
// LV2_PATH to add bundles (Grindl's own, for example) and name their URIs.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/Grindl.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Signal {
  std::vector<float> left, right;
};

Signal MakeSignal() {
  Signal s{std::vector<float>(kBlock), std::vector<float>(kBlock)};
  for (int i = 0; i < kBlock; ++i) {
    s.left[static_cast<size_t>(i)] =
        static_cast<float>(0.3 * std::sin(2.0 * M_PI * 110.0 * i / kRate));
    s.right[static_cast<size_t>(i)] =
        static_cast<float>(0.3 * std::sin(2.0 * M_PI * 165.0 * i / kRate));
  }
  return s;
}

// A minimal URID map, which most plug-ins ask for.
class UridMap {
 public:
  UridMap() {
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
      auto* self = static_cast<UridMap*>(h);
      for (size_t i = 0; i < self->uris_.size(); ++i)
        if (self->uris_[i] == uri) return static_cast<LV2_URID>(i + 1);
      self->uris_.emplace_back(uri);
      return static_cast<LV2_URID>(self->uris_.size());
    };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID id) -> const char* {
      auto* self = static_cast<UridMap*>(h);
      return id >= 1 && id <= self->uris_.size() ? self->uris_[id - 1].c_str() : nullptr;
    };
    mapFeature_ = {LV2_URID__map, &map_};
    unmapFeature_ = {LV2_URID__unmap, &unmap_};
    // The block length and the rate as options, which some plug-ins require (ZamTube among
    // them), with the promise that blocks stay within those bounds.
    const LV2_URID intType = Map(LV2_ATOM__Int);
    const LV2_URID floatType = Map(LV2_ATOM__Float);
    options_ = {{LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t),
                 intType, &block_},
                {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                 intType, &block_},
                {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t),
                 intType, &block_},
                {LV2_OPTIONS_INSTANCE, 0, Map(LV2_CORE_PREFIX "sampleRate"), sizeof(float),
                 floatType, &rate_},
                {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
    boundedFeature_ = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
  }
  const LV2_Feature* const* Features() {
    features_ = {&mapFeature_, &unmapFeature_, &optionsFeature_, &boundedFeature_, nullptr};
    return features_.data();
  }
  // Whether a required feature is one of those offered.
  static bool Offers(const char* feature) {
    for (const char* uri :
         {LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength})
      if (std::strcmp(feature, uri) == 0) return true;
    return false;
  }

 private:
  std::vector<std::string> uris_;
  LV2_URID_Map map_{};
  LV2_URID_Unmap unmap_{};
  LV2_URID Map(const char* uri) { return map_.map(map_.handle, uri); }

  LV2_Feature mapFeature_{};
  LV2_Feature unmapFeature_{};
  int32_t block_ = kBlock;
  float rate_ = static_cast<float>(kRate);
  std::vector<LV2_Options_Option> options_;
  LV2_Feature optionsFeature_{};
  LV2_Feature boundedFeature_{};
  std::vector<const LV2_Feature*> features_;
};

struct Subject {
  std::string name;
  std::function<void()> runBlock;
  std::vector<double> factors;
};

// One LV2 plug-in, as many instances as it takes to cover two channels.
class Lv2Subject {
 public:
  Lv2Subject(LilvWorld* world, const LilvPlugin* plugin, UridMap& urids, const Signal& in)
      : in_(in), ownIn_(in) {
    // Only the URID features, the options and bounded blocks are offered; a plug-in that
    // requires more is skipped.
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    LILV_FOREACH(nodes, it, required) {
      const char* feature = lilv_node_as_uri(lilv_nodes_get(required, it));
      if (!UridMap::Offers(feature)) {
        std::fprintf(stderr, "needs feature %s\n", feature);
        ok_ = false;
      }
    }
    lilv_nodes_free(required);
    if (!ok_) return;
    LilvNode* audio = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
    LilvNode* control = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
    LilvNode* input = lilv_new_uri(world, LILV_URI_INPUT_PORT);
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> mins(ports), maxs(ports), defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());
    int audioIns = 0;
    for (uint32_t p = 0; p < ports; ++p) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
      if (lilv_port_is_a(plugin, port, audio) && lilv_port_is_a(plugin, port, input)) ++audioIns;
    }
    const int instances = audioIns >= 2 ? 1 : 2;
    controls_.assign(static_cast<size_t>(ports) * static_cast<size_t>(instances), 0.0f);
    scratch_.assign(static_cast<size_t>(ports) * static_cast<size_t>(instances),
                    std::vector<float>(kBlock * 4, 0.0f));
    outs_.assign(4, std::vector<float>(kBlock, 0.0f));
    for (int n = 0; n < instances; ++n) {
      LilvInstance* instance = lilv_plugin_instantiate(plugin, kRate, urids.Features());
      if (!instance) {
        ok_ = false;
        break;
      }
      int audioIn = 0, audioOut = 0;
      for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        const size_t slot = static_cast<size_t>(n) * ports + p;
        void* where = scratch_[slot].data();
        if (lilv_port_is_a(plugin, port, audio)) {
          const bool isInput = lilv_port_is_a(plugin, port, input);
          // Channel n of a mono pair; channels 0 and 1 of a stereo plug-in.
          const int channel = instances == 2 ? n : (isInput ? audioIn : audioOut);
          if (isInput) {
            where = channel == 0 ? ownIn_.left.data() : ownIn_.right.data();
            ++audioIn;
          } else {
            where = outs_[static_cast<size_t>(std::min(channel, 3))].data();
            ++audioOut;
          }
        } else if (lilv_port_is_a(plugin, port, control)) {
          controls_[slot] = std::isnan(defaults[p]) ? mins[p] : defaults[p];
          if (std::isnan(controls_[slot])) controls_[slot] = 0.0f;
          where = &controls_[slot];
        }
        lilv_instance_connect_port(instance, p, where);
      }
      lilv_instance_activate(instance);
      instances_.push_back(instance);
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(input);
  }
  ~Lv2Subject() {
    for (LilvInstance* i : instances_) {
      lilv_instance_deactivate(i);
      lilv_instance_free(i);
    }
  }
  Lv2Subject(const Lv2Subject&) = delete;
  Lv2Subject& operator=(const Lv2Subject&) = delete;

  bool ok() const { return ok_ && !instances_.empty(); }
  // A fresh copy of the input each block: some plug-ins work in place on their input buffers.
  void Run() {
    std::copy(in_.left.begin(), in_.left.end(), ownIn_.left.begin());
    std::copy(in_.right.begin(), in_.right.end(), ownIn_.right.begin());
    for (LilvInstance* i : instances_) lilv_instance_run(i, kBlock);
  }

 private:
  const Signal& in_;
  Signal ownIn_;
  bool ok_ = true;
  std::vector<LilvInstance*> instances_;
  std::vector<float> controls_;
  std::vector<std::vector<float>> scratch_;
  std::vector<std::vector<float>> outs_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20.0;
  int rounds = 5;
  std::vector<std::string> uris;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--seconds") == 0 && a + 1 < argc) {
      seconds = std::atof(argv[++a]);
    } else if (std::strcmp(argv[a], "--rounds") == 0 && a + 1 < argc) {
      rounds = std::atoi(argv[++a]);
    } else if (std::strcmp(argv[a], "--help") == 0) {
      std::printf("usage: %s [--seconds S] [--rounds R] [URI...]\n", argv[0]);
      return 0;
    } else {
      uris.emplace_back(argv[a]);
    }
  }
  if (uris.empty()) {
    uris = {"http://guitarix.sourceforge.net/plugins/gxts9#ts9sim",
            "http://guitarix.sourceforge.net/plugins/gx_bossds1_#_bossds1_",
            "http://calf.sourceforge.net/plugins/Saturator"};
  }

  const Signal signal = MakeSignal();
  std::vector<Subject> subjects;

  std::vector<float> outL(kBlock), outR(kBlock);
  std::unique_ptr<Grindl> grindl(MakePlug(InstanceInfo{}));
  grindl->SetParameterValueInUnits(kGain, 5.0);
  grindl->SetParameterValueInUnits(kModel, kMossel);
  grindl->Prepare(kRate);
  subjects.push_back({"Grindl (chain, in process)",
                      [&] {
                        const float* in[] = {signal.left.data(), signal.right.data()};
                        float* out[] = {outL.data(), outR.data()};
                        grindl->ProcessBuffers(in, 2, out, 2, kBlock);
                      },
                      {}});

  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);
  const LilvPlugins* all = lilv_world_get_all_plugins(world);
  UridMap urids;
  std::vector<std::unique_ptr<Lv2Subject>> lv2;
  for (const std::string& uri : uris) {
    LilvNode* node = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(all, node);
    lilv_node_free(node);
    if (!plugin) {
      std::fprintf(stderr, "skipped: %s is not installed (LV2_PATH?)\n", uri.c_str());
      continue;
    }
    auto subject = std::make_unique<Lv2Subject>(world, plugin, urids, signal);
    if (!subject->ok()) {
      std::fprintf(stderr, "skipped: %s does not instantiate here\n", uri.c_str());
      continue;
    }
    LilvNode* label = lilv_plugin_get_name(plugin);
    Lv2Subject* raw = subject.get();
    subjects.push_back(
        {std::string(lilv_node_as_string(label)) + " (LV2)", [raw] { raw->Run(); }, {}});
    lilv_node_free(label);
    lv2.push_back(std::move(subject));
  }

  const int blocks = static_cast<int>(seconds * kRate / kBlock);
  for (Subject& s : subjects)
    for (int b = 0; b < static_cast<int>(kRate / kBlock); ++b) s.runBlock();  // warm-up
  for (int r = 0; r < rounds; ++r) {
    for (Subject& s : subjects) {
      const auto start = std::chrono::steady_clock::now();
      for (int b = 0; b < blocks; ++b) s.runBlock();
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      s.factors.push_back(blocks * kBlock / kRate / elapsed);
    }
  }
  std::printf("stereo, %.0f Hz, blocks of %d, %d rounds of %.0f s of audio each; median\n\n", kRate,
              kBlock, rounds, seconds);
  std::printf("%-44s %12s\n", "subject", "x real time");
  for (const Subject& s : subjects)
    std::printf("%-44s %11.0fx\n", s.name.c_str(), Median(s.factors));
  lv2.clear();
  lilv_world_free(world);
  return 0;
}
