// grindl live as a user runs it, against a JACK server of the test's own (jackd -d dummy): the
// ports it registers, what comes back from a known signal played through it (the same, bit for
// bit, as grindl render of that signal), --connect, the settings saved on SIGTERM, SIGINT, a
// closed window or a server shutting down, and the error without a server. And `grindl editor`
// saving on SIGINT and SIGTERM too.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "plugin/Grindl.h"
#include "tests/support/Subprocess.h"
#include "tests/live/JackTestSupport.h"

// System headers after ours and GoogleTest's: Xlib's macros (None, Bool, Status) clash with them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

namespace fs = std::filesystem;

namespace {

constexpr double kTimeLimit = 20.0;  // seconds for any one step
constexpr int kRate = 48000;

void WriteWav(const std::string& path, const Channels& signal) {
  SF_INFO info{};
  info.channels = static_cast<int>(signal.size());
  info.samplerate = kRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << path;
  std::vector<float> frames;
  for (size_t i = 0; i < signal[0].size(); ++i)
    for (const std::vector<float>& channel : signal) frames.push_back(channel[i]);
  sf_writef_float(file, frames.data(), static_cast<sf_count_t>(signal[0].size()));
  sf_close(file);
}

Channels ReadWav(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  Channels signal(static_cast<size_t>(info.channels),
                  std::vector<float>(static_cast<size_t>(info.frames)));
  for (size_t i = 0; i < signal[0].size(); ++i)
    for (size_t c = 0; c < signal.size(); ++c) signal[c][i] = frames[i * signal.size() + c];
  return signal;
}

// The id of the top-level window named Grindl, waiting for it to appear.
std::string FindWindow(const std::string& displayEnv) {
  std::string found;
  RunProgram({"xdotool", "search", "--sync", "--name", "^Grindl$"}, {displayEnv}, kTimeLimit,
             &found);
  return found.substr(0, found.find('\n'));
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// grindl render of `input` with `options`, read back.
Channels Render(const TempDir& dir, const std::string& input,
                const std::vector<std::string>& options) {
  const std::string output = dir.File("rendered.wav");
  EXPECT_EQ(
      RunProgram(Concat({GRINDL_CLI, "render", "-q", input, output}, options), {}, kTimeLimit), 0);
  return ReadWav(output);
}

// A running `grindl live` (or editor), its standard output read as it comes.
class Program {
 public:
  Program(const std::vector<std::string>& argv, const std::vector<std::string>& env)
      : mSpawned(Spawn(argv, env, true)) {}
  ~Program() {
    if (mSpawned.pid > 0) {
      kill(mSpawned.pid, SIGKILL);
      WaitForExit(mSpawned.pid, kTimeLimit);
    }
    if (mSpawned.stdoutFd >= 0) close(mSpawned.stdoutFd);
  }
  // Reads output until it holds `text` (true) or the time is up or the output ends (false).
  bool WaitForOutput(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mOutput.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{mSpawned.stdoutFd, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[1024];
      const ssize_t n = read(mSpawned.stdoutFd, buffer, sizeof buffer);
      if (n <= 0) return false;
      mOutput.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // Sends `signal` (0: none) and waits for the exit status (-1 when it does not end in time and
  // is killed), reading the output meanwhile: a program blocked writing to a full pipe would
  // never end.
  int Stop(int signal) {
    if (signal) kill(mSpawned.pid, signal);
    int status = -1;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kTimeLimit);
    for (;;) {
      int raw = 0;
      if (waitpid(mSpawned.pid, &raw, WNOHANG) == mSpawned.pid) {
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(mSpawned.pid, SIGKILL);
        waitpid(mSpawned.pid, &raw, 0);
        break;
      }
      pollfd fd{mSpawned.stdoutFd, POLLIN, 0};
      char buffer[1024];
      if (poll(&fd, 1, 10) > 0) {
        const ssize_t n = read(mSpawned.stdoutFd, buffer, sizeof buffer);
        if (n > 0) mOutput.append(buffer, static_cast<size_t>(n));
      }
    }
    mSpawned.pid = -1;
    WaitForOutput("\x01");  // everything up to the end of the output
    return status;
  }
  pid_t Pid() const { return mSpawned.pid; }
  const std::string& Output() const { return mOutput; }

 private:
  Spawned mSpawned;
  std::string mOutput;
};

// The settings of the comparison with grindl render. Before the signal reaches it, the live
// instance has run on silence for a time no test can know exactly, and a fresh instance is not
// the same as one that has run: the tone stack's own control positions rise from zero over the
// first few hundred frames. So the test lets it run on silence for at least kSettle frames, after
// which its state no longer depends on how long (the test checks this on grindl render itself), and
// compares with a render of the signal after that much silence. BORGUL is left out: its clip
// offset keeps a decaying DC in the tone stack far longer.
const std::vector<std::string> kSettings{"--model", "MOSSEL", "--gain",   "6",   "--tone", "3",
                                         "--bass",  "2.5",    "--treble", "8.5", "--out",  "7"};
constexpr size_t kSettle = 24000;

// `signal` after `silence` frames of silence, written to `path`.
void WriteAfterSilence(const std::string& path, const Channels& signal, size_t silence) {
  Channels padded = signal;
  for (std::vector<float>& channel : padded) channel.insert(channel.begin(), silence, 0.0f);
  WriteWav(path, padded);
}

// grindl render of `signal` after `silence` frames of silence, without the silence.
Channels RenderAfterSilence(const TempDir& dir, const Channels& signal, size_t silence,
                            const std::vector<std::string>& options) {
  const std::string input = dir.File("padded.wav");
  WriteAfterSilence(input, signal, silence);
  Channels out = Render(dir, input, Concat(kSettings, options));
  for (std::vector<float>& channel : out)
    channel.erase(channel.begin(),
                  channel.begin() + static_cast<long>(std::min(silence, channel.size())));
  return out;
}

struct MatchCase {
  int channels;
  int period;
  int oversample;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << c.channels << " channels, period " << c.period << ", oversampling " << c.oversample;
}

// The frames by which the plug-in's output lags its input at an oversampling factor.
int OversamplingLatency(int factor) {
  const std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetOversampling(factor);
  return plug->OversamplingLatency();
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LiveMatchesRender : public testing::TestWithParam<MatchCase> {};

// One run of `grindl live` against the player and recorder; `matched` says whether the recording
// equals the render, `xruns` how many periods the server reported late while it ran.
void PlayThroughLive(const MatchCase& param, bool* matched, int* xruns) {
  JackTestServer server(kRate, param.period);
  ASSERT_TRUE(server.Ready()) << "jackd did not start (scripts/install-deps.sh installs jackd2)";
  const std::string name = UniqueName("Grindl");
  std::vector<std::string> args{GRINDL_CLI, "live", "--no-window", "--name", name};
  if (param.channels == 1) args.push_back("--mono");
  const std::vector<std::string> oversample{"--oversample", std::to_string(param.oversample)};
  Program live(Concat(Concat(args, kSettings), oversample), {server.Env()});
  ASSERT_TRUE(live.WaitForOutput("Ctrl-C stops")) << live.Output();

  // Its ports, and nothing connected to them until we do it.
  const Channels signal = TestSignal(param.channels, 30 * 256 + 77, kRate);
  Player player(server, signal);
  Recorder recorder(server, param.channels, kSettle + signal[0].size() + 10 * kRate);
  std::vector<std::string> ports;
  for (const char* way : {"in_", "out_"})
    for (int c = 1; c <= param.channels; ++c) ports.push_back(name + ":" + way + std::to_string(c));
  EXPECT_EQ(player.PortsOf(name), ports);
  for (const std::string& port : ports) EXPECT_TRUE(player.ConnectionsOf(port).empty()) << port;

  player.Activate();
  recorder.Activate();
  for (int c = 0; c < param.channels; ++c) {
    const std::string n = std::to_string(c + 1);
    ASSERT_TRUE(player.Connect(player.Port(c), name + ":in_" + n));
    ASSERT_TRUE(recorder.Connect(name + ":out_" + n, recorder.Port(c)));
  }
  // The recorder hears the instance only once it runs, so this many frames have passed it.
  recorder.Record();
  ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() >= kSettle; }, kTimeLimit));
  player.Play();
  ASSERT_TRUE(WaitUntil([&] { return player.Done(); }, kTimeLimit));
  // Live output lags by the oversampling delay as well; render takes that delay off.
  const size_t latency = static_cast<size_t>(OversamplingLatency(param.oversample));
  const size_t start = player.StartFrame() - recorder.StartFrame() + latency;
  const size_t length = signal[0].size();
  const size_t latest = 4 * static_cast<size_t>(param.period);  // alignments tried
  ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() >= start + latest + length; }, kTimeLimit));

  EXPECT_EQ(live.Stop(SIGTERM), 0);
  EXPECT_NE(live.Output().find("stopped (SIGTERM): "), std::string::npos) << live.Output();
  EXPECT_NE(live.Output().find(" xruns"), std::string::npos) << live.Output();

  TempDir dir("grindl-live");
  const Channels expected = RenderAfterSilence(dir, signal, 2 * kSettle, oversample);
  ASSERT_EQ(RenderAfterSilence(dir, signal, kSettle, oversample), expected)
      << "the instance's state still depends on how long it ran on silence";
  ASSERT_EQ(expected.size(), signal.size());
  ASSERT_EQ(expected[0].size(), length);

  // Whole periods apart at most (the same period when JACK runs us in order).
  const Channels& got = recorder.Samples();
  *matched = false;
  for (size_t delay = 0; delay <= latest && !*matched; delay += param.period) {
    *matched = true;
    for (size_t c = 0; c < signal.size() && *matched; ++c)
      for (size_t i = 0; i < length && *matched; ++i)
        *matched = got[c][start + delay + i] == expected[c][i];
  }
  *xruns = recorder.Xruns();
}

