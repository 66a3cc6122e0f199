#include "framework/jack/JackHost.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/IPlugProcessor.h"

namespace {

// libjack reports through process-wide functions. While a client is being opened its complaints
// ("Cannot connect to server socket", ...) are dropped: the caller gets one clear error instead.
// Afterwards they are passed on to standard error.
std::atomic<bool> gQuietJack{false};

void ReportJackError(const char* message) {
  if (!gQuietJack.load(std::memory_order_relaxed)) std::fprintf(stderr, "jack: %s\n", message);
}

void IgnoreJackInfo(const char*) {}

std::string PortName(int index, bool input) {
  return std::string(input ? "in_" : "out_") + std::to_string(index + 1);
}

}  // namespace

JackHost::JackHost(IPlugProcessor& plug, const Settings& settings)
    : mPlug(plug),
      mShutdownHandler(settings.onShutdown),
      mShutdownContext(settings.shutdownContext) {
  if (settings.channels < 1 || settings.channels > kMaxChannels)
    throw JackHostError("a JACK host runs 1 or 2 channels", false);
  if (settings.clientName.empty() ||
      settings.clientName.size() >= static_cast<size_t>(jack_client_name_size()))
    throw JackHostError("the client name '" + settings.clientName + "' must have 1 to " +
                            std::to_string(jack_client_name_size() - 1) + " characters",
                        false);
  mChannels = settings.channels;

  jack_set_error_function(ReportJackError);
  jack_set_info_function(IgnoreJackInfo);
  const bool named = !settings.serverName.empty();
  const auto options =
      static_cast<jack_options_t>(JackNoStartServer | (named ? JackServerName : 0));
  jack_status_t status{};
  gQuietJack.store(true, std::memory_order_relaxed);
  mClient = named ? jack_client_open(settings.clientName.c_str(), options, &status,
                                     settings.serverName.c_str())
                  : jack_client_open(settings.clientName.c_str(), options, &status);
  gQuietJack.store(false, std::memory_order_relaxed);
  if (!mClient) {
    if (status & JackServerFailed) throw JackHostError("cannot connect to a JACK server", true);
    if (status & JackNameNotUnique)
      throw JackHostError("the JACK client name '" + settings.clientName + "' is taken", false);
    char text[64];
    std::snprintf(text, sizeof text, "the JACK server refused the client (status 0x%x)",
                  static_cast<unsigned>(status));
    throw JackHostError(text, false);
  }
  mClientName = jack_get_client_name(mClient);

  try {
    // Inputs first, so that patchbays list them in_1, in_2, out_1, out_2.
    for (const bool input : {true, false}) {
      for (int c = 0; c < mChannels; ++c) {
        jack_port_t*& port = (input ? mInputs : mOutputs)[static_cast<size_t>(c)];
        port = jack_port_register(mClient, PortName(c, input).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                  input ? JackPortIsInput : JackPortIsOutput, 0);
        if (!port)
          throw JackHostError("cannot register the JACK ports of '" + mClientName + "'", false);
      }
    }
    if (jack_set_process_callback(mClient, Process, this) != 0 ||
        jack_set_buffer_size_callback(mClient, OnBufferSize, this) != 0 ||
        jack_set_sample_rate_callback(mClient, OnSampleRate, this) != 0 ||
        jack_set_xrun_callback(mClient, OnXrun, this) != 0 ||
        jack_set_latency_callback(mClient, OnLatency, this) != 0)
      throw JackHostError("cannot set the JACK callbacks of '" + mClientName + "'", false);
    jack_on_info_shutdown(mClient, OnShutdown, this);
  } catch (...) {
    jack_client_close(mClient);
    mClient = nullptr;
    throw;
  }

  // Before audio starts: the processor prepared for the server's rate and period.
  const int period = static_cast<int>(jack_get_buffer_size(mClient));
  mPeriod.store(period, std::memory_order_relaxed);
  mPlug.Prepare(static_cast<double>(jack_get_sample_rate(mClient)));
}

JackHost::~JackHost() {
  Close();
}

void JackHost::SetLatency(int frames) {
  mLatency.store(std::max(frames, 0), std::memory_order_relaxed);
  if (mClient && mActive) jack_recompute_total_latencies(mClient);
}

void JackHost::Activate() {
  if (!mClient || jack_activate(mClient) != 0)
    throw JackHostError("cannot activate the JACK client '" + mClientName + "'", false);
  mActive = true;
}

std::vector<std::string> JackHost::ConnectPhysicalPorts() {
  std::vector<std::string> made;
  if (!mClient) return made;
  const auto connect = [&](const char* from, const char* to) {
    if (jack_connect(mClient, from, to) == 0) made.push_back(std::string(from) + " -> " + to);
  };
  if (const char** capture = jack_get_ports(mClient, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsPhysical | JackPortIsOutput)) {
    for (int c = 0; c < mChannels && capture[c]; ++c)
      connect(capture[c], jack_port_name(mInputs[static_cast<size_t>(c)]));
    jack_free(capture);
  }
  if (const char** playback = jack_get_ports(mClient, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                             JackPortIsPhysical | JackPortIsInput)) {
    // A mono pedal is heard on both sides: its one output goes to the first two playback ports.
    const int wanted = mChannels == 1 ? 2 : mChannels;
    for (int p = 0; p < wanted && playback[p]; ++p)
      connect(jack_port_name(mOutputs[static_cast<size_t>(std::min(p, mChannels - 1))]),
              playback[p]);
    jack_free(playback);
  }
  return made;
}

