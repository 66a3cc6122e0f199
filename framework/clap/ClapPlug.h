// The CLAP side of our plug-ins: one CLAP plug-in instance driving one plug-in through the same
// processing path as every other host (IPlugProcessor::ProcessBuffers with the host's 32-bit
// buffers), with the extensions audio-ports, params, state, latency, gui (X11) and timer-support.
//
// Parameters: id = parameter index, values in the parameters' own units (CLAP's plain values),
// names and value texts from the description. Events are applied at their frame: the block is
// processed in stretches between them. NaN or infinite values and unknown ids are ignored; other
// values are constrained to the parameter's range. State: the plug-in's own chunk, byte for byte.
// Latency: the description's; a setting that changes it (an oversampling factor, offered through
// a plug-in-specific extension) is taken at once while inactive (the host is told the latency
// changed), else when the host has restarted the plug-in, which it is asked to do.
//
// Threads (CLAP's): init, destroy, activate, deactivate, the params queries, state, latency, gui
// and the timer on the host's main thread; process and start/stop/reset on the audio thread;
// params.flush on either, never with process. process allocates, locks and blocks nothing: the
// processor holds fixed buffers and cuts long blocks itself. A call the plug-in's state does not
// allow (process before activate, a second activate) gets the error result and changes nothing.
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string>

#include "clap/ext/audio-ports.h"
#include "clap/ext/gui.h"
#include "clap/ext/latency.h"
#include "clap/ext/params.h"
#include "clap/ext/state.h"
#include "clap/ext/timer-support.h"
#include "clap/plugin-factory.h"
#include "clap/plugin.h"
#include "framework/clap/ClapGestureQueue.h"
#include "framework/HostListSetting.h"
#include "framework/ParamDisplayText.h"
#include "framework/PlugInstance.h"

class IPlugAPIBase;
class IPlugProcessor;
class IGEditorDelegate;
class ClapEditor;

using ClapPlugFactory = PlugInstance (*)();

// A setting of the plug-in's own, beyond its parameters, on which its latency depends. Hosts
// see it as one more parameter (id setting->id, values 0..Count()-1 naming the list's entries,
// stepped, not automatable, not in the state); a change while active waits for the host's
// restart. Main thread, except latencyFrames, which is also read inside activate.
struct ClapLatencySetting {
  const HostListSetting* setting = nullptr;
  // The frames by which the output lags the input at the setting's present value.
  int (*latencyFrames)(const IPlugAPIBase& plug) = nullptr;
};

struct ClapPlugDescription {
  clap_plugin_descriptor_t descriptor;
  ClapPlugFactory factory;
  double minSampleRate;
  double maxSampleRate;
  int maxChannels;  // of the one main input and output port: 1 (mono) or 2 (stereo)
  // The name hosts show for a parameter, and the words of its whole values (ParamWords).
  std::string (*paramName)(int paramIdx);
  ParamWords (*paramWords)(int paramIdx);
  ClapLatencySetting latency;
  // Registers the editor on a delegate; nullptr for a plug-in without one (no gui extension).
  void (*attachEditor)(IGEditorDelegate& delegate) = nullptr;
  float editorDrawScale = 1.0f;  // the editor's draw scale before any resize
};

class ClapPlug {
 public:
  // The period of the host timer that drives an open editor (about 60 redraws a second).
  static constexpr uint32_t kEditorTimerMs = 16;

  // nullptr when the host is unusable (no host, an incompatible CLAP version).
  static ClapPlug* Create(const ClapPlugDescription& description, const clap_host_t* host);
  ~ClapPlug();
  ClapPlug(const ClapPlug&) = delete;
  ClapPlug& operator=(const ClapPlug&) = delete;

  const clap_plugin_t* Plugin() const { return &mPlugin; }
  static ClapPlug* Of(const clap_plugin_t* plugin);

  bool Init();
  bool Activate(double sampleRate);
  void Deactivate();
  bool StartProcessing();
  void StopProcessing();
  void Reset();
  clap_process_status Process(const clap_process_t& process);
  const void* Extension(const char* id) const;
  void OnMainThread() {}

  // audio-ports
  uint32_t AudioPortCount() const { return 1; }
  bool AudioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t* info) const;
  // params
  uint32_t ParamCount() const;
  bool ParamInfo(uint32_t index, clap_param_info_t* info) const;
  bool ParamValue(clap_id id, double* value) const;
  bool ParamValueToText(clap_id id, double value, char* text, uint32_t size) const;
  bool ParamTextToValue(clap_id id, const char* text, double* value) const;
  void Flush(const clap_input_events_t* in, const clap_output_events_t* out);
  // state
  bool Save(const clap_ostream_t* stream) const;
  bool Load(const clap_istream_t* stream);
  // latency
  uint32_t Latency() const;
  // gui
  bool GuiApiSupported(const char* api, bool isFloating) const;
  bool GuiCreate(const char* api, bool isFloating);
  void GuiDestroy();
  bool GuiSetScale(double scale);
  bool GuiSize(uint32_t* width, uint32_t* height) const;
  bool GuiSetSize(uint32_t width, uint32_t height) const;
  bool GuiSetParent(const clap_window_t* window);
  bool GuiShow() const;
  bool GuiHide() const;
  void OnTimer(clap_id timerId);

 private:
  ClapPlug(const ClapPlugDescription& description, const clap_host_t* host);
  template <class T>
  const T* HostExtension(const char* id) const;
  const IParam* ParamOf(clap_id id) const;
  // The setting shown as a parameter when `id` is its id, else nullptr.
  const HostListSetting* SettingOf(clap_id id) const;
  // The list position a host's parameter value names (rounded, kept in the list).
  static int SettingIndex(const HostListSetting& setting, double value);
  // Takes one of the setting's values (now while inactive, telling the host when the latency
  // moved; at the host's restart while active); false for any other value.
  bool SetSetting(int32_t value);
  int32_t GetSetting() const;
  // Applies one host event (parameter values; everything else is ignored).
  void Apply(const clap_event_header_t& event);
  // Sends the editor's queued edits to the host.
  void SendEdits(const clap_output_events_t* out);
  void StopEditorTimer();

  const ClapPlugDescription& mDescription;
  const clap_host_t* mHost;
  clap_plugin_t mPlugin;
  PlugInstance mInstance;
  const clap_host_params_t* mHostParams = nullptr;
  const clap_host_latency_t* mHostLatency = nullptr;
  const clap_host_gui_t* mHostGui = nullptr;
  const clap_host_timer_support_t* mHostTimers = nullptr;
  const clap_host_state_t* mHostState = nullptr;
  bool mActive = false;
  double mSampleRate = 0.0;
  // A setting value waiting for the host's restart, or kNoPendingSetting.
  static constexpr int kNoPendingSetting = -1;
  // Written by a parameter event inside process, read on the main thread.
  std::atomic<int> mPendingSetting{kNoPendingSetting};
  ClapGestureQueue mEdits;
  std::unique_ptr<ClapEditor> mEditor;  // made at init for a plug-in with an editor
  bool mGuiCreated = false;
  clap_id mTimerId = CLAP_INVALID_ID;
};

// The plug-in factory of one plug-in: its descriptor and instances of `description` (keep both in
// static storage).
struct IPlugClapFactory {
  clap_plugin_factory_t clap;
  const ClapPlugDescription* description;
};
IPlugClapFactory MakeClapFactory(const ClapPlugDescription& description);
