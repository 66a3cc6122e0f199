// Presets and the panel's words on the command line: each renders exactly like the plain options
// it stands for, and `grindl info` tells what there is and where it is installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/ToolRunner.h"

namespace {

// Renders in.wav with `options` and returns the samples.
std::vector<float> Rendered(const Scratch& dir, const std::string& options) {
  const ToolResult r = dir.RunHere("render -q " + options + " in.wav out.wav");
  EXPECT_EQ(r.status, 0) << options << ": " << r.err;
  return ReadAudio(dir.Path("out.wav")).samples;
}

}  // namespace

// The presets' values as published (README, LV2 bundle), typed out one by one.
TEST(GrindlPresets, RenderLikeTheirValuesSetOneByOne) {
  const struct {
    const char* preset;
    const char* same;
  } cases[] = {
      {"--preset 'Clean boost'",
       "--gain 1.5 --model TAVIK --tone 6.5 --bass 5 --treble 6.5 --out 6.125 --bypass 1"},
      {"--preset crunch", "--gain 4.5 --model BORGUL --tone 6 --bass 5.5 --treble 7 --out 2.8125"},
      {"--preset LEAD",
       "--gain 7 --model HALVERDUN --tone 7.5 --bass 6 --treble 7.5 --out 3.015625"},
      {"--preset warm-drive",
       "--gain 5.5 --model MOSSEL --tone 4.5 --bass 6.5 --treble 5 --out 1.78125"},
      {"--preset 'WARM DRIVE'",
       "--gain 5.5 --model MOSSEL --tone 4.5 --bass 6.5 --treble 5 --out 1.78125"},
      // Single options go on top of the preset.
      {"--preset fuzz --gain 3 --bypass 1",
       "--gain 3 --model KREVO --tone 5 --bass 7 --treble 6 --out 10"},
      {"--out 2 --preset Fuzz", "--gain 9.5 --model KREVO --tone 5 --bass 7 --treble 6 --out 2"},
  };
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3000));
  const std::vector<float> plain = Rendered(dir, "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    const std::vector<float> preset = Rendered(dir, c.preset);
    EXPECT_EQ(preset, Rendered(dir, c.same));
    EXPECT_NE(preset, plain);
  }
}

// Each panel word gives the same samples as the option it stands for.
TEST(GrindlPanelWords, RenderLikeTheOriginalOptions) {
  const struct {
    const char* panelWords;
    const char* original;
  } cases[] = {
      {"--drive 6", "--gain 6"},
      {"--pre-tone 2", "--tone 2"},
      {"--output 9", "--out 9"},
      {"--footswitch off", "--bypass 0"},
      {"--footswitch ON --drive 8", "--bypass 1 --gain 8"},
  };
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3000));
  const std::vector<float> plain = Rendered(dir, "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panelWords);
    const std::vector<float> words = Rendered(dir, c.panelWords);
    EXPECT_EQ(words, Rendered(dir, c.original));
    EXPECT_NE(words, plain);
  }
  // Footswitch off passes the input through unchanged.
  EXPECT_EQ(Rendered(dir, "--footswitch off"), ReadAudio(dir.Path("in.wav")).samples);
}

TEST(GrindlPanelWords, HelpShowsBothNames) {
  Scratch dir;
  const std::string help = dir.Run("render --help").out;
  for (const char* names : {"--drive,--gain NUMBER", "--pre-tone,--tone NUMBER",
                            "--output,--out NUMBER", "--bypass 1|0", "--footswitch ON|OFF",
                            "--preset NAME", "1 = on (the effect in circuit)"})
    EXPECT_NE(help.find(names), std::string::npos) << names << "\n" << help;
}

TEST(GrindlInfo, ListsPresetsUrisAndWhereThingsAre) {
  Scratch dir;
  const ToolResult r = dir.Run("info");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* text :
       {"Clean boost  clean-boost ", "Warm drive   warm-drive  ", "Fuzz         fuzz         9.5",
        "urn:quarnel:grindl:preset:", "urn:quarnel:grindl:stereo (stereo)",
        "urn:quarnel:grindl:mono (mono)", "urn:quarnel:grindl:ui"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  EXPECT_NE(r.out.find("LV2 bundle: " +
                       std::filesystem::path(GRINDL_LV2_BUNDLE).lexically_normal().string() + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("VST3 bundle: " +
                       std::filesystem::path(GRINDL_VST3_BUNDLE).lexically_normal().string() + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("plug-in module (grindl describe): " +
                       std::filesystem::path(GRINDL_MODULE_PATH).lexically_normal().string() +
                       "\n"),
            std::string::npos)
      << r.out;
}