TEST_P(LiveMatchesRender, RegistersItsPortsAndSoundsExactlyLikeRender) {
  // A period the server reports late (an xrun, on a loaded machine) may lose frames of the
  // recording, so such a run proves nothing either way and is played again; a mismatch in a run
  // without xruns fails at once.
  constexpr int kAttempts = 3;
  bool matched = false;
  int xruns = 0;
  for (int attempt = 0; attempt < kAttempts && !matched; ++attempt) {
    PlayThroughLive(GetParam(), &matched, &xruns);
    if (HasFatalFailure() || xruns == 0) break;
  }
  EXPECT_TRUE(matched) << "no alignment of whole periods makes the recording equal the render ("
                       << xruns << " xruns in the last run)";
}

INSTANTIATE_TEST_SUITE_P(Layouts, LiveMatchesRender,
                         testing::Values(MatchCase{2, 256, 1}, MatchCase{1, 256, 1},
                                         MatchCase{2, 1024, 1}, MatchCase{2, 256, 4},
                                         MatchCase{1, 64, 8}),
                         [](const testing::TestParamInfo<MatchCase>& layout) {
                           return std::string(layout.param.channels == 1 ? "Mono" : "Stereo") +
                                  "Period" + std::to_string(layout.param.period) +
                                  (layout.param.oversample == 1
                                       ? ""
                                       : "Oversample" + std::to_string(layout.param.oversample));
                         });

