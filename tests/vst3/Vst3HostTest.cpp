// Grindl.so from the build tree's VST3 bundle in a small host of the test's own
// (Vst3TestHost.h): renders equal `grindl render` bit for bit at three rates, several block
// lengths, mono and stereo; parameter changes act at their offsets inside a block; the state is
// the plug-in's chunk both ways (and a chunk `grindl render --save-state` wrote loads the same
// sound); the latency is the oversampler's and the controller asks for a restart when it changes;
// the parameters carry the panel's words and texts; and a host's mistakes get an error or
// nothing, never a changed sound on the next valid call.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cli/SettingsFile.h"
#include "plugin/ClipModelsAntiderivative.h"
#include "plugin/Grindl.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"
#include "tests/vst3/Vst3TestHost.h"

namespace {

using vst3_test::Changes;
using vst3_test::Instance;
using vst3_test::Module;
using Channels = std::vector<std::vector<float>>;

constexpr double kTimeLimit = 60.0;  // seconds for any one render
constexpr v3_param_id kOversamplingId = 100;

const Module& TheModule() {
  static const Module module(GRINDL_VST3_MODULE);
  return module;
}

// Half a second of a plucked-string-like signal, a different pitch per channel.
Channels Signal(int channels, double rate) {
  const int frames = static_cast<int>(rate / 2);
  Channels in(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i) {
      const double t = i / rate;
      in[static_cast<size_t>(c)][static_cast<size_t>(i)] = static_cast<float>(
          0.8 * std::exp(-2.0 * t) * std::sin(2.0 * M_PI * (82.4 + 27.5 * c) * t));
    }
  return in;
}

void WriteWav(const std::string& path, const Channels& in, double rate) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = static_cast<int>(in.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  std::vector<float> interleaved;
  for (size_t i = 0; i < in[0].size(); ++i)
    for (const auto& channel : in) interleaved.push_back(channel[i]);
  sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(in[0].size()));
  sf_close(file);
}

Channels ReadWav(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  Channels out(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
  for (size_t i = 0; i < out[0].size(); ++i)
    for (size_t c = 0; c < out.size(); ++c) out[c][i] = interleaved[i * out.size() + c];
  return out;
}

// Settings as the host sends them (normalised values whose parameter values are exact in binary)
// and as `grindl render` takes them.
struct HostValue {
  v3_param_id id;
  double normalized;
};
const std::vector<HostValue> kHostSettings = {
    {kGain, 0.75}, {kModel, 0.75}, {kTone, 0.25}, {kBass, 0.625}};
const std::vector<std::string> kRenderOptions = {"--drive", "5.625", "--model", "3",
                                                 "--tone",  "2.5",   "--bass",  "6.25"};

// `grindl render` of `in` at `rate` with options; empty when it fails.
Channels GrindlRender(const Channels& in, double rate, std::vector<std::string> options,
                      const std::string& statePath = "") {
  TempDir dir("grindl-vst3");
  WriteWav(dir.File("in.wav"), in, rate);
  std::vector<std::string> argv{GRINDL_CLI, "render", "-q", dir.File("in.wav"), dir.File("out.wav"),
                                "--format", "float"};
  argv.insert(argv.end(), options.begin(), options.end());
  if (!statePath.empty()) argv.insert(argv.end(), {"--save-state", statePath});
  if (RunProgram(argv, {}, kTimeLimit) != 0) return {};
  return ReadWav(dir.File("out.wav"));
}

// The signal through a started instance in blocks of `block` frames, with changes at absolute
// frames (sent in the block that holds them, at their offset inside it).
Channels Render(Instance& plug, const Channels& in, int block,
                const std::multimap<int, HostValue>& changes = {}) {
  Channels out = in;  // processed in place, as many hosts do
  const int frames = static_cast<int>(in[0].size());
  for (int start = 0; start < frames; start += block) {
    const int n = std::min(block, frames - start);
    Changes blockChanges;
    for (auto it = changes.lower_bound(start); it != changes.end() && it->first < start + n; ++it)
      blockChanges.Add(it->second.id, it->first - start, it->second.normalized);
    std::vector<float*> pointers;
    for (auto& channel : out) pointers.push_back(channel.data() + start);
    EXPECT_EQ(plug.Process(pointers, pointers, n, &blockChanges), V3_OK);
  }
  return out;
}

// Sends settings in a block of no frames, as hosts flush parameters.
void Send(Instance& plug, const std::vector<HostValue>& values) {
  Changes changes;
  for (const HostValue& v : values) changes.Add(v.id, 0, v.normalized);
  EXPECT_EQ(plug.Process({}, {}, 0, &changes), V3_OK);
}

class Vst3Host : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(TheModule().Factory(), nullptr) << TheModule().Error(); }
};

