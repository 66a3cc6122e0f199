// grindl render --oversample N: factor 1 is the plain pedal bit for bit; any factor gives a file
// as long as its input and lined up with it, the same for every block size and in the batch
// form; the factor travels in settings files, and the command line overrides it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>

#include "tests/cli/ToolRunner.h"

namespace {

constexpr int kRate = 48000;

std::vector<float> Rendered(const Scratch& dir, const std::string& options,
                            const std::string& input = "in.wav") {
  const ToolResult r = dir.RunHere("render -q " + options + " " + input + " out.wav");
  EXPECT_EQ(r.status, 0) << options << ": " << r.err;
  return ReadAudio(dir.Path("out.wav")).samples;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr double kLowE = 82.4;

// A low E at -32 dBFS, fading in and out over 10 ms: quiet enough that every model
// passes it with little change, so that renders at different factors differ mostly in delay.
Audio LowQuietNote(int frames) {
  Audio audio{2, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}};
  const int fade = kRate / 100;
  for (int i = 0; i < frames; ++i) {
    const double envelope =
        std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(frames - 1 - i) / fade});
    const double v = 0.025 * envelope * std::sin(2.0 * M_PI * kLowE * i / kRate);
    audio.samples.push_back(static_cast<float>(v));
    audio.samples.push_back(static_cast<float>(0.8 * v));
  }
  return audio;
}

// How many frames later the note sits in `b` than in `a` (interleaved stereo, left channel),
// from the phase of the note's frequency in each over the steady part. A whole-frame
// cross-correlation cannot tell a low note's shifts apart: its peak is too flat, and the small
// differences between the renders decide it.
double DelayOfNote(const std::vector<float>& a, const std::vector<float>& b, double hz) {
  const double w = 2.0 * M_PI * hz / kRate;
  std::complex<double> sumA, sumB;
  const size_t frames = std::min(a.size(), b.size()) / 2;
  for (size_t i = kRate / 100; i + kRate / 100 < frames; ++i) {
    const std::complex<double> turn = std::polar(1.0, -w * static_cast<double>(i));
    sumA += static_cast<double>(a[2 * i]) * turn;
    sumB += static_cast<double>(b[2 * i]) * turn;
  }
  return -std::arg(sumB / sumA) / w;
}

}  // namespace

TEST(GrindlOversample, FactorOneIsThePlainPedalBitForBit) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(2, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 6000, 0.9));
  const char* settings[] = {"--gain 10 --tone 9 --treble 10", "--gain 2.5 --bass 0 --out 8",
                            "--gain 6 --tone 1 --bypass 0"};
  for (int model = 0; model < 5; ++model) {
    const std::string options = "--model " + std::to_string(model) + " " + settings[model % 3];
    SCOPED_TRACE(options);
    const std::vector<float> plain = Rendered(dir, options);
    ASSERT_EQ(plain.size(), 12000u);
    EXPECT_EQ(Rendered(dir, options + " --oversample 1"), plain);
    // Bypassed, every factor passes the input (below).
    if (options.find("--bypass 0") == std::string::npos) {
      EXPECT_NE(Rendered(dir, options + " --oversample 2"), plain);
    }
  }
}

// The footswitch off passes the input through with the delay the oversampling reports, which the
// render takes off again: the file is the input, bit for bit, at every factor and block size.
TEST(GrindlOversample, FootswitchOffGivesTheInputAtEveryFactor) {
  Scratch dir;
  const Audio in = Tone(2, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 5000, 0.9);
  WriteAudio(dir.Path("in.wav"), in);
  for (const char* factor : {"1", "2", "4", "8"})
    for (const char* block : {"1", "333", "4096"})
      EXPECT_EQ(Rendered(dir, std::string("--model KREVO --gain 9 --footswitch off --oversample ") +
                                  factor + " --block " + block),
                in.samples)
          << factor << "x, blocks of " << block;
}

TEST(GrindlOversample, OutputHasTheInputsLengthAndLinesUpWithIt) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), LowQuietNote(9000));
  for (const char* model : {"TAVIK", "BORGUL", "HALVERDUN", "MOSSEL", "KREVO"}) {
    const std::string base = std::string("--gain 1 --model ") + model;
    const std::vector<float> plain = Rendered(dir, base);
    for (const char* factor : {"2", "4", "8"}) {
      SCOPED_TRACE(base + " --oversample " + factor);
      const std::vector<float> over = Rendered(dir, base + " --oversample " + factor);
      ASSERT_EQ(over.size(), plain.size());
      // The best whole-frame shift is 0: what is left is the rounding of the filters' delay.
      EXPECT_LT(std::fabs(DelayOfNote(plain, over, kLowE)), 0.5);
    }
  }
  // The measure itself: the plain render one frame later reads as 1.
  const std::vector<float> plain = Rendered(dir, "--gain 1");
  std::vector<float> later(plain.size(), 0.0f);
  std::copy(plain.begin(), plain.end() - 2, later.begin() + 2);
  EXPECT_NEAR(DelayOfNote(plain, later, kLowE), 1.0, 0.01);

  // Shorter than the delay: still every frame, and nothing but them.
  WriteAudio(dir.Path("short.wav"), Tone(2, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3));
  EXPECT_EQ(Rendered(dir, "--oversample 8", "short.wav").size(), 6u);
}

