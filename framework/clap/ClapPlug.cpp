/*
 * Runs one plug-in instance behind a CLAP plugin struct whose function pointers lead back to the
 * object through plugin_data. Init builds the instance and, if the description has one, its
 * editor; until then most calls return an error or an empty result. Process and Flush share one
 * path: Apply takes the host's events into the parameters, and SendEdits passes on what the panel
 * queued in mEdits. mActive decides whether audio may run and whether a latency setting is applied
 * now or parked in mPendingSetting until Deactivate. The panel has its own order: GuiCreate,
 * GuiSetParent, which opens the window and starts the host timer, then GuiDestroy.
 */
#include "framework/clap/ClapPlug.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "clap/ext/audio-ports.h"
#include "framework/IByteChunk.h"
#include "framework/IPlugAPIBase.h"
#include "framework/IPlugProcessor.h"
#include "framework/StateChunkCheck.h"
#include "framework/StateChunkLayout.h"
#include "framework/clap/ClapEditor.h"
#include "framework/clap/ClapEventSplit.h"

namespace {

// The most channels of a host buffer whose pointers are passed on; further outputs are zeroed.
constexpr uint32_t kMaxHostChannels = 8;
// A state stream longer than this is no state of ours and is not read further.
constexpr int kMaxStateBytes = 4096;
// CLAP names window systems by strings, so the content is compared, not the pointer. A null name
// matches nothing.
bool IsApi(const char* api, const char* expected) {
  return api && std::strcmp(api, expected) == 0;
}

// The host's channel pointers of a port, or 0 channels when the port or a pointer is missing.
uint32_t UsableChannels(const clap_audio_buffer_t* buffer) {
  // A host that supplies only 64-bit buffers leaves data32 null and so counts as having no
  // channels. One missing channel pointer discards the whole port, which lets the loops in Process
  // use every pointer without a check.
  if (!buffer || !buffer->data32) return 0;
  for (uint32_t c = 0; c < buffer->channel_count; ++c)
    if (!buffer->data32[c]) return 0;
  return buffer->channel_count;
}

}  // namespace

// The host is checked before anything is built, because the constructor keeps the pointer and
// later calls use get_extension without testing it. The description is kept by reference and must
// outlive the instance.
ClapPlug* ClapPlug::Create(const ClapPlugDescription& description, const clap_host_t* host) {
  if (!host || !host->get_extension || !clap_version_is_compatible(host->clap_version))
    return nullptr;
  return new (std::nothrow) ClapPlug(description, host);
}

ClapPlug::ClapPlug(const ClapPlugDescription& description, const clap_host_t* host)
    : mDescription(description), mHost(host) {
  // Of depends on plugin_data, and the host holds the address of mPlugin itself, so the object
  // must stay where it was allocated; copying is deleted for that reason.
  mPlugin.desc = &description.descriptor;
  mPlugin.plugin_data = this;
  mPlugin.init = [](const clap_plugin_t* p) { return Of(p)->Init(); };
  mPlugin.destroy = [](const clap_plugin_t* p) { delete Of(p); };
  // The host's smallest and largest block sizes are dropped: the processor cuts long blocks
  // itself, so nothing has to be sized by them.
  mPlugin.activate = [](const clap_plugin_t* p, double rate, uint32_t, uint32_t) {
    return Of(p)->Activate(rate);
  };
  mPlugin.deactivate = [](const clap_plugin_t* p) { Of(p)->Deactivate(); };
  mPlugin.start_processing = [](const clap_plugin_t* p) { return Of(p)->StartProcessing(); };
  mPlugin.stop_processing = [](const clap_plugin_t* p) { Of(p)->StopProcessing(); };
  mPlugin.reset = [](const clap_plugin_t* p) { Of(p)->Reset(); };
  mPlugin.process = [](const clap_plugin_t* p, const clap_process_t* process) {
    return process ? Of(p)->Process(*process) : CLAP_PROCESS_ERROR;
  };
  mPlugin.get_extension = [](const clap_plugin_t* p, const char* id) {
    return id ? Of(p)->Extension(id) : nullptr;
  };
  mPlugin.on_main_thread = [](const clap_plugin_t* p) { Of(p)->OnMainThread(); };
}

