// A JACK client that hosts one IPlugProcessor: its audio ports feed the processor's 32-bit host
// path (ProcessBuffers) in JACK's process callback, so the plug-in runs exactly as under any
// other host, with no latency beyond JACK's own period and the processor's own delay, which the
// owner gives (SetLatency) and the host reports to JACK on its ports.
//
// Threads, per entry point:
// - Open, Activate, ConnectPhysicalPorts, Close and the queries: the thread that owns the host
//   (the program's main thread).
// - Process: JACK's real-time process thread. No allocation, no lock, no I/O.
// - OnBufferSize, OnSampleRate, OnXrun: JACK's notification thread. They only store atomics.
// - OnLatency: JACK's notification thread. It reads an atomic and sets the ports' latencies.
// - OnShutdown: whichever JACK thread notices the server going away. It stores atomics and calls
//   the shutdown handler, which must be just as restrained (set a flag, write to a pipe).
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class IPlugProcessor;

class JackHostError : public std::runtime_error {
 public:
  JackHostError(const std::string& message, bool noServer)
      : std::runtime_error(message), mNoServer(noServer) {}
  // True when the failure was that no server is running under the requested name.
  bool NoServer() const { return mNoServer; }

 private:
  bool mNoServer;
};

class JackHost {
 public:
  static constexpr int kMaxChannels = 2;

  struct Settings {
    std::string clientName;  // the owner names its client; empty is refused
    std::string serverName;  // empty: JACK's default (JACK_DEFAULT_SERVER, else "default")
    int channels = 2;        // 1 or 2 ports each way: in_1 [in_2], out_1 [out_2]
    // Called once when the server shuts down or drops the client (see the thread notes above).
    // Given before the client exists, so that no shutdown, however early, goes untold.
    void (*onShutdown)(void*) = nullptr;
    void* shutdownContext = nullptr;
  };

  // Connects to a running server (never starts one) and registers the ports; the processor is
  // prepared for the server's sample rate and period before audio starts. Throws JackHostError.
  JackHost(IPlugProcessor& plug, const Settings& settings);
  // Deactivates and closes the client.
  ~JackHost();
  JackHost(const JackHost&) = delete;
  JackHost& operator=(const JackHost&) = delete;

  // The whole frames by which the processor's output lags its input; JACK is told, so that other
  // clients can compensate (each output's capture latency is its input's plus this, each input's
  // playback latency its output's plus this). Owner's thread; a change after Activate makes JACK
  // ask again.
  void SetLatency(int frames);
  int Latency() const { return mLatency.load(std::memory_order_relaxed); }
  // Starts the process callback. Throws JackHostError.
  void Activate();
  // Connects the first physical capture ports to our inputs and our outputs to the first
  // physical playback ports (as many as there are of both); returns the connections made as
  // "from -> to". Nothing is connected otherwise.
  std::vector<std::string> ConnectPhysicalPorts();
  // Deactivates and closes the client; audio has stopped when it returns. Idempotent.
  void Close();

  std::string ClientName() const { return mClientName; }
  // Full names ("<client name>:in_1"), inputs first.
  std::vector<std::string> PortNames() const;
  double SampleRate() const;
  int Period() const { return mPeriod.load(std::memory_order_relaxed); }
  uint64_t Xruns() const { return mXruns.load(std::memory_order_relaxed); }
  uint64_t FramesProcessed() const { return mFrames.load(std::memory_order_relaxed); }
  bool ServerGone() const { return mServerGone.load(std::memory_order_relaxed); }
  // The server's reason for shutting down; valid once ServerGone() is true.
  std::string ShutdownReason() const;

 private:
  static int Process(jack_nframes_t nFrames, void* self);
  static int OnBufferSize(jack_nframes_t nFrames, void* self);
  static int OnSampleRate(jack_nframes_t rate, void* self);
  static int OnXrun(void* self);
  static void OnLatency(jack_latency_callback_mode_t mode, void* self);
  static void OnShutdown(jack_status_t code, const char* reason, void* self);
  static void NoteShutdown(JackHost& host, const char* reason);

  IPlugProcessor& mPlug;
  jack_client_t* mClient = nullptr;
  std::string mClientName;
  int mChannels = 0;
  std::array<jack_port_t*, kMaxChannels> mInputs{};
  std::array<jack_port_t*, kMaxChannels> mOutputs{};

  std::atomic<double> mPendingRate{0.0};  // a new rate for the processor; 0 when none
  std::atomic<int> mPeriod{0};
  std::atomic<int> mLatency{0};
  bool mActive = false;
  std::atomic<uint64_t> mXruns{0};
  std::atomic<uint64_t> mFrames{0};
  // libjack may report the server's death from two threads at once (the one reading the
  // server's socket and the process thread); the first to claim it tells.
  std::atomic<bool> mShutdownClaimed{false};
  std::atomic<bool> mServerGone{false};
  std::array<char, 256> mShutdownReason{};  // written before mServerGone is set
  void (*const mShutdownHandler)(void*);
  void* const mShutdownContext;
};
