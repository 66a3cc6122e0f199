/*
 * Launches jackd as a child process and provides in-process JACK clients that play and record
 * against it. A test builds the server and checks Ready(), then constructs clients, activates them
 * and connects their ports, since JACK connects only ports of active clients. From then on JACK's
 * process callbacks move the audio, and the test thread steers and observes them through atomics.
 * Both callbacks stamp their first period with JACK's frame time, so the difference of the two
 * stamps locates the played signal within the recording.
 */
#include "tests/live/JackTestSupport.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/Subprocess.h"

namespace {

void Silent(const char*) {}

// Returns null when the server is absent or the name is taken: the options forbid starting a
// server and forbid JACK from altering a duplicate name. JackServerName is what makes JACK read
// the trailing server argument.
jack_client_t* OpenClient(const std::string& server, const std::string& name) {
  jack_set_error_function(Silent);
  jack_set_info_function(Silent);
  jack_status_t status{};
  return jack_client_open(
      name.c_str(),
      static_cast<jack_options_t>(JackNoStartServer | JackServerName | JackUseExactName), &status,
      server.c_str());
}

// Signal 0 delivers nothing and only tests for the process. The pid check matters because kill
// treats 0 and negative values as process groups.
bool Alive(pid_t pid) {
  return pid > 0 && kill(pid, 0) == 0;
}

}  // namespace

