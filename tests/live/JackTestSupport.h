// What the live tests run against: a JACK server of their own (jackd with the dummy driver,
// started and stopped by the test under a name of the test servers' pool that no other test
// holds meanwhile, see JackTestServerName.h), and two small JACK clients
// in the test process, a player that plays a known signal and a recorder that records what it is
// fed, each period stamped with JACK's frame time so that the two line up exactly.
#pragma once

#include <jack/jack.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/JackTestServerName.h"
#include "tests/support/WaitUntil.h"

using Channels = std::vector<std::vector<float>>;

// jackd -d dummy at a given rate and period, in synchronous mode (every client of a period runs
// before the next one starts, so nothing is skipped when the machine is busy), stopped (and
// killed if need be) by the destructor.
class JackTestServer {
 public:
  JackTestServer(int rate, int period);
  ~JackTestServer();
  JackTestServer(const JackTestServer&) = delete;
  JackTestServer& operator=(const JackTestServer&) = delete;

  // True once the server accepts clients.
  bool Ready() const { return mReady; }
  const std::string& Name() const { return mName.Get(); }
  // For programs started by the test: JACK_DEFAULT_SERVER=<name>.
  std::string Env() const { return "JACK_DEFAULT_SERVER=" + mName.Get(); }
  // Stops the server (as when a user quits it); the destructor then has nothing to do.
  void Stop();

 private:
  JackTestServerName mName;
  pid_t mPid = -1;
  bool mReady = false;
};

// A name no other test process uses (pid and a counter), for clients.
std::string UniqueName(const std::string& prefix);

// A client of the test process. Throws std::runtime_error when it cannot be opened.
class TestClient {
 public:
  TestClient(const JackTestServer& server, const std::string& name);
  virtual ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  jack_client_t* Get() const { return mClient; }
  // Retries until both ports exist and are active (a program that has just started may not be
  // there yet) or `seconds` pass.
  bool Connect(const std::string& from, const std::string& to, double seconds = 15.0);
  // Names of the ports of the client `client`, in the order they were registered.
  std::vector<std::string> PortsOf(const std::string& client) const;
  // Names of the ports connected to `port`.
  std::vector<std::string> ConnectionsOf(const std::string& port) const;
  void Activate();
  // How many xruns the server has reported to this client: periods in which some client did not
  // finish in time, so that what a recording holds may have lost frames.
  int Xruns() const { return mXruns.load(); }

 protected:
  jack_client_t* mClient = nullptr;
  std::atomic<int> mXruns{0};
};

// Plays `signal` once, from the first period after Play(); silence before and after.
class Player : public TestClient {
 public:
  Player(const JackTestServer& server, Channels signal);
  ~Player() override;
  std::string Port(int channel) const;
  void Play() { mPlay.store(true); }
  bool Done() const { return mDone.load(); }
  // JACK frame time of the signal's first frame; valid once playing has begun.
  jack_nframes_t StartFrame() const { return mStartFrame.load(); }
  // Called in the process callback before each period of the signal is written, with the index
  // of the period's first frame in the signal. Set before Play().
  std::function<void(size_t position)> beforePeriod;

 private:
  static int Process(jack_nframes_t nFrames, void* self);
  Channels mSignal;
  std::vector<jack_port_t*> mPorts;
  std::atomic<bool> mPlay{false};
  std::atomic<bool> mStarted{false};
  std::atomic<bool> mDone{false};
  std::atomic<jack_nframes_t> mStartFrame{0};
  size_t mPosition = 0;
};

// Records its inputs from the first period after Record(), up to a capacity.
class Recorder : public TestClient {
 public:
  Recorder(const JackTestServer& server, int channels, size_t capacity);
  ~Recorder() override;
  std::string Port(int channel) const;
  void Record() { mRecord.store(true); }
  size_t Frames() const { return mFrames.load(std::memory_order_acquire); }
  // JACK frame time of the first recorded frame; valid once Frames() > 0.
  jack_nframes_t StartFrame() const { return mStartFrame.load(); }
  const Channels& Samples() const { return mSamples; }  // read once recording is over

 private:
  static int Process(jack_nframes_t nFrames, void* self);
  Channels mSamples;
  std::vector<jack_port_t*> mPorts;
  std::atomic<bool> mRecord{false};
  std::atomic<size_t> mFrames{0};
  std::atomic<jack_nframes_t> mStartFrame{0};
};


// A test signal: a decaying low note plus a quieter high one, different on each channel, never
// silent for long; `frames` long at `rate`.
Channels TestSignal(int channels, int frames, int rate);
