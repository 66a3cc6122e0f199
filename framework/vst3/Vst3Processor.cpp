/*
 * Runs one plug-in instance as a VST3 component and audio processor. The host calls plain
 * functions in two tables, which find the Processor and forward to its methods. SetupProcessing
 * records the rate, SetActive prepares the plug-in at that rate, and Process then cuts each block
 * at the parameter changes and renders the pieces between them. mPrepared links these calls: it is
 * published after preparation, checked by Process, and cleared on deactivation. mHasProcessed
 * remembers that audio has run, so that the next activation starts from a new instance with the
 * same settings.
 */
#include "framework/vst3/Vst3Processor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "framework/IPlugAPIBase.h"
#include "framework/StateChunkCheck.h"
#include "framework/IPlugProcessor.h"
#include "framework/vst3/Vst3ChangeSplitter.h"
#include "framework/vst3/Vst3State.h"

namespace vst3 {

namespace {

constexpr v3_speaker_arrangement kMono = V3_SPEAKER_M;
// Arrangements are bit masks of speakers, so stereo is two bits and is compared as a whole.
constexpr v3_speaker_arrangement kStereo = V3_SPEAKER_L | V3_SPEAKER_R;

// The host passes back the facet it was given, not the Processor, so the object has to be found
// through the facet's owner.
Processor& Self(void* self) {
  return OwnerOf<Processor>(self);
}

v3_result V3_API Initialize(void* self, v3_funknown** /*context*/) {
  return Self(self).Initialize();
}
v3_result V3_API Terminate(void* self) {
  return Self(self).Terminate();
}
v3_result V3_API GetControllerClassId(void* self, v3_tuid id) {
  return Self(self).ControllerClassId(id);
}
v3_result V3_API SetIoMode(void* /*self*/, int32_t /*mode*/) {
  return V3_NOT_IMPLEMENTED;
}
int32_t V3_API GetBusCount(void* self, int32_t mediaType, int32_t direction) {
  return Self(self).BusCount(mediaType, direction);
}
v3_result V3_API GetBusInfo(void* self, int32_t mediaType, int32_t direction, int32_t index,
                            v3_bus_info* info) {
  return Self(self).BusInfo(mediaType, direction, index, info);
}
v3_result V3_API GetRoutingInfo(void* /*self*/, v3_routing_info* /*in*/, v3_routing_info* /*out*/) {
  return V3_NOT_IMPLEMENTED;
}
v3_result V3_API ActivateBus(void* self, int32_t mediaType, int32_t direction, int32_t index,
                             v3_bool state) {
  return Self(self).ActivateBus(mediaType, direction, index, state);
}
v3_result V3_API SetActive(void* self, v3_bool state) {
  return Self(self).SetActive(state);
}
v3_result V3_API SetState(void* self, v3_bstream** stream) {
  return Self(self).SetState(stream);
}
v3_result V3_API GetState(void* self, v3_bstream** stream) {
  return Self(self).GetState(stream);
}

v3_result V3_API SetBusArrangements(void* self, v3_speaker_arrangement* inputs, int32_t nInputs,
                                    v3_speaker_arrangement* outputs, int32_t nOutputs) {
  return Self(self).SetBusArrangements(inputs, nInputs, outputs, nOutputs);
}
v3_result V3_API GetBusArrangement(void* self, int32_t direction, int32_t index,
                                   v3_speaker_arrangement* out) {
  return Self(self).BusArrangement(direction, index, out);
}
v3_result V3_API CanProcessSampleSize(void* self, int32_t size) {
  return Self(self).CanProcessSampleSize(size);
}
uint32_t V3_API GetLatencySamples(void* self) {
  return Self(self).LatencySamples();
}
v3_result V3_API SetupProcessing(void* self, v3_process_setup* setup) {
  return Self(self).SetupProcessing(setup);
}
v3_result V3_API SetProcessing(void* self, v3_bool state) {
  return Self(self).SetProcessing(state);
}
v3_result V3_API Process(void* self, v3_process_data* data) {
  return Self(self).Process(data);
}
// Tells the host that no sound follows once the input has ended.
uint32_t V3_API GetTailSamples(void* /*self*/) {
  return 0;
}

// Hosts call by position, so the order of the entries is part of the interface. Component and
// audio processor need separate tables, as each begins with the unknown functions followed by its
// own.
const v3_component_cpp kComponentTable{
    kUnknownTable,
    {Initialize, Terminate},
    {GetControllerClassId, SetIoMode, GetBusCount, GetBusInfo, GetRoutingInfo, ActivateBus,
     SetActive, SetState, GetState}};

const v3_audio_processor_cpp kAudioProcessorTable{
    kUnknownTable,
    {SetBusArrangements, GetBusArrangement, CanProcessSampleSize, GetLatencySamples,
     SetupProcessing, SetProcessing, Process, GetTailSamples}};

}  // namespace

// An instance without either half is refused here, so the other methods use the plug and the
// processor without testing for null.
Processor* Processor::Create(const PlugDescription& description) {
  try {
    PlugInstance instance = description.factory();
    if (!instance.plug || !instance.processor) return nullptr;
    return new Processor(description, std::move(instance));
  } catch (const std::exception&) {
    return nullptr;  // nothing may cross into the host
  }
}

// The parameter count is read from mInstance, because the argument has been moved from by then.
// mParams keeps that count for good, so an instance put in later must have the same number.
Processor::Processor(const PlugDescription& description, PlugInstance instance)
    : mDescription(description),
      mInstance(std::move(instance)),
      mParams(description, mInstance.plug->NParams()),
      mComponent{&kComponentTable, this},
      mAudioProcessor{&kAudioProcessorTable, this} {
  mChannels = std::min(kMaxChannels, mInstance.processor->MaxNOutputChannels());
}

// The base interfaces are answered with the component's facet, whose table starts with their
// functions.
void* Processor::FacetFor(const v3_tuid iid) {
  if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_base_iid) ||
      SameId(iid, v3_component_iid))
    return &mComponent;
  if (SameId(iid, v3_audio_processor_iid)) return &mAudioProcessor;
  return nullptr;
}