// A port's latency range (min, max) as other clients see it.
using Range = std::pair<jack_nframes_t, jack_nframes_t>;
Range LatencyOf(const TestClient& client, const std::string& port,
                jack_latency_callback_mode_t mode) {
  jack_latency_range_t range{};
  if (jack_port_t* p = jack_port_by_name(client.Get(), port.c_str()))
    jack_port_get_latency_range(p, mode, &range);
  const jack_nframes_t min = range.min, max = range.max;  // the struct is packed
  return {min, max};
}

Range Plus(Range range, int frames) {
  return {range.first + static_cast<jack_nframes_t>(frames),
          range.second + static_cast<jack_nframes_t>(frames)};
}

// Wired to the dummy driver's ports, each output is as late as the capture port before it plus
// the oversampling delay, and each input as far ahead of the playback port after it; the startup
// line says so, and the factor is kept in the --state file.
TEST(LiveLatency, ReportsTheOversamplingDelayOnItsPorts) {
  JackTestServer server(kRate, 256);
  ASSERT_TRUE(server.Ready());
  TestClient observer(server, UniqueName("observer"));
  TempDir dir("grindl-live");
  for (const int factor : {1, 2, 4, 8}) {
    SCOPED_TRACE(factor);
    const int latency = OversamplingLatency(factor);
    if (factor > 1) {
      EXPECT_GT(latency, 0);
    }
    const std::string name = UniqueName("Grindl");
    const std::string state = dir.File("state.grindl");
    Program live({GRINDL_CLI, "live", "--no-window", "--connect", "--name", name, "--state", state,
                  "--oversample", std::to_string(factor)},
                 {server.Env()});
    ASSERT_TRUE(live.WaitForOutput("Ctrl-C stops")) << live.Output();
    EXPECT_NE(live.Output().find(factor == 1 ? "(no latency added)"
                                             : "(oversampling " + std::to_string(factor) +
                                                   "x adds " + std::to_string(latency) +
                                                   " frames of latency, reported to JACK)"),
              std::string::npos)
        << live.Output();
    for (const std::string c : {"1", "2"}) {
      const auto wanted = [&](const std::string& peer, jack_latency_callback_mode_t mode) {
        return Plus(LatencyOf(observer, peer, mode), latency);
      };
      const std::string in = name + ":in_" + c, out = name + ":out_" + c;
      const std::string capture = "system:capture_" + c, playback = "system:playback_" + c;
      // Other clients see the new latencies once the server has recomputed them.
      WaitUntil(
          [&] {
            return LatencyOf(observer, out, JackCaptureLatency) ==
                       wanted(capture, JackCaptureLatency) &&
                   LatencyOf(observer, in, JackPlaybackLatency) ==
                       wanted(playback, JackPlaybackLatency);
          },
          10.0);
      EXPECT_EQ(LatencyOf(observer, out, JackCaptureLatency), wanted(capture, JackCaptureLatency));
      EXPECT_EQ(LatencyOf(observer, in, JackPlaybackLatency),
                wanted(playback, JackPlaybackLatency));
    }
    EXPECT_EQ(live.Stop(SIGINT), 0);
    EXPECT_NE(Slurp(state).find("\nOversample = " + std::to_string(factor) + "\n"),
              std::string::npos)
        << Slurp(state);
  }
}

