// Files rendered through the bundle by real hosts (lv2apply from lilv-utils, lv2file, GStreamer's
// gst-launch-1.0) equal `grindl render` with the same settings bit for bit, in 32-bit float, for
// the stereo and the mono plug-in; lv2file also loads a factory preset by its label, and both set
// the oversample port. The hosts find the bundle in the build tree through LV2_PATH.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlPresets.h"
#include "tests/support/Subprocess.h"
#include "tests/support/DirectRender.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTimeLimit = 60.0;  // seconds for any one render
constexpr int kRate = 48000;

// Two seconds of a plucked-string-like test signal, a different pitch per channel, as float WAV.
void WriteInput(const std::string& path, int channels) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> frames;
  for (int i = 0; i < 2 * kRate; ++i) {
    const double t = static_cast<double>(i) / kRate;
    for (int c = 0; c < channels; ++c)
      frames.push_back(static_cast<float>(0.8 * std::exp(-2.0 * t) *
                                          std::sin(2.0 * M_PI * (82.4 + 27.5 * c) * t) *
                                          (1.0 + 0.3 * std::sin(2.0 * M_PI * 3.0 * t))));
  }
  sf_writef_float(file, frames.data(), 2 * kRate);
  sf_close(file);
}

struct Audio {
  int channels = 0;
  int format = 0;
  std::vector<float> samples;
};

Audio ReadAudio(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  Audio audio{info.channels, info.format,
              std::vector<float>(static_cast<size_t>(info.frames * info.channels))};
  sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return audio;
}

// The hosts' environment: the bundle in the build tree (and, in the sanitizer build, the
// sanitizer runtimes our module needs).
std::vector<std::string> LV2Env() {
  std::vector<std::string> env{"LV2_PATH=" GRINDL_LV2_DIR};
  if (std::string(GRINDL_LV2_HOST_PRELOAD).empty()) return env;
  env.insert(env.end(), {"LD_PRELOAD=" GRINDL_LV2_HOST_PRELOAD, "ASAN_OPTIONS=detect_leaks=0"});
  return env;
}

struct Setting {
  const char* symbol;  // the port's symbol and, unless `option` names another, render's option
  const char* value;
  const char* option = nullptr;
};

struct Case {
  const char* name;
  int channels;
  std::vector<Setting> settings;
};

class HostRenderTest : public ::testing::TestWithParam<Case> {};