v3_result Processor::Initialize() {
  return V3_OK;
}

// Process calls after this write silence until the host activates again.
v3_result Processor::Terminate() {
  mPrepared.store(false, std::memory_order_release);
  return V3_OK;
}

v3_result Processor::ControllerClassId(v3_tuid id) const {
  if (!id) return V3_INVALID_ARG;
  std::memcpy(id, mDescription.controllerId, sizeof(v3_tuid));
  return V3_OK;
}

// Other media types, such as events, report no buses, so the host offers no note input.
int32_t Processor::BusCount(int32_t mediaType, int32_t direction) const {
  return mediaType == V3_AUDIO && (direction == V3_INPUT || direction == V3_OUTPUT) ? 1 : 0;
}

v3_result Processor::BusInfo(int32_t mediaType, int32_t direction, int32_t index,
                             v3_bus_info* info) const {
  if (!info || mediaType != V3_AUDIO || index != 0 ||
      (direction != V3_INPUT && direction != V3_OUTPUT))
    return V3_INVALID_ARG;
  *info = {};
  info->media_type = V3_AUDIO;
  info->direction = direction;
  info->channel_count = mChannels;
  CopyUtf16(info->bus_name, direction == V3_INPUT ? "Input" : "Output");
  info->bus_type = V3_MAIN;
  info->flags = V3_DEFAULT_ACTIVE;
  return V3_OK;
}

v3_result Processor::ActivateBus(int32_t mediaType, int32_t direction, int32_t index,
                                 v3_bool /*state*/) {
  // The main buses are always in use; there are no others.
  return BusCount(mediaType, direction) > index && index >= 0 ? V3_OK : V3_INVALID_ARG;
}

// Activation needs a rate accepted by SetupProcessing. StartFresh comes before Prepare because it
// may replace the instance that has to be prepared. mPrepared is stored last, with release order,
// so that a Process call which sees it true also sees the prepared plug-in and mFreshStart.
v3_result Processor::SetActive(v3_bool state) {
  if (!state) {
    mPrepared.store(false, std::memory_order_release);
    return V3_OK;
  }
  if (mSetupRate <= 0.0) return V3_NOT_INITIALIZED;
  // The exchange also resets the flag: activating twice with no audio in between keeps the
  // instance, while activate, process, deactivate, activate builds a new one.
  if (mHasProcessed.exchange(false, std::memory_order_acq_rel)) StartFresh();
  mInstance.processor->Prepare(mSetupRate);
  mFreshStart = true;
  mPrepared.store(true, std::memory_order_release);
  return V3_OK;
}

