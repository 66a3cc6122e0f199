// The VST3 component and audio processor of one plug-in instance: buses (one main input and one
// main output, mono or stereo), activation, the state chunk, latency, and processing through the
// same path as every other host (IPlugProcessor::ProcessBuffers), with the host's parameter
// changes applied at their sample offsets.
//
// Threads (the format's): creation, initialize, buses, setup, activation and state on the host's
// main thread; process on the audio thread, which allocates, locks and blocks nothing. The
// processor is prepared for the rate of setup_processing when the host activates it; process
// before that, or after a rate the plug-in refuses, changes nothing and reports the error.
// Activation after audio has been processed starts a fresh instance of the plug-in with the same
// settings (hosts deactivate and activate to reset, e.g. before an export), so nothing of the
// earlier audio stays in its filters. After activation the changes at the start of the first blocks (up to the first with audio) are
// taken without a glide, as if they had been set before: a host that sends its settings with the
// first block sounds as `grindl render` with those settings.
#pragma once

#include <array>
#include <atomic>

#include "framework/vst3/Vst3Description.h"
#include "framework/vst3/Vst3Params.h"
#include "framework/vst3/Vst3Unknown.h"

namespace vst3 {

class Processor final : public Unknown {
 public:
  static constexpr int kMaxChannels = 2;

  // A new processor with one reference, or nullptr when the plug-in cannot be made.
  static Processor* Create(const PlugDescription& description);

  // The component's calls.
  v3_result Initialize();
  v3_result Terminate();
  v3_result ControllerClassId(v3_tuid id) const;
  int32_t BusCount(int32_t mediaType, int32_t direction) const;
  v3_result BusInfo(int32_t mediaType, int32_t direction, int32_t index, v3_bus_info* info) const;
  v3_result ActivateBus(int32_t mediaType, int32_t direction, int32_t index, v3_bool state);
  v3_result SetActive(v3_bool state);
  v3_result SetState(v3_bstream** stream);
  v3_result GetState(v3_bstream** stream) const;

  // The audio processor's calls.
  v3_result SetBusArrangements(const v3_speaker_arrangement* inputs, int32_t nInputs,
                               const v3_speaker_arrangement* outputs, int32_t nOutputs);
  v3_result BusArrangement(int32_t direction, int32_t index, v3_speaker_arrangement* out) const;
  v3_result CanProcessSampleSize(int32_t size) const;
  uint32_t LatencySamples() const;
  v3_result SetupProcessing(const v3_process_setup* setup);
  v3_result SetProcessing(v3_bool state);
  v3_result Process(v3_process_data* data);

  IPlugAPIBase& Plug() const { return *mInstance.plug; }

 protected:
  void* FacetFor(const v3_tuid iid) override;

 private:
  Processor(const PlugDescription& description, PlugInstance instance);
  template <class T>
  void ProcessPiece(const v3_process_data& data, int32_t start, int32_t frames);
  static void ClearOutputs(const v3_process_data& data);
  // Main thread, inactive: replaces the instance by a new one holding the same settings; keeps
  // the old one when a new one cannot be made.
  void StartFresh();

  const PlugDescription& mDescription;
  PlugInstance mInstance;
  ParamMap mParams;
  Facet mComponent;
  Facet mAudioProcessor;
  int mChannels = 2;  // of each bus: 1 or 2
  double mSetupRate = 0.0;
  int32_t mSampleSize = V3_SAMPLE_32;
  // Set on the main thread while processing is off, read by process.
  std::atomic<bool> mPrepared{false};
  bool mFreshStart = false;  // audio thread once prepared: no audio since activation
  // Set by process once it has processed audio, cleared by activation.
  std::atomic<bool> mHasProcessed{false};
};

}  // namespace vst3