ClapPlug::~ClapPlug() {
  // The timer goes first so that the host has no timer left that refers to an editor being
  // destroyed. The editor goes before the members it refers to, the plug-in and the gesture queue.
  StopEditorTimer();
  mEditor.reset();
}

ClapPlug* ClapPlug::Of(const clap_plugin_t* plugin) {
  return static_cast<ClapPlug*>(plugin->plugin_data);
}

// The result may be nullptr for an extension the host lacks, so callers test both the table and
// the function in it before a call. CLAP allows these queries from init onwards, which is why Init
// makes them and the constructor does not.
template <class T>
const T* ClapPlug::HostExtension(const char* id) const {
  return static_cast<const T*>(mHost->get_extension(mHost, id));
}

bool ClapPlug::Init() {
  // A second init is refused: replacing the instance would leave the editor with a reference to
  // the old plug-in.
  if (mInstance.plug) return false;
  try {
    PlugInstance instance = mDescription.factory();
    if (!instance.plug || !instance.processor) return false;
    mHostParams = HostExtension<clap_host_params_t>(CLAP_EXT_PARAMS);
    mHostLatency = HostExtension<clap_host_latency_t>(CLAP_EXT_LATENCY);
    mHostGui = HostExtension<clap_host_gui_t>(CLAP_EXT_GUI);
    mHostTimers = HostExtension<clap_host_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    mHostState = HostExtension<clap_host_state_t>(CLAP_EXT_STATE);
    if (mDescription.attachEditor) {
      // The editor refers to the plug-in object, not to the local holder, so the move into
      // mInstance below does not disturb it.
      mEditor = std::make_unique<ClapEditor>(*instance.plug, mEdits, mHost, mHostParams);
      mDescription.attachEditor(*mEditor);
    }
    // Set last, because the other methods take a non-null mInstance.plug as the sign that Init has
    // succeeded.
    mInstance = std::move(instance);
    return true;
  } catch (const std::exception&) {
    mEditor.reset();
    return false;  // nothing may cross into the host
  }
}

bool ClapPlug::Activate(double sampleRate) {
  // The finite test is needed beside the range: NaN compares false with both limits and would pass
  // them.
  if (!mInstance.plug || mActive || !std::isfinite(sampleRate) ||
      sampleRate < mDescription.minSampleRate || sampleRate > mDescription.maxSampleRate)
    return false;
  // Kept for Reset, which prepares the processor again at the same rate.
  mSampleRate = sampleRate;
  // Start on the present values, without a glide (Prepare allocates nothing).
  mInstance.processor->Prepare(sampleRate);
  mActive = true;
  return true;
}

// A setting that waited for the restart is taken now, while nothing processes.
void ClapPlug::Deactivate() {
  if (!mActive) return;
  mActive = false;
  // The exchange reads and clears in one step, so a value is applied once and GetSetting goes back
  // to reading the plug-in itself.
  const int pending = mPendingSetting.exchange(kNoPendingSetting);
  if (pending == kNoPendingSetting) return;
  // Latency is measured on both sides of the change, and the host is told only when the number of
  // frames really moved.
  const uint32_t before = Latency();
  mDescription.latency.setting->apply(*mInstance.plug, pending);
  if (Latency() != before && mHostLatency && mHostLatency->changed) mHostLatency->changed(mHost);
}

bool ClapPlug::StartProcessing() {
  return mActive;
}

void ClapPlug::StopProcessing() {}

void ClapPlug::Reset() {
  // Prepare clears the processor's running state and starts it on the present parameter values;
  // the parameters themselves are left alone.
  if (mActive) mInstance.processor->Prepare(mSampleRate);
}

const IParam* ClapPlug::ParamOf(clap_id id) const {
  // Ids are parameter indices, so with 5 parameters 0 to 4 are found and 5 gives nullptr. The id
  // is unsigned, so no negative index can get through.
  if (!mInstance.plug || id >= static_cast<clap_id>(mInstance.plug->NParams())) return nullptr;
  return static_cast<const IPlugAPIBase&>(*mInstance.plug).GetParam(static_cast<int>(id));
}

// Callers let the setting win over a parameter with the same id, so its id must lie at or above
// the number of parameters or it would hide one.
const HostListSetting* ClapPlug::SettingOf(clap_id id) const {
  const HostListSetting* setting = mDescription.latency.setting;
  return mInstance.plug && setting && id == setting->id ? setting : nullptr;
}