// Drops the audio history by replacing the instance. The new one is filled completely before it is
// moved in, so a failure at any step leaves the current one in use. List controls are copied after
// the state, so their values are the ones that stand.
void Processor::StartFresh() {
  try {
    PlugInstance fresh = mDescription.factory();
    if (!fresh.plug || !fresh.processor || fresh.plug->NParams() != Plug().NParams()) return;
    IByteChunk state;
    Plug().SerializeState(state);
    if (fresh.plug->RestoreState(state) < 0) return;
    for (const ListControl& list : mDescription.listControls)
      list.apply(*fresh.plug, list.read(Plug()));
    mInstance = std::move(fresh);
  } catch (const std::exception&) {
    // Keep the instance we have: its history stays, but it still plays.
  }
}

// A stream that cannot be read is an invalid argument; a chunk that was read but does not fit
// gives V3_FALSE. The chunk is checked before RestoreState, so one refused there leaves the
// plug-in as it was.
v3_result Processor::SetState(v3_bstream** stream) {
  IByteChunk chunk;
  if (!ReadState(stream, Plug().NParams(), chunk)) return V3_INVALID_ARG;
  if (!state_chunk::IsLoadable(chunk, Plug().NParams())) return V3_FALSE;
  return Plug().RestoreState(chunk) < 0 ? V3_FALSE : V3_OK;
}

v3_result Processor::GetState(v3_bstream** stream) const {
  IByteChunk chunk;
  Plug().SerializeState(chunk);
  return WriteState(stream, chunk) ? V3_OK : V3_INVALID_ARG;
}

// Accepts one input and one output bus of the same width, mono or stereo, within what the plug-in
// can put out. A refusal leaves mChannels as it was, and the host can read the arrangement in
// force from BusArrangement.
v3_result Processor::SetBusArrangements(const v3_speaker_arrangement* inputs, int32_t nInputs,
                                        const v3_speaker_arrangement* outputs,
                                        int32_t nOutputs) {
  if (!inputs || !outputs || nInputs != 1 || nOutputs != 1 || inputs[0] != outputs[0])
    return V3_FALSE;
  if (inputs[0] == kMono && mInstance.processor->MaxNOutputChannels() >= 1) {
    mChannels = 1;
    return V3_OK;
  }
  if (inputs[0] == kStereo && mInstance.processor->MaxNOutputChannels() >= 2) {
    mChannels = 2;
    return V3_OK;
  }
  return V3_FALSE;
}

v3_result Processor::BusArrangement(int32_t direction, int32_t index,
                                    v3_speaker_arrangement* out) const {
  if (!out || index != 0 || (direction != V3_INPUT && direction != V3_OUTPUT))
    return V3_INVALID_ARG;
  *out = mChannels == 1 ? kMono : kStereo;
  return V3_OK;
}

v3_result Processor::CanProcessSampleSize(int32_t size) const {
  return size == V3_SAMPLE_32 || size == V3_SAMPLE_64 ? V3_OK : V3_FALSE;
}

// A negative count would wrap to a huge unsigned latency (-1 becomes 4294967295), so it is raised
// to 0 before the cast.
uint32_t Processor::LatencySamples() const {
  if (!mDescription.latencyFrames) return 0;
  return static_cast<uint32_t>(std::max(0, mDescription.latencyFrames(Plug())));
}

v3_result Processor::SetupProcessing(const v3_process_setup* setup) {
  if (!setup) return V3_INVALID_ARG;
  if (mPrepared.load(std::memory_order_acquire)) return V3_FALSE;  // only while inactive
  const double rate = setup->sample_rate;
  // NaN needs the isfinite test, since it would pass both range comparisons. A refused setup also
  // clears the earlier rate, so SetActive fails rather than running at a rate the host no longer
  // means.
  if (!std::isfinite(rate) || rate < mDescription.minSampleRate ||
      rate > mDescription.maxSampleRate || CanProcessSampleSize(setup->symbolic_sample_size) != V3_OK) {
    mSetupRate = 0.0;
    return V3_INVALID_ARG;
  }
  mSetupRate = rate;
  mSampleSize = setup->symbolic_sample_size;
  return V3_OK;
}

v3_result Processor::SetProcessing(v3_bool /*state*/) {
  return mPrepared.load(std::memory_order_acquire) ? V3_OK : V3_NOT_INITIALIZED;
}

// Goes over the host's full bus and channel counts, not just mChannels, so that no output buffer
// is left with old data.
void Processor::ClearOutputs(const v3_process_data& data) {
  if (data.nframes <= 0 || !data.outputs) return;
  for (int32_t b = 0; b < data.num_output_buses; ++b) {
    const v3_audio_bus_buffers& bus = data.outputs[b];
    if (!bus.channel_buffers_32) continue;
    for (int32_t c = 0; c < bus.num_channels; ++c) {
      if (data.symbolic_sample_size == V3_SAMPLE_64) {
        if (double* out = bus.channel_buffers_64[c]) std::fill_n(out, data.nframes, 0.0);
      } else if (float* out = bus.channel_buffers_32[c]) {
        std::fill_n(out, data.nframes, 0.0f);
      }
    }
  }
}

