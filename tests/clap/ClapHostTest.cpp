// Grindl.clap in a small host of the tests' own (ClapTestHost.h): what it declares, its sound
// against `grindl render` at several rates, block lengths and channel counts, parameter changes
// at their frames inside blocks, the state chunk, the latency of the oversampling factor, and a
// table of host mistakes that must get the error result or change nothing.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "dsp/Oversampler.h"
#include "framework/IByteChunk.h"
#include "plugin/Grindl.h"
#include "tests/clap/ClapTestHost.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"

namespace {

using clap_test::Change;
using clap_test::Channels;
using clap_test::Host;
using clap_test::Module;
using clap_test::Sent;

constexpr double kTimeLimit = 60.0;  // seconds for any one render
// The oversampling setting is listed at index kNumParams but answers to this separate id. Tests
// that walk the list by index and tests that address a parameter by id must not mix the two.
constexpr clap_id kOversamplingId = Host::kOversamplingId;

// Half a second of a decaying, wobbling tone, a different pitch per channel.
Channels Signal(int channels, double rate) {
  // Half a second is 22050 frames at 44100 and 24000 at 48000. The change frames used further
  // down, the last at 20000, must stay inside this length.
  const auto frames = static_cast<size_t>(rate / 2);
  Channels in(static_cast<size_t>(channels), std::vector<float>(frames));
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    // Channel 0 sounds at 82.4 Hz and channel 1 at 109.9 Hz, so swapped or duplicated channels
    // cannot compare equal. The decay takes the level to about 37% by the end, and the wobble
    // scales it between 0.7 and 1.3.
    for (size_t c = 0; c < in.size(); ++c)
      in[c][i] = static_cast<float>(0.8 * std::exp(-2.0 * t) *
                                    std::sin(2.0 * M_PI * (82.4 + 27.5 * c) * t) *
                                    (1.0 + 0.3 * std::sin(2.0 * M_PI * 3.0 * t)));
  }
  return in;
}

// Returns void because a fatal gtest assertion needs that. A failed open ends only this function,
// and the caller carries on. `in` needs at least one channel, and its channels must be equally
// long, since the first one's length is used for all.
void WriteWav(const std::string& path, const Channels& in, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(in.size());
  // Float samples go into the file unrounded, which the bit-for-bit comparisons depend on.
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> frames;
  // libsndfile takes interleaved frames: all channels of frame 0, then all of frame 1, and so on.
  for (size_t i = 0; i < in[0].size(); ++i)
    for (const auto& channel : in) frames.push_back(channel[i]);
  sf_writef_float(file, frames.data(), static_cast<sf_count_t>(in[0].size()));
  sf_close(file);
}

// Gives an empty result when the file cannot be opened, so callers check the channel count before
// they compare sound.
Channels ReadWav(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  Channels out(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
  // Undoes the interleaving: in a stereo file, channel 1 of frame 3 is at 3 * 2 + 1 = 7.
  for (size_t i = 0; i < out[0].size(); ++i)
    for (size_t c = 0; c < out.size(); ++c) out[c][i] = frames[i * out.size() + c];
  return out;
}

// The option `grindl render` takes for a parameter: "--" and its declared name in lower case.
std::string RenderOption(int paramIdx) {
  std::string option = std::string("--") + ParamRowOf(paramIdx).name;
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF, and plain char may be signed.
  for (char& ch : option) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return option;
}

std::string Number(double value) {
  // Seventeen significant digits bring a double back exactly when it is parsed: 3.3 goes out as
  // 3.2999999999999998. With fewer digits the command line could render a slightly different
  // setting than the host was given. The longest such text, 24 characters, fits the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// `grindl render` of `in` with these parameter values (and any further options).
Channels GrindlRender(const Channels& in, int rate, const std::vector<Change>& settings,
                      const std::vector<std::string>& more = {}) {
  TempDir dir("grindl-clap");
  WriteWav(dir.File("in.wav"), in, rate);
  // Float output again, so that nothing is quantised on the way back from the command line.
  std::vector<std::string> argv{GRINDL_CLI, "render", "-q", dir.File("in.wav"),
                                dir.File("out.wav"), "--format", "float"};
  // Only id and value are passed on. The frame of a change is ignored, so a setting holds for the
  // whole render.
  for (const Change& s : settings)
    argv.insert(argv.end(), {RenderOption(static_cast<int>(s.id)), Number(s.value)});
  argv.insert(argv.end(), more.begin(), more.end());
  // A failed or timed-out run becomes an empty result, which the callers' channel count checks
  // turn into a test failure.
  if (RunProgram(argv, {}, kTimeLimit) != 0) return {};
  return ReadWav(dir.File("out.wav"));
}

// The module is a member of the fixture, while hosts are locals of the test bodies. Every host is
// therefore gone before the module is destroyed, and that order has to stay: a plug-in instance
// runs code from its module.
class ClapTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body, so the tests can use the factory
  // without checking it again.
  void SetUp() override { ASSERT_NE(mModule.Factory(), nullptr) << mModule.Error(); }
  Module mModule;
};

// --- What the plug-in declares ---------------------------------------------------------------

TEST_F(ClapTest, OnePluginWithItsIdNameVendorAndFeatures) {
  const clap_plugin_factory_t& factory = *mModule.Factory();
  ASSERT_EQ(factory.get_plugin_count(&factory), 1u);
  // With a count of 1, index 1 is the first one past the end and must give null.
  EXPECT_EQ(factory.get_plugin_descriptor(&factory, 1), nullptr);
  const clap_plugin_descriptor_t* d = factory.get_plugin_descriptor(&factory, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->id, "com.quarnel.grindl");
  EXPECT_STREQ(d->name, "Grindl");
  EXPECT_STREQ(d->vendor, "Quarnel");
  std::vector<std::string> features;
  // The feature list has no length; it ends at a null pointer.
  for (const char** f = d->features; f && *f; ++f) features.emplace_back(*f);
  EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "distortion", "stereo", "mono"}));

  Host host(mModule);
  ASSERT_TRUE(host.Load());
  for (bool input : {true, false}) {
    ASSERT_EQ(host.ports->count(host.plugin, input), 1u);
    clap_audio_port_info_t info{};
    ASSERT_TRUE(host.ports->get(host.plugin, 0, input, &info));
    EXPECT_EQ(info.channel_count, 2u);
    EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
    EXPECT_TRUE(info.flags & CLAP_AUDIO_PORT_IS_MAIN);
    // One port each way means that index 1 must be refused.
    EXPECT_FALSE(host.ports->get(host.plugin, 1, input, &info));
  }
}