int ClapPlug::SettingIndex(const HostListSetting& setting, double value) {
  // Clamps first, then rounds to the nearest entry: in a list of 4, 1.4 gives 1, 2.6 gives 3 and
  // 9.0 gives 3. NaN passes through the clamp, so callers must rule it out beforehand.
  return static_cast<int>(std::lround(std::clamp(value, 0.0, setting.Count() - 1.0)));
}

void ClapPlug::Apply(const clap_event_header_t& event) {
  // The size is checked before the cast below, so a shorter event is never read beyond its end.
  if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE ||
      event.size < sizeof(clap_event_param_value_t))
    return;
  const auto& change = reinterpret_cast<const clap_event_param_value_t&>(event);
  // NaN fails both comparisons below and is ignored as well. In a list of 4, 2.6 selects entry 3,
  // while 3.2 is dropped.
  if (const HostListSetting* setting = SettingOf(change.param_id)) {
    // A position outside the list names no value: ignored rather than taken as its end.
    if (change.value >= 0.0 && change.value <= setting->Count() - 1.0)
      SetSetting(setting->values[static_cast<size_t>(SettingIndex(*setting, change.value))]);
    return;
  }
  const IParam* param = ParamOf(change.param_id);
  if (!param || !std::isfinite(change.value)) return;
  const int index = static_cast<int>(change.param_id);
  mInstance.plug->SetParameterValueInUnits(index, change.value, kHost);
  // The normalized value is read back after the set, so the panel shows what the parameter took,
  // not what the host sent. The call only hands the value over, as this may be the audio thread.
  if (mEditor) mEditor->SendParameterValueFromDelegate(index, param->GetNormalized());
}

void ClapPlug::SendEdits(const clap_output_events_t* out) {
  const bool canSend = out && out->try_push;
  // Drain stops at the first false, so an edit the host's list has no room for stays queued, and
  // it and those after it go out in order with the next process or flush.
  mEdits.Drain([&](const ClapEdit& edit) {
    if (!canSend) return true;  // nobody to tell: dropped
    if (edit.type == CLAP_EVENT_PARAM_VALUE) {
      clap_event_param_value_t event{};
      event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, edit.type, 0};
      event.param_id = edit.paramId;
      // In CLAP, -1 in these four fields is a wildcard: the value is meant for the whole plug-in,
      // not for one note, port, channel or key.
      event.note_id = -1;
      event.port_index = -1;
      event.channel = -1;
      event.key = -1;
      event.value = edit.value;
      return out->try_push(out, &event.header);
    }
    clap_event_param_gesture_t event{};
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, edit.type, 0};
    event.param_id = edit.paramId;
    return out->try_push(out, &event.header);
  });
}

clap_process_status ClapPlug::Process(const clap_process_t& process) {
  if (!mActive) return CLAP_PROCESS_ERROR;
  const clap_audio_buffer_t* input = process.audio_inputs_count ? process.audio_inputs : nullptr;
  const clap_audio_buffer_t* output =
      process.audio_outputs_count ? process.audio_outputs : nullptr;
  // Both counts are capped because the pointer arrays below have a fixed size, which avoids
  // allocating on the audio thread.
  const uint32_t nIn = std::min(UsableChannels(input), kMaxHostChannels);
  const uint32_t nOutAll = UsableChannels(output);
  const uint32_t nOut = std::min(nOutAll, kMaxHostChannels);
  const uint32_t frames = process.frames_count;
  // A block of 0 frames is let through without an output, as it may still carry events in both
  // directions.
  if (frames > 0 && nOut == 0) return CLAP_PROCESS_ERROR;  // nowhere to write

  SendEdits(process.out_events);
  std::array<const float*, kMaxHostChannels> ins{};
  std::array<float*, kMaxHostChannels> outs{};
  // With 512 frames and events at 100, 100 and 600, frames 0 to 99 run first, both events at 100
  // are applied, frames 100 to 511 run, and the late event is applied at the end, in time for the
  // next block. The pointers are moved on by `start` because the processor counts each stretch
  // from 0.
  SplitAtEvents(
      process.in_events, frames, [&](const clap_event_header_t& event) { Apply(event); },
      [&](uint32_t start, uint32_t n) {
        for (uint32_t c = 0; c < nIn; ++c) ins[c] = input->data32[c] + start;
        for (uint32_t c = 0; c < nOut; ++c) outs[c] = output->data32[c] + start;
        mInstance.processor->ProcessBuffers(ins.data(), static_cast<int>(nIn), outs.data(),
                                            static_cast<int>(nOut), static_cast<int>(n));
      });
  // With 10 output channels the first 8 go to the processor and the last 2 are zeroed here, since
  // the host's buffers may hold old data.
  for (uint32_t c = nOut; c < nOutAll; ++c) std::fill_n(output->data32[c], frames, 0.0f);
  return CLAP_PROCESS_CONTINUE;
}

