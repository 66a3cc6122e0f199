// grindl render IN... --out-dir DIR: many files at once, each as the single-file form renders it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/ToolRunner.h"

TEST(GrindlBatchRender, EveryGoodFileIsRenderedAndFailuresAreCounted) {
  Scratch dir;
  std::filesystem::create_directories(dir.Path("a"));
  std::filesystem::create_directories(dir.Path("b"));
  WriteAudio(dir.Path("a/one.wav"), Tone(1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3000));
  WriteAudio(dir.Path("a/two.flac"), Tone(2, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2000));
  WriteAudio(dir.Path("b/three.wav"), Tone(2, 96000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4000));
  std::ofstream(dir.Path("b/notaudio.wav")) << "hello";

  // The single-file renders to compare with.
  for (const char* in : {"a/one.wav", "a/two.flac", "b/three.wav"}) {
    const std::string name = std::filesystem::path(in).filename().string();
    ASSERT_EQ(dir.RunHere(std::string("render -q --gain 7 --model KREVO ") + in + " single-" + name)
                  .status,
              0);
  }
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    std::filesystem::remove_all(dir.Path("out"));
    const ToolResult r = dir.RunHere(
        std::string("render --gain 7 --model KREVO --jobs ") + jobs +
        " --out-dir out a/one.wav b/notaudio.wav a/two.flac missing.wav b/three.wav");
    EXPECT_EQ(r.status, 1) << r.err;
    for (const char* name : {"one.wav", "two.flac", "three.wav"})
      EXPECT_EQ(ReadAudio(dir.Path(std::string("out/") + name)).samples,
                ReadAudio(dir.Path(std::string("single-") + name)).samples)
          << name;
    for (const char* says : {"grindl: error: cannot read 'b/notaudio.wav'",
                             "grindl: error: cannot read 'missing.wav': no such file",
                             "grindl: error: 2 of 5 files failed\n"})
      EXPECT_NE(r.err.find(says), std::string::npos) << says << "\n" << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("out")),
                            std::filesystem::directory_iterator{}),
              3);
  }
  const ToolResult ok = dir.RunHere("render -q --out-dir out2 a/one.wav b/three.wav");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
}

// Why a file could not be opened is kept by the sound-file library for the whole process, and
// every other open clears or replaces it: each failure in a batch must still name its own reason,
// the one its single-file render gives, whatever the other jobs open at the same moment.
TEST(GrindlBatchRender, EachFailureNamesItsOwnReasonWhateverTheOtherJobsDo) {
  Scratch dir;
  std::vector<std::string> inputs;
  for (int i = 0; i < 6; ++i) {
    inputs.push_back("good" + std::to_string(i) + ".wav");
    WriteAudio(dir.Path(inputs.back()), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000));
  }
  // Damaged in different ways, so that their reasons differ.
  const std::pair<const char*, std::string> broken[] = {
      {"five.wav", "hello"},                                                      // no format
      {"riffonly.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)},                // no data
      {"nochannels.aif", std::string("FORM\0\0\0\x20" "AIFFCOMM", 16)},           // no channels
      {"empty.flac", ""},
  };
  std::map<std::string, std::string> reasons;  // file -> its single-file render's message
  for (const auto& [name, bytes] : broken) {
    std::ofstream(dir.Path(name), std::ios::binary) << bytes;
    const ToolResult alone = dir.RunHere(std::string("render -q ") + name + " out-alone.wav");
    ASSERT_EQ(alone.status, 1) << alone.err;
    ASSERT_EQ(alone.err.find("No Error"), std::string::npos) << alone.err;
    reasons[name] = alone.err;
    inputs.insert(inputs.begin() + static_cast<long>(2 * reasons.size() - 1), name);
  }
  std::string names;
  for (const std::string& name : inputs) names += " " + name;

  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove_all(dir.Path("out"));
    const ToolResult r = dir.RunHere("render -q --jobs 8 --out-dir out" + names);
    ASSERT_EQ(r.status, 1) << r.err;
    for (const auto& [name, says] : reasons)
      EXPECT_NE(r.err.find(says), std::string::npos) << says << "in:\n" << r.err;
  }
}

TEST(GrindlBatchRender, UsageErrors) {
  Scratch dir;
  WriteAudio(dir.Path("a.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
  const std::pair<const char*, Refusal> cases[] = {
      {"render a.wav b.wav c.wav", {2, "--out-dir", "", true}},
      {"render --out-dir o --save-state s a.wav", {2, "--save-state", "", true}},
      {"render --out-dir o --jobs -1 a.wav", {2, "--jobs", "", true}},
  };
  for (const auto& [args, refusal] : cases) EXPECT_TRUE(dir.Refuses(args, refusal));
}