// The seven parameters with the panel's words, ranges and defaults from the parameter table, then
// the oversampling factor as a stepped setting that hosts do not automate.
TEST_F(ClapTest, TheParametersCarryThePanelsWordsAndTheOversamplingSetting) {
  Host host(mModule);
  ASSERT_TRUE(host.Load());
  ASSERT_EQ(host.params->count(host.plugin), static_cast<uint32_t>(kNumParams + 1));
  // The order is that of the parameter indices. These are the words a host shows; the names in the
  // parameter table, which RenderOption turns into command line options, are a separate set.
  const char* names[] = {"Drive", "Model", "Pre-tone", "Bass", "Treble", "Output", "Footswitch"};
  for (int i = 0; i < kNumParams; ++i) {
    clap_param_info_t info{};
    ASSERT_TRUE(host.params->get_info(host.plugin, static_cast<uint32_t>(i), &info));
    const ParamRow& row = ParamRowOf(i);
    // For the plug-in's own parameters id and index are the same number, which is why kGain and
    // the others can be passed straight to the host calls as ids.
    EXPECT_EQ(info.id, static_cast<clap_id>(i));
    EXPECT_STREQ(info.name, names[i]);
    EXPECT_EQ(info.min_value, row.minValue);
    EXPECT_EQ(info.max_value, row.maxValue);
    EXPECT_EQ(info.default_value, row.defaultValue);
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, row.IsInteger()) << names[i];
    EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE);
    double value = -1.0;
    ASSERT_TRUE(host.params->get_value(host.plugin, info.id, &value));
    EXPECT_EQ(value, row.defaultValue);
  }
  clap_param_info_t info{};
  ASSERT_TRUE(host.params->get_info(host.plugin, kNumParams, &info));
  EXPECT_EQ(info.id, kOversamplingId);
  EXPECT_STREQ(info.name, "Oversampling");
  EXPECT_EQ(info.min_value, 0.0);
  EXPECT_EQ(info.max_value, 3.0);  // 1x, 2x, 4x, 8x
  EXPECT_EQ(info.default_value, 0.0);
  // Compares the whole flag word rather than one bit, so an automatable flag, or any other added
  // later, fails here.
  EXPECT_EQ(info.flags, static_cast<uint32_t>(CLAP_PARAM_IS_STEPPED));
  // Starting from -1 tells a written 0 from a value that was never filled in.
  double value = -1.0;
  ASSERT_TRUE(host.params->get_value(host.plugin, kOversamplingId, &value));
  EXPECT_EQ(value, 0.0);
}

