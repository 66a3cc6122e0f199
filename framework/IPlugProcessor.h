// The audio side of a plug-in: the sample rate, the 64-bit channel buffers handed to the
// processing hook, and the conversion of host blocks to and from them.
//
// Real-time rules, for every front end:
// - Prepare(rate, longest block) runs before audio starts and whenever the rate or the longest
//   block changes, off the audio thread: it stores the rate, grows the channel buffers to the
//   longest block (they never shrink) and calls OnReset. It allocates only when the block is
//   longer than the buffers; with a length they already hold it allocates nothing, so a front end
//   may call it on the audio thread, between blocks, to take a new rate or to start on new
//   settings without a glide.
// - ProcessBuffers runs on the audio thread and never allocates, locks, blocks or resets: a host
//   block longer than the buffers is processed in pieces that fit them.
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
  // The buffers' length, in frames, until the first Prepare.
  static constexpr int kInitialBlockFrames = 512;

  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor() = default;
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // See the rules above. sampleRateHz is stored as given; maxBlockFrames below 1 grows nothing.
  void Prepare(double sampleRateHz, int maxBlockFrames);

  // The plug-in's per-block hook: MaxNChannels inputs and outputs, each nFrames long (at most
  // GetBlockSize()). The default passes the inputs through.
  virtual void ProcessBlock(sample** inputs, sample** outputs, int nFrames);

  double GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
  // The channel buffers' length in frames: the longest piece ProcessBlock is given.
  int GetBlockSize() const { return mBlockSize; }
  int MaxNInputChannels() const { return mMaxInputs; }
  int MaxNOutputChannels() const { return mMaxOutputs; }

  // The host's master bypass: while on, blocks are copied input to output (extra outputs zeroed)
  // and the processing hook is not called, so no state advances.
  void SetBypassed(bool bypassed) { mBypassed.store(bypassed, std::memory_order_relaxed); }
  bool GetBypassed() const { return mBypassed.load(std::memory_order_relaxed); }

  // Audio thread. Runs one host block of nInputs/nOutputs channels (inputs beyond MaxNInputChannels
  // are ignored; missing inputs read as silence; outputs beyond the plug-in's are zeroed).
  void ProcessBuffers(const float* const* inputs, int nInputs, float* const* outputs, int nOutputs,
                      int nFrames);
  void ProcessBuffers(const double* const* inputs, int nInputs, double* const* outputs,
                      int nOutputs, int nFrames);

 protected:
  // Called by Prepare, after the rate is stored and the buffers have grown.
  virtual void OnReset() {}

 private:
  template <class T>
  void ProcessHostBlock(const T* const* inputs, int nInputs, T* const* outputs, int nOutputs,
                        int nFrames);
  // One piece of at most mBlockSize frames.
  template <class T>
  void ProcessPiece(const T* const* inputs, int nInputs, T* const* outputs, int nOutputs,
                    int start, int nFrames);
  void GrowBuffers(int nFrames);

  int mMaxInputs = 0;
  int mMaxOutputs = 0;
  int mBlockSize = kInitialBlockFrames;
  std::vector<std::vector<sample>> mInputBuffers;
  std::vector<std::vector<sample>> mOutputBuffers;
  std::vector<sample*> mInputPointers;
  std::vector<sample*> mOutputPointers;
  std::atomic<double> mSampleRate{44100.0};
  std::atomic<bool> mBypassed{false};
};
