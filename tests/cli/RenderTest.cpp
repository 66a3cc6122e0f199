#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "plugin/Grindl.h"
#include "plugin/GrindlLimits.h"
#include "tests/cli/ToolRunner.h"

namespace {

// What the tool must produce: the file's samples through a fresh instance in 512-frame blocks
// of 32-bit host buffers, with the given settings applied before the reset.
std::vector<float> Expected(const Audio& in, double gain, int model) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetSampleRate(in.rate);
  plug->SetParameterValueInUnits(kGain, gain);
  plug->SetParameterValueInUnits(kModel, model);
  plug->OnReset();
  const size_t frames = in.samples.size() / static_cast<size_t>(in.channels);
  std::vector<float> out(in.samples.size());
  std::vector<std::vector<float>> ins(in.channels, std::vector<float>(512)), outs = ins;
  for (size_t start = 0; start < frames; start += 512) {
    const size_t n = std::min<size_t>(512, frames - start);
    std::vector<const float*> inPtrs;
    std::vector<float*> outPtrs;
    for (int c = 0; c < in.channels; ++c) {
      for (size_t i = 0; i < n; ++i) ins[c][i] = in.samples[(start + i) * in.channels + c];
      inPtrs.push_back(ins[c].data());
      outPtrs.push_back(outs[c].data());
    }
    plug->ProcessBuffers(inPtrs.data(), in.channels, outPtrs.data(), in.channels,
                         static_cast<int>(n));
    for (int c = 0; c < in.channels; ++c)
      for (size_t i = 0; i < n; ++i) out[(start + i) * in.channels + c] = outs[c][i];
  }
  return out;
}

}  // namespace

TEST(GrindlRender, RoundTripsThroughWavAndFlac) {
  struct Case {
    const char* in;
    const char* out;
    int channels, rate, inFormat, outSubtype;
  } cases[] = {
      {"st.wav", "st-out.wav", 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_FLOAT},
      {"mono.flac", "mono-out.flac", 1, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_PCM_16},
      {"mono.wav", "mono-out.flac", 1, 96000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_PCM_24},
  };
  for (const Case& c : cases) {
    Scratch dir;
    const Audio in = Tone(c.channels, c.rate, c.inFormat, 3000);
    WriteAudio(dir.Path(c.in), in);
    const ToolResult r =
        dir.Run("render --gain 4 --model mossel -q " + dir.Path(c.in) + " " + dir.Path(c.out));
    ASSERT_EQ(r.status, 0) << r.err;
    const Audio out = ReadAudio(dir.Path(c.out));
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.rate, c.rate);
    EXPECT_EQ(out.format & SF_FORMAT_SUBMASK, c.outSubtype) << c.out;
    const std::vector<float> expected = Expected(ReadAudio(dir.Path(c.in)), 4.0, kMossel);
    ASSERT_EQ(out.samples.size(), expected.size());
    const float tolerance = c.outSubtype == SF_FORMAT_FLOAT ? 0.0f : 1.0f / 32768.0f;
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_NEAR(out.samples[i], expected[i], tolerance) << c.out << " " << i;
  }
}

TEST(GrindlRender, BlockSizeDoesNotChangeTheOutput) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 5000));
  ASSERT_EQ(dir.Run("render -q --block 1 " + dir.Path("in.wav") + " " + dir.Path("a.wav")).status,
            0);
  ASSERT_EQ(
      dir.Run("render -q --block 4096 " + dir.Path("in.wav") + " " + dir.Path("b.wav")).status, 0);
  EXPECT_EQ(ReadAudio(dir.Path("a.wav")).samples, ReadAudio(dir.Path("b.wav")).samples);
}

TEST(GrindlRender, IntegerOutputClipsAndSaysHowOften) {
  Scratch dir;
  Audio noise{1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}};
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> dist(-0.9f, 0.9f);
  for (int i = 0; i < 48000; ++i) noise.samples.push_back(dist(rng));
  WriteAudio(dir.Path("in.wav"), noise);
  const ToolResult r =
      dir.Run("render --gain 10 --model MOSSEL --out 10 --bass 10 --treble 10 --format pcm16 " +
              dir.Path("in.wav") + " " + dir.Path("out.wav"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("clipped"), std::string::npos) << r.err;
  for (float s : ReadAudio(dir.Path("out.wav")).samples) ASSERT_LE(std::fabs(s), 1.0f);
}