// One value with the text shown for it, and one text a user might type with the value it must
// give. The typed text need not belong to the shown value.
struct TextCase {
  int param;
  double value;
  const char* shown;    // value_to_text
  const char* typed;    // a user's text for text_to_value
  double typedValue;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << (c.param < kNumParams ? ParamTitle(c.param) : std::string("Oversampling")) << " "
      << c.value;
}

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the one ClapTest already has.
class ClapTextTest : public ClapTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ClapTextTest, ValuesAndTextsBothWays) {
  const TextCase& c = GetParam();
  Host host(mModule);
  ASSERT_TRUE(host.Load());
  const auto id = static_cast<clap_id>(c.param);
  char text[64] = "";
  ASSERT_TRUE(host.params->value_to_text(host.plugin, id, c.value, text, sizeof text));
  EXPECT_STREQ(text, c.shown);
  double back = -1.0;
  // Feeds the plug-in's own text back in, so what it shows must also be something it can read.
  ASSERT_TRUE(host.params->text_to_value(host.plugin, id, text, &back));
  EXPECT_EQ(back, c.value) << "the shown text reads back as another value";
  ASSERT_TRUE(host.params->text_to_value(host.plugin, id, c.typed, &back));
  EXPECT_EQ(back, c.typedValue);
}

// The typed texts cover spaces, letter case and limits: "12" is held to 10 and "-3" to 0. A bare
// number means different things: for the model "2" is position 2, while for oversampling " 2 " is
// the factor 2x, which is position 1, just as "8X" is position 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClapTextTest,
    ::testing::Values(TextCase{kGain, 6.5, "6.5", " 7.25 ", 7.25},
                      TextCase{kModel, 3.0, "MOSSEL", "krevo", 4.0},
                      TextCase{kModel, 0.0, "TAVIK", "2", 2.0},
                      TextCase{kTone, 10.0, "10.0", "12", 10.0},
                      TextCase{kOut, 0.0, "0.0", "-3", 0.0},
                      TextCase{kBypass, 0.0, "off", "ON", 1.0},
                      TextCase{kBypass, 1.0, "on", "0", 0.0},
                      TextCase{kOversamplingId, 2.0, "4x", "8X", 3.0},
                      TextCase{kOversamplingId, 0.0, "1x", " 2 ", 1.0}));

TEST_F(ClapTest, TextsThatNameNoValueAreRefused) {
  Host host(mModule);
  ASSERT_TRUE(host.Load());
  double value = -1.0;
  // These are refused, not limited as "12" is: no text, no number, a number with something after
  // it, and texts that give no finite value. 1e999 is too large for a double.
  for (const char* text : {"", "loud", "6.5dB", "nan", "inf", "1e999"})
    EXPECT_FALSE(host.params->text_to_value(host.plugin, kGain, text, &value)) << text;
  EXPECT_FALSE(host.params->text_to_value(host.plugin, kModel, "FUZZ", &value));
  char text[8] = "x";
  // NaN is no value to show, and a buffer of size 0 has no room even for the terminator; both
  // calls must report failure.
  EXPECT_FALSE(host.params->value_to_text(host.plugin, kGain, std::nan(""), text, sizeof text));
  EXPECT_FALSE(host.params->value_to_text(host.plugin, kGain, 1.0, text, 0));
  // Cut to the buffer, terminated.
  ASSERT_TRUE(host.params->value_to_text(host.plugin, kModel, 2.0, text, 4));
  // Four bytes hold three letters and the terminating null.
  EXPECT_STREQ(text, "HAL");
}

// --- Sound ------------------------------------------------------------------------------------

struct RenderCase {
  // Also becomes the test's name, so it may hold only letters, digits and underscores and must be
  // unique in the list.
  const char* name;
  int rate;
  int channels;
  // Block lengths for Host::Run. None may exceed the 4096 frames the plug-in is activated with.
  std::vector<uint32_t> blocks;
  std::vector<Change> settings;
};
void PrintTo(const RenderCase& c, std::ostream* os) {
  *os << c.name;
}

class ClapRenderTest : public ClapTest, public ::testing::WithParamInterface<RenderCase> {};

// Settings given before activation (params.flush, as a host restoring a project does); the output
// equals `grindl render` with the same values bit for bit.
TEST_P(ClapRenderTest, EqualsGrindlRender) {
  const RenderCase& c = GetParam();
  const Channels in = Signal(c.channels, c.rate);
  const Channels expected = GrindlRender(in, c.rate, c.settings);
  // Stops here if the command line render failed, since an empty result would otherwise be
  // reported as a difference in sound.
  ASSERT_EQ(expected.size(), in.size());
  Host host(mModule);
  ASSERT_TRUE(host.Load());
  host.Flush(c.settings);
  // The two last arguments are the smallest and largest block the host promises to send.
  ASSERT_TRUE(host.plugin->activate(host.plugin, c.rate, 1, 4096));
  ASSERT_TRUE(host.plugin->start_processing(host.plugin));
  int errors = 0;
  const Channels got = host.Run(in, c.blocks, {}, &errors);
  EXPECT_EQ(errors, 0);
  // Exact equality of every float, with no tolerance. Comparing inside EXPECT_TRUE keeps a failure
  // from printing the sample vectors.
  EXPECT_TRUE(got == expected) << "differs from grindl render";
}