TEST(LiveConnect, WiresTheFirstPhysicalPortsBothWays) {
  JackTestServer server(kRate, 256);
  ASSERT_TRUE(server.Ready());
  TestClient observer(server, UniqueName("observer"));
  struct Case {
    bool mono;
    std::vector<std::pair<std::string, std::vector<std::string>>> wanted;
  } cases[] = {
      {false,
       {{"in_1", {"system:capture_1"}},
        {"in_2", {"system:capture_2"}},
        {"out_1", {"system:playback_1"}},
        {"out_2", {"system:playback_2"}}}},
      // One output, heard on both sides.
      {true,
       {{"in_1", {"system:capture_1"}}, {"out_1", {"system:playback_1", "system:playback_2"}}}},
  };
  for (const Case& c : cases) {
    const std::string name = UniqueName("Grindl");
    std::vector<std::string> args{GRINDL_CLI, "live", "--no-window", "--connect", "--name", name};
    if (c.mono) args.push_back("--mono");
    Program live(args, {server.Env()});
    ASSERT_TRUE(live.WaitForOutput("Ctrl-C stops")) << live.Output();
    // Other clients see a connection once the server has switched to the new graph, which
    // can be a few late periods after jack_connect returned.
    for (const auto& [port, peers] : c.wanted) {
      const std::string full = name + ":" + port;
      WaitUntil([&] { return observer.ConnectionsOf(full) == peers; }, 10.0);
      EXPECT_EQ(observer.ConnectionsOf(full), peers) << port;
    }
    EXPECT_EQ(live.Stop(SIGINT), 0);
  }
}

TEST(LiveState, SavedWhenStoppedBySigtermSigintOrSighup) {
  JackTestServer server(kRate, 256);
  ASSERT_TRUE(server.Ready());
  TempDir dir("grindl-live");
  WriteWav(dir.File("signal.wav"), TestSignal(2, 4000, kRate));
  const std::vector<std::string> sound{"--model", "KREVO", "--bass", "9", "--out", "3.5"};
  const Channels wanted = Render(dir, dir.File("signal.wav"), sound);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string state = dir.File("signal-" + std::to_string(signal) + ".grindl");
    Program live(Concat({GRINDL_CLI, "live", "--no-window", "--state", state, "--name",
                         UniqueName("Grindl")},
                        sound),
                 {server.Env()});
    ASSERT_TRUE(live.WaitForOutput("Ctrl-C stops")) << live.Output();
    EXPECT_EQ(live.Stop(signal), 0);
    EXPECT_NE(live.Output().find(std::string("stopped (SIG") + sigabbrev_np(signal)),
              std::string::npos)
        << live.Output();
    ASSERT_TRUE(fs::exists(state)) << signal;
    EXPECT_EQ(Render(dir, dir.File("signal.wav"), {"--state", state}), wanted) << signal;
  }
  // Only the state files: no temporary left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("")), fs::directory_iterator{}), 5);
}

TEST(LiveState, SavedWhenTheServerShutsDown) {
  JackTestServer server(kRate, 256);
  ASSERT_TRUE(server.Ready());
  TempDir dir("grindl-live");
  const std::string state = dir.File("sound.grindl");
  Program live({"sh", "-c", "exec \"$0\" \"$@\" 2>&1", GRINDL_CLI, "live", "--no-window", "--state",
                state, "--gain", "7.5"},
               {server.Env()});
  ASSERT_TRUE(live.WaitForOutput("Ctrl-C stops")) << live.Output();
  server.Stop();
  EXPECT_EQ(live.Stop(0), 1);
  EXPECT_NE(live.Output().find("stopped (the server shut down)"), std::string::npos)
      << live.Output();
  EXPECT_NE(live.Output().find("grindl: error: the JACK server shut down"), std::string::npos)
      << live.Output();
  WriteWav(dir.File("signal.wav"), TestSignal(1, 3000, kRate));
  EXPECT_EQ(Render(dir, dir.File("signal.wav"), {"--state", state}),
            Render(dir, dir.File("signal.wav"), {"--gain", "7.5"}));
}

// The footswitch clicked in the window (opened at draw scale 1.1; the switch's top-left corner
// is at 132, 307 on the panel), then the program ended by closing the window or by SIGTERM: the
// state file holds the footswitch off.
TEST(LiveWindow, AFootswitchClickIsKeptWhenTheWindowClosesOrOnSigterm) {
  JackTestServer server(kRate, 256);
  ASSERT_TRUE(server.Ready());
  VirtualDisplay display;
  ASSERT_FALSE(display.Env().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
  TempDir dir("grindl-live");
  WriteWav(dir.File("signal.wav"), TestSignal(2, 3000, kRate));
  const Channels bypassed = Render(dir, dir.File("signal.wav"), {"--bypass", "0"});
  for (const bool closeWindow : {true, false}) {
    const std::string state = dir.File(closeWindow ? "closed.grindl" : "term.grindl");
    Program live({GRINDL_CLI, "live", "--state", state, "--name", UniqueName("Grindl")},
                 {server.Env(), display.Env()});
    ASSERT_TRUE(live.WaitForOutput("close the window or Ctrl-C to stop")) << live.Output();
    const std::string window = FindWindow(display.Env());
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", window, "167", "360", "click", "1"},
                         {display.Env()}, kTimeLimit),
              0);
    if (closeWindow) {
      ASSERT_EQ(RunProgram({"xdotool", "windowclose", window}, {display.Env()}, kTimeLimit), 0);
      EXPECT_EQ(live.Stop(0), 0);
      EXPECT_NE(live.Output().find("stopped (window closed)"), std::string::npos) << live.Output();
    } else {
      EXPECT_EQ(live.Stop(SIGTERM), 0);
      EXPECT_NE(live.Output().find("stopped (SIGTERM)"), std::string::npos) << live.Output();
    }
    EXPECT_EQ(Render(dir, dir.File("signal.wav"), {"--state", state}), bypassed) << closeWindow;
  }
}