TEST(GrindlRender, SavedStateRecallsTheSettings) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4000));
  ASSERT_EQ(dir.Run("render -q --gain 3 --model 4 --treble 2.5 --save-state " +
                    dir.Path("s.grindl") + " " + dir.Path("in.wav") + " " + dir.Path("a.wav"))
                .status,
            0);
  std::ifstream saved(dir.Path("s.grindl"));
  std::string header;
  std::getline(saved, header);
  EXPECT_EQ(header, "Grindl settings");
  ASSERT_EQ(dir.Run("render -q --state " + dir.Path("s.grindl") + " " + dir.Path("in.wav") + " " +
                    dir.Path("b.wav"))
                .status,
            0);
  EXPECT_EQ(ReadAudio(dir.Path("a.wav")).samples, ReadAudio(dir.Path("b.wav")).samples);
  // Options override the state.
  ASSERT_EQ(dir.Run("render -q --state " + dir.Path("s.grindl") + " --gain 1 " +
                    dir.Path("in.wav") + " " + dir.Path("c.wav"))
                .status,
            0);
  EXPECT_NE(ReadAudio(dir.Path("a.wav")).samples, ReadAudio(dir.Path("c.wav")).samples);
}

// Every failure says why in one line, exits non-zero, and leaves the output as it was.
TEST(GrindlRender, FailuresLeaveNoOutput) {
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"render missing.wav OUT", "missing.wav"},
      {"render three.wav OUT", "3 channels"},
      {"render --gain 12 in.wav OUT", "0 to 10"},
      {"render --model FUZZ in.wav OUT", "TAVIK"},
      {"render --bypass 0.5 in.wav OUT", "whole number"},
      {"render in.wav in.wav", "same file"},
      {"render --format pcm16 in.wav out.ogg", "cannot be stored"},
      {"render in.wav out.mp9", "output format"},
      {"render --state nope.grindl in.wav OUT", "nope.grindl"},
      {"render --block 0 in.wav OUT", "--block"},
      {"render notaudio.txt OUT", "notaudio.txt"},
  };
  for (const Case& c : cases) {
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000));
    WriteAudio(dir.Path("three.wav"), Tone(3, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
    std::ofstream(dir.Path("notaudio.txt")) << "hello";
    std::ofstream(dir.Path("out.wav")) << "previous";
    const auto before = dir.Files();
    std::string args = c.args;
    for (const char* name : {"missing.wav", "three.wav", "in.wav", "nope.grindl", "notaudio.txt",
                             "out.ogg", "out.mp9"})
      for (size_t at = args.find(std::string(" ") + name); at != std::string::npos;
           at = args.find(std::string(" ") + name, at + 2))
        args.replace(at + 1, std::strlen(name), dir.Path(name));
    if (const size_t at = args.find(" OUT"); at != std::string::npos)
      args.replace(at + 1, 3, dir.Path("out.wav"));

    const ToolResult r = dir.Run(args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.find("grindl: error: "), 0u) << r.err;
    EXPECT_EQ(dir.Files(), before) << c.args;
    std::ifstream kept(dir.Path("out.wav"));
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "previous") << c.args;
  }
}

// Below the lowest rate the processing is proven safe at, the tool refuses the file; telephone
// rates still render.
TEST(GrindlRender, RefusesRatesBelowTheSafeMinimum) {
  Scratch dir;
  const int tooLow = static_cast<int>(std::ceil(kMinSafeSampleRateHz)) - 1;
  WriteAudio(dir.Path("low.wav"), Tone(1, tooLow, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 100, 0.001));
  const ToolResult low = dir.RunHere("render low.wav out.wav");
  EXPECT_EQ(low.status, 1);
  EXPECT_EQ(low.err.find("grindl: error: cannot render 'low.wav': it is at " +
                         std::to_string(tooLow) + " Hz; the pedal needs at least "),
            0u)
      << low.err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav")));

  WriteAudio(dir.Path("phone.wav"), Tone(1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000));
  const ToolResult phone = dir.RunHere("render -q phone.wav out.wav");
  ASSERT_EQ(phone.status, 0) << phone.err;
  EXPECT_EQ(ReadAudio(dir.Path("out.wav")).samples.size(), 8000u);
}
