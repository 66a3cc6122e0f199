// Each kind of bad input gets one line that names the file and says what is wrong with it.
#include <gtest/gtest.h>

#include "tests/cli/ToolRunner.h"

namespace {

void Patch(const std::string& path, long offset, const std::string& bytes) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(offset);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(GrindlMessages, OneLineNamingTheFile) {
  struct Case {
    const char* args;
    Refusal refusal;
  } cases[] = {
      {"render zero.wav out.wav",
       {1, "cannot read 'zero.wav': its header is damaged (no sample rate or channel count)",
        "zero.wav"}},
      {"render folder out.wav", {1, "cannot read 'folder': it is a folder", "folder"}},
      {"render --state folder in.wav out.wav",
       {1, "cannot read settings from 'folder': it is a folder", "folder"}},
      {"describe Grindl.so", {1, "cannot load module 'Grindl.so': no such file", "Grindl.so"}},
      {"editor --screenshot ''", {2, "--screenshot: needs a file name", "", true}},
      {"editor --screenshot x.jpg", {2, "--screenshot: 'x.jpg': only PNG is written", "x.jpg", true}},
      {"demo in.wav", {1, "cannot write the demo into 'in.wav': it is a file, not a folder",
                       "in.wav"}},
  };
  for (const Case& c : cases) {
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
    WriteAudio(dir.Path("zero.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
    Patch(dir.Path("zero.wav"), 24, std::string(4, '\0'));  // the fmt chunk's sample rate
    std::filesystem::create_directory(dir.Path("folder"));
    Refusal refusal = c.refusal;
    refusal.says = "grindl: error: " + refusal.says;  // the whole line from its start
    EXPECT_TRUE(dir.Refuses(c.args, refusal, "DISPLAY= "));
  }
}

TEST(GrindlMessages, ACutOffFileRendersWhatIsThereAndSaysSo) {
  Scratch dir;
  WriteAudio(dir.Path("cut.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000));
  std::filesystem::resize_file(dir.Path("cut.wav"),
                               std::filesystem::file_size(dir.Path("cut.wav")) - 600 * 4);
  const ToolResult r = dir.RunHere("render -q cut.wav out.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "grindl: warning: 'cut.wav' ends early: read 400 of the 1000 frames it "
            "announces\n");
  EXPECT_EQ(ReadAudio(dir.Path("out.wav")).samples.size(), 400u);
}

TEST(GrindlMessages, AModuleNamedWithoutAFolderIsAFileHere) {
  Scratch dir;
  std::filesystem::create_symlink(GRINDL_MODULE_PATH, dir.Path("Grindl.so"));
  const ToolResult r = dir.RunHere("describe Grindl.so");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("module: ./Grindl.so"), std::string::npos) << r.out;
}