struct RenderCase {
  double rate;
  int channels;
};

class Vst3Render : public Vst3Host, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(Vst3Render, EqualsGrindlRenderAtEveryBlockLength) {
  const auto [rate, channels] = GetParam();
  const Channels in = Signal(channels, rate);
  const Channels expected = GrindlRender(in, rate, kRenderOptions);
  ASSERT_EQ(expected.size(), static_cast<size_t>(channels));
  for (const int block : {64, 333, 512, 4096}) {
    Instance plug(TheModule());
    ASSERT_TRUE(plug.Ok());
    ASSERT_EQ(plug.Start(channels, rate, block), V3_OK);
    Send(plug, kHostSettings);
    EXPECT_TRUE(Render(plug, in, block) == expected) << "block " << block;
  }
}

INSTANTIATE_TEST_SUITE_P(RatesAndChannels, Vst3Render,
                         ::testing::Values(RenderCase{44100, 2}, RenderCase{48000, 1},
                                           RenderCase{48000, 2}, RenderCase{96000, 1},
                                           RenderCase{96000, 2}),
                         [](const auto& p) {
                           return std::to_string(static_cast<int>(p.param.rate)) + "Hz" +
                                  (p.param.channels == 1 ? "Mono" : "Stereo");
                         });

// Changes inside blocks act at their frame: the same as the plug-in class set at that frame,
// whatever block length carries them, and not the same as at the block's start.
TEST_F(Vst3Host, ParameterChangesActAtTheirOffsetsInsideTheBlock) {
  const double rate = 48000;
  const Channels in = Signal(2, rate);
  const std::multimap<int, HostValue> changes = {
      {0, {kGain, 0.75}}, {100, {kGain, 0.25}}, {700, {kModel, 1.0}}, {1500, {kTone, 1.0}},
      {1500, {kBass, 0.0}}, {2047, {kOut, 0.75}}, {3001, {kModel, 0.25}}};
  // The plug-in class, set between pieces that end at the changes.
  auto direct = [&](bool atBlockStarts, int block) {
    std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
    plug->Prepare(rate);
    Channels out = in;
    const int frames = static_cast<int>(in[0].size());
    int done = 0;
    auto runTo = [&](int end) {
      if (end <= done) return;
      const float* ins[2] = {out[0].data() + done, out[1].data() + done};
      float* outs[2] = {out[0].data() + done, out[1].data() + done};
      plug->ProcessBuffers(ins, 2, outs, 2, end - done);
      done = end;
    };
    for (const auto& [frame, value] : changes) {
      runTo(atBlockStarts ? frame / block * block : frame);
      plug->SetParameterValue(static_cast<int>(value.id), value.normalized, kHost);
    }
    runTo(frames);
    return out;
  };
  for (const int block : {256, 512, 1000}) {
    Instance plug(TheModule());
    ASSERT_EQ(plug.Start(2, rate, block), V3_OK);
    const Channels got = Render(plug, in, block, changes);
    EXPECT_TRUE(got == direct(false, block)) << "block " << block;
    EXPECT_FALSE(got == direct(true, block)) << "block " << block << ": changes at block starts";
  }
}

// Deactivating and activating again (how hosts reset a plug-in, e.g. before an export) forgets
// the audio before: the next render equals a fresh instance's.
TEST_F(Vst3Host, ActivatingAgainForgetsTheAudioBefore) {
  const Channels in = Signal(2, 48000);
  Instance fresh(TheModule());
  ASSERT_EQ(fresh.Start(2, 48000, 512), V3_OK);
  Send(fresh, kHostSettings);
  const Channels expected = Render(fresh, in, 512);
  Instance used(TheModule());
  ASSERT_EQ(used.Start(2, 48000, 512), V3_OK);
  Send(used, kHostSettings);
  Render(used, in, 512);
  used.Stop();
  ASSERT_EQ(used.Start(2, 48000, 512), V3_OK);
  EXPECT_TRUE(Render(used, in, 512) == expected);
}

