// The audio side of a plug-in: the sample rate, the 64-bit channel buffers handed to the
// processing hook, and the conversion of host blocks to and from them.
//
// Real-time rules, for every front end:
// - The channel buffers hold kPieceFrames frames each, made once at construction: an instance
//   costs the same whatever block length its host announces or sends.
// - Prepare(rate) runs before audio starts and whenever the rate changes: it stores the rate and
//   calls OnReset. It allocates nothing, so a front end may call it on the audio thread, between
//   blocks, to take a new rate or to start on new settings without a glide.
// - ProcessBuffers runs on the audio thread and never allocates, locks, blocks or resets: a host
//   block longer than kPieceFrames is processed in pieces of that length (the one place where
//   blocks are split), which gives the same output as the host sending those pieces itself.
// - OnReset and ProcessBlock are called only from those two, and a front end never runs those
//   two at the same time, so the hooks never overlap.
#pragma once

#include <atomic>
#include <vector>

#include "framework/ChannelIO.h"
#include "framework/IPlugConfig.h"

using sample = double;

class IPlugProcessor {
 public:
  // The channel buffers' length in frames: the longest piece ProcessBlock is given.
  static constexpr int kPieceFrames = 512;

  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor() = default;
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // See the rules above. sampleRateHz is stored as given.
  void Prepare(double sampleRateHz);

  // The plug-in's per-block hook: MaxNChannels inputs and outputs, each nFrames long (at most
  // kPieceFrames). The default passes the inputs through.
  virtual void ProcessBlock(sample** inputs, sample** outputs, int nFrames);

  double GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
  int MaxNInputChannels() const { return mMaxInputs; }
  int MaxNOutputChannels() const { return mMaxOutputs; }

  // The host's master bypass: while on, blocks are copied input to output (extra outputs zeroed)
  // and the processing hook is not called, so no state advances.
  void SetBypassed(bool bypassed) { mBypassed.store(bypassed, std::memory_order_relaxed); }
  bool GetBypassed() const { return mBypassed.load(std::memory_order_relaxed); }

  // Audio thread. Runs one host block of nInputs/nOutputs channels (inputs beyond MaxNInputChannels
  // are ignored; missing inputs read as silence; outputs beyond the plug-in's are zeroed). No
  // subnormal number of the host's type is written: those samples go out as zeros of their sign.
  void ProcessBuffers(const float* const* inputs, int nInputs, float* const* outputs, int nOutputs,
                      int nFrames);
  void ProcessBuffers(const double* const* inputs, int nInputs, double* const* outputs,
                      int nOutputs, int nFrames);

 protected:
  // Called by Prepare, after the rate is stored.
  virtual void OnReset() {}

 private:
  template <class T>
  void ProcessHostBlock(const T* const* inputs, int nInputs, T* const* outputs, int nOutputs,
                        int nFrames);
  // One piece of at most kPieceFrames frames.
  template <class T>
  void ProcessPiece(const T* const* inputs, int nInputs, T* const* outputs, int nOutputs, int start,
                    int nFrames);

  int mMaxInputs = 0;
  int mMaxOutputs = 0;
  std::vector<std::vector<sample>> mInputBuffers;
  std::vector<std::vector<sample>> mOutputBuffers;
  std::vector<sample*> mInputPointers;
  std::vector<sample*> mOutputPointers;
  std::atomic<double> mSampleRate{44100.0};
  std::atomic<bool> mBypassed{false};
};
