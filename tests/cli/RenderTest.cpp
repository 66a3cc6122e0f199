// grindl render on real sound files: the samples the plug-in class gives, for every block size,
// clipping in integer formats, settings files, and refusals that leave the output alone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "plugin/Grindl.h"
#include "plugin/GrindlLimits.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/DirectRender.h"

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
  // Each case runs in its own Scratch folder. The expected samples come from calling the plug-in
  // class directly with the settings the command line names: a gain of 4, and mossel for kMossel.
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
    // No --format is given, so the sample type is the tool's own choice: a WAV is written in float
    // even from 16-bit input, while a FLAC, which has no float form, stays at 16 bits for 16-bit
    // input and takes 24 for float input.
    EXPECT_EQ(out.format & SF_FORMAT_SUBMASK, c.outSubtype) << c.out;
    // The reference render starts from the input as read back from disk, not from `in`. That puts
    // the rounding of the 16-bit inputs on both sides, so only the rendering and the output format
    // are compared.
    const Audio read = ReadAudio(dir.Path(c.in));
    const std::vector<float> expected = direct_render::RenderInterleaved(
        read.samples, read.channels, read.rate, direct_render::With({{kGain, 4.0}, {kModel, kMossel}}));
    ASSERT_EQ(out.samples.size(), expected.size());
    // Float output must match exactly, as a tolerance of 0 leaves no room. Integer output may be
    // off by one 16-bit step, about 0.00003; the 24-bit case uses the same bound, which is 256 of
    // its own steps.
    const float tolerance = c.outSubtype == SF_FORMAT_FLOAT ? 0.0f : 1.0f / 32768.0f;
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_NEAR(out.samples[i], expected[i], tolerance) << c.out << " " << i;
  }
}

TEST(GrindlRender, BlockSizeDoesNotChangeTheOutput) {
  Scratch dir;
  // The length, 5000, is no multiple of 4096, so the second run also meets a block that is not
  // full, while the first hands over one frame at a time. State lost or reset between blocks would
  // make the two files differ.
  WriteAudio(dir.Path("in.wav"), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 5000));
  ASSERT_EQ(dir.Run("render -q --block 1 " + dir.Path("in.wav") + " " + dir.Path("a.wav")).status,
            0);
  ASSERT_EQ(
      dir.Run("render -q --block 4096 " + dir.Path("in.wav") + " " + dir.Path("b.wav")).status, 0);
  EXPECT_EQ(ReadAudio(dir.Path("a.wav")).samples, ReadAudio(dir.Path("b.wav")).samples);
}

// The same settings rendered to float show which samples go beyond full scale; in 16-bit PCM each
// of them reads back as full scale with its own sign, and the tool counts exactly those.
TEST(GrindlRender, IntegerOutputClipsAndSaysHowOften) {
  Scratch dir;
  Audio noise{1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}};
  // A fixed seed repeats the noise from run to run. The number of clipped samples is still counted
  // below and not written down, because the standard leaves the distribution's exact values to the
  // library.
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> dist(-0.9f, 0.9f);
  for (int i = 0; i < 48000; ++i) noise.samples.push_back(dist(rng));
  WriteAudio(dir.Path("in.wav"), noise);
  // Both renders share this string so that they differ in sample format alone; otherwise the float
  // file could not tell which PCM samples had to clip.
  const std::string settings = "render --gain 10 --model MOSSEL --out 10 --bass 10 --treble 10 ";
  const ToolResult asFloat = dir.RunHere(settings + "-q --format float in.wav float.wav");
  ASSERT_EQ(asFloat.status, 0) << asFloat.err;
  // This run goes without -q, since the clip count is looked for in its error output further down.
  const ToolResult asPcm = dir.RunHere(settings + "--format pcm16 in.wav pcm.wav");
  ASSERT_EQ(asPcm.status, 0) << asPcm.err;

  const std::vector<float> wide = ReadAudio(dir.Path("float.wav")).samples;
  const std::vector<float> pcm = ReadAudio(dir.Path("pcm.wav")).samples;
  ASSERT_EQ(pcm.size(), wide.size());
  constexpr float kPositiveFullScale = 32767.0f / 32768.0f;  // the largest 16-bit sample
  long overs = 0;
  for (size_t i = 0; i < wide.size(); ++i) {
    // Exactly 1.0 or -1.0 is not an over. A value between 32767/32768 and 1.0 may also end up at
    // the top PCM step, but it must not be in the tool's count.
    if (std::fabs(wide[i]) <= 1.0f) continue;
    ++overs;
    // The 16-bit range is lopsided: 1.3 reads back as 32767/32768, about 0.99997, but -1.3 as
    // -32768/32768, exactly -1. Both are exact in float, so plain equality works.
    ASSERT_EQ(pcm[i], wide[i] > 0.0f ? kPositiveFullScale : -1.0f)
        << "sample " << i << " renders as " << wide[i] << " in float";
  }
  // With no overs the loop would have compared nothing and the test would pass without showing any
  // clipping.
  ASSERT_GT(overs, 0) << "these settings must go beyond full scale";
  // The text before and after the number pins the whole count: with 12 overs, a message about 112
  // does not match.
  EXPECT_NE(asPcm.err.find("grindl: " + std::to_string(overs) + " samples clipped at full scale\n"),
            std::string::npos)
      << "expected " << overs << " samples clipped; the tool says: " << asPcm.err;
}