// The host's bypass is the footswitch: bypassed, the input comes out unchanged.
TEST_F(Vst3Host, TheHostsBypassIsTheFootswitch) {
  Instance plug(TheModule());
  ASSERT_EQ(plug.Start(2, 48000, 512), V3_OK);
  Send(plug, {{kGain, 1.0}, {kBypass, 1.0}});
  const Channels in = Signal(2, 48000);
  EXPECT_TRUE(Render(plug, in, 512) == in);
  v3_param_info info{};
  ASSERT_EQ(v3_cpp_obj(plug.controller)->get_parameter_info(plug.controller, kBypass, &info), V3_OK);
  EXPECT_TRUE(info.flags & V3_PARAM_IS_BYPASS);
}

std::string Utf8(const int16_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

// Titles are the panel's words; steps, lists, bypass flag, and texts both ways.
TEST_F(Vst3Host, ParametersCarryThePanelsWordsStepsAndTexts) {
  Instance plug(TheModule());
  ASSERT_TRUE(plug.Ok());
  v3_edit_controller** c = plug.controller;
  struct Expect {
    v3_param_id id;
    const char* title;
    int32_t steps;
    bool list;
    double normalized;
    const char* text;
  };
  const Expect table[] = {
      {kGain, "Drive", 0, false, 0.5, "2.5"},          {kModel, "Model", 4, true, 0.75, "MOSSEL"},
      {kTone, "Pre-tone", 0, false, 0.25, "2.5"},      {kBass, "Bass", 0, false, 1.0, "10.0"},
      {kTreble, "Treble", 0, false, 0.0, "0.0"},       {kOut, "Output", 0, false, 0.5, "5.0"},
      {kBypass, "Footswitch", 1, false, 1.0, "off"},   {kOversamplingId, "Oversampling", 3, true, 2.0 / 3, "4x"},
  };
  ASSERT_EQ(v3_cpp_obj(c)->get_parameter_count(c), static_cast<int32_t>(std::size(table)));
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(table)); ++i) {
    const Expect& e = table[i];
    v3_param_info info{};
    ASSERT_EQ(v3_cpp_obj(c)->get_parameter_info(c, i, &info), V3_OK);
    EXPECT_EQ(info.param_id, e.id);
    EXPECT_EQ(Utf8(info.title), e.title);
    EXPECT_EQ(info.step_count, e.steps) << e.title;
    EXPECT_EQ((info.flags & V3_PARAM_IS_LIST) != 0, e.list) << e.title;
    v3_str_128 text{};
    ASSERT_EQ(v3_cpp_obj(c)->get_parameter_string_for_value(c, e.id, e.normalized, text), V3_OK);
    EXPECT_EQ(Utf8(text), e.text) << e.title;
    double back = -1.0;
    ASSERT_EQ(v3_cpp_obj(c)->get_parameter_value_for_string(c, e.id, text, &back), V3_OK);
    EXPECT_DOUBLE_EQ(back, e.normalized) << e.title;
  }
  // The defaults as the table gives them (Drive 1 is sqrt(1/10) on its square-law curve).
  v3_param_info info{};
  v3_cpp_obj(c)->get_parameter_info(c, kTone, &info);
  EXPECT_DOUBLE_EQ(info.default_normalised_value, 0.7);
  v3_cpp_obj(c)->get_parameter_info(c, kBypass, &info);
  EXPECT_EQ(info.default_normalised_value, 0.0);  // in circuit: not bypassed
  int16_t word[] = {'k', 'R', 'e', 'V', 'o', 0};
  double krevo = 0.0;
  EXPECT_EQ(v3_cpp_obj(c)->get_parameter_value_for_string(c, kModel, word, &krevo), V3_OK);
  EXPECT_EQ(krevo, 1.0);
}

