// The audio side of a plug-in: the sample rate, the 64-bit channel buffers handed to the
// processing hook, and the conversion of host blocks to and from them.
//
// ProcessBuffers runs on the host's audio thread. It allocates only when a host block is longer
// than any before it (the buffers grow, then OnReset runs on the audio thread), as hosts expect
// of this framework; blocks up to the current length allocate nothing.
#pragma once

#include <atomic>
#include <vector>

#include "framework/ChannelIO.h"
#include "framework/IPlugConfig.h"

using sample = double;

class IPlugProcessor {
 public:
  static constexpr int kInitialBlockSize = 512;

  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor() = default;
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // The plug-in's per-block hook: MaxNChannels inputs and outputs, each nFrames long.
  // The default passes the inputs through.
  virtual void ProcessBlock(sample** inputs, sample** outputs, int nFrames);
  // Called after the sample rate is known and whenever the channel buffers grow.
  virtual void OnReset() {}

  double GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
  void SetSampleRate(double sampleRateHz) {
    mSampleRate.store(sampleRateHz, std::memory_order_relaxed);
  }
  int GetBlockSize() const { return mBlockSize; }
  // Not on the audio thread. Grows the channel buffers to hold host blocks of nFrames (they never
  // shrink), so that blocks up to that length allocate nothing; format wrappers call it when the
  // host tells its longest block. Nothing is processed and no state changes.
  void ReserveBlockSize(int nFrames);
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

 private:
  template <class T>
  void ProcessHostBlock(const T* const* inputs, int nInputs, T* const* outputs, int nOutputs,
                        int nFrames);
  void GrowBuffers(int nFrames);

  int mMaxInputs = 0;
  int mMaxOutputs = 0;
  int mBlockSize = kInitialBlockSize;
  std::vector<std::vector<sample>> mInputBuffers;
  std::vector<std::vector<sample>> mOutputBuffers;
  std::vector<sample*> mInputPointers;
  std::vector<sample*> mOutputPointers;
  std::atomic<double> mSampleRate{44100.0};
  std::atomic<bool> mBypassed{false};
};