std::string UniqueName(const std::string& prefix) {
  static std::atomic<int> counter{0};
  return prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

JackTestServer::JackTestServer(int rate, int period) {
  // Leaves mPid at -1 and mReady false, so Stop() has nothing to do.
  if (Name().empty()) return;
  // A generous client timeout: on a busy machine (or under a sanitizer) a period may run late,
  // and the server should wait for it rather than skip it. The server holds its name as long
  // as it runs.
  mPid = Spawn({"jackd", "--no-realtime", "--sync", "--timeout", "10000", "-n", Name(), "-d",
                "dummy", "-r", std::to_string(rate), "-p", std::to_string(period)},
               {}, false, {mName.Descriptor()})
             .pid;
  // Ready when a client can connect; given up when jackd has ended or after 20 seconds.
  mReady = WaitUntil(
      [this] {
        // True here only ends the wait early; the check after the wait turns it back into not
        // ready.
        if (!Alive(mPid)) return true;
        jack_client_t* probe = OpenClient(Name(), UniqueName("probe"));
        if (!probe) return false;
        jack_client_close(probe);
        return true;
      },
      20.0);
  mReady = mReady && Alive(mPid);
}

JackTestServer::~JackTestServer() {
  Stop();
}

void JackTestServer::Stop() {
  if (mPid <= 0) return;
  kill(mPid, SIGTERM);
  WaitForExit(mPid, 10.0);  // kills it when it overstays
  // Makes a second call, such as the destructor's after an explicit Stop(), return at once.
  mPid = -1;
  mName.RemoveLeftovers();
}

TestClient::TestClient(const JackTestServer& server, const std::string& name) {
  mClient = OpenClient(server.Name(), name);
  if (!mClient) throw std::runtime_error("cannot open JACK client " + name);
  // Set here because JACK accepts callbacks only while a client is inactive.
  jack_set_xrun_callback(
      mClient,
      [](void* self) {
        static_cast<TestClient*>(self)->mXruns.fetch_add(1);
        return 0;
      },
      this);
}

TestClient::~TestClient() {
  if (mClient) {
    jack_deactivate(mClient);
    jack_client_close(mClient);
  }
}

void TestClient::Activate() {
  if (jack_activate(mClient) != 0) throw std::runtime_error("cannot activate a test client");
}

bool TestClient::Connect(const std::string& from, const std::string& to, double seconds) {
  return WaitUntil(
      [&] {
        const int result = jack_connect(mClient, from.c_str(), to.c_str());
        // An existing connection counts as success, so connecting the same pair twice is fine.
        return result == 0 || result == EEXIST;
      },
      seconds);
}

std::vector<std::string> TestClient::PortsOf(const std::string& client) const {
  std::vector<std::string> names;
  // The pattern is a regular expression. The anchor and colon keep "player-7-1" from also matching
  // "player-7-12:out_1". JACK returns null for no match, which gives an empty vector.
  if (const char** list = jack_get_ports(mClient, ("^" + client + ":").c_str(), nullptr, 0)) {
    for (const char** n = list; *n; ++n) names.emplace_back(*n);
    jack_free(list);
  }
  return names;
}

std::vector<std::string> TestClient::ConnectionsOf(const std::string& port) const {
  std::vector<std::string> names;
  jack_port_t* p = jack_port_by_name(mClient, port.c_str());
  if (!p) return names;
  if (const char** list = jack_port_get_all_connections(mClient, p)) {
    for (const char** n = list; *n; ++n) names.emplace_back(*n);
    jack_free(list);
  }
  return names;
}

Player::Player(const JackTestServer& server, Channels signal)
    : TestClient(server, UniqueName("player")), mSignal(std::move(signal)) {
  for (size_t c = 0; c < mSignal.size(); ++c)
    mPorts.push_back(jack_port_register(mClient, ("out_" + std::to_string(c + 1)).c_str(),
                                        JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
  jack_set_process_callback(mClient, Process, this);
}

Player::~Player() {
  jack_deactivate(mClient);  // before the members the callback uses go
}

std::string Player::Port(int channel) const {
  return jack_port_name(mPorts[static_cast<size_t>(channel)]);
}

int Player::Process(jack_nframes_t nFrames, void* self) {
  Player& p = *static_cast<Player*>(self);
  // True in one period only, as mStarted stays set; later Play() calls do not restart the signal.
  if (p.mPlay.load() && !p.mStarted.load()) {
    p.mStartFrame.store(jack_last_frame_time(p.mClient));
    p.mStarted.store(true);
  }
  const size_t length = p.mSignal.empty() ? 0 : p.mSignal[0].size();
  const bool playing = p.mStarted.load() && p.mPosition < length;
  if (playing && p.beforePeriod) p.beforePeriod(p.mPosition);
  for (size_t c = 0; c < p.mPorts.size(); ++c) {
    auto* out = static_cast<float*>(jack_port_get_buffer(p.mPorts[c], nFrames));
    // Silence is written out too, since JACK does not clear output buffers. With 7757 frames and a
    // period of 256, the last period starts at 7680 and holds 77 signal frames, then 179 zeros.
    for (size_t i = 0; i < nFrames; ++i) {
      const size_t at = p.mPosition + i;
      out[i] = playing && at < length ? p.mSignal[c][at] : 0.0f;
    }
  }
  if (playing) {
    p.mPosition += nFrames;
    // Means the last frame is in the output buffer, not that a recorder has received it yet.
    if (p.mPosition >= length) p.mDone.store(true);
  }
  return 0;
}

Recorder::Recorder(const JackTestServer& server, int channels, size_t capacity)
    : TestClient(server, UniqueName("recorder")),
      mSamples(static_cast<size_t>(channels), std::vector<float>(capacity)) {
  for (int c = 0; c < channels; ++c)
    mPorts.push_back(jack_port_register(mClient, ("in_" + std::to_string(c + 1)).c_str(),
                                        JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
  jack_set_process_callback(mClient, Process, this);
}

Recorder::~Recorder() {
  // The callback uses mSamples and mPorts, which are destroyed before the base destructor runs.
  jack_deactivate(mClient);
}

std::string Recorder::Port(int channel) const {
  return jack_port_name(mPorts[static_cast<size_t>(channel)]);
}

int Recorder::Process(jack_nframes_t nFrames, void* self) {
  Recorder& r = *static_cast<Recorder*>(self);
  if (!r.mRecord.load()) return 0;
  const size_t done = r.mFrames.load(std::memory_order_relaxed);
  const size_t capacity = r.mSamples[0].size();
  // Stored before mFrames grows, so a reader that sees Frames() > 0 also sees this stamp.
  if (done == 0) r.mStartFrame.store(jack_last_frame_time(r.mClient));
  // Clips the last period to the space left; once full, n is 0 and further input is dropped.
  const size_t n = std::min<size_t>(nFrames, capacity - done);
  for (size_t c = 0; c < r.mPorts.size(); ++c) {
    const auto* in = static_cast<const float*>(jack_port_get_buffer(r.mPorts[c], nFrames));
    std::memcpy(r.mSamples[c].data() + done, in, n * sizeof(float));
  }
  // Pairs with the acquire in Frames(): samples below the count read there are completely written.
  r.mFrames.store(done + n, std::memory_order_release);
  return 0;
}

// Channels after the first share both frequencies and differ only in the high note's phase, c
// radians. The amplitudes add up to at most 0.75, so the signal stays within full scale.
Channels TestSignal(int channels, int frames, int rate) {
  Channels signal(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
  constexpr double kTwoPi = 6.283185307179586;
  for (int c = 0; c < channels; ++c) {
    const double low = c == 0 ? 110.0 : 146.8;
    const double high = c == 0 ? 1318.5 : 987.8;
    for (int i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / rate;
      const double v = 0.6 * std::sin(kTwoPi * low * t) * std::exp(-2.0 * t) +
                       0.15 * std::sin(kTwoPi * high * t + c);
      signal[static_cast<size_t>(c)][static_cast<size_t>(i)] = static_cast<float>(v);
    }
  }
  return signal;
}
