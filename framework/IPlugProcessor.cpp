#include "framework/IPlugProcessor.h"

#include <emmintrin.h>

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

// The host's samples into the processing's doubles (exact); floats two at a time.
void ToProcessing(const float* in, double* out, size_t n) {
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_pd(out + i, _mm_cvtps_pd(_mm_castsi128_ps(pair)));
  }
  for (; i < n; ++i) out[i] = static_cast<double>(in[i]);
}
void ToProcessing(const double* in, double* out, size_t n) {
  std::copy(in, in + n, out);
}

// Where |s| is below the host type's smallest normal number (not for NaN), s with every bit but
// the sign cleared: HostSample's signed zero, before the conversion.
template <class T>
__m128d ZeroWhereTooSmall(__m128d s) {
  const __m128d signBit = _mm_set1_pd(-0.0);
  const __m128d smallest = _mm_set1_pd(static_cast<double>(std::numeric_limits<T>::min()));
  const __m128d tooSmall = _mm_cmplt_pd(_mm_andnot_pd(signBit, s), smallest);
  return _mm_andnot_pd(_mm_andnot_pd(signBit, tooSmall), s);
}

// HostSample over a buffer, two samples at a time: the same comparison and the same conversion
// (under the same rounding), so the same bits.
void ToHost(const double* in, float* out, size_t n) {
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m128 pair = _mm_cvtpd_ps(ZeroWhereTooSmall<float>(_mm_loadu_pd(in + i)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_castps_si128(pair));
  }
  for (; i < n; ++i) out[i] = HostSample<float>(in[i]);
}
void ToHost(const double* in, double* out, size_t n) {
  size_t i = 0;
  for (; i + 2 <= n; i += 2)
    _mm_storeu_pd(out + i, ZeroWhereTooSmall<double>(_mm_loadu_pd(in + i)));
  for (; i < n; ++i) out[i] = HostSample<double>(in[i]);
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
      ToProcessing(inputs[c] + first, buffer, frames);
    else
      std::fill(buffer, buffer + frames, 0.0);
  }
  ProcessBlock(mInputPointers.data(), mOutputPointers.data(), nFrames);
  for (int c = 0; c < nOutputs; ++c) {
    if (c < mMaxOutputs) {
      const sample* buffer = mOutputPointers[static_cast<size_t>(c)];
      ToHost(buffer, outputs[c] + first, frames);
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