// The block lists mix single frames, odd lengths and the full 4096, so a result that depends on
// where blocks begin shows up. The bypassed case has the gain at 10, so any processing that leaks
// through is far from the expected output.
INSTANTIATE_TEST_SUITE_P(
    Settings, ClapRenderTest,
    ::testing::Values(
        RenderCase{"Stereo44100Defaults", 44100, 2, {512}, {}},
        RenderCase{"Stereo48000Mossel", 48000, 2, {64, 1000, 7},
                   {{0, kModel, 3}, {0, kGain, 6}, {0, kBass, 3.3}, {0, kTreble, 8}}},
        RenderCase{"Mono48000Krevo", 48000, 1, {4096},
                   {{0, kModel, 4}, {0, kGain, 9.7}, {0, kTone, 2.2}, {0, kOut, 4.1}}},
        RenderCase{"Stereo96000Halverdun", 96000, 2, {1, 255, 2048},
                   {{0, kModel, 2}, {0, kGain, 7.5}}},
        RenderCase{"Mono96000Bypassed", 96000, 1, {333}, {{0, kBypass, 0}, {0, kGain, 10}}}),
    [](const auto& param) { return std::string(param.param.name); });

// The plug-in class driven directly with the host's pieces: each change applied between the
// frames before it and the frames from it on.
Channels DirectWithChanges(const Channels& in, double rate, std::vector<Change> changes) {
  // Uses no CLAP code at all, so it can serve as a reference for how the plug-in's CLAP side
  // splits blocks at events. No change may lie past the end of `in`, or the buffers would be
  // overrun.
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->Prepare(rate);
  Channels out(in.size(), std::vector<float>(in[0].size()));
  // The sort must be stable: changes at the same frame keep the order they were given in, as two
  // at frame 1000 do in the test below.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Change& a, const Change& b) { return a.frame < b.frame; });
  // An end marker at the last frame makes the loop render what follows the final change. Its
  // invalid id means that no parameter is set.
  changes.push_back({in[0].size(), CLAP_INVALID_ID, 0.0});
  size_t done = 0;
  for (const Change& c : changes) {
    // With changes at 1000, 1000 and 5123, the first renders frames 0 to 999, the second renders
    // nothing because `done` is already 1000, and the third renders 4123 frames from 1000 on.
    if (c.frame > done) {
      std::vector<const float*> ins;
      std::vector<float*> outs;
      for (size_t ch = 0; ch < in.size(); ++ch) {
        ins.push_back(in[ch].data() + done);
        outs.push_back(out[ch].data() + done);
      }
      plug->ProcessBuffers(ins.data(), static_cast<int>(in.size()), outs.data(),
                           static_cast<int>(in.size()), static_cast<int>(c.frame - done));
      done = c.frame;
    }
    if (c.id != CLAP_INVALID_ID) plug->SetParameterValueInUnits(static_cast<int>(c.id), c.value);
  }
  return out;
}

// Changes inside blocks act from their own frame: one frame earlier sounds different.
TEST_F(ClapTest, ParameterChangesActAtTheirFrameInsideBlocks) {
  const double rate = 48000;
  const Channels in = Signal(2, rate);
  // Picked to fall inside blocks: with blocks of 512, frame 1000 is offset 488 of the second one.
  // Two changes share a frame, two are a single frame apart, and the footswitch goes off and on
  // again.
  const std::vector<Change> changes{{1000, kGain, 8.0},  {1000, kModel, 4},
                                    {5123, kBass, 1.5},  {9000, kTreble, 2.0},
                                    {9001, kOut, 8.5},   {15000, kBypass, 0},
                                    {17777, kBypass, 1}, {20000, kTone, 0.5}};
  // One reference serves all the block lists, so the sound must not depend on how the host cuts
  // the signal.
  const Channels expected = DirectWithChanges(in, rate, changes);
  for (const std::vector<uint32_t>& blocks :
       {std::vector<uint32_t>{512}, {300, 77, 1024}, {4096}}) {
    Host host(mModule);
    ASSERT_TRUE(host.Load());
    ASSERT_TRUE(host.plugin->activate(host.plugin, rate, 1, 4096));
    EXPECT_TRUE(host.Run(in, blocks, changes) == expected) << "blocks of " << blocks[0];
  }
  std::vector<Change> early = changes;
  // Moves BASS from frame 5123 to 5122. If that could not be heard, the comparisons above would
  // also pass with changes applied a frame off, and would prove nothing about timing.
  early[2].frame -= 1;
  EXPECT_FALSE(DirectWithChanges(in, rate, early) == expected) << "one frame makes no difference";
}

// --- State ------------------------------------------------------------------------------------

