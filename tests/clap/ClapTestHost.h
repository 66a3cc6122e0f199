// A small CLAP host of the tests' own: loads Grindl.clap from the build tree as a host does
// (dlopen, clap_entry, the factory), answers the host extensions the plug-in asks for and records
// what it is told (restarts, latency changes, flush and resize requests, timers, rescans), and
// runs blocks with parameter events at given frames, 32-bit buffers, collecting output events.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "clap/entry.h"
#include "clap/ext/audio-ports.h"
#include "clap/ext/gui.h"
#include "clap/ext/latency.h"
#include "clap/ext/params.h"
#include "clap/ext/state.h"
#include "clap/ext/timer-support.h"
#include "clap/plugin-factory.h"
#include "framework/clap/ClapPlug.h"
#include "host/clap/GrindlClapIds.h"

namespace clap_test {

using Channels = std::vector<std::vector<float>>;

// A parameter change at a frame of the whole signal (the block it falls into gets it there).
struct Change {
  size_t frame;
  clap_id id;
  double value;
};

// An event the plug-in sent: type, parameter, value (value events).
struct Sent {
  uint16_t type;
  clap_id id;
  double value;
  bool operator==(const Sent&) const = default;
};

class Module {
 public:
  Module() {
    mHandle = dlopen(GRINDL_CLAP_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) return;
    mEntry = static_cast<const clap_plugin_entry_t*>(dlsym(mHandle, "clap_entry"));
    if (!mEntry || !mEntry->init(GRINDL_CLAP_FILE)) {
      mEntry = nullptr;
      return;
    }
    mFactory =
        static_cast<const clap_plugin_factory_t*>(mEntry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  }
  ~Module() {
    if (mEntry) mEntry->deinit();
    if (mHandle) dlclose(mHandle);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  const clap_plugin_factory_t* Factory() const { return mFactory; }
  std::string Error() const { return mHandle ? "" : dlerror(); }

 private:
  void* mHandle = nullptr;
  const clap_plugin_entry_t* mEntry = nullptr;
  const clap_plugin_factory_t* mFactory = nullptr;
};

// Input events of one call.
class Events {
 public:
  void Add(uint32_t time, clap_id id, double value) {
    clap_event_param_value_t e{};
    e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = id;
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    mEvents.push_back(e);
  }
  const clap_input_events_t* List() {
    mList.ctx = this;
    mList.size = [](const clap_input_events_t* l) {
      return static_cast<uint32_t>(static_cast<Events*>(l->ctx)->mEvents.size());
    };
    mList.get = [](const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
      auto& events = static_cast<Events*>(l->ctx)->mEvents;
      return i < events.size() ? &events[i].header : nullptr;
    };
    return &mList;
  }

 private:
  std::vector<clap_event_param_value_t> mEvents;
  clap_input_events_t mList{};
};

class Host {
 public:
  // What the host offers; a test may take some away.
  bool offerTimers = true;
  // What it heard.
  int restarts = 0;
  int latencyChanges = 0;
  int flushRequests = 0;
  int valueRescans = 0;
  std::vector<std::pair<uint32_t, uint32_t>> resizes;
  std::map<clap_id, uint32_t> timers;  // id -> period
  bool guiClosed = false;

  explicit Host(const Module& module) {
    mHost.host_data = this;
    mHost.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
      Host& self = *static_cast<Host*>(h->host_data);
      if (!std::strcmp(id, CLAP_EXT_PARAMS)) return &self.mParams;
      if (!std::strcmp(id, CLAP_EXT_LATENCY)) return &self.mLatency;
      if (!std::strcmp(id, CLAP_EXT_GUI)) return &self.mGui;
      if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) && self.offerTimers) return &self.mTimers;
      return nullptr;
    };
    mHost.request_restart = [](const clap_host_t* h) { ++Self(h).restarts; };
    mHost.request_process = [](const clap_host_t*) {};
    mHost.request_callback = [](const clap_host_t*) {};
    mFactory = module.Factory();
  }
  ~Host() {
    if (plugin) plugin->destroy(plugin);
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Creates and initialises the plug-in; false when either fails.
  bool Load() {
    if (!mFactory) return false;
    plugin = mFactory->create_plugin(mFactory, &mHost, grindl_clap::kPluginId);
    if (!plugin || !plugin->init(plugin)) return false;
    params = Ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    state = Ext<clap_plugin_state_t>(CLAP_EXT_STATE);
    latency = Ext<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    gui = Ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
    timer = Ext<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    ports = Ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    return params && state && latency && gui && timer && ports;
  }
  template <class T>
  const T* Ext(const char* id) const {
    return static_cast<const T*>(plugin->get_extension(plugin, id));
  }

  // Sets parameters through params.flush (main thread, no audio).
  void Flush(const std::vector<Change>& changes) {
    Events in;
    for (const Change& c : changes) in.Add(0, c.id, c.value);
    params->flush(plugin, in.List(), mOut.List());
  }

  // The oversampling factor, through its parameter (positions 0..3 for 1x..8x), as a host's
  // settings panel sets and reads it. The id is hosts' for good: saved projects name it by it.
  static constexpr clap_id kOversamplingId = 100;
  static constexpr std::array<int, 4> kFactors{1, 2, 4, 8};
  void SetOversampling(int factor) {
    const auto at = std::find(kFactors.begin(), kFactors.end(), factor);
    Flush({{0, kOversamplingId, static_cast<double>(at - kFactors.begin())}});
  }
  int Oversampling() const {
    double position = -1.0;
    if (!params->get_value(plugin, kOversamplingId, &position) || position < 0 ||
        position >= static_cast<double>(kFactors.size()))
      return 0;
    return kFactors[static_cast<size_t>(position)];
  }

  // Processes `in` in blocks of the given lengths (cycled), each change at its frame; returns
  // the output, with `process` statuses other than CONTINUE counted in `errors`.
  Channels Run(const Channels& in, const std::vector<uint32_t>& blocks,
               const std::vector<Change>& changes = {}, int* errors = nullptr) {
    Channels out(in.size(), std::vector<float>(in[0].size()));
    const size_t frames = in[0].size();
    size_t b = 0;
    for (size_t start = 0, n = 0; start < frames; start += n, ++b) {
      n = std::min<size_t>(blocks[b % blocks.size()], frames - start);
      Events events;
      for (const Change& c : changes)
        if (c.frame >= start && c.frame < start + n)
          events.Add(static_cast<uint32_t>(c.frame - start), c.id, c.value);
      if (Block(in, out, start, static_cast<uint32_t>(n), events) != CLAP_PROCESS_CONTINUE &&
          errors)
        ++*errors;
    }
    return out;
  }

  // One block of `frames` frames from `start`, 32-bit, the buffers' channel count being the
  // signal's.
  clap_process_status Block(const Channels& in, Channels& out, size_t start, uint32_t frames,
                            Events& events);

  std::vector<uint8_t> Save() const {
    std::vector<uint8_t> bytes;
    clap_ostream_t stream{&bytes, [](const clap_ostream_t* s, const void* data, uint64_t size) {
                            auto& to = *static_cast<std::vector<uint8_t>*>(s->ctx);
                            const auto* from = static_cast<const uint8_t*>(data);
                            to.insert(to.end(), from, from + size);
                            return static_cast<int64_t>(size);
                          }};
    if (!state->save(plugin, &stream)) return {};
    return bytes;
  }
  bool LoadState(const std::vector<uint8_t>& bytes) const {
    struct Reader {
      const std::vector<uint8_t>* bytes;
      size_t at;
    } reader{&bytes, 0};
    clap_istream_t stream{&reader, [](const clap_istream_t* s, void* data, uint64_t size) {
                            auto& r = *static_cast<Reader*>(s->ctx);
                            const size_t n = std::min<size_t>(size, r.bytes->size() - r.at);
                            if (n > 0) std::memcpy(data, r.bytes->data() + r.at, n);
                            r.at += n;
                            return static_cast<int64_t>(n);
                          }};
    return state->load(plugin, &stream);
  }

  // The events the plug-in sent so far (through flush or process).
  const std::vector<Sent>& SentEvents() const { return mOut.sent; }

  // The plug-in's own timers, as a host's loop would fire them.
  void FireTimers() {
    const std::map<clap_id, uint32_t> now = timers;
    for (const auto& [id, period] : now) timer->on_timer(plugin, id);
  }

  const clap_plugin_t* plugin = nullptr;
  const clap_plugin_params_t* params = nullptr;
  const clap_plugin_state_t* state = nullptr;
  const clap_plugin_latency_t* latency = nullptr;
  const clap_plugin_gui_t* gui = nullptr;
  const clap_plugin_timer_support_t* timer = nullptr;
  const clap_plugin_audio_ports_t* ports = nullptr;


 private:
  static Host& Self(const clap_host_t* h) { return *static_cast<Host*>(h->host_data); }

  struct Output {
    std::vector<Sent> sent;
    clap_output_events_t list{this, [](const clap_output_events_t* l, const clap_event_header_t* e) {
                                auto& self = *static_cast<Output*>(l->ctx);
                                if (e->type == CLAP_EVENT_PARAM_VALUE) {
                                  const auto* v = reinterpret_cast<const clap_event_param_value_t*>(e);
                                  self.sent.push_back({e->type, v->param_id, v->value});
                                } else {
                                  const auto* g = reinterpret_cast<const clap_event_param_gesture_t*>(e);
                                  self.sent.push_back({e->type, g->param_id, 0.0});
                                }
                                return true;
                              }};
    const clap_output_events_t* List() { return &list; }
  };

  clap_host_t mHost{CLAP_VERSION_INIT, nullptr, "grindl-test-host", "Quarnel", "", "1",
                    nullptr, nullptr, nullptr, nullptr};
  const clap_plugin_factory_t* mFactory = nullptr;
  Output mOut;
  clap_host_params_t mParams{
      [](const clap_host_t* h, clap_param_rescan_flags flags) {
        if (flags & CLAP_PARAM_RESCAN_VALUES) ++Self(h).valueRescans;
      },
      [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
      [](const clap_host_t* h) { ++Self(h).flushRequests; }};
  clap_host_latency_t mLatency{[](const clap_host_t* h) { ++Self(h).latencyChanges; }};
  clap_host_gui_t mGui{
      [](const clap_host_t*) {},
      [](const clap_host_t* h, uint32_t w, uint32_t hh) {
        Self(h).resizes.emplace_back(w, hh);
        return true;
      },
      [](const clap_host_t*) { return false; }, [](const clap_host_t*) { return false; },
      [](const clap_host_t* h, bool) { Self(h).guiClosed = true; }};
  clap_host_timer_support_t mTimers{
      [](const clap_host_t* h, uint32_t period, clap_id* id) {
        auto& known = Self(h).timers;
        *id = static_cast<clap_id>(known.size() + 100);
        known[*id] = period;
        return true;
      },
      [](const clap_host_t* h, clap_id id) { return Self(h).timers.erase(id) == 1; }};
};

inline clap_process_status Host::Block(const Channels& in, Channels& out, size_t start,
                                       uint32_t frames, Events& events) {
  std::vector<float*> ins;
  std::vector<float*> outs;
  for (size_t c = 0; c < in.size(); ++c) {
    ins.push_back(const_cast<float*>(in[c].data()) + start);
    outs.push_back(out[c].data() + start);
  }
  clap_audio_buffer_t inBuffer{ins.data(), nullptr, static_cast<uint32_t>(in.size()), 0, 0};
  clap_audio_buffer_t outBuffer{outs.data(), nullptr, static_cast<uint32_t>(out.size()), 0, 0};
  clap_process_t process{};
  process.steady_time = -1;
  process.frames_count = frames;
  process.audio_inputs = &inBuffer;
  process.audio_outputs = &outBuffer;
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  process.in_events = events.List();
  process.out_events = mOut.List();
  return plugin->process(plugin, &process);
}

}  // namespace clap_test