void JackHost::Close() {
  if (!mClient) return;
  // Nothing said at closing is worth a user's attention (after a shutdown: "Server is not
  // running", twice).
  gQuietJack.store(true, std::memory_order_relaxed);
  jack_deactivate(mClient);
  jack_client_close(mClient);
  gQuietJack.store(false, std::memory_order_relaxed);
  mClient = nullptr;
  mActive = false;
}

std::vector<std::string> JackHost::PortNames() const {
  std::vector<std::string> names;
  for (int c = 0; c < mChannels; ++c) names.push_back(mClientName + ":" + PortName(c, true));
  for (int c = 0; c < mChannels; ++c) names.push_back(mClientName + ":" + PortName(c, false));
  return names;
}

double JackHost::SampleRate() const {
  return mPlug.GetSampleRate();
}

std::string JackHost::ShutdownReason() const {
  if (!mServerGone.load(std::memory_order_acquire)) return "";
  return std::string(mShutdownReason.data());
}

// JACK's process thread. A period longer than the processor's buffers is processed in pieces
// that fit them (see IPlugProcessor::ProcessBuffers), so they never have to grow here.
int JackHost::Process(jack_nframes_t nFrames, void* self) {
  JackHost& host = *static_cast<JackHost*>(self);
  IPlugProcessor& plug = host.mPlug;

  // A new rate, between periods; the buffers keep their length, so nothing is allocated.
  const double rate = host.mPendingRate.exchange(0.0, std::memory_order_relaxed);
  if (rate > 0.0) plug.Prepare(rate);

  const int channels = host.mChannels;
  std::array<const float*, kMaxChannels> in{};
  std::array<float*, kMaxChannels> out{};
  for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
    in[c] = static_cast<const float*>(jack_port_get_buffer(host.mInputs[c], nFrames));
    out[c] = static_cast<float*>(jack_port_get_buffer(host.mOutputs[c], nFrames));
  }
  plug.ProcessBuffers(in.data(), channels, out.data(), channels, static_cast<int>(nFrames));
  host.mFrames.fetch_add(nFrames, std::memory_order_relaxed);
  return 0;
}

// JACK's notification thread, before the first period of the new size. Nothing to allocate: the
// processor takes long periods in pieces (see Process).
int JackHost::OnBufferSize(jack_nframes_t nFrames, void* self) {
  static_cast<JackHost*>(self)->mPeriod.store(static_cast<int>(nFrames), std::memory_order_relaxed);
  return 0;
}

// JACK's notification thread. The processor is prepared for the new rate (which resets it) on
// the process thread before its next period, never while it processes.
int JackHost::OnSampleRate(jack_nframes_t rate, void* self) {
  JackHost& host = *static_cast<JackHost*>(self);
  if (static_cast<double>(rate) != host.mPlug.GetSampleRate())
    host.mPendingRate.store(static_cast<double>(rate), std::memory_order_relaxed);
  return 0;
}

// JACK's notification thread.
int JackHost::OnXrun(void* self) {
  static_cast<JackHost*>(self)->mXruns.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

// JACK's notification thread, whenever the graph's latencies are recomputed. Each channel is its
// own path from in_N to out_N: what comes out is as late as what went in, plus our delay.
// Capture latency flows with the signal (inputs to outputs), playback latency against it.
void JackHost::OnLatency(jack_latency_callback_mode_t mode, void* self) {
  JackHost& host = *static_cast<JackHost*>(self);
  const auto ours = static_cast<jack_nframes_t>(host.mLatency.load(std::memory_order_relaxed));
  const bool capture = mode == JackCaptureLatency;
  for (size_t c = 0; c < static_cast<size_t>(host.mChannels); ++c) {
    jack_port_t* from = capture ? host.mInputs[c] : host.mOutputs[c];
    jack_port_t* to = capture ? host.mOutputs[c] : host.mInputs[c];
    jack_latency_range_t range{};
    jack_port_get_latency_range(from, mode, &range);
    range.min += ours;
    range.max += ours;
    jack_port_set_latency_range(to, mode, &range);
  }
}

// A JACK thread, once. Copies the reason without allocating, then tells the owner. The owner may
// close the client at once, and closing cancels this thread: cancellation stays off until we are
// back in libjack, so that it never lands inside our code (the owner's write() is a cancellation
// point, and unwinding through a noexcept frame there would abort the program).
void JackHost::OnShutdown(jack_status_t, const char* reason, void* self) {
  int oldCancelState = 0;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &oldCancelState);
  NoteShutdown(*static_cast<JackHost*>(self), reason);
  pthread_setcancelstate(oldCancelState, nullptr);
}

void JackHost::NoteShutdown(JackHost& host, const char* reason) {
  if (host.mShutdownClaimed.exchange(true, std::memory_order_relaxed)) return;
  // From here on every call into libjack fails and says so; those lines are no news, and written
  // to a pipe that no one reads any more they would block the thread that writes them.
  gQuietJack.store(true, std::memory_order_relaxed);
  const char* text = reason && *reason ? reason : "no reason given";
  const size_t length = std::min(std::strlen(text), host.mShutdownReason.size() - 1);
  std::memcpy(host.mShutdownReason.data(), text, length);
  host.mShutdownReason[length] = '\0';
  host.mServerGone.store(true, std::memory_order_release);  // publishes the reason
  if (host.mShutdownHandler) host.mShutdownHandler(host.mShutdownContext);
}