// Ctrl-C, SIGTERM or SIGHUP (the terminal closed) in `grindl editor --state` saves like closing
// the window does.
TEST(EditorSignals, SigintSigtermAndSighupSaveTheState) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Env().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
  TempDir dir("grindl-live");
  WriteWav(dir.File("signal.wav"), TestSignal(1, 3000, kRate));
  const Channels wanted = Render(dir, dir.File("signal.wav"), {"--gain", "3", "--model", "2"});
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string state = dir.File("signal-" + std::to_string(signal) + ".grindl");
    Program editor({GRINDL_CLI, "editor", "--state", state, "--gain", "3", "--model", "2"},
                   {display.Env()});
    ASSERT_FALSE(FindWindow(display.Env()).empty());
    EXPECT_EQ(editor.Stop(signal), 0) << signal;
    EXPECT_NE(editor.Output().find("settings saved to " + state + "\n"), std::string::npos)
        << editor.Output();
    EXPECT_EQ(Render(dir, dir.File("signal.wav"), {"--state", state}), wanted) << signal;
  }
}

// The X server going away (the session ended, the ssh connection with X forwarding dropped)
// while the window is open: the settings are saved (to the --state file, or the remembered
// settings with --remember), and the program ends with status 1.
TEST(LostDisplay, EditorAndLiveSaveTheirSettings) {
  JackTestServer server(kRate, 256);
  ASSERT_TRUE(server.Ready());
  TempDir dir("grindl-live");
  WriteWav(dir.File("signal.wav"), TestSignal(1, 3000, kRate));
  const std::vector<std::string> sound{"--gain", "3", "--model", "2"};
  const Channels wanted = Render(dir, dir.File("signal.wav"), sound);
  struct Case {
    std::vector<std::string> args;
    std::string saved;
  };
  const Case cases[] = {
      {{"editor", "--state", dir.File("editor.grindl")}, dir.File("editor.grindl")},
      {{"live", "--state", dir.File("live.grindl"), "--name", UniqueName("Grindl")},
       dir.File("live.grindl")},
      {{"live", "--remember", "--name", UniqueName("Grindl")},
       dir.File("config/grindl/live.settings")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    auto display = std::make_unique<VirtualDisplay>();
    ASSERT_FALSE(display->Env().empty());
    Program program(Concat(Concat({"sh", "-c", "exec \"$0\" \"$@\" 2>&1", GRINDL_CLI}, c.args),
                           sound),
                    {server.Env(), display->Env(), "XDG_CONFIG_HOME=" + dir.File("config")});
    ASSERT_FALSE(FindWindow(display->Env()).empty());
    display.reset();
    EXPECT_EQ(program.Stop(0), 1);
    EXPECT_NE(program.Output().find("grindl: error: lost the connection to the X display"),
              std::string::npos)
        << program.Output();
    EXPECT_EQ(program.Output().find("empty file name"), std::string::npos) << program.Output();
    EXPECT_EQ(Render(dir, dir.File("signal.wav"), {"--state", c.saved}), wanted);
  }
}

// The editor keeps the factor a settings file holds, and --oversample changes it.
TEST(EditorState, KeepsTheOversampleFactor) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Env().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
  TempDir dir("grindl-live");
  const std::string state = dir.File("state.grindl");
  std::ofstream(state) << "Grindl settings\nModel = KREVO\nOversample = 8\n";
  for (const auto& [option, factor] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{}, "8"}, {{"--oversample", "2"}, "2"}}) {
    Program editor(Concat({GRINDL_CLI, "editor", "--state", state}, option), {display.Env()});
    ASSERT_FALSE(FindWindow(display.Env()).empty());
    EXPECT_EQ(editor.Stop(SIGTERM), 0);
    EXPECT_NE(Slurp(state).find("\nOversample = " + factor + "\n"), std::string::npos)
        << Slurp(state);
    EXPECT_NE(Slurp(state).find("\nModel = KREVO\n"), std::string::npos) << Slurp(state);
  }
}

