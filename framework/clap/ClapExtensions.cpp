// The extension tables hosts get from ClapPlug::Extension, and the plug-in factory. Each entry
// passes the call to the instance behind the plugin pointer.
#include <cstring>
#include <exception>

#include "clap/ext/audio-ports.h"
#include "clap/plugin-factory.h"
#include "framework/clap/ClapPlug.h"

namespace {

// Every table entry reaches its instance through here, and nothing checks the pointer: it must be
// one that CreatePlugin gave out, since Of reads plugin_data from it straight away.
ClapPlug* Plug(const clap_plugin_t* plugin) {
  return ClapPlug::Of(plugin);
}

// The entries of this and the following tables are matched to the CLAP struct's members by
// position alone, so their order must follow the CLAP header. They capture nothing, which is what
// lets them become plain C function pointers. The count ignores the direction because input and
// output have the same number of ports.
const clap_plugin_audio_ports_t kAudioPorts{
    [](const clap_plugin_t* p, bool /*isInput*/) { return Plug(p)->AudioPortCount(); },
    [](const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
      return Plug(p)->AudioPortInfo(index, isInput, info);
    }};

const clap_plugin_params_t kParams{
    [](const clap_plugin_t* p) { return Plug(p)->ParamCount(); },
    [](const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) {
      return Plug(p)->ParamInfo(index, info);
    },
    [](const clap_plugin_t* p, clap_id id, double* value) { return Plug(p)->ParamValue(id, value); },
    [](const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t size) {
      return Plug(p)->ParamValueToText(id, value, text, size);
    },
    [](const clap_plugin_t* p, clap_id id, const char* text, double* value) {
      return Plug(p)->ParamTextToValue(id, text, value);
    },
    [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
      Plug(p)->Flush(in, out);
    }};

const clap_plugin_state_t kState{
    [](const clap_plugin_t* p, const clap_ostream_t* stream) { return Plug(p)->Save(stream); },
    [](const clap_plugin_t* p, const clap_istream_t* stream) { return Plug(p)->Load(stream); }};

const clap_plugin_latency_t kLatency{[](const clap_plugin_t* p) { return Plug(p)->Latency(); }};

// Only embedded X11 windows are offered. The entries that answer false or do nothing without
// asking the instance concern resizing by the host and floating windows (the transient parent and
// the title).
const clap_plugin_gui_t kGui{
    [](const clap_plugin_t* p, const char* api, bool isFloating) {
      return Plug(p)->GuiApiSupported(api, isFloating);
    },
    [](const clap_plugin_t* /*p*/, const char** api, bool* isFloating) {
      // Both results are written or neither is. The answer is the same for every instance, so the
      // plugin pointer is not needed.
      if (!api || !isFloating) return false;
      *api = CLAP_WINDOW_API_X11;
      *isFloating = false;
      return true;
    },
    [](const clap_plugin_t* p, const char* api, bool isFloating) {
      return Plug(p)->GuiCreate(api, isFloating);
    },
    [](const clap_plugin_t* p) { Plug(p)->GuiDestroy(); },
    [](const clap_plugin_t* p, double scale) { return Plug(p)->GuiSetScale(scale); },
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height) {
      return Plug(p)->GuiSize(width, height);
    },
    [](const clap_plugin_t* /*p*/) { return false; },  // can_resize
    [](const clap_plugin_t* /*p*/, clap_gui_resize_hints_t* /*hints*/) { return false; },
    [](const clap_plugin_t* /*p*/, uint32_t* /*width*/, uint32_t* /*height*/) { return false; },
    [](const clap_plugin_t* p, uint32_t width, uint32_t height) {
      return Plug(p)->GuiSetSize(width, height);
    },
    [](const clap_plugin_t* p, const clap_window_t* window) {
      return Plug(p)->GuiSetParent(window);
    },
    [](const clap_plugin_t* /*p*/, const clap_window_t* /*window*/) { return false; },
    [](const clap_plugin_t* /*p*/, const char* /*title*/) {},
    [](const clap_plugin_t* p) { return Plug(p)->GuiShow(); },
    [](const clap_plugin_t* p) { return Plug(p)->GuiHide(); }};

const clap_plugin_timer_support_t kTimers{
    [](const clap_plugin_t* p, clap_id timerId) { Plug(p)->OnTimer(timerId); }};

}  // namespace

// The host receives the address of a constant with static storage, so it stays valid whatever
// happens to the instance. An unknown id gives nullptr, CLAP's way of saying that an extension is
// not offered.
const void* ClapPlug::Extension(const char* id) const {
  if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &kAudioPorts;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kParams;
  if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &kState;
  if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &kLatency;
  // mEditor is made in Init, so gui and timer-support are missing before that and for a
  // description without attachEditor. The Gui methods rely on this editor.
  if (mEditor && std::strcmp(id, CLAP_EXT_GUI) == 0) return &kGui;
  if (mEditor && std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kTimers;
  return nullptr;
}

namespace {

const IPlugClapFactory* Factory(const clap_plugin_factory_t* factory) {
  // The CLAP factory is the first member of ours.
  return reinterpret_cast<const IPlugClapFactory*>(factory);
}

uint32_t PluginCount(const clap_plugin_factory_t* /*factory*/) {
  return 1;
}

const clap_plugin_descriptor_t* PluginDescriptor(const clap_plugin_factory_t* factory,
                                                 uint32_t index) {
  // The descriptor lives inside the description and is handed out by address, so the description
  // must outlast the host's use of it. Any index but 0 gives nullptr, in line with the count of 1.
  return factory && index == 0 ? &Factory(factory)->description->descriptor : nullptr;
}

// The id is compared by content, as the host may pass its own copy of the string. The result
// points at the clap_plugin_t held inside a heap-allocated ClapPlug, which the host releases
// through that struct's destroy entry.
const clap_plugin_t* CreatePlugin(const clap_plugin_factory_t* factory, const clap_host_t* host,
                                  const char* pluginId) {
  if (!factory || !pluginId) return nullptr;
  const ClapPlugDescription& description = *Factory(factory)->description;
  if (std::strcmp(pluginId, description.descriptor.id) != 0) return nullptr;
  ClapPlug* plug = ClapPlug::Create(description, host);
  // Create gives nullptr for an unusable host or when memory runs out, and the host then sees a
  // failed creation.
  return plug ? plug->Plugin() : nullptr;
}

}  // namespace

// Only the address of the description is stored, so a temporary passed here would leave the
// factory pointing at nothing.
IPlugClapFactory MakeClapFactory(const ClapPlugDescription& description) {
  return {{PluginCount, PluginDescriptor, CreatePlugin}, &description};
}
