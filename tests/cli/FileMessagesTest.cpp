// Files that are not what a command expects, or that the system will not let it use: one line
// that names the file and says what it is. And a long, valid output name still renders.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/cli/ToolRunner.h"

TEST(GrindlFileMessages, OneLineSayingWhatTheFileIs) {
  // The tool runs as an ordinary user, for whom a folder without permissions is closed (root
  // passes through any).
  const std::string asUser =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"render s.txt out.wav",
       "cannot read 's.txt': it is a Grindl settings file, not audio; to render with it: grindl "
       "render --state 's.txt' INPUT OUTPUT"},
      {"render --state closed/s.txt in.wav out.wav",
       "cannot read settings from 'closed/s.txt': Permission denied"},
      {"render --save-state zeros.bin in.wav out.wav",
       "will not write settings over 'zeros.bin': it is not a Grindl settings file"},
      {"render --state zeros.bin in.wav out.wav",
       "cannot read settings from 'zeros.bin': not Grindl settings, nor a saved state chunk (68 "
       "bytes, all zero)"},
      {"render --state nul.txt in.wav out.wav",
       "cannot read settings from 'nul.txt': line 2: Gain '3\\x00x': expected a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Scratch dir;
    chmod(dir.Path("").c_str(), 0777);
    WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 100));
    chmod(dir.Path("in.wav").c_str(), 0644);
    std::ofstream(dir.Path("s.txt")) << "Grindl settings\nGain = 3\n";
    std::ofstream(dir.Path("zeros.bin"), std::ios::binary) << std::string(68, '\0');
    std::ofstream(dir.Path("nul.txt"), std::ios::binary)
        << std::string("Grindl settings\nGain = 3\0x\n", 27);
    std::filesystem::create_directory(dir.Path("closed"));
    std::ofstream(dir.Path("closed/s.txt")) << "Grindl settings\n";
    chmod(dir.Path("closed").c_str(), 0700);
    const auto before = dir.Files();
    const ToolResult r = dir.RunHere(c.args, asUser);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("grindl: error: ") + c.says + "\n");
    EXPECT_EQ(dir.Files(), before);
  }
}

// The longest name a file may have (255 bytes) leaves no room to add to it for the temporary
// file beside it: that name is shortened instead.
TEST(GrindlFileMessages, TheLongestValidOutputNameRenders) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 300));
  for (const size_t length : {249, 255}) {
    const std::string name = std::string(length - 4, 'n') + ".wav";
    const ToolResult r = dir.RunHere("render -q in.wav " + name);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAudio(dir.Path(name)).samples.size(), 300u);
  }
}

// A full disk (a small tmpfs of the test's own, where mounting one is allowed) is reported in
// the system's words, and nothing is left on it.
TEST(GrindlFileMessages, AFullDiskIsSaidSo) {
  Scratch dir;
  std::filesystem::create_directory(dir.Path("full"));
  if (std::system(
          ("mount -t tmpfs -o size=64k tmpfs '" + dir.Path("full") + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  WriteAudio(dir.Path("in.wav"), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000));
  for (const char* output : {"full/out.wav", "full/out.flac", "full/out.aiff"}) {
    const ToolResult r = dir.RunHere(std::string("render -q in.wav ") + output);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("grindl: error: cannot write '") + output +
                         "': No space left on device\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("full"))) << output;
  }
  std::system(("umount '" + dir.Path("full") + "'").c_str());
}