TEST(LiveErrors, NoServerIsOneClearLineAndExitStatus1) {
  std::string output;
  const int status =
      RunProgram({"sh", "-c", "exec \"$0\" \"$@\" 2>&1", GRINDL_CLI, "live", "--no-window"},
                 {"JACK_DEFAULT_SERVER=" + UniqueName("nobody-home")}, kTimeLimit, &output);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(output.rfind("grindl: error: no JACK server", 0), 0u) << output;
  EXPECT_NE(output.find("start one"), std::string::npos) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

// A server running at a rate the pedal does not work at: live runs (the server's rate is not
// the user's to change from here) and says, in one line, that the sound passes through
// unprocessed.
TEST(LiveErrors, AServerRateOutsideTheSupportedRangeIsNamed) {
  // Periods of about 0.1 s and 0.7 ms: short enough to start fast, long enough to be cheap.
  for (const auto& [rate, period] : {std::pair{800, 64}, std::pair{1536000, 1024}}) {
    SCOPED_TRACE(rate);
    JackTestServer server(rate, period);
    ASSERT_TRUE(server.Ready());
    Program live({"sh", "-c", "exec \"$0\" \"$@\" 2>&1", GRINDL_CLI, "live", "--no-window",
                  "--name", UniqueName("Grindl")},
                 {server.Env()});
    ASSERT_TRUE(live.WaitForOutput("Ctrl-C stops")) << live.Output();
    EXPECT_EQ(live.Stop(SIGTERM), 0);
    EXPECT_NE(
        live.Output().find("grindl: warning: the JACK server runs at " + std::to_string(rate) +
                           " Hz, outside the 1000 to 768000 Hz the pedal works at: the "
                           "sound passes through unprocessed\n"),
        std::string::npos)
        << live.Output();
  }
}

TEST(LiveErrors, NoDisplayForTheWindowPointsToNoWindow) {
  JackTestServer server(kRate, 256);
  ASSERT_TRUE(server.Ready());
  std::string output;
  EXPECT_EQ(RunProgram({"sh", "-c", "exec \"$0\" \"$@\" 2>&1", GRINDL_CLI, "live"},
                       {server.Env(), "DISPLAY="}, kTimeLimit, &output),
            1);
  EXPECT_EQ(output.rfind("grindl: error: cannot open a window", 0), 0u) << output;
  EXPECT_NE(output.find("--no-window"), std::string::npos) << output;
}

// A window's pixels, as a screenshot, written as a PNG beside the test; empty when it cannot be
// read. Each pixel is 0x00RRGGBB.
std::vector<uint32_t> Screenshot(const std::string& displayName, unsigned long window,
                                 const char* png) {
  std::vector<uint32_t> pixels;
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return pixels;
  XWindowAttributes attributes{};
  XImage* image = nullptr;
  if (XGetWindowAttributes(display, window, &attributes) &&
      (image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                         static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap))) {
    cairo_surface_t* shot =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
    cairo_surface_flush(shot);
    unsigned char* data = cairo_image_surface_get_data(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    for (int row = 0; row < attributes.height; ++row)
      for (int col = 0; col < attributes.width; ++col) {
        const auto pixel = static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xffffffu;
        std::memcpy(data + row * stride + col * 4, &pixel, 4);
        pixels.push_back(pixel);
      }
    cairo_surface_mark_dirty(shot);
    cairo_surface_write_to_png(shot, png);
    cairo_surface_destroy(shot);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixels;
}

// Started from the desktop menu (the desktop entry's options) where no JACK server runs, grindl
// live shows why in a window of its own, says so on stderr too, and ends with status 1 once the
// window is closed. The screenshot is grindl-live-no-server.png.
TEST(LiveLauncher, WithoutAServerShowsTheReasonInAWindowAndExitsWithStatus1) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Env().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
  TempDir dir("grindl-live");
  Program live({"sh", "-c", "exec \"$0\" \"$@\" 2>&1", GRINDL_CLI, "live", "--remember",
                "--message-window"},
               {display.Env(), "JACK_DEFAULT_SERVER=" + UniqueName("nobody-home"),
                "XDG_CONFIG_HOME=" + dir.File("config")});
  const std::string window = FindWindow(display.Env());
  ASSERT_FALSE(window.empty()) << "no window named Grindl";
  // The message is drawn at the window's first redraw: some of its pixels are the heading's
  // orange-red, many others the light text on the dark background.
  long heading = 0;
  long text = 0;
  WaitUntil(
      [&] {
        const std::vector<uint32_t> pixels =
            Screenshot(display.Name(), std::stoul(window), "grindl-live-no-server.png");
        heading = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
          return (p >> 16) > 200 && ((p >> 8) & 0xff) < 120 && (p & 0xff) < 80;
        });
        text = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
          return (p >> 16) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 190;
        });
        return heading > 100 && text > 1000;
      },
      10.0);
  EXPECT_GT(heading, 100) << "no heading in grindl-live-no-server.png";
  EXPECT_GT(text, 1000) << "no text in grindl-live-no-server.png";
  EXPECT_EQ(live.Pid() > 0 && kill(live.Pid(), 0) == 0, true) << "gone before the window closed";
  ASSERT_EQ(RunProgram({"xdotool", "windowclose", window}, {display.Env()}, kTimeLimit), 0);
  EXPECT_EQ(live.Stop(0), 1);
  EXPECT_NE(live.Output().find("grindl: error: no JACK server"), std::string::npos)
      << live.Output();
}