TEST_P(HostRenderTest, Lv2applyAndLv2fileEqualGrindlRender) {
  const Case& c = GetParam();
  TempDir dir("grindl-lv2");
  const std::string input = dir.File("in.wav");
  WriteInput(input, c.channels);
  const char* uri = c.channels == 2 ? grindl_lv2::kStereoUri : grindl_lv2::kMonoUri;

  std::vector<std::string> render{GRINDL_CLI, "render", "-q", input, dir.File("render.wav"),
                                  "--format", "float"};
  std::vector<std::string> lv2apply{"lv2apply", "-i", input, "-o", dir.File("lv2apply.wav")};
  std::vector<std::string> lv2file{"lv2file", "-i", input, "-o", dir.File("lv2file.wav")};
  for (const Setting& s : c.settings) {
    render.insert(render.end(), {std::string("--") + (s.option ? s.option : s.symbol), s.value});
    lv2apply.insert(lv2apply.end(), {"-c", s.symbol, s.value});
    lv2file.insert(lv2file.end(), {"-p", std::string(s.symbol) + ":" + s.value});
  }
  lv2apply.push_back(uri);
  lv2file.push_back(uri);

  ASSERT_EQ(RunProgram(render, {}, kTimeLimit), 0);
  ASSERT_EQ(RunProgram(lv2apply, LV2Env(), kTimeLimit), 0);
  ASSERT_EQ(RunProgram(lv2file, LV2Env(), kTimeLimit), 0);

  const Audio expected = ReadAudio(dir.File("render.wav"));
  ASSERT_EQ(expected.channels, c.channels);
  ASSERT_EQ(expected.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  ASSERT_EQ(expected.samples.size(), static_cast<size_t>(2 * kRate * c.channels));
  for (const char* host : {"lv2apply.wav", "lv2file.wav"}) {
    const Audio got = ReadAudio(dir.File(host));
    EXPECT_EQ(got.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT) << host;
    EXPECT_TRUE(got.samples == expected.samples) << host << " differs from grindl render";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HostRenderTest,
    ::testing::Values(
        Case{"StereoDefaults", 2, {}},
        Case{"StereoMossel", 2, {{"model", "3"}, {"gain", "6"}, {"bass", "3.3"}, {"treble", "8"}}},
        Case{"MonoKrevo", 1, {{"model", "4"}, {"gain", "9.7"}, {"tone", "2.2"}, {"out", "4.1"}}},
        Case{"MonoBypassed", 1, {{"enabled", "0", "bypass"}, {"gain", "10"}}}),
    [](const auto& param) { return std::string(param.param.name); });

// lv2file loads a factory preset by its label; the file equals `grindl render` with the preset's
// values from the table.
TEST(HostRenderPresets, Lv2fileLoadsAPresetByItsLabel) {
  const PresetRow& preset = kPresets[1];
  TempDir dir("grindl-lv2");
  const std::string input = dir.File("in.wav");
  WriteInput(input, 2);
  ASSERT_EQ(RunProgram({"lv2file", "-i", input, "-o", dir.File("lv2file.wav"), "-P", preset.name,
                        grindl_lv2::kStereoUri},
                       LV2Env(), kTimeLimit),
            0);
  std::vector<std::string> render{GRINDL_CLI, "render", "-q", input, dir.File("render.wav")};
  for (int i = 0; i < kNumParams; ++i) {
    std::string option = std::string("--") + kParamTable[static_cast<size_t>(i)].name;
    for (char& ch : option) ch = static_cast<char>(std::tolower(ch));
    char value[32];
    std::snprintf(value, sizeof value, "%g", preset.values[static_cast<size_t>(i)]);
    render.insert(render.end(), {option, value});
  }
  ASSERT_EQ(RunProgram(render, {}, kTimeLimit), 0);
  const Audio expected = ReadAudio(dir.File("render.wav"));
  ASSERT_FALSE(expected.samples.empty());
  EXPECT_TRUE(ReadAudio(dir.File("lv2file.wav")).samples == expected.samples);
}

// Both hosts set the oversample port by its symbol: at 4x their files equal the plug-in class
// at 4x, and differ from the plain chain.
TEST(HostRenderOversampling, HostsRenderAtFourTimes) {
  for (int channels : {2, 1}) {
    TempDir dir("grindl-lv2");
    const std::string input = dir.File("in.wav");
    WriteInput(input, channels);
    const char* uri = channels == 2 ? grindl_lv2::kStereoUri : grindl_lv2::kMonoUri;
    ASSERT_EQ(RunProgram({"lv2apply", "-i", input, "-o", dir.File("lv2apply.wav"), "-c", "model",
                          "4", "-c", "gain", "9", "-c", "oversample", "4", uri},
                         LV2Env(), kTimeLimit),
              0);
    ASSERT_EQ(RunProgram({"lv2file", "-i", input, "-o", dir.File("lv2file.wav"), "-p", "model:4",
                          "-p", "gain:9", "-p", "oversample:4", uri},
                         LV2Env(), kTimeLimit),
              0);
    const Audio in = ReadAudio(input);
    ASSERT_EQ(in.samples.size(), static_cast<size_t>(2 * kRate * channels));
    const direct_render::Settings values = direct_render::With({{kModel, 4.0}, {kGain, 9.0}});
    const std::vector<float> expected =
        direct_render::RenderInterleaved(in.samples, channels, kRate, values, 4);
    ASSERT_FALSE(expected == direct_render::RenderInterleaved(in.samples, channels, kRate, values))
        << "4x sounds like 1x";
    for (const char* host : {"lv2apply.wav", "lv2file.wav"})
      EXPECT_TRUE(ReadAudio(dir.File(host)).samples == expected)
          << host << " (" << channels << " channels) differs from the plug-in at 4x";
  }
}

// GStreamer's LV2 element (gst-plugins-bad) runs the stereo plug-in as it comes up: in circuit,
// sounding like grindl render with its defaults, not passing the input through; set to 0, its
// footswitch port passes the input. Its oversampling choice names the factors legibly.
TEST(HostRenderGStreamer, TheElementPlaysThePedalAsItComesUp) {
  TempDir dir("grindl-lv2");
  const std::string input = dir.File("in.wav");
  WriteInput(input, 2);
  std::string element = grindl_lv2::kStereoUri;
  std::replace(element.begin(), element.end(), ':', '-');
  // A registry of the test's own, so that the element is read from this build's bundle.
  std::vector<std::string> env = LV2Env();
  env.push_back("GST_REGISTRY=" + dir.File("registry.bin"));
  const auto gstRender = [&](const std::string& output, const std::vector<std::string>& set) {
    std::vector<std::string> pipeline{"gst-launch-1.0", "-q",       "filesrc",
                                      "location=" + input, "!",     "wavparse",
                                      "!",              "audioconvert", "!",
                                      element};
    pipeline.insert(pipeline.end(), set.begin(), set.end());
    pipeline.insert(pipeline.end(), {"!", "audioconvert", "!", "audio/x-raw,format=F32LE", "!",
                                     "wavenc", "!", "filesink", "location=" + output});
    return RunProgram(pipeline, env, kTimeLimit);
  };
  ASSERT_EQ(gstRender(dir.File("default.wav"), {}), 0);
  ASSERT_EQ(gstRender(dir.File("bypassed.wav"), {"enabled=0"}), 0);
  ASSERT_EQ(RunProgram({GRINDL_CLI, "render", "-q", input, dir.File("render.wav"), "--format",
                        "float"},
                       {}, kTimeLimit),
            0);
  const Audio in = ReadAudio(input);
  ASSERT_EQ(in.samples.size(), static_cast<size_t>(2 * kRate * 2));
  EXPECT_TRUE(ReadAudio(dir.File("default.wav")).samples ==
              ReadAudio(dir.File("render.wav")).samples)
      << "the element's defaults do not sound like grindl render's";
  EXPECT_TRUE(ReadAudio(dir.File("bypassed.wav")).samples == in.samples);

  std::string described;
  ASSERT_EQ(RunProgram({"gst-inspect-1.0", element}, env, kTimeLimit, &described), 0);
  for (const char* label : {"(1): 1x (off)", "(2): 2x ", "(4): 4x ", "(8): 8x "})
    EXPECT_NE(described.find(label), std::string::npos) << label << " in:\n" << described;
}

}  // namespace