bool ClapPlug::AudioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t* info) const {
  if (index != 0 || !info) return false;
  *info = {};
  info->id = 0;
  std::snprintf(info->name, sizeof info->name, "%s", isInput ? "Input" : "Output");
  info->flags = CLAP_AUDIO_PORT_IS_MAIN;
  info->channel_count = static_cast<uint32_t>(mDescription.maxChannels);
  info->port_type = mDescription.maxChannels == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
  // Names port 0 of the other direction as the partner, which allows the host to pass the same
  // buffer for input and output.
  info->in_place_pair = 0;
  return true;
}

uint32_t ClapPlug::ParamCount() const {
  if (!mInstance.plug) return 0;
  // The setting is listed after the parameters: with 5 parameters the count is 6, and index 5 is
  // the setting. Its id is its own and need not equal that index.
  return static_cast<uint32_t>(mInstance.plug->NParams()) + (mDescription.latency.setting ? 1u : 0u);
}

bool ClapPlug::ParamInfo(uint32_t index, clap_param_info_t* info) const {
  const HostListSetting* setting = mDescription.latency.setting;
  if (info && setting && mInstance.plug && index == static_cast<uint32_t>(mInstance.plug->NParams())) {
    *info = {};
    info->id = setting->id;
    info->flags = CLAP_PARAM_IS_STEPPED;  // a setting: not automatable
    std::snprintf(info->name, sizeof info->name, "%s", setting->title);
    info->min_value = 0.0;
    // The host sees positions, not the setting's values: a list of 4 entries runs from 0 to 3.
    info->max_value = setting->Count() - 1.0;
    info->default_value = setting->defaultIndex;
    return true;
  }
  const IParam* param = ParamOf(index);
  if (!param || !info) return false;
  *info = {};
  info->id = index;
  info->flags = CLAP_PARAM_IS_AUTOMATABLE | (param->GetStepped() ? static_cast<uint32_t>(CLAP_PARAM_IS_STEPPED) : 0u);
  info->cookie = nullptr;
  std::snprintf(info->name, sizeof info->name, "%s",
                mDescription.paramName(static_cast<int>(index)).c_str());
  info->module[0] = '\0';
  info->min_value = param->GetMin();
  info->max_value = param->GetMax();
  info->default_value = param->GetDefault();
  return true;
}

bool ClapPlug::ParamValue(clap_id id, double* value) const {
  // A value that is waiting for the restart is already reported here, so the host reads back what
  // it has just set.
  if (const HostListSetting* setting = SettingOf(id)) {
    if (!value) return false;
    *value = setting->IndexOf(GetSetting()).value_or(setting->defaultIndex);
    return true;
  }
  const IParam* param = ParamOf(id);
  if (!param || !value) return false;
  *value = param->Value();
  return true;
}

bool ClapPlug::ParamValueToText(clap_id id, double value, char* text, uint32_t size) const {
  const IParam* param = ParamOf(id);
  const HostListSetting* setting = SettingOf(id);
  if ((!param && !setting) || !text || size == 0 || !std::isfinite(value)) return false;
  // paramWords is called only when the id is a parameter's, so the description never receives the
  // setting's id as an index.
  const std::string shown =
      setting ? setting->Text(SettingIndex(*setting, value))
              : ParamDisplayText(*param, mDescription.paramWords(static_cast<int>(id)), value);
  // Cuts the text to fit and always writes the terminating zero; size 0 has been refused above.
  std::snprintf(text, size, "%s", shown.c_str());
  return true;
}

