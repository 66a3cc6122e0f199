// How finished files land: modes from the umask or the file replaced, symbolic links written
// through, and no temporary file left behind when the tool is interrupted.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/cli/ToolRunner.h"

extern char** environ;

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(stat(path.c_str(), &s), 0) << path;
  return s.st_mode & 07777;
}

// A WAV header announcing `frames` frames of mono 32-bit float at 48 kHz, for writing into a pipe.
std::string WavHeader(uint32_t frames) {
  const uint32_t dataBytes = frames * 4;
  std::string h;
  const auto u32 = [&h](uint32_t v) { h.append(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&h](uint16_t v) { h.append(reinterpret_cast<const char*>(&v), 2); };
  h += "RIFF";
  u32(36 + dataBytes);
  h += "WAVEfmt ";
  u32(16);
  u16(3);  // IEEE float
  u16(1);
  u32(48000);
  u32(48000 * 4);
  u16(4);
  u16(32);
  h += "data";
  u32(dataBytes);
  return h;
}

}  // namespace

TEST(GrindlOutputFiles, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 500));
  struct Case {
    const char* umask;
    mode_t mode;
  } cases[] = {{"022", 0644}, {"077", 0600}, {"002", 0664}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umask);
    std::filesystem::remove(dir.Path("out.wav"));
    std::filesystem::remove(dir.Path("s.txt"));
    const ToolResult r = dir.RunHere("render -q --save-state s.txt in.wav out.wav",
                                     std::string("umask ") + c.umask + "; ");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ModeOf(dir.Path("out.wav")), c.mode);
    EXPECT_EQ(ModeOf(dir.Path("s.txt")), c.mode);
  }
  // Replacing keeps the old file's mode, whatever the umask.
  chmod(dir.Path("out.wav").c_str(), 0640);
  chmod(dir.Path("s.txt").c_str(), 0604);
  ASSERT_EQ(dir.RunHere("render -q --save-state s.txt in.wav out.wav", "umask 077; ").status, 0);
  EXPECT_EQ(ModeOf(dir.Path("out.wav")), 0640u);
  EXPECT_EQ(ModeOf(dir.Path("s.txt")), 0604u);
}

TEST(GrindlOutputFiles, SymbolicLinksAreWrittenThrough) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 500));
  std::filesystem::create_directory(dir.Path("takes"));
  std::ofstream(dir.Path("takes/old.wav")) << "previous";
  std::filesystem::create_symlink("takes/old.wav", dir.Path("out.wav"));
  std::filesystem::create_symlink("takes/new.wav", dir.Path("dangling.wav"));
  std::ofstream(dir.Path("takes/s.txt")) << "Grindl settings\n";
  std::filesystem::create_symlink("takes/s.txt", dir.Path("s.txt"));

  ASSERT_EQ(dir.RunHere("render -q --gain 3 --save-state s.txt in.wav out.wav").status, 0);
  ASSERT_EQ(dir.RunHere("render -q in.wav dangling.wav").status, 0);
  for (const char* link : {"out.wav", "dangling.wav", "s.txt"})
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path(link))) << link;
  EXPECT_EQ(ReadAudio(dir.Path("takes/old.wav")).samples.size(), 500u);
  EXPECT_EQ(ReadAudio(dir.Path("takes/new.wav")).samples.size(), 500u);
  std::ifstream settings(dir.Path("takes/s.txt"));
  std::string header, gain;
  std::getline(settings, header);
  std::getline(settings, gain);
  EXPECT_EQ(gain, "Drive = 3");
  // Nothing else appeared, beside the links or beside their targets.
  EXPECT_EQ(dir.Files().size(), 5u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("takes")),
                          std::filesystem::directory_iterator{}),
            3);
}

// The input is a pipe that announces more audio than it delivers, so the render is certainly
// under way (its temporary output exists) when the signal comes.
TEST(GrindlOutputFiles, InterruptedRendersRemoveTheirTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Scratch dir;
    const std::string fifo = dir.Path("in.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = dir.Path("out.wav");
    const char* argv[] = {GRINDL_EXE, "render", "-q", fifo.c_str(), out.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, GRINDL_EXE, nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::string data = WavHeader(48000 * 60);
    data.append(4 * 4096, '\0');
    ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));

    // Wait for the temporary file (a hidden name beside out.wav), then interrupt.
    bool started = false;
    for (int i = 0; i < 2000 && !started; ++i) {
      for (const std::string& name : dir.Files()) started |= name.rfind(".out.wav.", 0) == 0;
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(started);
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(fd);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"in.wav"});
  }
}
