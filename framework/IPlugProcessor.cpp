#include "framework/IPlugProcessor.h"

#include <algorithm>

IPlugProcessor::IPlugProcessor(const Config& config) {
  for (const IOConfig& io : ParseChannelIO(config.channelIOStr ? config.channelIOStr : "")) {
    mMaxInputs = std::max(mMaxInputs, io.NInputChannels());
    mMaxOutputs = std::max(mMaxOutputs, io.NOutputChannels());
  }
  mInputBuffers.resize(static_cast<size_t>(mMaxInputs));
  mOutputBuffers.resize(static_cast<size_t>(mMaxOutputs));
  mInputPointers.resize(static_cast<size_t>(mMaxInputs));
  mOutputPointers.resize(static_cast<size_t>(mMaxOutputs));
  GrowBuffers(kInitialBlockSize);
}

void IPlugProcessor::GrowBuffers(int nFrames) {
  mBlockSize = nFrames;
  for (size_t c = 0; c < mInputBuffers.size(); ++c) {
    mInputBuffers[c].assign(static_cast<size_t>(nFrames), 0.0);
    mInputPointers[c] = mInputBuffers[c].data();
  }
  for (size_t c = 0; c < mOutputBuffers.size(); ++c) {
    mOutputBuffers[c].assign(static_cast<size_t>(nFrames), 0.0);
    mOutputPointers[c] = mOutputBuffers[c].data();
  }
}

void IPlugProcessor::ReserveBlockSize(int nFrames) {
  if (nFrames > mBlockSize) GrowBuffers(nFrames);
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
        std::copy(inputs[c], inputs[c] + frames, outputs[c]);
      else
        std::fill(outputs[c], outputs[c] + frames, T{0});
    }
    return;
  }

  if (nFrames > mBlockSize) {
    GrowBuffers(nFrames);
    OnReset();
  }
  for (int c = 0; c < mMaxInputs; ++c) {
    sample* buffer = mInputPointers[static_cast<size_t>(c)];
    if (c < nInputs)
      std::copy(inputs[c], inputs[c] + frames, buffer);
    else
      std::fill(buffer, buffer + frames, 0.0);
  }
  ProcessBlock(mInputPointers.data(), mOutputPointers.data(), nFrames);
  for (int c = 0; c < nOutputs; ++c) {
    if (c < mMaxOutputs) {
      const sample* buffer = mOutputPointers[static_cast<size_t>(c)];
      std::transform(buffer, buffer + frames, outputs[c],
                     [](sample s) { return static_cast<T>(s); });
    } else {
      std::fill(outputs[c], outputs[c] + frames, T{0});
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