bool ClapPlug::ParamTextToValue(clap_id id, const char* text, double* value) const {
  if (const HostListSetting* setting = SettingOf(id)) {
    const std::optional<int> index = text ? setting->IndexOfText(text) : std::nullopt;
    if (!index || !value) return false;
    *value = *index;
    return true;
  }
  const IParam* param = ParamOf(id);
  if (!param || !text || !value) return false;
  const std::optional<double> read =
      ParamValueOfText(*param, mDescription.paramWords(static_cast<int>(id)), text);
  if (!read) return false;
  *value = *read;
  return true;
}

void ClapPlug::Flush(const clap_input_events_t* in, const clap_output_events_t* out) {
  if (!mInstance.plug) return;
  // With 0 frames every event time becomes 0, so all events are applied in order and the run
  // callback is never called.
  SplitAtEvents(in, 0, [&](const clap_event_header_t& event) { Apply(event); },
                [](uint32_t, uint32_t) {});
  SendEdits(out);
}

bool ClapPlug::Save(const clap_ostream_t* stream) const {
  if (!mInstance.plug || !stream || !stream->write) return false;
  IByteChunk chunk;
  if (!mInstance.plug->SerializeState(chunk)) return false;
  // The editor block is the panel's, which this layer shows.
  if (mEditor) {
    // The editor's block sits at the start of the chunk, and the panel's version overwrites the
    // plug-in's in place. The size check keeps the copy inside the chunk, and the total length
    // does not change.
    IByteChunk editor;
    mEditor->SerializeEditorState(editor);
    if (editor.Size() <= chunk.Size())
      std::memcpy(chunk.GetData(), editor.GetData(), static_cast<size_t>(editor.Size()));
  }
  const uint8_t* bytes = chunk.GetData();
  int64_t written = 0;
  // A stream may take fewer bytes than offered, so the loop goes on from where the last write
  // stopped. A write of 0 counts as a failure, otherwise the loop might never end.
  while (written < chunk.Size()) {
    const int64_t n = stream->write(stream, bytes + written,
                                    static_cast<uint64_t>(chunk.Size() - written));
    if (n <= 0) return false;
    written += n;
  }
  return true;
}

bool ClapPlug::Load(const clap_istream_t* stream) {
  if (!mInstance.plug || !stream || !stream->read) return false;
  IByteChunk chunk;
  std::array<uint8_t, 256> buffer{};
  for (;;) {
    const int64_t n = stream->read(stream, buffer.data(), buffer.size());
    // A count larger than the buffer is refused, because PutBytes would then read past its end.
    if (n < 0 || n > static_cast<int64_t>(buffer.size())) return false;
    if (n == 0) break;
    chunk.PutBytes(buffer.data(), static_cast<int>(n));
    // Tested after each piece, so an endless stream is given up at most 256 bytes beyond the
    // limit.
    if (chunk.Size() > kMaxStateBytes) return false;
  }
  // Anything but a whole state of ours changes nothing.
  if (!state_chunk::IsLoadable(chunk, mInstance.plug->NParams())) return false;
  // The values are restored before the editor and the host are told, because both respond by
  // reading the parameters again.
  mInstance.plug->RestoreState(chunk);
  if (mEditor) {
    mEditor->UnserializeEditorState(chunk, 0);
    mEditor->OnRestoreState();
  }
  if (mHostParams && mHostParams->rescan) mHostParams->rescan(mHost, CLAP_PARAM_RESCAN_VALUES);
  return true;
}

uint32_t ClapPlug::Latency() const {
  if (!mInstance.plug || !mDescription.latency.latencyFrames) return 0;
  // A negative count becomes 0; converted to unsigned, -1 would report 4294967295 frames.
  return static_cast<uint32_t>(std::max(0, mDescription.latency.latencyFrames(*mInstance.plug)));
}

bool ClapPlug::SetSetting(int32_t value) {
  const HostListSetting* setting = mDescription.latency.setting;
  // Only values in the list are accepted; a refused one changes nothing and does not trigger a
  // restart.
  if (!mInstance.plug || !setting || !setting->IndexOf(value)) return false;
  if (mActive) {
    // True means accepted, not yet applied: Deactivate applies it. A second change before then
    // replaces the first, so the last one wins.
    mPendingSetting = value;
    if (mHost->request_restart) mHost->request_restart(mHost);
    return true;
  }
  const uint32_t before = Latency();
  setting->apply(*mInstance.plug, value);
  if (Latency() != before && mHostLatency && mHostLatency->changed) mHostLatency->changed(mHost);
  return true;
}

