// Grindl: a stereo drive pedal with five clipping models.
//
// One object per effect instance; all per-instance state lives in it by value, so the audio path
// allocates nothing. Threads: OnParamChange runs on whichever thread changed a parameter (host,
// editor, state restore) and only stores targets; ProcessBlock runs on the audio thread and
// OnReset wherever the processor's Prepare is called (IPlugProcessor.h says when); the state
// operations on the host's thread.
#pragma once

#include <array>
#include <atomic>

#include "dsp/DcBlocker.h"
#include "dsp/Oversampler.h"
#include "dsp/PreToneFilter.h"
#include "dsp/ToneStackModel.h"
#include "dsp/generated/HalfbandCoefficients.h"
#include "framework/PassThroughDelay.h"
#include "framework/aax/IPlugAAX.h"
#include "plugin/ClipModelsAntiderivative.h"
#include "plugin/GrindlParams.h"
#include "plugin/OnePoleSmoother.h"

class Grindl final : public IPlugAAX {
 public:
  enum ESmoother {
    kGainSmoother = 0,
    kToneSmoother,
    kBassSmoother,
    kTrebleSmoother,
    kOutSmoother,
    kNumSmoothers
  };

  // What the processing reads from the parameters (see OnParamChange): Gain as it stands (the
  // drive factor, 0 to 10), the knobs running 0 to 10 as positions from 0 to 1, the model index
  // and the footswitch flag (1 in circuit).
  struct Targets {
    double gain;
    int model;
    double tone01;
    double bass01;
    double treble01;
    double out01;
    int bypass;
  };

  explicit Grindl(const InstanceInfo& info);

  void OnParamChange(int paramIdx) override;
  void OnReset() override;
  void ProcessBlock(sample** inputs, sample** outputs, int nFrames) override;
  bool SerializeState(IByteChunk& chunk) const override;
  int UnserializeState(const IByteChunk& chunk, int startPos) override;

  Targets GetTargets() const;

  // Oversampling of the clip stage: 1 (the default, the plain chain), 2, 4 or 8; other values
  // round down to one of those. Any thread: the audio thread takes the new factor at the start
  // of its next block and starts the half-band filters of both channels from silence.
  void SetOversampling(int factor);
  int GetOversampling() const { return Load(mOversampleRequest); }
  // Whole frames by which the output lags the input at the requested factor (0 at factor 1).
  // Out of circuit the input passes through with the same delay, so that it lines up with the
  // pedal's sound wherever the latency is compensated.
  int OversamplingLatency() const { return OversampledClipLatencyFrames(GetOversampling()); }
  // The largest of those latencies, as the oversampler's table gives it.
  static constexpr int kMaxLatencyFrames = Oversampler::kMaxLatencyFrames;
  const OnePoleSmoother& GetSmoother(ESmoother which) const {
    return mSmoothers[static_cast<size_t>(which)];
  }

 private:
  // What the processing reads once per block.
  struct BlockSettings {
    double sampleRateHz;
    double gain;
    double tone01;
    double bass01;
    double treble01;
    double out01;
    bool inCircuit;
  };

  template <int kModelIndex, bool kOversampled>
  void RunBlock(const BlockSettings& settings, sample** inputs, sample** outputs, int nFrames);
  template <bool kOversampled>
  void RunModel(const BlockSettings& settings, sample** inputs, sample** outputs, int nFrames);
  template <int kModelIndex>
  int RunSettledInStages(const BlockSettings& settings, double level, sample** inputs,
                         sample** outputs, int nFrames) noexcept;
  template <int kModelIndex, bool kOversampled>
  Lanes2 ClipStage(double gain, Lanes2 x) noexcept;
  static void WriteFrame(const BlockSettings& settings, Lanes2 in, Lanes2 y, double levelL,
                         double levelR, sample* outL, sample* outR, int i) noexcept;
  bool Recover(Lanes2 conditioned, Lanes2& y) noexcept;
  void DelayPassedThrough(sample** outputs, int nFrames, int factor) noexcept;

  template <class T>
  static T Load(const std::atomic<T>& value) {
    return value.load(std::memory_order_relaxed);
  }
  double Target(EParams idx) const { return Load(mTargets[static_cast<size_t>(idx)]); }
  template <class T>
  static void Store(std::atomic<T>& target, T value) {
    target.store(value, std::memory_order_relaxed);
  }

  // The Gain smoother is refreshed and snapped like the others but never stepped or read: the
  // drive takes the Gain target unsmoothed, so a Gain change acts from the next sample. It stays
  // because the processing's record carries it; dropping it would not change the sound.
  std::array<OnePoleSmoother, kNumSmoothers> mSmoothers;

  // Written by OnParamChange on any thread (and from the defaults at construction), read by the
  // audio thread at each use. Continuous parameters' targets by parameter index (the entries of
  // the other kinds stay unused).
  std::array<std::atomic<double>, kNumParams> mTargets{};
  std::atomic<int> mModelIndex{};
  std::atomic<int> mBypassFlag{};
  std::atomic<int> mOversampleRequest{1};

  // Processing state of both channels, left in lane 0 and right in lane 1, so that each
  // recursion runs for both with one instruction stream. Histories are cleared at construction
  // only (and a channel's lane when its state has gone non-finite), never by reset or a rate
  // change.
  StereoPreToneFilter mPreTone;
  StereoToneStackModel mToneStack;
  StereoDcBlocker mDcBlocker;
  // The clip stage's oversampler (both channels in its lanes) and curves (one per channel), at
  // the factor the audio thread last took.
  StereoOversampler mOversampler;
  std::array<AntialiasedClip, 2> mOversampledClips;
  // The input of both channels, for passing it through out of circuit with the latency of the
  // factor the block runs at.
  std::array<PassThroughDelay<sample, kMaxLatencyFrames>, 2> mPassThrough;
  // The rate the smoother coefficients were last refreshed for; they depend on nothing else.
  double mSmootherRateHz = 0.0;
};

// Creates instances one at a time under a process-wide lock; returns nullptr when the memory for
// one cannot be had. Exceptions from the constructor pass to the caller.
Grindl* MakePlug(const InstanceInfo& info);