// The first render uses the options and saves them, the second knows them only from the file.
// Gain, model and treble are all set away from their defaults, so a value lost on the way should
// show in the samples.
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
  // A gain of 1 in place of the saved 3 has to change the samples; equal files would mean that the
  // state won over the option.
  EXPECT_NE(ReadAudio(dir.Path("a.wav")).samples, ReadAudio(dir.Path("c.wav")).samples);
}

// Every failure says why in one line (naming the file where one is involved), exits non-zero,
// and leaves the output as it was.
TEST(GrindlRender, FailuresLeaveNoOutput) {
  // In this table 2 goes with option values and output types the command cannot take, 1 with the
  // files it is given.
  struct Case {
    const char* args;
    Refusal refusal;
  } cases[] = {
      {"render missing.wav out.wav", {1, "no such file", "missing.wav"}},
      {"render three.wav out.wav", {1, "3 channels", "three.wav"}},
      {"render --gain 12 in.wav out.wav",
       {2, "--drive/--gain '12': expected a number from 0 to 10", "", true}},
      {"render --model FUZZ in.wav out.wav", {2, "TAVIK", "", true}},
      {"render --bypass 0.5 in.wav out.wav", {2, "whole number", "", true}},
      {"render in.wav in.wav", {1, "same file", "in.wav"}},
      {"render --format pcm16 in.wav out.ogg",
       {2, "cannot be stored in 'out.ogg': its file type holds vorbis, opus", "out.ogg", true}},
      {"render in.wav out.mp9", {2, "output format", "out.mp9", true}},
      {"render --state nope.grindl in.wav out.wav", {1, "no such file", "nope.grindl"}},
      {"render --block 0 in.wav out.wav", {2, "--block: '0' is outside 1 to", "", true}},
      {"render notaudio.txt out.wav", {1, "cannot read", "notaudio.txt"}},
  };
  for (const Case& c : cases) {
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000));
    WriteAudio(dir.Path("three.wav"), Tone(3, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
    // This file exists and can be opened, so its refusal has to come from the content and not from
    // a missing name.
    std::ofstream(dir.Path("notaudio.txt")) << "hello";
    // The output name is already taken, so a refusal that came after opening or truncating the
    // file would show as lost content.
    std::ofstream(dir.Path("out.wav")) << "previous";
    EXPECT_TRUE(dir.Refuses(c.args, c.refusal));
  }
}

// Below the lowest rate the processing is proven safe at, the tool refuses the file; telephone
// rates still render.
TEST(GrindlRender, RefusesRatesBelowTheSafeMinimum) {
  Scratch dir;
  // The greatest whole rate below the limit, whether or not the limit is whole: 1000.5 would give
  // 1001 - 1 = 1000, and 1000 would give 999.
  const int tooLow = static_cast<int>(std::ceil(kMinSafeSampleRateHz)) - 1;
  WriteAudio(dir.Path("low.wav"), Tone(1, tooLow, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 100, 0.001));
  const ToolResult low = dir.RunHere("render low.wav out.wav");
  EXPECT_EQ(low.status, 1);
  // A find result of 0 means the message starts with this text; the limit printed after it is left
  // open here.
  EXPECT_EQ(low.err.find("grindl: error: cannot render 'low.wav': it is at " +
                         std::to_string(tooLow) + " Hz; the pedal needs at least "),
            0u)
      << low.err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav")));

  WriteAudio(dir.Path("phone.wav"), Tone(1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000));
  const ToolResult phone = dir.RunHere("render -q phone.wav out.wav");
  ASSERT_EQ(phone.status, 0) << phone.err;
  // One second in gives one second out: the render neither trims the end nor adds a tail.
  EXPECT_EQ(ReadAudio(dir.Path("out.wav")).samples.size(), 8000u);
}