// The plug-in class's chunk for the settings above.
std::vector<uint8_t> ChunkOf(const std::vector<HostValue>& values) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  for (const HostValue& v : values) plug->SetParameterValue(static_cast<int>(v.id), v.normalized, kHost);
  IByteChunk chunk;
  plug->SerializeState(chunk);
  return {chunk.GetData(), chunk.GetData() + chunk.Size()};
}

TEST_F(Vst3Host, StateIsTheChunkBothWaysAndTheControllerFollowsIt) {
  Instance first(TheModule());
  ASSERT_EQ(first.Start(2, 48000, 512), V3_OK);
  Send(first, kHostSettings);
  const std::vector<uint8_t> state = first.State();
  EXPECT_EQ(state.size(), 68u);
  EXPECT_EQ(state, ChunkOf(kHostSettings));

  Instance second(TheModule());
  ASSERT_EQ(second.SetState(state), V3_OK);
  EXPECT_EQ(second.State(), state);
  vst3_test::Stream stream(state);
  ASSERT_EQ(v3_cpp_obj(second.controller)->set_component_state(second.controller, stream.Handle()),
            V3_OK);
  for (const HostValue& v : kHostSettings)
    EXPECT_EQ(v3_cpp_obj(second.controller)->get_parameter_normalised(second.controller, v.id),
              v.normalized)
        << v.id;
}

// Settings saved by `grindl render --save-state` load as a state with the sound of that render;
// the state a host saved, written to a file, loads into `grindl render --state` with the sound the
// host played.
TEST_F(Vst3Host, StatesTravelBetweenTheHostAndGrindlRender) {
  TempDir dir("grindl-vst3-state");
  const Channels in = Signal(2, 48000);
  const Channels expected = GrindlRender(in, 48000, kRenderOptions, dir.File("saved.settings"));
  ASSERT_FALSE(expected.empty());
  std::ifstream file(dir.File("saved.settings"), std::ios::binary);
  const SettingsParseResult saved =
      ParseSettings(std::string{std::istreambuf_iterator<char>(file), {}});
  ASSERT_TRUE(saved.ok) << saved.error;
  Instance plug(TheModule());
  ASSERT_EQ(plug.SetState({saved.chunk.GetData(), saved.chunk.GetData() + saved.chunk.Size()}),
            V3_OK);
  ASSERT_EQ(plug.Start(2, 48000, 512), V3_OK);
  EXPECT_TRUE(Render(plug, in, 512) == expected);

  Instance host(TheModule());
  ASSERT_EQ(host.Start(2, 48000, 512), V3_OK);
  Send(host, {{kModel, 1.0}, {kTreble, 0.25}, {kGain, 0.5}});
  const Channels played = Render(host, in, 512);
  const std::vector<uint8_t> state = host.State();
  std::ofstream(dir.File("host.state"), std::ios::binary)
      .write(reinterpret_cast<const char*>(state.data()),
             static_cast<std::streamsize>(state.size()));
  EXPECT_TRUE(GrindlRender(in, 48000, {"--state", dir.File("host.state")}) == played);
}

// The latency reported is the oversampler's at each factor; the controller asks the host to
// restart for it whenever a new factor changes it.
TEST_F(Vst3Host, LatencyIsTheOversamplersAndAChangeRestarts) {
  Instance plug(TheModule());
  ASSERT_EQ(plug.Start(2, 48000, 512), V3_OK);
  v3_edit_controller** c = plug.controller;
  const int factors[] = {1, 2, 4, 8};
  int previous = OversampledClipLatencyFrames(1);
  EXPECT_EQ(plug.Latency(), 0u);
  for (int i = 0; i < 4; ++i) {
    const double normalized = i / 3.0;
    Send(plug, {{kOversamplingId, normalized}});
    const int expected = OversampledClipLatencyFrames(factors[i]);
    EXPECT_EQ(plug.Latency(), static_cast<uint32_t>(expected)) << factors[i] << "x";
    plug.handler.restarts.clear();
    ASSERT_EQ(v3_cpp_obj(c)->set_parameter_normalised(c, kOversamplingId, normalized), V3_OK);
    if (expected != previous)
      EXPECT_EQ(plug.handler.restarts, std::vector<int32_t>{V3_RESTART_LATENCY_CHANGED});
    else
      EXPECT_TRUE(plug.handler.restarts.empty());
    previous = expected;
  }
  EXPECT_GT(previous, 0);
}

