/*
 * Splits interleaved samples into channel buffers, has the plug-in fill separate output buffers
 * and writes the result back over the input, updating the clip count, peak and sum of squares on
 * the way. These totals run on from block to block.
 */
#include "cli/BlockRenderer.h"

#include <cmath>

BlockRenderer::BlockRenderer(IPlugProcessor& plug, int channels, int blockFrames)
    : mPlug(plug), mChannels(channels), mBlockFrames(blockFrames) {
  const auto n = static_cast<size_t>(channels);
  mIn.assign(n, std::vector<float>(static_cast<size_t>(blockFrames)));
  mOut.assign(n, std::vector<float>(static_cast<size_t>(blockFrames)));
  // The pointers stay valid because the buffers are never resized afterwards.
  for (size_t c = 0; c < n; ++c) {
    mInPointers.push_back(mIn[c].data());
    mOutPointers.push_back(mOut[c].data());
  }
}

void BlockRenderer::Process(float* interleaved, int frames, bool clipToUnit, int skipFrames) {
  const auto n = static_cast<size_t>(mChannels);
  for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
    for (size_t c = 0; c < n; ++c) mIn[c][i] = interleaved[i * n + c];

  mPlug.ProcessBuffers(mInPointers.data(), mChannels, mOutPointers.data(), mChannels, frames);

  for (size_t i = 0; i < static_cast<size_t>(frames); ++i) {
    for (size_t c = 0; c < n; ++c) {
      float v = mOut[c][i];
      const bool kept = i >= static_cast<size_t>(skipFrames);
      // The negated test also catches NaN, which becomes 0; 1.5 becomes 1 and -2 becomes -1.
      // Levels are therefore measured after clipping.
      if (clipToUnit && !(std::fabs(v) <= 1.0f)) {
        if (kept) ++mClipped;
        v = std::isnan(v) ? 0.0f : std::copysign(1.0f, v);
      }
      interleaved[i * n + c] = v;
      if (!kept) continue;
      const double magnitude = std::fabs(static_cast<double>(v));
      if (magnitude > mPeak) mPeak = magnitude;
      mSumOfSquares += magnitude * magnitude;
    }
  }
}
