// The LV2 side of our plug-ins: one LV2 instance driving one plug-in through the same processing
// path as every other host (IPlugProcessor::ProcessBuffers with the host's 32-bit buffers).
//
// Ports: the plug-in's parameters first (port index = parameter index, values in the parameters'
// own units), then the audio inputs, then the audio outputs, then the plug-in's own control
// inputs beyond its parameters, then its control outputs.
//
// A parameter may be the host's bypass switch (lv2:designation lv2:enabled: above 0 the plug-in
// plays, at 0 the input passes unchanged, delayed by the latency the plug-in reports). LV2 asks
// for a click-free change, so the output then cross-fades between the processed and the
// unprocessed signal over kEnableFadeSeconds, the unprocessed one delayed as the plug-in's own
// would be; the plug-in stays in circuit until a fade towards the input has ended.
//
// Threads (LV2's classes): Create, Activate, Deactivate and destruction on the host's
// instantiation thread; ConnectPort and Run on the audio thread. Run allocates nothing, locks
// nothing and never grows a buffer: the processor is prepared at creation (and for a fresh
// instance at activation) for the host's rate and bufsz:maxBlockLength (or nominalBlockLength, or
// a fallback), and longer runs are split.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/PassThroughDelay.h"

class IPlugAPIBase;
class IPlugProcessor;

// A new plug-in instance: the owner and its processor side (the same object, seen twice).
struct LV2PlugInstance {
  std::unique_ptr<IPlugAPIBase> plug;
  IPlugProcessor* processor = nullptr;
};
using LV2PlugFactory = LV2PlugInstance (*)();

// A control input of the plug-in's own beyond its parameters (a setting that is no parameter).
// Like a parameter port it is applied when its value changes and all over again at activation.
struct LV2ControlInput {
  // What NaN on the port stands for; an infinite value is ignored.
  float defaultValue;
  // Audio thread (inside Run): the port's new value. Must not allocate, lock or block.
  void (*apply)(IPlugAPIBase& plug, float value);
};

// A control output, written in every Run after the inputs are applied.
struct LV2ControlOutput {
  // Audio thread (inside Run): the value the port shows. Must not allocate, lock or block.
  float (*read)(const IPlugAPIBase& plug);
};

// One plug-in of a bundle: its URI, how to make one, its audio channels, the lowest and highest
// sample rates it accepts (instantiation fails outside them) and its control ports beyond the
// parameters.
struct LV2PlugDescription {
  const char* uri;
  LV2PlugFactory factory;
  int nAudioInputs;
  int nAudioOutputs;
  double minSampleRate;
  double maxSampleRate;
  std::span<const LV2ControlInput> controlInputs = {};
  std::span<const LV2ControlOutput> controlOutputs = {};
  // The parameter whose port is designated lv2:enabled (its maximum is in circuit, its minimum
  // bypassed), or -1.
  int enabledParam = -1;
  // Audio thread (inside Run, after the inputs are applied): the frames by which the output lags
  // the input in this run (the latency the host is told), at most IPlugLV2::kMaxLatencyFrames;
  // nullptr for none. Must not allocate, lock or block.
  int (*latencyFrames)(const IPlugAPIBase& plug) = nullptr;
};

class IPlugLV2 {
 public:
  // The longest piece a fade is processed in: the saved input's length, fixed so that an
  // instance costs the same whatever block length the host announces.
  static constexpr int kFadePieceFrames = 512;
  // How long a change of the lv2:enabled port cross-fades (linearly, frame by frame).
  static constexpr double kEnableFadeSeconds = 0.01;
  // The most latency the unprocessed signal of a fade can be delayed by.
  static constexpr int kMaxLatencyFrames = 64;

  // A new instance, or nullptr when the plug-in cannot be made or refuses the rate.
  static std::unique_ptr<IPlugLV2> Create(const LV2PlugDescription& description, double sampleRate,
                                          const LV2_Feature* const* features);
  ~IPlugLV2();
  IPlugLV2(const IPlugLV2&) = delete;
  IPlugLV2& operator=(const IPlugLV2&) = delete;

  void ConnectPort(uint32_t port, void* data);
  // Starts a run of the audio: a plug-in that has already processed is replaced by a fresh one
  // (LV2 asks activation to forget the history), and the port values present at the next Run are
  // applied without a glide.
  void Activate();
  // Audio thread. Control ports whose value changed become parameter changes (in the parameter's
  // units; the float's shortest decimal form is taken, so 3.3 in a port is the parameter value
  // 3.3) or go to their LV2ControlInput, the control outputs are written (also for 0 frames or
  // unconnected audio), then the audio is processed (while the lv2:enabled port cross-fades, in
  // pieces of at most kFadePieceFrames). With an audio port left unconnected nothing is
  // processed and every connected output is silent.
  void Run(uint32_t nFrames);

  IPlugAPIBase& Plug() const { return *mInstance.plug; }

 private:
  IPlugLV2(const LV2PlugDescription& description, double sampleRate, LV2PlugInstance instance);
  // Prepares the instance's processor for the rate; false when the instance does not fit this
  // one (another parameter count).
  bool Prepare(LV2PlugInstance& instance) const;
  void ApplyControlPorts();
  // The lv2:enabled port's new value: starts a fade; keeps the plug-in in circuit while one runs.
  void ApplyEnabled(double units);
  void WriteControlOutputs();
  // Processes frames [start, start + frames) of the connected buffers.
  void ProcessPiece(uint32_t start, uint32_t frames);
  // The same while a fade runs: mixes the processed output with the saved input.
  void ProcessFadingPiece(uint32_t start, uint32_t frames);
  // The input of frames that are not cross-faded, kept for the delay of a later fade's input.
  void RememberInputs(uint32_t start, uint32_t frames);
  int LatencyFrames() const;

  const LV2PlugDescription& mDescription;
  double mSampleRate;
  LV2PlugInstance mInstance;
  int mNParams = 0;
  std::vector<const float*> mControls;  // the parameters, then the control inputs
  std::vector<float> mLastValues;
  std::vector<float*> mAudio;  // inputs, then outputs
  std::vector<float*> mControlOutputs;
  std::vector<const float*> mInputPieces;
  std::vector<float*> mOutputPieces;
  bool mApplyAll = true;
  bool mHasRun = false;
  // The cross-fade of the lv2:enabled port: its length, and how far the output is towards the
  // processed signal (mWetFrames / mFadeFrames), stepping by one frame towards mEnabled.
  int mFadeFrames = 1;
  int mWetFrames = 0;
  bool mEnabled = true;
  std::vector<std::vector<float>> mDryInputs;  // the inputs of a fading piece, made at creation
  // Each input delayed by the plug-in's latency, fed every run (made with mDryInputs).
  std::vector<PassThroughDelay<float, kMaxLatencyFrames>> mDryDelays;
};

// An LV2 descriptor whose callbacks drive IPlugLV2 instances of `description` (which must live as
// long as the program: keep both in static storage).
struct IPlugLV2Descriptor {
  LV2_Descriptor lv2;
  const LV2PlugDescription* description;
};
IPlugLV2Descriptor MakeLV2Descriptor(const LV2PlugDescription& description);