TEST(GrindlOversample, BlockSizeDoesNotChangeTheOutput) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(2, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 5000, 0.9));
  for (const char* factor : {"2", "8"}) {
    SCOPED_TRACE(factor);
    const std::string options = std::string("--model KREVO --gain 8 --oversample ") + factor;
    const std::vector<float> whole = Rendered(dir, options + " --block 4096");
    EXPECT_EQ(Rendered(dir, options + " --block 1"), whole);
    EXPECT_EQ(Rendered(dir, options + " --block 5"), whole);
    EXPECT_EQ(Rendered(dir, options + " --block 512"), whole);
  }
}

TEST(GrindlOversample, BatchRendersEachFileAsTheSingleForm) {
  Scratch dir;
  WriteAudio(dir.Path("one.wav"), Tone(1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3000, 0.9));
  WriteAudio(dir.Path("two.wav"), Tone(2, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2000, 0.9));
  const std::string options = "--model KREVO --gain 9 --oversample 4";
  const ToolResult r = dir.RunHere("render -q " + options + " --out-dir out one.wav two.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"one.wav", "two.wav"}) {
    const std::vector<float> single = Rendered(dir, options, name);
    EXPECT_EQ(ReadAudio(dir.Path(std::string("out/") + name)).samples, single) << name;
    EXPECT_NE(Rendered(dir, "--model KREVO --gain 9", name), single) << name;
  }
}

TEST(GrindlOversample, SettingsFilesKeepTheFactorAndTheOptionOverridesIt) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(2, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3000, 0.9));
  const std::vector<float> plain = Rendered(dir, "--model KREVO");
  const std::vector<float> four = Rendered(dir, "--model KREVO --oversample 4");
  ASSERT_NE(plain, four);

  // Written by --save-state, read back by --state.
  ASSERT_EQ(
      dir.RunHere("render -q --model KREVO --oversample 4 --save-state s.txt in.wav o.wav").status,
      0);
  EXPECT_NE(Slurp(dir.Path("s.txt")).find("\nOversample = 4\n"), std::string::npos);
  EXPECT_EQ(Rendered(dir, "--state s.txt"), four);
  // The option overrides the file, both ways.
  EXPECT_EQ(Rendered(dir, "--state s.txt --oversample 1"), plain);
  std::ofstream(dir.Path("old.txt")) << "Grindl settings\nModel = KREVO\n";
  EXPECT_EQ(Rendered(dir, "--state old.txt"), plain);  // no line: factor 1
  EXPECT_EQ(Rendered(dir, "--state old.txt --oversample 4"), four);
  // Saving what was loaded keeps the factor; the option's factor is what is saved.
  ASSERT_EQ(dir.RunHere("render -q --state s.txt --save-state t.txt in.wav o.wav").status, 0);
  EXPECT_EQ(Slurp(dir.Path("t.txt")), Slurp(dir.Path("s.txt")));
  ASSERT_EQ(
      dir.RunHere("render -q --state s.txt --oversample 8 --save-state s.txt in.wav o.wav").status,
      0);
  EXPECT_NE(Slurp(dir.Path("s.txt")).find("\nOversample = 8\n"), std::string::npos);

  std::ofstream(dir.Path("bad.txt")) << "Grindl settings\nModel = KREVO\nOversample = 3\n";
  EXPECT_TRUE(dir.Refuses("render -q --state bad.txt in.wav o2.wav",
                          {1,
                           "grindl: error: cannot read settings from 'bad.txt': line 3: "
                           "Oversample '3': expected 1, 2, 4 or 8\n",
                           "bad.txt"}));
}

TEST(GrindlOversample, OtherFactorsAreRefusedInOneLine) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(1, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 100));
  for (const char* value : {"3", "0", "16", "-2", "x", "4.0", "''"}) {
    for (const char* command : {"render in.wav out.wav", "render --out-dir d in.wav",
                                "live --no-window", "editor --screenshot e.png"}) {
      const std::string shown = std::string(value) == "''" ? "" : value;
      EXPECT_TRUE(dir.Refuses(
          std::string(command) + " --oversample " + value,
          {2, "grindl: error: --oversample '" + shown + "': expected 1, 2, 4 or 8\n", "", true}));
    }
  }
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"in.wav"});
}

TEST(GrindlOversample, HelpTellsTheOption) {
  Scratch dir;
  for (const char* command : {"render", "live", "editor"}) {
    const ToolResult r = dir.RunHere(std::string(command) + " --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--oversample"), std::string::npos) << command;
  }
  EXPECT_NE(dir.RunHere("render --help").out.find("lines up with the input"), std::string::npos);
  const std::string live = dir.RunHere("live --help").out;
  EXPECT_EQ(live.find("no latency beyond JACK's own period\n"), std::string::npos) << live;
}
