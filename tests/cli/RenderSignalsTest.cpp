// Signals and limits around a render in progress: a signal the parent ignores stays ignored (the
// render goes on, as under nohup), a file size limit ends the write with an error and no file
// left, and an interrupted batch of any width leaves no temporary file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/cli/ToolRunner.h"

extern char** environ;

namespace {

constexpr int kRate = 48000;

// A canonical 44-byte header for mono 32-bit float at 48 kHz announcing `frames` frames.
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
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(32);
  h += "data";
  u32(dataBytes);
  return h;
}

// Starts grindl with `args`, with `ignored` set to be ignored as a parent such as nohup does.
pid_t StartTool(const std::vector<std::string>& args, int ignored = 0) {
  std::vector<char*> argv{const_cast<char*>(GRINDL_EXE)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  if (ignored) sigaction(ignored, &ignore, &old);
  pid_t pid = -1;
  posix_spawn(&pid, GRINDL_EXE, nullptr, nullptr, argv.data(), environ);
  if (ignored) sigaction(ignored, &old, nullptr);
  return pid;
}

// Polls for `count` temporary files (hidden names) in `folder`, for at most 20 seconds.
bool WaitForTemporaryFiles(const Scratch& dir, size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    size_t found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("out")))
      found += entry.path().filename().string().rfind(".", 0) == 0;
    if (found >= count) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

// The input is a pipe that delivers its first half, then waits: the signal comes while the
// temporary output exists; the second half follows, and the render must finish whole.
TEST(GrindlRenderSignals, ASignalIgnoredAtStartStaysIgnored) {
  for (const int signal : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    Scratch dir;
    std::filesystem::create_directory(dir.Path("out"));
    const std::string fifo = dir.Path("in.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = StartTool({"render", "-q", fifo, dir.Path("out/out.wav")}, signal);
    ASSERT_GT(pid, 0);
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string half(4 * 24000, '\0');
    const std::string head = WavHeader(48000) + half;
    ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_TRUE(WaitForTemporaryFiles(dir, 1));
    kill(pid, signal);
    ASSERT_EQ(write(fd, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    close(fd);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadAudio(dir.Path("out/out.wav")).samples.size(), 48000u);
  }
}

// A batch of more files at once than any fixed table would hold, each waiting on its pipe when
// SIGTERM comes: every temporary file goes.
TEST(GrindlRenderSignals, AWideInterruptedBatchLeavesNoTemporaryFile) {
  constexpr int kFiles = 300;
  Scratch dir;
  std::filesystem::create_directory(dir.Path("out"));
  std::vector<std::string> args{"render",    "-q",           "--jobs", std::to_string(kFiles),
                                "--out-dir", dir.Path("out")};
  for (int i = 0; i < kFiles; ++i) {
    args.push_back(dir.Path("in" + std::to_string(i) + ".wav"));
    ASSERT_EQ(mkfifo(args.back().c_str(), 0600), 0);
  }
  const pid_t pid = StartTool(args);
  ASSERT_GT(pid, 0);
  // Read-write opens never wait for the other side; the header lets each job start its output.
  std::vector<int> fds;
  const std::string head = WavHeader(48000) + std::string(4 * 512, '\0');
  for (int i = 0; i < kFiles; ++i) {
    fds.push_back(open(args[6 + static_cast<size_t>(i)].c_str(), O_RDWR));
    ASSERT_GE(fds.back(), 0);
    ASSERT_EQ(write(fds.back(), head.data(), head.size()), static_cast<ssize_t>(head.size()));
  }
  EXPECT_TRUE(WaitForTemporaryFiles(dir, kFiles));
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  for (const int fd : fds) close(fd);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("out")));
}

// Under a file size limit (ulimit -f, in KiB) the write fails with the system's reason and the
// command cleans up after itself: no temporary file, no half-made demo folder.
TEST(GrindlRenderSignals, AFileSizeLimitIsAnErrorThatLeavesNothing) {
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"render -q in.wav out.wav", "grindl: error: cannot write 'out.wav': File too large\n"},
      {"demo -q made/demo", "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(2, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2 * kRate));
    const ToolResult r = dir.RunHere(c.args, "ulimit -f 64; ");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"in.wav"});
  }
}
