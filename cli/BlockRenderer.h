// Runs interleaved audio through a plug-in the way a host does: blocks of 32-bit float channel
// buffers through IPlugProcessor::ProcessBuffers. Owns its buffers, sized once for the block size.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/IPlugProcessor.h"

class BlockRenderer {
 public:
  BlockRenderer(IPlugProcessor& plug, int channels, int blockFrames);

  // Processes `frames` interleaved frames (at most blockFrames) in place. With `clipToUnit`
  // (integer output formats) results are limited to -1..1 and the clipped samples counted.
  // The first `skipFrames` frames of the result will not be kept (a delay being taken off):
  // they are left out of the counts and levels.
  void Process(float* interleaved, int frames, bool clipToUnit, int skipFrames = 0);

  int64_t ClippedSamples() const { return mClipped; }
  // Level of everything kept so far: the largest magnitude and the sum of squares.
  double Peak() const { return mPeak; }
  double SumOfSquares() const { return mSumOfSquares; }
  int BlockFrames() const { return mBlockFrames; }

 private:
  IPlugProcessor& mPlug;
  int mChannels;
  int mBlockFrames;
  std::vector<std::vector<float>> mIn;
  std::vector<std::vector<float>> mOut;
  std::vector<const float*> mInPointers;
  std::vector<float*> mOutPointers;
  int64_t mClipped = 0;
  double mPeak = 0.0;
  double mSumOfSquares = 0.0;
};
