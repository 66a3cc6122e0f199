// Each kind of bad input gets one line that names the file and says what is wrong with it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/cli/ToolRunner.h"

namespace {

// Overwrites bytes in the middle of a file and leaves the rest and its length as they were.
// Opening with both in and out is what keeps the content, since out alone would empty the file
// first. The file must already exist, because this mode does not create one.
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
      // Never opened: a FIFO would wait for a writer forever.
      {"describe fifo", {1, "cannot load module 'fifo': not a regular file", "fifo"}},
      {"describe folder", {1, "cannot load module 'folder': it is a folder", "folder"}},
      {"describe notes.txt", {1, "cannot load module './notes.txt': ", "notes.txt"}},
      {"render --save-state notes.txt/s.txt in.wav out.wav",
       {1, "cannot write settings to 'notes.txt/s.txt': 'notes.txt' is not a folder",
        "notes.txt/s.txt"}},
      {"render hirate.wav out.ogg",
       {1, "cannot write 'out.ogg': Vorbis holds rates up to 200000 Hz and the input runs at "
           "768000 Hz; write FLAC or WAV instead",
        "out.ogg"}},
  };
  // Each case gets its own folder with the full set of inputs, so nothing one run leaves behind
  // can affect the next.
  for (const Case& c : cases) {
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
    WriteAudio(dir.Path("zero.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
    // Offset 24 follows from the layout: 12 bytes of RIFF header, 8 of chunk name and size, 2 of
    // format tag and 2 of channel count. The length is given to std::string because a literal of
    // zero bytes would end at the first one.
    Patch(dir.Path("zero.wav"), 24, std::string(4, '\0'));  // the fmt chunk's sample rate
    WriteAudio(dir.Path("hirate.wav"), Tone(1, 768000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000));
    std::filesystem::create_directory(dir.Path("folder"));
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // tool runs.
    std::ofstream(dir.Path("notes.txt")) << "not a module";
    Refusal refusal = c.refusal;
    refusal.says = "grindl: error: " + refusal.says;  // the whole line from its start
    // The last argument goes in front of the command as a shell assignment. An empty DISPLAY keeps
    // the editor cases from depending on an X display.
    EXPECT_TRUE(dir.Refuses(c.args, refusal, "DISPLAY= "));
    // The file is named once, however the loader or library words its reason.
    if (!refusal.file.empty()) {
      const ToolResult r = dir.RunHere(c.args, "DISPLAY= ");
      // Keeps the first line only, without its 15-character prefix. A shorter first line would
      // make the second substr throw std::out_of_range.
      const std::string line = r.err.substr(0, r.err.find('\n')).substr(std::string("grindl: error: ").size());
      // For './notes.txt' the name counts through the slash before it. Exactly one is wanted: 0
      // means the file went unnamed, 2 that the reason repeated the path.
      size_t count = 0;
      // As a path: after a quote or a slash ("it is a folder" is no mention of 'folder').
      for (size_t at = line.find(refusal.file); at != std::string::npos;
           at = line.find(refusal.file, at + 1))
        if (at > 0 && (line[at - 1] == '\'' || line[at - 1] == '/')) ++count;
      EXPECT_EQ(count, 1u) << line;
    }
  }
}

TEST(GrindlMessages, ACutOffFileRendersWhatIsThereAndSaysSo) {
  Scratch dir;
  WriteAudio(dir.Path("cut.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000));
  // Mono float takes 4 bytes a frame, so the 1000 frames fill 4000 bytes. Cutting 2400 off the end
  // leaves 1600, which is 400 frames, while the header still announces 1000.
  std::filesystem::resize_file(dir.Path("cut.wav"),
                               std::filesystem::file_size(dir.Path("cut.wav")) - 600 * 4);
  const ToolResult r = dir.RunHere("render -q cut.wav out.wav");
  // A cut-off input is a warning, not a failure: the status is 0, and -q does not silence the
  // line. Stopping here on failure avoids reading an output that may not exist.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "grindl: warning: 'cut.wav' ends early: read 400 of the 1000 frames it "
            "announces\n");
  EXPECT_EQ(ReadAudio(dir.Path("out.wav")).samples.size(), 400u);
}

TEST(GrindlMessages, AModuleNamedWithoutAFolderIsAFileHere) {
  Scratch dir;
  // The loader looks up a name without a slash in its library search path, not in the current
  // folder. The link puts a real module here under such a bare name, and the "./" expected below
  // shows it was taken as a file.
  std::filesystem::create_symlink(GRINDL_MODULE_PATH, dir.Path("Grindl.so"));
  const ToolResult r = dir.RunHere("describe Grindl.so");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("module: ./Grindl.so"), std::string::npos) << r.out;
}

// The true reasons for what the remembered settings file cannot be: which file, and what to do.
TEST(GrindlMessages, ARememberedFileThatCannotBeReadSaysTheWayOut) {
  Scratch dir;
  std::filesystem::create_directories(dir.Path("cfg/grindl"));
  std::ofstream(dir.Path("cfg/grindl/live.settings")) << "Grindl settings\nDrive = 11\n";
  // The shell expands $PWD to the scratch folder, which keeps the run away from the user's own
  // settings. The path in the message must match dir.Path character for character.
  const ToolResult r = dir.RunHere("live --remember --no-window", "DISPLAY= XDG_CONFIG_HOME=$PWD/cfg ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "grindl: error: cannot read settings from '" + dir.Path("cfg/grindl/live.settings") +
                       "': line 2: Drive '11': outside 0 to 10; this is where --remember keeps the "
                       "sound: correct the file, or delete it to start from the default sound\n");
  // A second configuration folder leaves the first bad file in place for the check at the end.
  std::filesystem::create_directory(dir.Path("cfg2"));
  std::ofstream(dir.Path("cfg2/grindl")) << "a file where the folder should be";
  const ToolResult blocked =
      dir.RunHere("live --remember --no-window", "DISPLAY= XDG_CONFIG_HOME=$PWD/cfg2 ");
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err, "grindl: error: cannot make the folder '" + dir.Path("cfg2/grindl") +
                             "' for remembered settings: a file of that name is in the way\n");
  // Neither file was deleted.
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path("cfg/grindl/live.settings")));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path("cfg2/grindl")));
}

// 8-bit samples in WAV are unsigned: --format pcm8 writes them so.
TEST(GrindlMessages, EightBitWavIsWritten) {
  Scratch dir;
  // The input is 16-bit, so an 8-bit result can only come from the option.
  WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
  const ToolResult r = dir.RunHere("render -q --format pcm8 in.wav out.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAudio(dir.Path("out.wav")).format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
}
