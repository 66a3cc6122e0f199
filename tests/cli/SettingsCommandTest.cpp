// Settings files on the command line: loaded, written, and never written over anything else.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "tests/cli/ToolRunner.h"

namespace {

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, so the caller's comparison fails instead of this helper.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Three routes must lead to the same sound: a.wav from options is the reference, b.wav comes from
// a text file and c.wav from a raw chunk. The text names only two settings, so it also relies on
// the rest falling back to the defaults the command line uses.
TEST(GrindlSettings, HandWrittenAndHostChunksRenderLikeTheOptions) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3000));
  const std::string in = dir.Path("in.wav");
  ASSERT_EQ(dir.Run("render -q --gain 6 --model MOSSEL " + in + " " + dir.Path("a.wav")).status, 0);
  std::ofstream(dir.Path("rhythm.txt")) << "Grindl settings\n# rhythm\nModel = mossel\nGain = 6\n";
  const ToolResult text =
      dir.Run("render -q --state " + dir.Path("rhythm.txt") + " " + in + " " + dir.Path("b.wav"));
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(ReadAudio(dir.Path("a.wav")).samples, ReadAudio(dir.Path("b.wav")).samples);

  // The chunk a host stores: editor block, then the seven values as doubles.
  std::vector<uint8_t> chunk(12, 0);
  // Gain 6 and model 3, which is MOSSEL, come first; the other five are the defaults. Seven
  // doubles of 8 bytes after the 12 zero bytes make 68, the length written below.
  for (double v : {6.0, 3.0, 7.0, 5.0, 7.0, 5.0, 1.0}) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    chunk.insert(chunk.end(), b, b + 8);
  }
  std::ofstream(dir.Path("host.chunk"), std::ios::binary)
      .write(reinterpret_cast<const char*>(chunk.data()), 68);
  const ToolResult raw =
      dir.Run("render -q --state " + dir.Path("host.chunk") + " " + in + " " + dir.Path("c.wav"));
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(ReadAudio(dir.Path("a.wav")).samples, ReadAudio(dir.Path("c.wav")).samples);

  // Saving writes the readable form; saving again over it is fine.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(dir.Run("render -q --state " + dir.Path("host.chunk") + " --save-state " +
                      dir.Path("saved.txt") + " " + in + " " + dir.Path("d.wav"))
                  .status,
              0);
  // The chunk has no place for an oversample factor, so 1 is written for it. Width, Height and
  // Scale are absent because the editor block is all zero. The second save finds this text already
  // there and must accept it as a settings file.
  EXPECT_EQ(Slurp(dir.Path("saved.txt")),
            "Grindl settings\nDrive = 6\nModel = MOSSEL\nPre-tone = 7\nBass = 5\nTreble = 7\n"
            "Output = 5\nFootswitch = on\nOversample = 1\n");
}

// Anything that is not settings is refused by name, exits non-zero, and nothing is written.
TEST(GrindlSettings, RefusesToReadOrOverwriteOtherFiles) {
  struct Case {
    const char* args;
    Refusal refusal;
  } cases[] = {
      {"render --save-state in.wav in.wav out.wav",
       {2, "will not write settings over INPUT 'in.wav'", "in.wav", true}},
      {"render --save-state out.wav in.wav out.wav",
       {2, "will not write settings over OUTPUT 'out.wav'", "out.wav", true}},
      {"render --save-state take.wav in.wav out.wav",
       {1, "'take.wav': it is not a Grindl settings", "take.wav"}},
      {"render --save-state nodir/s.txt in.wav out.wav",
       {1, "folder 'nodir' does not exist", "nodir"}},
      {"render --save-state folder in.wav out.wav", {1, "'folder': it is a folder", "folder"}},
      {"render --state empty.txt in.wav out.wav", {1, "'empty.txt': empty", "empty.txt"}},
      {"render --state noise.bin in.wav out.wav",
       {1, "'noise.bin': not Grindl settings", "noise.bin"}},
      {"render --state take.wav in.wav out.wav", {1, "'take.wav': not Grindl settings", "take.wav"}},
      {"render --state folder in.wav out.wav", {1, "'folder': it is a folder", "folder"}},
      {"render --state bad.txt in.wav out.wav",
       {1, "'bad.txt': line 2: Gain '11': outside 0 to 10", "bad.txt"}},
      {"editor --state take.wav --screenshot shot.png",
       {1, "'take.wav': not Grindl settings", "take.wav"}},
  };
  for (const Case& c : cases) {
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000));
    // Sound audio that is neither INPUT nor OUTPUT, so the path checks do not cover it: only a
    // look at its content can keep --save-state from replacing it.
    WriteAudio(dir.Path("take.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 10));
    std::filesystem::create_directory(dir.Path("folder"));
    std::ofstream(dir.Path("empty.txt")).close();
    std::ofstream(dir.Path("bad.txt")) << "Grindl settings\nGain = 11\n";
    std::mt19937 rng(7);
    // The noise has the exact length of a raw chunk, so length alone cannot rule it out and the
    // values must. The seed gives the same bytes on each run, as the standard fixes what mt19937
    // returns.
    std::string noise(68, '\0');
    for (char& b : noise) b = static_cast<char>(rng());
    std::ofstream(dir.Path("noise.bin"), std::ios::binary) << noise;
    // Run inside the scratch folder, so that the names are the ones the messages show.
    EXPECT_TRUE(dir.Refuses(c.args, c.refusal));
  }
}
