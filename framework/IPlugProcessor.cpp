#include "framework/IPlugProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A sample as the host's type, with values too small for a normal number of that type written
// as zero of the same sign: hosts and the plug-ins after ours may run without flush-to-zero, and
// subnormal samples make their arithmetic slow. Decided by comparison, not by the CPU's
// flush-to-zero flag (which the host owns here), so every host gets the same bits.
template <class T>
T HostSample(double s) {
  constexpr double kSmallestNormal = static_cast<double>(std::numeric_limits<T>::min());
  if (std::fabs(s) < kSmallestNormal) return std::signbit(s) ? T(-0.0) : T(0.0);
  return static_cast<T>(s);
}

}  // namespace

IPlugProcessor::IPlugProcessor(const Config& config) {
  for (const IOConfig& io : ParseChannelIO(config.channelIOStr ? config.channelIOStr : "")) {
    mMaxInputs = std::max(mMaxInputs, io.NInputChannels());
    mMaxOutputs = std::max(mMaxOutputs, io.NOutputChannels());
  }
  mInputBuffers.resize(static_cast<size_t>(mMaxInputs));
  mOutputBuffers.resize(static_cast<size_t>(mMaxOutputs));
  mInputPointers.resize(static_cast<size_t>(mMaxInputs));
  mOutputPointers.resize(static_cast<size_t>(mMaxOutputs));
  for (size_t c = 0; c < mInputBuffers.size(); ++c) {
    mInputBuffers[c].assign(static_cast<size_t>(kPieceFrames), 0.0);
    mInputPointers[c] = mInputBuffers[c].data();
  }
  for (size_t c = 0; c < mOutputBuffers.size(); ++c) {
    mOutputBuffers[c].assign(static_cast<size_t>(kPieceFrames), 0.0);
    mOutputPointers[c] = mOutputBuffers[c].data();
  }
}

void IPlugProcessor::Prepare(double sampleRateHz) {
  mSampleRate.store(sampleRateHz, std::memory_order_relaxed);
  OnReset();
}

void IPlugProcessor::ProcessBlock(sample** inputs, sample** outputs, int nFrames) {
  for (int c = 0; c < std::min(mMaxInputs, mMaxOutputs); ++c)
    std::copy(inputs[c], inputs[c] + nFrames, outputs[c]);
}

template <class T>
void IPlugProcessor::ProcessHostBlock(const T* const* inputs, int nInputs, T* const* outputs,
                                      int nOutputs, int nFrames) {
  if (nFrames <= 0) nFrames = 0;
  const auto frames = static_cast<size_t>(nFrames);

  if (GetBypassed()) {
    for (int c = 0; c < nOutputs; ++c) {
      if (c < nInputs)
        std::transform(inputs[c], inputs[c] + frames, outputs[c],
                       [](T s) { return HostSample<T>(static_cast<double>(s)); });
      else
        std::fill(outputs[c], outputs[c] + frames, T{0});
    }
    return;
  }

  // Pieces that fit the buffers; a block of 0 frames is still one (empty) call of the hook.
  int start = 0;
  do {
    const int pieceFrames = std::min(kPieceFrames, nFrames - start);
    ProcessPiece(inputs, nInputs, outputs, nOutputs, start, pieceFrames);
    start += pieceFrames;
  } while (start < nFrames);
}

template <class T>
void IPlugProcessor::ProcessPiece(const T* const* inputs, int nInputs, T* const* outputs,
                                  int nOutputs, int start, int nFrames) {
  const auto first = static_cast<size_t>(start);
  const auto frames = static_cast<size_t>(nFrames);
  for (int c = 0; c < mMaxInputs; ++c) {
    sample* buffer = mInputPointers[static_cast<size_t>(c)];
    if (c < nInputs)
      std::copy(inputs[c] + first, inputs[c] + first + frames, buffer);
    else
      std::fill(buffer, buffer + frames, 0.0);
  }
  ProcessBlock(mInputPointers.data(), mOutputPointers.data(), nFrames);
  for (int c = 0; c < nOutputs; ++c) {
    if (c < mMaxOutputs) {
      const sample* buffer = mOutputPointers[static_cast<size_t>(c)];
      std::transform(buffer, buffer + frames, outputs[c] + first, HostSample<T>);
    } else {
      std::fill(outputs[c] + first, outputs[c] + first + frames, T{0});
    }
  }
}

void IPlugProcessor::ProcessBuffers(const float* const* inputs, int nInputs, float* const* outputs,
                                    int nOutputs, int nFrames) {
  ProcessHostBlock(inputs, nInputs, outputs, nOutputs, nFrames);
}

void IPlugProcessor::ProcessBuffers(const double* const* inputs, int nInputs,
                                    double* const* outputs, int nOutputs, int nFrames) {
  ProcessHostBlock(inputs, nInputs, outputs, nOutputs, nFrames);
}