std::vector<uint8_t> ChunkOf(const std::vector<Change>& settings) {
  // Builds the state from the plug-in class itself, so what the CLAP side saves is compared with
  // bytes that did not pass through it.
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  for (const Change& s : settings)
    plug->SetParameterValueInUnits(static_cast<int>(s.id), s.value);
  IByteChunk chunk;
  plug->SerializeState(chunk);
  // The two pointers select the vector's range constructor, which copies the bytes before `chunk`
  // is destroyed.
  return {chunk.GetData(), chunk.GetData() + chunk.Size()};
}

// Names only four of the parameters. On a fresh instance the others are at their defaults, but on
// a used one they keep what was set before, so this list alone does not fix the whole sound there.
const std::vector<Change> kMossel{{0, kModel, 3}, {0, kGain, 6.4}, {0, kBass, 3.3}, {0, kBypass, 1}};

// The state is the plug-in's 68-byte chunk; loaded into a fresh instance it is saved back byte
// for byte and sounds the same; `grindl render --state` reads it as the same sound.
TEST_F(ClapTest, TheStateIsTheChunkAndCarriesTheSound) {
  const double rate = 48000;
  const Channels in = Signal(2, rate);
  Host first(mModule);
  ASSERT_TRUE(first.Load());
  first.Flush(kMossel);
  const std::vector<uint8_t> saved = first.Save();
  EXPECT_EQ(saved.size(), 68u);
  // Equality with the bare chunk also means that the CLAP side adds no header or length of its
  // own.
  EXPECT_EQ(saved, ChunkOf(kMossel));

  Host second(mModule);
  ASSERT_TRUE(second.Load());
  ASSERT_TRUE(second.LoadState(saved));
  EXPECT_EQ(second.Save(), saved);
  EXPECT_GT(second.valueRescans, 0) << "the host was not told the values changed";
  double model = 0.0;
  ASSERT_TRUE(second.params->get_value(second.plugin, kModel, &model));
  EXPECT_EQ(model, 3.0);
  ASSERT_TRUE(second.plugin->activate(second.plugin, rate, 1, 4096));
  const Channels got = second.Run(in, {512});

  TempDir dir("grindl-clap");
  {
    // The inner scope closes the file, and so flushes it, before `grindl render` opens it.
    std::ofstream file(dir.File("state.bin"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
  }
  // No settings are passed, so the sound can come only from the state file.
  const Channels rendered = GrindlRender(in, static_cast<int>(rate), {}, {"--state", dir.File("state.bin")});
  ASSERT_EQ(rendered.size(), 2u);
  EXPECT_TRUE(got == rendered) << "the loaded state does not sound as grindl render --state";
  // Ties the state to the named options. Without this, the plug-in and the command line could
  // misread the chunk in the same way and still agree.
  EXPECT_TRUE(rendered == GrindlRender(in, static_cast<int>(rate), kMossel));
}

// --- Latency ----------------------------------------------------------------------------------

// Inactive, a factor is taken at once and the host told when the latency changed; active, the
// host is asked to restart and the latency changes only once it has deactivated the plug-in.
TEST_F(ClapTest, TheLatencyIsTheOversamplersAndAChangeAsksForARestart) {
  Host host(mModule);
  ASSERT_TRUE(host.Load());
  EXPECT_EQ(host.latency->get(host.plugin), 0u);
  int changes = 0;
  // The factors are taken in turn on one inactive instance. Each must be in force at once, with
  // the latency that the oversampler itself gives for it.
  for (int factor : Oversampler::kFactors) {
    const uint32_t before = host.latency->get(host.plugin);
    host.SetOversampling(factor);
    EXPECT_EQ(host.Oversampling(), factor);
    const auto latency = static_cast<uint32_t>(Oversampler::latencyFrames(factor));
    EXPECT_EQ(host.latency->get(host.plugin), latency) << "factor " << factor;
    // Counts only real differences: choosing a factor whose latency equals the present one must
    // not notify the host.
    if (latency != before) ++changes;
    EXPECT_EQ(host.latencyChanges, changes);
  }
  EXPECT_EQ(host.restarts, 0);

  ASSERT_TRUE(host.plugin->activate(host.plugin, 48000, 1, 4096));
  // The latency of the last factor the loop set, which must stay in force while the plug-in is
  // active.
  const uint32_t eight = host.latency->get(host.plugin);
  host.SetOversampling(2);
  EXPECT_EQ(host.restarts, 1);
  EXPECT_EQ(host.latency->get(host.plugin), eight) << "the latency changed while active";
  // Deactivation is the moment the waiting factor is taken, and it must bring exactly one more
  // latency notice.
  host.plugin->deactivate(host.plugin);
  EXPECT_EQ(host.latency->get(host.plugin), static_cast<uint32_t>(Oversampler::latencyFrames(2)));
  EXPECT_EQ(host.latencyChanges, changes + 1);
  ASSERT_TRUE(host.plugin->activate(host.plugin, 48000, 1, 4096));
  EXPECT_EQ(host.Oversampling(), 2);
}

// At 4x the output is `grindl render --oversample 4`, later by the latency reported.
TEST_F(ClapTest, TheOutputLagsByTheLatencyReported) {
  const int rate = 48000;
  const Channels in = Signal(2, rate);
  const std::vector<Change> settings{{0, kModel, 4}, {0, kGain, 9}};
  const Channels expected = GrindlRender(in, rate, settings, {"--oversample", "4"});
  ASSERT_EQ(expected.size(), 2u);
  Host host(mModule);
  ASSERT_TRUE(host.Load());
  host.Flush(settings);
  host.SetOversampling(4);
  const uint32_t latency = host.latency->get(host.plugin);
  // With a latency of 0 the shifted comparison below would say nothing about the delay.
  ASSERT_GT(latency, 0u);
  ASSERT_TRUE(host.plugin->activate(host.plugin, rate, 1, 4096));
  Channels padded = in;
  // Silence as long as the latency pushes the delayed tail out. Without it the last frames would
  // never appear, and the comparison would read past the end of `got`.
  for (auto& channel : padded) channel.resize(channel.size() + latency, 0.0f);
  const Channels got = host.Run(padded, {512});
  for (size_t c = 0; c < 2; ++c)
    EXPECT_TRUE(std::equal(expected[c].begin(), expected[c].end(), got[c].begin() + latency))
        << "channel " << c;
}

// --- A host that misbehaves -------------------------------------------------------------------

// A stream whose reads fail.
bool LoadFromFailingStream(const Host& host) {
  // A read result of -1 is how a CLAP stream reports an error, as opposed to 0 for the end of the
  // data. The lambda captures nothing, so it converts to the C function pointer the struct needs.
  clap_istream_t stream{nullptr, [](const clap_istream_t*, void*, uint64_t) { return int64_t{-1}; }};
  return host.state->load(host.plugin, &stream);
}

struct Mistake {
  const char* name;
  // Makes the mistake on a loaded, inactive instance set to kMossel; "" when the plug-in answered
  // as it must, else what went wrong. It leaves the instance inactive.
  std::function<std::string(Host&)> make;
  // False for a mistake whose values are taken (constrained) as they should be.
  bool keepsState = true;
};
void PrintTo(const Mistake& m, std::ostream* os) {
  *os << m.name;
}

// An empty string stands for success, so ClapMistakeTest can compare with "" and print the reason
// when it differs.
std::string Expect(bool ok, const char* what) {
  return ok ? "" : what;
}

const std::vector<Mistake> kMistakes = {
    {"ProcessBeforeActivate",
     [](Host& host) {
       Channels in = Signal(2, 48000);
       int errors = 0;
       // The block carries a gain event as well. Since the state must stay as it was, a failed
       // process call may not apply its events either.
       const Channels out = host.Run(in, {512}, {{0, kGain, 1.0}}, &errors);
       return Expect(errors > 0, "process before activate did not fail");
     }},
    {"ActivateTwice",
     [](Host& host) {
       // Spelled as std::string because all returns of a lambda without a declared return type
       // must have the same type, and Expect returns a std::string.
       if (!host.plugin->activate(host.plugin, 48000, 1, 512)) return std::string("no activation");
       const bool again = host.plugin->activate(host.plugin, 44100, 1, 512);
       host.plugin->deactivate(host.plugin);
       host.plugin->deactivate(host.plugin);  // and a second deactivate is nothing
       return Expect(!again, "a second activate succeeded");
     }},
    {"UnsupportedRates",
     [](Host& host) {
       // NaN is the subtle one: each ordered comparison with it is false, so a check that only
       // asks whether the rate is too low or too high would let it pass.
       for (double rate : {0.0, -48000.0, 1.0, 999.0, 1e7, std::nan(""),
                           std::numeric_limits<double>::infinity()})
         if (host.plugin->activate(host.plugin, rate, 1, 512)) return "activated at " + Number(rate);
       return std::string();
     }},
    {"ShortState",
     [](Host& host) {
       // Gain 10 differs from the 6.4 in kMossel, so a load that reads part of the 60 bytes before
       // failing would show in the saved state.
       std::vector<uint8_t> bytes = ChunkOf({{0, kGain, 10}});
       bytes.resize(60);
       return Expect(!host.LoadState(bytes), "a short state loaded");
     }},
    {"EmptyState", [](Host& host) { return Expect(!host.LoadState({}), "an empty state loaded"); }},
    {"ForeignState",
     [](Host& host) {
       const std::string text = "<?xml version=\"1.0\"?><preset name=\"other\">0.5 0.5</preset>..";
       std::vector<uint8_t> nan = ChunkOf({});
       const double bad = std::nan("");
       // Overwrites bytes 12 to 19 and leaves the length right, so the size alone cannot give the
       // chunk away. memcpy is used because that offset need not be aligned for a double.
       std::memcpy(nan.data() + 12, &bad, sizeof bad);
       std::vector<uint8_t> huge = ChunkOf({});
       const int32_t width = 1 << 30;
       std::memcpy(huge.data(), &width, sizeof width);
       // Every one of these has to fail, and the state comparison afterwards shows that none was
       // taken in part.
       return Expect(!host.LoadState({text.begin(), text.end()}) && !host.LoadState(nan) &&
                         !host.LoadState(huge) && !host.LoadState(std::vector<uint8_t>(100000, 7)) &&
                         !LoadFromFailingStream(host),
                     "a foreign state loaded");
     }},
    {"UnknownParameterIds",
     [](Host& host) {
       // A flush returns nothing, so whether these changes were ignored is seen from the state
       // afterwards. The queries below do have a result and must refuse.
       host.Flush({{0, 7, 3.0}, {0, 1000, 3.0}, {0, CLAP_INVALID_ID, 3.0}});
       clap_param_info_t info{};
       double value = 0.0;
       char text[16];
       // The list holds kNumParams + 1 entries, so this index is the first past its end.
       return Expect(!host.params->get_info(host.plugin, kNumParams + 1, &info) &&
                         !host.params->get_value(host.plugin, 1000, &value) &&
                         !host.params->value_to_text(host.plugin, 7, 1.0, text, sizeof text) &&
                         !host.params->text_to_value(host.plugin, CLAP_INVALID_ID, "1", &value),
                     "an unknown id was answered");
     }},
    {"NotANumberValues",
     [](Host& host) {
       const double inf = std::numeric_limits<double>::infinity();
       host.Flush({{0, kGain, std::nan("")}, {0, kBass, inf}, {0, kModel, -inf}});
       // Nothing can be judged here; the verdict comes from the saved state, which must still be
       // that of kMossel.
       return std::string();
     }},
    {"OutOfRangeValuesThenValidOnes",
     [](Host& host) {
       // Finite values out of range are limited, not ignored as NaN and infinity are, so the state
       // does change and the entry sets keepsState to false.
       host.Flush({{0, kGain, 1e300}, {0, kModel, -7}, {0, kBypass, 0.5}});
       double gain = 0.0;
       host.params->get_value(host.plugin, kGain, &gain);
       return Expect(gain == 10.0, "Drive 1e300 was not taken as 10");
     },
     false},
    {"ZeroFrameBlocks",
     [](Host& host) {
       if (!host.plugin->activate(host.plugin, 48000, 1, 512)) return std::string("no activation");
       // The output starts as a copy of the input, 0.5 in each channel, so any write during the
       // empty block would show.
       Channels in(2, std::vector<float>(1, 0.5f));
       Channels out = in;
       clap_test::Events events;
       // A block without frames can still carry events, and the change must not be lost with it.
       events.Add(0, kTreble, 1.0);
       const clap_process_status status = host.Block(in, out, 0, 0, events);
       host.plugin->deactivate(host.plugin);
       double treble = 0.0;
       host.params->get_value(host.plugin, kTreble, &treble);
       return Expect(status == CLAP_PROCESS_CONTINUE && out == in && treble == 1.0,
                     "a zero-frame block failed, wrote or lost its event");
     },
     false},
    {"MissingOutputBuffers",
     [](Host& host) {
       if (!host.plugin->activate(host.plugin, 48000, 1, 512)) return std::string("no activation");
       // Everything is zero or null: frames are asked for, but there is no output buffer at all.
       // The second attempt has a buffer whose channel pointers are null, and the third has no
       // process struct.
       clap_process_t process{};
       process.frames_count = 64;
       const clap_process_status none = host.plugin->process(host.plugin, &process);
       float* channels[2] = {nullptr, nullptr};
       clap_audio_buffer_t buffer{channels, nullptr, 2, 0, 0};
       process.audio_outputs = &buffer;
       process.audio_outputs_count = 1;
       const clap_process_status nulls = host.plugin->process(host.plugin, &process);
       const clap_process_status noProcess = host.plugin->process(host.plugin, nullptr);
       host.plugin->deactivate(host.plugin);
       return Expect(none == CLAP_PROCESS_ERROR && nulls == CLAP_PROCESS_ERROR &&
                         noProcess == CLAP_PROCESS_ERROR,
                     "processing into no buffers did not fail");
     }},
    {"GuiForAnotherPlatform",
     [](Host& host) {
       // "x11 " with a trailing space checks that the whole name is compared. The cast gives the
       // null entry the same type as the others, which the braced list needs.
       for (const char* api : {CLAP_WINDOW_API_WIN32, CLAP_WINDOW_API_COCOA,
                               CLAP_WINDOW_API_WAYLAND, "x11 ", static_cast<const char*>(nullptr)})
         if (host.gui->is_api_supported(host.plugin, api, false) ||
             host.gui->create(host.plugin, api, false))
           return std::string("took the api ") + (api ? api : "(null)");
       uint32_t w = 0;
       uint32_t h = 0;
       clap_window_t window{CLAP_WINDOW_API_WIN32, {}};
       // Only a non-null pointer to fill the field; it is no window, so the plug-in must turn the
       // parent down by its api name without using the handle.
       window.ptr = &w;
       if (host.gui->create(host.plugin, CLAP_WINDOW_API_X11, true)) return std::string("floating");
       // Before a gui exists these calls must fail, and the destroy after them must do nothing.
       if (host.gui->get_size(host.plugin, &w, &h) || host.gui->set_parent(host.plugin, &window) ||
           host.gui->show(host.plugin))
         return std::string("answered without a gui");
       host.gui->destroy(host.plugin);
       if (!host.gui->create(host.plugin, CLAP_WINDOW_API_X11, false))
         return std::string("no x11 gui");
       // The answer is kept until after destroy, so the gui is closed whichever way it went.
       const bool win32Parent = host.gui->set_parent(host.plugin, &window);
       host.gui->destroy(host.plugin);
       return Expect(!win32Parent, "took a win32 parent for its x11 gui");
     }},
    {"OversamplingPositionsOutOfRange",
     [](Host& host) {
       const double inf = std::numeric_limits<double>::infinity();
       host.Flush({{0, kOversamplingId, -1.0},
                   {0, kOversamplingId, 4.0},
                   {0, kOversamplingId, 99.0},
                   {0, kOversamplingId, std::nan("")},
                   {0, kOversamplingId, inf}});
       // Valid positions are 0 to 3. Unlike Drive, a position outside them is dropped, not
       // limited: otherwise 4 or 99 would have selected 8x and changed the latency.
       return Expect(host.Oversampling() == 1 && host.restarts == 0 && host.latencyChanges == 0,
                     "a position outside the list was taken");
     }},
};

class ClapMistakeTest : public ClapTest, public ::testing::WithParamInterface<Mistake> {};

// After the mistake, the host sets the sound it wants and plays: the plug-in sounds exactly as a
// fresh instance given the same.
TEST_P(ClapMistakeTest, TheErrorResultOrNothingAndTheSoundStays) {
  const double rate = 48000;
  const Channels in = Signal(2, rate);
  // The reference is an instance that saw no mistake, rendered and saved afresh for each case.
  Host clean(mModule);
  ASSERT_TRUE(clean.Load());
  clean.Flush(kMossel);
  ASSERT_TRUE(clean.plugin->activate(clean.plugin, rate, 1, 4096));
  const Channels expected = clean.Run(in, {512});
  const std::vector<uint8_t> state = clean.Save();

  Host host(mModule);
  ASSERT_TRUE(host.Load());
  host.Flush(kMossel);
  EXPECT_EQ(GetParam().make(host), "");
  if (GetParam().keepsState) {
    // Checked before the sound is set again below, which would hide any damage.
    EXPECT_EQ(host.Save(), state) << "the mistake changed the state";
  }
  // The sound the host wants, set again whole.
  std::vector<Change> all;
  // Defaults for all parameters go first and kMossel after them; at the same frame the later value
  // wins. This clears what a mistake may have left in parameters kMossel does not name, such as
  // the treble of 1.0 from the zero-frame block. Oversampling is not reset, so a factor left
  // behind would be heard.
  for (int i = 0; i < kNumParams; ++i) all.push_back({0, static_cast<clap_id>(i), ParamRowOf(i).defaultValue});
  all.insert(all.end(), kMossel.begin(), kMossel.end());
  host.Flush(all);
  ASSERT_TRUE(host.plugin->activate(host.plugin, rate, 1, 4096));
  int errors = 0;
  EXPECT_TRUE(host.Run(in, {512}, {}, &errors) == expected) << "the sound changed";
  EXPECT_EQ(errors, 0);
}

// Without the host's timers nothing could run the panel's window: no gui.
TEST_F(ClapTest, NoGuiWithoutTheHostsTimers) {
  Host host(mModule);
  // Has to be set before Load, so that the plug-in meets a host without timers from the start.
  host.offerTimers = false;
  ASSERT_TRUE(host.Load());
  EXPECT_FALSE(host.gui->create(host.plugin, CLAP_WINDOW_API_X11, false));
}

// ValuesIn copies the list while static objects are being initialised. kMistakes is defined
// earlier in the same file and so is already filled by then; it must stay above this.
INSTANTIATE_TEST_SUITE_P(Mistakes, ClapMistakeTest, ::testing::ValuesIn(kMistakes),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
