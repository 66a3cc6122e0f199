// What an output may be: a new file or a regular file to replace, never a device, a FIFO, a
// folder, a link to one of those, an input of the same batch, or (for pictures) anything but a
// PNG. Each case is refused and leaves every entry of its folder exactly as it was.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <map>

#include "tests/cli/ToolRunner.h"

namespace {

namespace fs = std::filesystem;

// Everything in a folder, recursively: each entry's kind and what identifies its content (the
// bytes of a regular file, the target of a link, the device number of a device).
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    struct stat s {};
    lstat(entry.path().c_str(), &s);
    std::string what;
    if (S_ISLNK(s.st_mode)) {
      what = "link to " + fs::read_symlink(entry.path()).string();
    } else if (S_ISREG(s.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      what = "file " + std::string(std::istreambuf_iterator<char>(in), {});
    } else if (S_ISCHR(s.st_mode)) {
      what = "device " + std::to_string(major(s.st_rdev)) + "," + std::to_string(minor(s.st_rdev));
    } else if (S_ISFIFO(s.st_mode)) {
      what = "fifo";
    } else if (S_ISDIR(s.st_mode)) {
      what = "folder";
    }
    entries[name] = what;
  }
  return entries;
}

}  // namespace

TEST(GrindlOutputTargets, NothingButARegularFileIsEverReplaced) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      // A device node (the same one as /dev/null), a FIFO, and links to each.
      {"render in.wav dev.wav", 1, "will not write 'dev.wav': it is a device, not a regular file"},
      {"render in.wav fifo.wav", 1, "will not write 'fifo.wav': it is a FIFO"},
      {"render in.wav to-dev.wav", 1, "will not write 'to-dev.wav': it is a device"},
      {"render in.wav to-fifo.wav", 1, "will not write 'to-fifo.wav': it is a FIFO"},
      {"render -q --save-state dev.txt in.wav out.wav", 1, "'dev.txt'"},
      {"plot curves dev.png", 1, "will not write 'dev.png': it is a device"},
      {"plot curves to-fifo.png", 1, "will not write 'to-fifo.png': it is a FIFO"},
      {"editor --screenshot dev.png", 1, "will not write 'dev.png': it is a device"},
      // A folder, whatever its name.
      {"render in.wav folder.wav", 1, "will not write 'folder.wav': it is a folder"},
      {"plot curves .", 2, "cannot write '.': it is a folder"},
      // Pictures go only into PNG files.
      {"plot spectrum song.wav", 2, "cannot write 'song.wav': only PNG is written"},
      {"plot curves notes.txt", 2, "cannot write 'notes.txt': only PNG is written"},
      {"plot response fake.png", 1, "will not write over 'fake.png': it is not a PNG picture"},
      {"editor --screenshot fake.png", 1, "will not write over 'fake.png': it is not a PNG"},
      // A batch whose output is one of its inputs, or whose two inputs share an output.
      {"render -q a/x.wav o3/x.wav --out-dir o3", 1,
       "will not render 'a/x.wav' to 'o3/x.wav': that is the input 'o3/x.wav'; nothing was "
       "rendered"},
      {"render -q a/x.wav b/x.wav --out-dir o3", 1,
       "'a/x.wav' and 'b/x.wav' would both go to 'o3/x.wav'; nothing was rendered"},
      {"render -q in.wav a/x.wav --out-dir to-o3", 1, "that is the input 'a/x.wav'"},
      // An empty folder name (an unset shell variable) is not single-file mode.
      {"render -q in.wav song.wav --out-dir ''", 2, "--out-dir: needs a folder name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 500));
    WriteAudio(dir.Path("song.wav"), Tone(2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 300));
    for (const char* device : {"dev.wav", "dev.png", "dev.txt"})
      ASSERT_EQ(mknod(dir.Path(device).c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << device;
    for (const char* fifo : {"fifo.wav", "fifo.png"})
      ASSERT_EQ(mkfifo(dir.Path(fifo).c_str(), 0666), 0);
    fs::create_symlink("dev.wav", dir.Path("to-dev.wav"));
    fs::create_symlink("fifo.wav", dir.Path("to-fifo.wav"));
    fs::create_symlink("fifo.png", dir.Path("to-fifo.png"));
    fs::create_directory(dir.Path("folder.wav"));
    std::ofstream(dir.Path("fake.png")) << "not a picture";
    for (const char* folder : {"a", "b", "o3"}) fs::create_directory(dir.Path(folder));
    WriteAudio(dir.Path("a/x.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 200));
    WriteAudio(dir.Path("b/x.wav"), Tone(1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 100));
    WriteAudio(dir.Path("o3/x.wav"), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 100));
    fs::create_symlink("a", dir.Path("to-o3"));  // so to-o3/x.wav is a/x.wav
    const auto before = Snapshot(dir.Path(""));

    const ToolResult r = dir.RunHere(c.args, "DISPLAY= ");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.find("grindl: error: "), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(dir.Path("")), before);
  }
}