// Host mistakes: each leaves the instance running; the settings and the render after it must
// sound as without it. Values it sends go to parameters the settings leave alone.
struct Mistake {
  const char* name;
  std::function<void(Instance&)> make;
};
void PrintTo(const Mistake& m, std::ostream* os) {
  *os << m.name;
}

std::vector<uint8_t> Bytes(size_t n, uint8_t value) {
  return std::vector<uint8_t>(n, value);
}

void ExpectRefused(Instance& plug, const std::vector<uint8_t>& bytes) {
  EXPECT_NE(plug.SetState(bytes), V3_OK);
  vst3_test::Stream stream(bytes);
  EXPECT_NE(v3_cpp_obj(plug.controller)->set_component_state(plug.controller, stream.Handle()),
            V3_OK);
}

const Mistake kMistakes[] = {
    {"ProcessBeforeActivation",
     [](Instance& p) {
       p.Stop();
       std::vector<float> a(64, 0.5f), b(64, 0.5f);
       Changes changes;
       changes.Add(kOut, 0, 0.0);
       EXPECT_NE(p.Process({a.data(), b.data()}, {a.data(), b.data()}, 64, &changes), V3_OK);
       EXPECT_EQ(a, std::vector<float>(64, 0.0f));  // silence, not the input
       EXPECT_EQ(p.Start(2, 48000, 512), V3_OK);
     }},
    {"ShortState", [](Instance& p) { ExpectRefused(p, Bytes(10, 0)); }},
    {"EmptyState", [](Instance& p) { ExpectRefused(p, {}); }},
    {"ForeignStateOfTheRightLength", [](Instance& p) { ExpectRefused(p, Bytes(68, 0xFF)); }},
    {"StateWithValuesThatAreNoNumbers",
     [](Instance& p) {
       std::vector<uint8_t> state = Bytes(12, 0);  // no editor size remembered
       const std::vector<uint8_t> nan = Bytes(56, 0xFF);
       state.insert(state.end(), nan.begin(), nan.end());
       ExpectRefused(p, state);
     }},
    {"LongerState",
     [](Instance& p) {
       std::vector<uint8_t> state = p.State();
       state.push_back(0);
       ExpectRefused(p, state);
     }},
    {"NoStream",
     [](Instance& p) {
       EXPECT_NE(v3_cpp_obj(p.component)->set_state(p.component, nullptr), V3_OK);
       EXPECT_NE(v3_cpp_obj(p.component)->get_state(p.component, nullptr), V3_OK);
     }},
    {"UnknownParameterIds", [](Instance& p) { Send(p, {{55, 0.3}, {1000000, 1.0}, {kNumParams, 0.2}}); }},
    {"NotANumber", [](Instance& p) { Send(p, {{kOut, std::nan("")}, {kTreble, INFINITY}, {kBypass, std::nan("")}}); }},
    {"OutOfRange", [](Instance& p) { Send(p, {{kOut, 2.0}, {kTreble, -1.0}, {kBypass, 1.5}, {kOversamplingId, 7.0}}); }},
    {"ZeroFrameBlock", [](Instance& p) { EXPECT_EQ(p.Process({}, {}, 0), V3_OK); }},
    {"NegativeFrames", [](Instance& p) { EXPECT_NE(p.Process({}, {}, -5), V3_OK); }},
    {"NoProcessData",
     [](Instance& p) { EXPECT_NE(v3_cpp_obj(p.processor)->process(p.processor, nullptr), V3_OK); }},
    {"UnsupportedRates",
     [](Instance& p) {
       p.Stop();
       for (const double rate : {0.0, -48000.0, std::nan(""), 500.0, 1e7}) {
         v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, 512, rate};
         EXPECT_NE(v3_cpp_obj(p.processor)->setup_processing(p.processor, &setup), V3_OK) << rate;
         EXPECT_NE(v3_cpp_obj(p.component)->set_active(p.component, true), V3_OK) << rate;
       }
       v3_process_setup odd{V3_REALTIME, 7, 512, 48000};
       EXPECT_NE(v3_cpp_obj(p.processor)->setup_processing(p.processor, &odd), V3_OK);
       EXPECT_EQ(p.Start(2, 48000, 512), V3_OK);
     }},
    {"UnsupportedBuses",
     [](Instance& p) {
       v3_speaker_arrangement surround = 0x3F;
       EXPECT_NE(v3_cpp_obj(p.processor)->set_bus_arrangements(p.processor, &surround, 1, &surround, 1),
                 V3_OK);
       v3_bus_info info{};
       EXPECT_EQ(v3_cpp_obj(p.component)->get_bus_info(p.component, V3_AUDIO, V3_OUTPUT, 0, &info), V3_OK);
       EXPECT_EQ(info.channel_count, 2);
       EXPECT_NE(v3_cpp_obj(p.component)->get_bus_info(p.component, V3_AUDIO, V3_OUTPUT, 1, &info), V3_OK);
       EXPECT_NE(v3_cpp_obj(p.component)->get_bus_info(p.component, V3_EVENT, V3_INPUT, 0, &info), V3_OK);
     }},
    {"ControllerCalledWithUnknownIdsAndValues",
     [](Instance& p) {
       v3_edit_controller** c = p.controller;
       EXPECT_NE(v3_cpp_obj(c)->set_parameter_normalised(c, 55, 0.5), V3_OK);
       EXPECT_NE(v3_cpp_obj(c)->set_parameter_normalised(c, kOut, std::nan("")), V3_OK);
       EXPECT_NE(v3_cpp_obj(c)->set_parameter_normalised(c, kOut, 3.0), V3_OK);
       v3_param_info info{};
       EXPECT_NE(v3_cpp_obj(c)->get_parameter_info(c, 99, &info), V3_OK);
       EXPECT_NE(v3_cpp_obj(c)->get_parameter_info(c, -1, &info), V3_OK);
       v3_str_128 text{};
       EXPECT_NE(v3_cpp_obj(c)->get_parameter_string_for_value(c, 55, 0.5, text), V3_OK);
       EXPECT_NE(v3_cpp_obj(c)->get_parameter_string_for_value(c, kGain, std::nan(""), text), V3_OK);
       int16_t bogus[] = {'l', 'o', 'u', 'd', 0};
       double value = 0.0;
       EXPECT_NE(v3_cpp_obj(c)->get_parameter_value_for_string(c, kModel, bogus, &value), V3_OK);
       EXPECT_EQ(v3_cpp_obj(c)->normalised_parameter_to_plain(c, 55, 0.5), 0.0);
     }},
    {"ViewAskedForAPlatformItDoesNotHave",
     [](Instance& p) {
       v3_edit_controller** c = p.controller;
       EXPECT_EQ(v3_cpp_obj(c)->create_view(c, "something else"), nullptr);
       v3_plugin_view** view = v3_cpp_obj(c)->create_view(c, "editor");
       ASSERT_NE(view, nullptr);
       EXPECT_EQ(v3_cpp_obj(view)->is_platform_type_supported(view, "HWND"), V3_FALSE);
       EXPECT_EQ(v3_cpp_obj(view)->is_platform_type_supported(view, "NSView"), V3_FALSE);
       int notAWindow = 0;
       EXPECT_NE(v3_cpp_obj(view)->attached(view, &notAWindow, "HWND"), V3_OK);
       EXPECT_NE(v3_cpp_obj(view)->attached(view, nullptr, "X11EmbedWindowID"), V3_OK);
       EXPECT_EQ(v3_cpp_obj(view)->removed(view), V3_OK);
       v3_cpp_obj_unref(view);
     }},
};

class Vst3Mistakes : public Vst3Host, public ::testing::WithParamInterface<Mistake> {};

TEST_P(Vst3Mistakes, GetAnErrorOrNothingAndTheSoundStays) {
  const Channels in = Signal(2, 48000);
  auto run = [&](const Mistake* mistake) {
    Instance plug(TheModule());
    EXPECT_TRUE(plug.Ok());
    EXPECT_EQ(plug.Start(2, 48000, 512), V3_OK);
    if (mistake) mistake->make(plug);
    Send(plug, kHostSettings);
    return Render(plug, in, 512);
  };
  const Channels expected = run(nullptr);
  EXPECT_TRUE(run(&GetParam()) == expected) << "the sound changed after " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, Vst3Mistakes, ::testing::ValuesIn(kMistakes),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