// --remember keeps the sound between launches in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), made when missing; an explicit --state wins and leaves the
// remembered file alone.
TEST(LiveRemember, TheSoundComesBackAtTheNextLaunch) {
  JackTestServer server(kRate, 256);
  ASSERT_TRUE(server.Ready());
  TempDir dir("grindl-live");
  WriteWav(dir.File("signal.wav"), TestSignal(1, 3000, kRate));
  const std::vector<std::string> sound{"--model", "KREVO", "--gain", "7.5"};
  const Channels wanted = Render(dir, dir.File("signal.wav"), sound);
  struct Case {
    std::vector<std::string> env;
    std::string remembered;  // where the settings are kept
  };
  const Case cases[] = {
      {{"XDG_CONFIG_HOME=" + dir.File("xdg")}, dir.File("xdg/grindl/live.settings")},
      {{"XDG_CONFIG_HOME=", "HOME=" + dir.File("home")}, dir.File("home/.config/grindl/live.settings")},
  };
  fs::create_directory(dir.File("home"));
  for (const Case& c : cases) {
    const auto run = [&](const std::vector<std::string>& options) {
      std::vector<std::string> env = c.env;
      env.push_back(server.Env());
      Program live(Concat({GRINDL_CLI, "live", "--no-window", "--remember", "--name",
                           UniqueName("Grindl")},
                          options),
                   env);
      EXPECT_TRUE(live.WaitForOutput("Ctrl-C stops")) << live.Output();
      EXPECT_EQ(live.Stop(SIGTERM), 0);
    };
    run(sound);
    ASSERT_TRUE(fs::exists(c.remembered)) << c.remembered;
    run({});  // the next launch plays the remembered sound and keeps it
    EXPECT_EQ(Render(dir, dir.File("signal.wav"), {"--state", c.remembered}), wanted)
        << c.remembered;
    const std::string explicitState = dir.File("explicit.grindl");
    run({"--state", explicitState, "--gain", "2"});
    EXPECT_EQ(Render(dir, dir.File("signal.wav"), {"--state", c.remembered}), wanted)
        << "--state wrote to the remembered file";
    EXPECT_EQ(Render(dir, dir.File("signal.wav"), {"--state", explicitState}),
              Render(dir, dir.File("signal.wav"), {"--gain", "2"}));
    fs::remove(explicitState);
  }
}

// A folder `lib` holding a copy of the system's libjack, with PipeWire's JACK library beside it
// where Debian's pipewire-jack puts it (pipewire-0.3/jack/): another copy, or a link to the
// plain one. Returns the folder, for LD_LIBRARY_PATH.
std::string FakeJackLibraries(const TempDir& dir, bool pipewireIsALink) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&jack_client_open), &info) == 0) return {};
  const std::string lib = dir.File("lib");
  const std::string pipewire = lib + "/pipewire-0.3/jack";
  fs::create_directories(pipewire);
  fs::copy_file(fs::canonical(info.dli_fname), lib + "/libjack.so.0");
  if (pipewireIsALink)
    fs::create_symlink("../../libjack.so.0", pipewire + "/libjack.so.0");
  else
    fs::copy_file(fs::canonical(info.dli_fname), pipewire + "/libjack.so.0");
  return lib;
}

// Without a JACK server, grindl live starts again through PipeWire's JACK library when one lies
// beside the libjack it runs with (in pipewire-0.3/jack/, as Debian's pipewire-jack installs it),
// as pw-jack would. Here both are copies of the system's libjack in a folder of the test's own,
// so the second start reaches no server either: its window then says that PipeWire's library
// was tried, while /proc shows it running with that library.
TEST(LiveLauncher, WithoutAJackServerItStartsAgainThroughPipeWiresJackLibrary) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Env().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
  TempDir dir("grindl-live");
  const std::string lib = FakeJackLibraries(dir, false);
  ASSERT_FALSE(lib.empty()) << "where libjack lies is unknown";
  const std::string pipewire = lib + "/pipewire-0.3/jack";

  Program live({"sh", "-c", "exec \"$0\" \"$@\" 2>&1", GRINDL_CLI, "live", "--message-window"},
               {display.Env(), "JACK_DEFAULT_SERVER=" + UniqueName("nobody-home"),
                "LD_LIBRARY_PATH=" + lib});
  const std::string window = FindWindow(display.Env());
  ASSERT_FALSE(window.empty()) << "no window named Grindl";
  const std::string pid = std::to_string(live.Pid());
  std::string environment = Slurp("/proc/" + pid + "/environ");
  std::replace(environment.begin(), environment.end(), '\0', '\n');
  EXPECT_NE(environment.find("\nLD_LIBRARY_PATH=" + pipewire + ":" + lib + "\n"), std::string::npos)
      << environment;
  EXPECT_NE(Slurp("/proc/" + pid + "/maps").find(pipewire + "/libjack.so.0"), std::string::npos);
  ASSERT_EQ(RunProgram({"xdotool", "windowclose", window}, {display.Env()}, kTimeLimit), 0);
  EXPECT_EQ(live.Stop(0), 1);
  // One start reports: the first one went on in the second.
  const std::string& output = live.Output();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_EQ(output.rfind("grindl: error: no JACK server", 0), 0u) << output;
  // What is true: the library is there, and no PipeWire server answered through it.
  EXPECT_NE(output.find("PipeWire's JACK library is installed, but no PipeWire server answered"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("install pipewire-jack"), std::string::npos) << output;
}