int32_t ClapPlug::GetSetting() const {
  // The waiting value comes first, so the setting can read as changed while Latency still reports
  // the old frames until the restart.
  const int pending = mPendingSetting.load();
  if (pending != kNoPendingSetting) return pending;
  const HostListSetting* setting = mDescription.latency.setting;
  return mInstance.plug && setting ? setting->read(*mInstance.plug) : 0;
}

bool ClapPlug::GuiApiSupported(const char* api, bool isFloating) const {
  return mEditor && IsApi(api, CLAP_WINDOW_API_X11) && !isFloating;
}

// The window needs the host's timers to run: without them there is no gui.
bool ClapPlug::GuiCreate(const char* api, bool isFloating) {
  // Only marks the gui as created; the window is opened in GuiSetParent. The mark also implies
  // that mEditor and both timer functions exist, which the later Gui methods and StopEditorTimer
  // use without checking again.
  if (mGuiCreated || !GuiApiSupported(api, isFloating) || !mHostTimers ||
      !mHostTimers->register_timer || !mHostTimers->unregister_timer)
    return false;
  mGuiCreated = true;
  return true;
}

void ClapPlug::GuiDestroy() {
  if (!mGuiCreated) return;
  StopEditorTimer();
  // The window closes but the editor object stays, since Save and Load still need its state and
  // the host may create the gui again.
  mEditor->Close();
  mGuiCreated = false;
}

bool ClapPlug::GuiSetScale(double scale) {
  return mGuiCreated && mEditor->SetHostScale(scale);
}

bool ClapPlug::GuiSize(uint32_t* width, uint32_t* height) const {
  if (!mGuiCreated || !width || !height) return false;
  mEditor->Size(mDescription.editorDrawScale, *width, *height);
  return true;
}

// The panel resizes from its own corner, not from the host: only its present size is taken.
bool ClapPlug::GuiSetSize(uint32_t width, uint32_t height) const {
  uint32_t w = 0;
  uint32_t h = 0;
  return GuiSize(&w, &h) && w == width && h == height;
}

bool ClapPlug::GuiSetParent(const clap_window_t* window) {
  if (!mGuiCreated || mEditor->IsOpen() || !window || !IsApi(window->api, CLAP_WINDOW_API_X11))
    return false;
  if (!mEditor->Open(window->x11)) return false;
  // Without the timer nothing would call Idle and the panel would stay frozen, so a failed
  // registration closes the window again. The id is reset because StopEditorTimer takes any other
  // value as a running timer.
  if (!mHostTimers->register_timer(mHost, kEditorTimerMs, &mTimerId)) {
    mTimerId = CLAP_INVALID_ID;
    mEditor->Close();
    return false;
  }
  // The server's DPI may make the panel larger than the size the host was told before.
  uint32_t width = 0;
  uint32_t height = 0;
  mEditor->Size(mDescription.editorDrawScale, width, height);
  if (mHostGui && mHostGui->request_resize) mHostGui->request_resize(mHost, width, height);
  return true;
}

bool ClapPlug::GuiShow() const {
  return mGuiCreated && mEditor->IsOpen();
}

bool ClapPlug::GuiHide() const {
  return mGuiCreated;
}

void ClapPlug::OnTimer(clap_id timerId) {
  // With no timer running, mTimerId is itself CLAP_INVALID_ID, so a call with that id would match;
  // the last test stops it.
  if (!mEditor || timerId != mTimerId || mTimerId == CLAP_INVALID_ID) return;
  if (mEditor->Idle()) return;
  // The window went (its parent destroyed): the host hears that the gui is gone.
  StopEditorTimer();
  // `true` says the window is already destroyed, which CLAP hosts answer with the gui's destroy
  // call. mGuiCreated stays set until that arrives, so a new GuiCreate is refused in the meantime.
  if (mHostGui && mHostGui->closed) mHostGui->closed(mHost, true);
}

void ClapPlug::StopEditorTimer() {
  // Can be called again without effect, which lets GuiDestroy and the destructor follow an OnTimer
  // that has already stopped the timer.
  if (mTimerId == CLAP_INVALID_ID) return;
  mHostTimers->unregister_timer(mHost, mTimerId);
  mTimerId = CLAP_INVALID_ID;
}
