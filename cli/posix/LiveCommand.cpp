// grindl live: the pedal in real time as a JACK client (jackd, or PipeWire's JACK layer), with
// the editor's window bound to the running instance. Settings come from --state FILE (or, with
// --remember, the user's remembered settings) and the parameter options and are written back
// whenever the program ends: the window closing, SIGINT, SIGTERM, SIGHUP, the X display going
// away or the server shutting down. Without a JACK server it tries PipeWire's JACK library once;
// started from the desktop menu (--message-window) it shows why it cannot start in a window too.
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "cli/FileUtil.h"
#include "cli/HelpFormat.h"
#include "cli/posix/MessageWindow.h"
#include "cli/OversampleOption.h"
#include "cli/ParamOptions.h"
#include "cli/posix/PipeWireJack.h"
#include "cli/posix/RememberedSettings.h"
#include "cli/StopRequests.h"
#include "framework/graphics/IGraphics.h"
#include "framework/jack/JackHost.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlLimits.h"

namespace {

struct LiveOptions {
  std::string statePath;
  ParamOptions params;
  OversampleOption oversample;
  bool mono = false;
  bool connect = false;
  bool noWindow = false;
  bool remember = false;
  bool messageWindow = false;
  std::string name = "Grindl";
};

// No server could be reached (as against other failures of JACK).
class NoServerError : public CommandError {
 public:
  using CommandError::CommandError;
};

std::string ServerNamed() {
  const char* server = std::getenv("JACK_DEFAULT_SERVER");
  return server && *server ? std::string(" named '") + server + "'" : std::string();
}

std::string NoServerMessage() {
  if (UsingPipeWireJack())
    return "no JACK server" + ServerNamed() +
           " answered: PipeWire's JACK library is installed, but no PipeWire server answered "
           "through it; log in to a desktop session that runs PipeWire, or start a JACK server "
           "(jackd, qjackctl or Cadence)";
  if (PipeWireJackInstalled())
    return "no JACK server" + ServerNamed() +
           " is running, and PipeWire's JACK library is installed but could not be used; start "
           "a JACK server (jackd, qjackctl or Cadence)";
  return "no JACK server" + ServerNamed() +
         " is running; start one first (jackd, qjackctl or Cadence), or on a PipeWire system "
         "install pipewire-jack";
}

// The same for a user who started Grindl from the menu and sees no terminal.
WindowMessage NoServerWindowMessage() {
  WindowMessage message{"Grindl cannot play: no sound server", {}};
  if (UsingPipeWireJack()) {
    message.paragraphs = {
        "Grindl plays through JACK. PipeWire's JACK library is installed, but no PipeWire "
        "server answered" + ServerNamed() + ".",
        "Log in to a desktop session that runs PipeWire, or start a JACK server (jackd, "
        "QjackCtl or Cadence), then open Grindl again."};
  } else {
    message.paragraphs = {
        "Grindl plays through JACK, and no JACK server" + ServerNamed() + " is running.",
        "Start one (jackd, QjackCtl or Cadence) and open Grindl again. On a desktop that runs "
        "PipeWire, install PipeWire's JACK library (the package pipewire-jack) instead: Grindl "
        "then plays through PipeWire."};
  }
  return message;
}

WindowMessage ErrorWindowMessage(const std::string& error) {
  std::string text = error;
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return {"Grindl cannot start", {text + "."}};
}

std::unique_ptr<JackHost> OpenHost(Grindl& plug, const LiveOptions& options,
                                   StopRequests& stops) {
  JackHost::Settings settings;
  settings.clientName = options.name;
  settings.channels = options.mono ? 1 : 2;
  settings.onShutdown = [](void* context) { static_cast<StopRequests*>(context)->Request(); };
  settings.shutdownContext = &stops;
  try {
    return std::make_unique<JackHost>(plug, settings);
  } catch (const JackHostError& e) {
    if (e.NoServer()) throw NoServerError(NoServerMessage());
    throw CommandError(e.what());
  }
}

// What the startup line says about latency.
std::string LatencyNote(const Grindl& plug) {
  if (plug.GetOversampling() == 1) return "no latency added";
  return "oversampling " + std::to_string(plug.GetOversampling()) + "x adds " +
         std::to_string(plug.OversamplingLatency()) + " frames of latency, reported to JACK";
}

// The latency each factor adds, for the help: "3, 5 or 5 frames at 2x, 4x or 8x".
std::string LatencyHelp() {
  std::string frames, factors;
  for (const int factor : {2, 4, 8}) {
    const char* separator = factor == 2 ? "" : factor == 8 ? " or " : ", ";
    frames += separator + std::to_string(OversampledClipLatencyFrames(factor));
    factors += separator + std::to_string(factor) + "x";
  }
  return frames + " frames at " + factors;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

// Outside the rates the processing is proven right at, the plug-in passes its input through
// unprocessed: the user hears the dry sound and must know why.
void WarnAboutUnsupportedRate(double rateHz) {
  if (IsSupportedSampleRate(rateHz)) return;
  std::fprintf(stderr,
               "grindl: warning: the JACK server runs at %.0f Hz, outside the %g to %g Hz the "
               "pedal works at: the sound passes through unprocessed\n",
               rateHz, kMinSafeSampleRateHz, kMaxSafeSampleRateHz);
}

void RunLive(const LiveOptions& options) {
  options.params.Validate(!options.statePath.empty());
  options.oversample.Validate();
  // Before JACK or X start threads of their own, so that the signals come only to us.
  StopRequests stops;
  // libjack writes its requests to the server's socket without MSG_NOSIGNAL: a server that dies
  // in the middle of one would end the program by SIGPIPE, before it saves anything. The failed
  // write is reported like any other failure instead.
  std::signal(SIGPIPE, SIG_IGN);

  // An explicit --state wins over the remembered settings.
  const std::string statePath = !options.statePath.empty() ? options.statePath
                                : options.remember         ? RememberedSettingsPath()
                                                           : std::string();
  std::unique_ptr<Grindl> plug;
  try {
    plug = MakePlugWithSettings(statePath, options.params, options.oversample);
  } catch (const CommandError& e) {
    // The remembered file is read at every launch: one that cannot be read would stop them all,
    // so say what it is and the way out (it is never deleted here: it may hold a sound).
    if (statePath.empty() || !options.statePath.empty()) throw;
    throw CommandError(std::string(e.what()) +
                       "; this is where --remember keeps the sound: correct the file, or delete "
                       "it to start from the default sound");
  }
  const bool hasState = !statePath.empty();
  // Find out now, not after playing, if the state cannot be written back.
  if (hasState) CheckStateFileWritable(statePath);

  const std::unique_ptr<JackHost> host = OpenHost(*plug, options, stops);
  host->SetLatency(plug->OversamplingLatency());
  WarnAboutUnsupportedRate(host->SampleRate());
  StopRequests::SaveOnLostDisplay([hasState, &statePath, &plug, &host] {
    // Leaves the server as a stop does: a client that vanishes mid-period holds up a server
    // that waits for its clients.
    host->Close();
    if (!hasState) return;
    WriteStateFile(statePath, CaptureSettings(*plug));
    std::printf("stopped (X display lost); settings saved to %s\n", statePath.c_str());
  });
  if (!options.noWindow && !plug->OpenWindow(nullptr))
    throw CommandError(
        "cannot open a window: no X display (is DISPLAY set?); --no-window runs without one");
  try {
    host->Activate();
  } catch (const JackHostError& e) {
    throw CommandError(e.what());
  }

  std::string ports;
  for (const std::string& port : host->PortNames()) ports += (ports.empty() ? "" : " ") + port;
  std::printf("%s: %s, %.0f Hz, %d frames per period (%s)\n", host->ClientName().c_str(),
              ports.c_str(), host->SampleRate(), host->Period(), LatencyNote(*plug).c_str());
  if (options.connect) {
    const std::vector<std::string> made = host->ConnectPhysicalPorts();
    for (const std::string& connection : made) std::printf("connected %s\n", connection.c_str());
    if (made.empty()) std::fprintf(stderr, "grindl: no physical ports to connect\n");
  }
  std::printf("%s\n", options.noWindow ? "Ctrl-C stops" : "close the window or Ctrl-C to stop");
  std::fflush(stdout);

  int signal = 0;
  if (options.noWindow) {
    signal = stops.Wait();
  } else {
    signal = stops.RunWindow(*plug->GetUI()->GetPlatform());
    plug->CloseWindow();
  }
  host->Close();

  if (hasState) WriteStateFile(statePath, CaptureSettings(*plug));

  const std::string why = host->ServerGone() ? "the server shut down"
                          : signal           ? SignalName(signal)
                                             : "window closed";
  std::printf("stopped (%s): %llu xruns%s\n", why.c_str(),
              static_cast<unsigned long long>(host->Xruns()),
              hasState ? ("; settings saved to " + statePath).c_str() : "");
  std::fflush(stdout);
  if (host->ServerGone())
    throw CommandError("the JACK server shut down (" + host->ShutdownReason() + ")");
}

// Where no JACK server runs, PipeWire's JACK library may reach a PipeWire server: the program
// starts again through it, once. A failure to start is shown in a window too when asked.
void RunLiveOrExplain(const LiveOptions& options) {
  try {
    RunLive(options);
  } catch (const NoServerError&) {
    RerunThroughPipeWireJack();  // returns only when it cannot
    if (options.messageWindow) ShowMessageWindow(NoServerWindowMessage());
    throw;
  } catch (const CommandError& e) {
    if (options.messageWindow) ShowMessageWindow(ErrorWindowMessage(e.what()));
    throw;
  }
}

}  // namespace

void AddLiveCommand(CLI::App& app) {
  auto options = std::make_shared<LiveOptions>();
  CLI::App* live = app.add_subcommand(
      "live",
      "Play through the pedal in real time as a JACK client, with its window; adds no latency "
      "beyond JACK's own period unless --oversample is given");
  SetUsage(*live, {"[OPTIONS]"});
  live->add_option("--state", options->statePath,
                   "Saved settings: loaded when the file exists, written back whenever the "
                   "program ends (window closed, Ctrl-C, SIGTERM, server gone)")
      ->type_name("FILE");
  options->params.Register(*live);
  options->oversample.Register(
      *live,
      "Run the clip stage at 2, 4 or 8 times the server's rate (1: not, the default), so that "
      "fewer of its harmonics fold back as noise: cleaner highs, KREVO above all, at a cost in "
      "processing and in latency (" +
          LatencyHelp() + "). Kept in the --state file; overrides the file's factor");
  live->add_flag("--mono", options->mono, "One input and one output port instead of two each");
  live->add_flag("--connect", options->connect,
                 "Connect the first physical capture ports to the inputs and the outputs to the "
                 "first physical playback ports (default: connect nothing)");
  live->add_flag("--no-window", options->noWindow,
                 "Run without the window until SIGINT (Ctrl-C) or SIGTERM");
  live->add_option("--name", options->name, "JACK client name (default Grindl)")->type_name("NAME");
  live->add_flag("--remember", options->remember,
                 "Keep the settings between launches in $XDG_CONFIG_HOME/grindl/live.settings "
                 "(~/.config/grindl/live.settings without XDG_CONFIG_HOME); --state names "
                 "another file and wins");
  live->add_flag("--message-window", options->messageWindow,
                 "Also show in a window why it cannot start, and what to do (for the desktop "
                 "menu, which shows no terminal)");
  live->footer(
      "The pedal runs inside JACK's process callback and follows the server's rate and period. "
      "It adds no latency beyond JACK's own period (frames per period / sample rate), except "
      "with --oversample: the oversampling filters delay the sound by " +
      LatencyHelp() +
      ", which the ports report to JACK so that other clients can make up for it.\n");
  SetExamples(*live, {
      {"Play through the pedal, its ports connected to the first capture and playback ports:",
       "grindl live --connect --preset crunch"},
      {"Keep the sound in a settings file between runs:",
       "grindl live --connect --state ~/grindl.settings"},
      {"One channel, no window, under a client name of your own:",
       "grindl live --mono --no-window --name bass-drive"}
  });
  live->callback([options] { RunLiveOrExplain(*options); });
}