// PipeWire's JACK library may be a link to the plain one (or the loader may ignore
// LD_LIBRARY_PATH, as for a program given capabilities): the new start then looks just like the
// first, and must not start again: one line and status 1, not a start after start.
TEST(LiveLauncher, StartsAgainAtMostOnceWhateverLibraryTheNewStartGets) {
  TempDir dir("grindl-live");
  const std::string lib = FakeJackLibraries(dir, true);
  ASSERT_FALSE(lib.empty()) << "where libjack lies is unknown";

  std::string output;
  EXPECT_EQ(RunProgram({"sh", "-c", "exec \"$0\" \"$@\" 2>&1", GRINDL_CLI, "live", "--no-window"},
                       {"JACK_DEFAULT_SERVER=" + UniqueName("nobody-home"), "LD_LIBRARY_PATH=" + lib},
                       kTimeLimit, &output),
            1)
      << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_EQ(output.rfind("grindl: error: no JACK server", 0), 0u) << output;
}

// A window property as xprop prints it.
std::string WindowProperty(const std::string& displayEnv, const std::string& window,
                           const char* property) {
  std::string printed;
  RunProgram({"xprop", "-id", window, property}, {displayEnv}, kTimeLimit, &printed);
  return printed;
}

// What a desktop knows the tool's windows by, the editor's, live's and the message window's
// alike: the class "grindl", "Grindl" (which the desktop entry names as StartupWMClass) and the
// 128-pixel icon.
TEST(DesktopWindows, EditorLiveAndMessageWindowsGiveTheirClassAndIcon) {
  JackTestServer server(kRate, 256);
  ASSERT_TRUE(server.Ready());
  VirtualDisplay display;
  ASSERT_FALSE(display.Env().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{GRINDL_CLI, "editor"}, server.Env()},
      {{GRINDL_CLI, "live", "--name", UniqueName("Grindl")}, server.Env()},
      {{GRINDL_CLI, "live", "--message-window"},
       "JACK_DEFAULT_SERVER=" + UniqueName("nobody-home")},
  };
  for (const auto& [args, serverEnv] : cases) {
    SCOPED_TRACE(args[1]);
    Program program(args, {display.Env(), serverEnv});
    const std::string window = FindWindow(display.Env());
    ASSERT_FALSE(window.empty());
    const std::string windowClass = WindowProperty(display.Env(), window, "WM_CLASS");
    EXPECT_NE(windowClass.find(" = \"grindl\", \"Grindl\"\n"), std::string::npos) << windowClass;
    const std::string icon = WindowProperty(display.Env(), window, "_NET_WM_ICON");
    EXPECT_NE(icon.find("Icon (128 x 128)"), std::string::npos) << icon.substr(0, 200);
    program.Stop(SIGTERM);
  }
}

// The message window closes with Escape, Return or its Close button, not only through the
// window manager; the tool then ends with status 1.
TEST(MessageWindow, ClosesWithEscapeReturnOrItsCloseButton) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Env().empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
  for (const std::string way : {"Escape", "Return", "Close"}) {
    SCOPED_TRACE(way);
    Program live({GRINDL_CLI, "live", "--message-window"},
                 {display.Env(), "JACK_DEFAULT_SERVER=" + UniqueName("nobody-home")});
    const std::string window = FindWindow(display.Env());
    ASSERT_FALSE(window.empty());
    // The press alone: the window is gone before a release could reach it.
    std::vector<std::string> xdotool{"xdotool", "keydown", "--window", window, way};
    if (way == "Close") {
      // The button's middle: 24 pixels in from the right and bottom edges, 96 x 32 (screen
      // scale 1 on this display).
      std::string geometry;
      RunProgram({"xdotool", "getwindowgeometry", "--shell", window}, {display.Env()}, kTimeLimit,
                 &geometry);
      const auto value = [&](const std::string& name) {
        const size_t at = geometry.find(name + "=");
        return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + name.size() + 1));
      };
      xdotool = {"xdotool", "mousemove", "--window", window,
                 std::to_string(value("WIDTH") - 24 - 48), std::to_string(value("HEIGHT") - 24 - 16),
                 "click", "1"};
    }
    ASSERT_EQ(RunProgram(xdotool, {display.Env()}, kTimeLimit), 0);
    EXPECT_EQ(live.Stop(0), 1);
  }
}

}  // namespace