// Renders frames from start on, in the block's sample type. Empty pieces return at once, which
// happens when a change falls on frame 0 or several pieces meet at one offset.
template <class T>
void Processor::ProcessPiece(const v3_process_data& data, int32_t start, int32_t frames) {
  if (frames <= 0) return;
  // The host's channels: those of the main buses, as many as both hold and the plug-in takes.
  auto channels = [](const v3_audio_bus_buffers* buses, int32_t nBuses) -> T** {
    if (!buses || nBuses < 1) return nullptr;
    if constexpr (sizeof(T) == sizeof(double))
      return reinterpret_cast<T**>(buses[0].channel_buffers_64);
    else
      return reinterpret_cast<T**>(buses[0].channel_buffers_32);
  };
  T** in = channels(data.inputs, data.num_input_buses);
  T** out = channels(data.outputs, data.num_output_buses);
  // The smaller count wins: a stereo buffer in mono use has only its first channel processed. A
  // missing bus counts as no channels.
  int nIn = in ? std::min(data.inputs[0].num_channels, mChannels) : 0;
  int nOut = out ? std::min(data.outputs[0].num_channels, mChannels) : 0;
  // Setting nIn to 0 also ends the loop, so one missing channel drops the whole input.
  for (int c = 0; c < nIn; ++c)
    if (!in[c]) nIn = 0;  // a missing channel: the input is taken as silence
  for (int c = 0; c < nOut; ++c)
    if (!out[c]) return;  // nowhere to write
  const T* ins[kMaxChannels]{};
  T* outs[kMaxChannels]{};
  // Moves the pointers to the piece's first frame: a piece starting at 16 reads and writes from
  // sample 16 of the host's buffers.
  for (int c = 0; c < nIn; ++c) ins[c] = in[c] + start;
  for (int c = 0; c < nOut; ++c) outs[c] = out[c] + start;
  mInstance.processor->ProcessBuffers(ins, nIn, outs, nOut, frames);
}

// Splits the block so that a change takes effect at its own frame. In a 64-frame block with one
// change at 16, the loop renders frames 0 to 15, applies the change, then renders the remaining
// 48.
v3_result Processor::Process(v3_process_data* data) {
  if (!data) return V3_INVALID_ARG;
  if (data->nframes < 0 || (data->symbolic_sample_size != V3_SAMPLE_32 &&
                            data->symbolic_sample_size != V3_SAMPLE_64))
    return V3_INVALID_ARG;
  // The outputs are cleared because the host may play the buffers whatever the result code says.
  if (!mPrepared.load(std::memory_order_acquire)) {
    ClearOutputs(*data);
    return V3_NOT_INITIALIZED;
  }
  ChangeSplitter changes(data->input_params, data->nframes);
  auto apply = [this](const ChangeSplitter::Point& point) {
    mParams.Apply(Plug(), point.id, point.value, kHost);
  };
  // The first block after activation takes its changes at frame 0 before anything is rendered,
  // then prepares again so that the plug-in starts on them. A call without frames applies them but
  // leaves mFreshStart set, so the Prepare still happens at the first block with audio.
  if (mFreshStart) {
    if (changes.NextOffset() == 0 && !changes.Finished()) changes.TakeAt(0, apply);
    if (data->nframes > 0) {
      // Start on these values without a glide (Prepare allocates nothing).
      mInstance.processor->Prepare(mSetupRate);
      mFreshStart = false;
    }
  }
  // Calls without frames leave no audio history behind, so they do not make the next activation
  // build a new instance.
  if (data->nframes > 0) mHasProcessed.store(true, std::memory_order_relaxed);
  int32_t done = 0;
  // Rendering comes before the changes at that offset, so they affect only later frames. The end
  // is tested after rendering, so the stretch from the last change to the block's end is played
  // too; this relies on NextOffset giving the block's end once no change is left.
  for (;;) {
    const int32_t at = changes.NextOffset();
    if (data->symbolic_sample_size == V3_SAMPLE_64)
      ProcessPiece<double>(*data, done, at - done);
    else
      ProcessPiece<float>(*data, done, at - done);
    done = at;
    if (changes.Finished()) break;
    changes.TakeAt(at, apply);
  }
  return V3_OK;
}

}  // namespace vst3
