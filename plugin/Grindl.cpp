#include "plugin/Grindl.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>

#include "plugin/ClipModels.h"
#include "plugin/GrindlConfig.h"
#include "plugin/GrindlEditor.h"
#include "plugin/GrindlLimits.h"

Grindl::Grindl(const InstanceInfo& info) : IPlugAAX(info, MakeGrindlConfig()) {
  // Provisional coefficients (a 100 Hz corner at 24 kHz); processing refreshes them from the
  // real rate before any smoother steps.
  for (OnePoleSmoother& smoother : mSmoothers) {
    smoother.a = CorrectlyRoundedExp(-0.02617993877991494);
    smoother.b = 1.0 - smoother.a;
    smoother.state = 0.0;
  }

  mPreTone = StereoPreToneFilter{};
  mToneStack.clear();
  mDcBlocker = StereoDcBlocker{};

  for (int i = 0; i < kNumParams; ++i) {
    const ParamRow& row = ParamRowOf(i);
    IParam* param = GetParam(i);
    if (row.IsInteger()) {
      param->InitInt(row.name, static_cast<int>(row.defaultValue), static_cast<int>(row.minValue),
                     static_cast<int>(row.maxValue));
    } else if (row.powExponent != 0.0) {
      param->InitDouble(row.name, row.defaultValue, row.minValue, row.maxValue, row.step, "",
                        IParam::kFlagsNone, "", IParam::ShapePowCurve{row.powExponent});
    } else {
      param->InitDouble(row.name, row.defaultValue, row.minValue, row.maxValue, row.step);
    }
    for (size_t n = 0; n < row.valueNames.size(); ++n)
      param->SetDisplayText(static_cast<double>(n) + row.minValue, row.valueNames[n]);
    OnParamChange(i);  // the targets start from the defaults
  }

  AttachGrindlEditor(*this);
}

void Grindl::OnParamChange(int paramIdx) {
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  const ParamRow& row = ParamRowOf(paramIdx);
  const double value = param->Value();
  switch (row.kind) {
    case EParamKind::Continuous:
      Store(mTargets[static_cast<size_t>(paramIdx)], value / row.targetDivisor);
      break;
    case EParamKind::Choice:  // the model selector, the one choice
      Store(mModelIndex, static_cast<int>(value));
      break;
    case EParamKind::Switch: {  // the footswitch, the one switch
      // Only a value that truncates to exactly 0 or 1 moves the flag.
      const int n = static_cast<int>(value);
      if (n == 0 || n == 1) Store(mBypassFlag, n);
      break;
    }
  }
}

void Grindl::OnReset() {
  mSmoothers[kOutSmoother].snap(Target(kOut));
  mSmoothers[kGainSmoother].snap(Target(kGain));
  mSmoothers[kToneSmoother].snap(Target(kTone));
  mSmoothers[kBassSmoother].snap(Target(kBass));
  mSmoothers[kTrebleSmoother].snap(Target(kTreble));
}

namespace {

// Sets the SSE control word for the processing and puts the caller's back afterwards, so the
// host's own floating-point settings are untouched. The processing's word is fixed whatever
// the host (or another plug-in in it) left behind: round to nearest and every exception masked,
// so the output is the same bits in every host; flush-to-zero and denormals-are-zero, since
// subnormal values only arise in decaying filter states and after silence, computing them as
// zero changes no output by more than 1e-300 and keeps quiet input as cheap as loud input.
class FlushDenormals {
 public:
  static constexpr unsigned kControl = 0x1F80u | 0x8000u | 0x0040u;  // masks, FTZ, DAZ

  FlushDenormals() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(kControl); }
  ~FlushDenormals() { _mm_setcsr(saved_); }
  FlushDenormals(const FlushDenormals&) = delete;
  FlushDenormals& operator=(const FlushDenormals&) = delete;

 private:
  unsigned saved_;
};

// True in each lane whose value lies within +-bound (false for NaN).
inline LaneBits2 Within(Lanes2 v, double bound) noexcept {
  return (v <= Lanes2{bound, bound}) & (v >= Lanes2{-bound, -bound});
}
// The same by the magnitude: one comparison fewer.
inline LaneBits2 AbsWithin(Lanes2 v, double bound) noexcept {
  return clip_lanes::Abs(v) <= Lanes2{bound, bound};
}

}  // namespace

// Audio thread. No allocation, no lock.
void Grindl::ProcessBlock(sample** inputs, sample** outputs, int nFrames) {
  const FlushDenormals flush;
  const double fs = GetSampleRate();
  if (!IsSupportedSampleRate(fs)) {
    // Outside the rates the filters are proven right at: the pedal is out of circuit.
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < nFrames; ++i) outputs[c][i] = inputs[c][i];
    DelayPassedThrough(outputs, nFrames, Load(mOversampleRequest));
    return;
  }
  mToneStack.setup(fs);
  if (nFrames <= 0) return;

  // The coefficient pairs depend on the rate alone: refreshing them when it changes gives the
  // same values as refreshing them every frame.
  if (fs != mSmootherRateHz) {
    for (OnePoleSmoother& smoother : mSmoothers) smoother.refresh(fs);
    mSmootherRateHz = fs;
  }

  // Targets, Model and Bypass are read once per block: another thread's change lands at a
  // block boundary, and a host that sets values between blocks gets exactly what reading them
  // every frame gives.
  const BlockSettings settings{fs,           Target(kGain),   Target(kTone),
                               Target(kBass), Target(kTreble), Target(kOut),
                               Load(mBypassFlag) != 0};
  // A new oversampling factor is taken here, between blocks, so a block runs at one factor.
  const int factor = Load(mOversampleRequest);
  if (factor != mOversampler.factor()) {
    mOversampler.setFactor(factor);
    for (AntialiasedClip& clip : mOversampledClips) clip.clear();
  }
  // In circuit the input is only remembered, before the outputs (which may be the same buffers)
  // are written; out of circuit the chain writes the input through and it is delayed here.
  if (settings.inCircuit)
    for (size_t c = 0; c < 2; ++c) mPassThrough[c].remember(inputs[c], nFrames);
  if (factor > 1) {
    RunModel<true>(settings, inputs, outputs, nFrames);
  } else {
    RunModel<false>(settings, inputs, outputs, nFrames);
  }
  if (!settings.inCircuit) DelayPassedThrough(outputs, nFrames, factor);
}

// The input written through to the outputs takes the latency the factor reports, so that the
// pedal switched out lines up with its sound (at factor 1 it stays the input, bit for bit).
void Grindl::DelayPassedThrough(sample** outputs, int nFrames, int factor) noexcept {
  const int latency = OversampledClipLatencyFrames(factor);
  for (size_t c = 0; c < 2; ++c) mPassThrough[c].delay(outputs[c], nFrames, latency);
}

template <bool kOversampled>
void Grindl::RunModel(const BlockSettings& settings, sample** inputs, sample** outputs,
                      int nFrames) {
  switch (Load(mModelIndex)) {
    case kBorgul:
      RunBlock<kBorgul, kOversampled>(settings, inputs, outputs, nFrames);
      break;
    case kHalverdun:
      RunBlock<kHalverdun, kOversampled>(settings, inputs, outputs, nFrames);
      break;
    case kMossel:
      RunBlock<kMossel, kOversampled>(settings, inputs, outputs, nFrames);
      break;
    case kKrevo:
      RunBlock<kKrevo, kOversampled>(settings, inputs, outputs, nFrames);
      break;
    default:
      RunBlock<kTavik, kOversampled>(settings, inputs, outputs, nFrames);
      break;
  }
}

// The drive and the clip curve, at the host's rate or through the channels' oversamplers.
template <int kModelIndex, bool kOversampled>
inline Lanes2 Grindl::ClipStage(double gain, Lanes2 x) noexcept {
  if constexpr (kOversampled) {
    return OversampledClipLanes(mOversampler, mOversampledClips, kModelIndex, gain, x);
  } else {
    return ClipLanes<kModelIndex>(gain, x);
  }
}

template <int kModelIndex, bool kOversampled>
void Grindl::RunBlock(const BlockSettings& s, sample** inputs, sample** outputs, int nFrames) {
  const sample* inL = inputs[0];
  const sample* inR = inputs[1];
  sample* outL = outputs[0];
  sample* outR = outputs[1];
  OnePoleSmoother& tone = mSmoothers[kToneSmoother];
  OnePoleSmoother& bass = mSmoothers[kBassSmoother];
  OnePoleSmoother& treble = mSmoothers[kTrebleSmoother];
  OnePoleSmoother& out = mSmoothers[kOutSmoother];
  const Lanes2 quarter{0.25, 0.25};
  const Lanes2 half{0.5, 0.5};

  int i = 0;
  // Knobs at rest: when every smoother sits on the fixed point of its target, each step would
  // return its state unchanged, so the frames can skip them and give the same bits.
  if (tone.settledAt(s.tone01) && bass.settledAt(s.bass01) && treble.settledAt(s.treble01) &&
      (!s.inCircuit || out.settledAt(s.out01)) &&
      mToneStack.settled(quarter, quarter, Lanes2{bass.state, bass.state}, half,
                         Lanes2{treble.state, treble.state})) {
    mPreTone.setup(0, s.sampleRateHz, tone.state);
    mPreTone.setup(1, s.sampleRateHz, tone.state);
    const double level = out.state;
    if constexpr (!kOversampled)
      i = RunSettledInStages<kModelIndex>(s, level, inputs, outputs, nFrames);
    // The frame loop takes what the stages left (a frame out of range, and what follows it).
    // Working copies of the conditioning filters, which the loop can keep in registers (the
    // output buffers might alias the members).
    StereoPreToneFilter pre = mPreTone;
    StereoDcBlocker dc = mDcBlocker;
    while (i < nFrames) {
      const Lanes2 in{inL[i], inR[i]};
      const Lanes2 conditioned = pre.step(in);
      const Lanes2 x = dc.step(conditioned);
      Lanes2 y = mToneStack.stepSettled(ClipStage<kModelIndex, kOversampled>(s.gain, x));
      const LaneBits2 sane = Within(conditioned, kConditionedBound) & Within(y, kToneStackBound);
      bool leave = false;
      if ((sane[0] & sane[1]) == 0) {
        mPreTone = pre;
        mDcBlocker = dc;
        // A cleared tone stack is no longer settled: the general loop takes the rest.
        leave = Recover(conditioned, y);
        pre = mPreTone;
        dc = mDcBlocker;
      }
      WriteFrame(s, in, y, level, level, outL, outR, i++);
      if (leave) break;
    }
    mPreTone = pre;
    mDcBlocker = dc;
  }

  // Knobs moving: a smoother that has settled still returns its state unchanged, so only the
  // ones that move are stepped.
  const bool toneMoves = !tone.settledAt(s.tone01);
  const bool outMoves = s.inCircuit && !out.settledAt(s.out01);
  if (!toneMoves) {
    mPreTone.setup(0, s.sampleRateHz, tone.state);
    mPreTone.setup(1, s.sampleRateHz, tone.state);
  }
  for (; i < nFrames; ++i) {
    if (toneMoves) {
      const double t1 = tone.step(s.tone01);
      mPreTone.setup(0, s.sampleRateHz, t1);
      const double t2 = tone.step(s.tone01);
      mPreTone.setup(1, s.sampleRateHz, t2);
    }
    const Lanes2 in{inL[i], inR[i]};
    const Lanes2 conditioned = mPreTone.step(in);
    const Lanes2 x = mDcBlocker.step(conditioned);
    const Lanes2 clipped = ClipStage<kModelIndex, kOversampled>(s.gain, x);

    const double h1 = treble.step(s.treble01);
    const double d1 = bass.step(s.bass01);
    const double h2 = treble.step(s.treble01);
    const double d2 = bass.step(s.bass01);
    Lanes2 y = mToneStack.step(clipped, quarter, quarter, Lanes2{d1, d2}, half, Lanes2{h1, h2});
    const LaneBits2 sane = Within(conditioned, kConditionedBound) & Within(y, kToneStackBound);
    if ((sane[0] & sane[1]) == 0) Recover(conditioned, y);
    if (outMoves) {
      const double o1 = out.step(s.out01);
      const double o2 = out.step(s.out01);
      WriteFrame(s, in, y, o1, o2, outL, outR, i);
    } else {
      WriteFrame(s, in, y, out.state, out.state, outL, outR, i);
    }
  }
}

// Knobs at rest at the host's rate: the block in runs of up to kRunFrames frames, each stage a
// loop over the run on both channels' lanes (the conditioning filters and the clip curve, then
// the tone stack, then the output), with exactly the frame loop's arithmetic. A run in which a
// conditioned sample or a tone-stack output leaves its range is not taken: the filters keep
// their state from before it, and the frame loop, which recovers, goes on from there. Nothing
// is written to the outputs (which may be the inputs) before a run is taken. Returns the frames
// done.
template <int kModelIndex>
int Grindl::RunSettledInStages(const BlockSettings& s, double level, sample** inputs,
                               sample** outputs, int nFrames) noexcept {
  constexpr int kRunFrames = 128;
  constexpr int kHistory = StereoPreToneFilter::kRunHistory;
  alignas(16) Lanes2 in[kHistory + kRunFrames];
  alignas(16) Lanes2 conditioned[kHistory + kRunFrames];
  alignas(16) Lanes2 tonePart[kHistory + kRunFrames];
  alignas(16) Lanes2 run[kRunFrames];
  const sample* inL = inputs[0];
  const sample* inR = inputs[1];
  sample* outL = outputs[0];
  sample* outR = outputs[1];
  int done = 0;
  while (done < nFrames) {
    const int n = std::min(kRunFrames, nFrames - done);
    StereoPreToneFilter pre = mPreTone;
    StereoDcBlocker dc = mDcBlocker;
    LaneBits2 sane{-1, -1};
    for (int k = 0; k < n; ++k) in[kHistory + k] = Lanes2{inL[done + k], inR[done + k]};
    pre.stepRun(in, conditioned, tonePart, n);
    for (int k = 0; k < n; ++k) {
      const Lanes2 c = conditioned[kHistory + k];
      sane &= AbsWithin(c, kConditionedBound);
      run[k] = ClipLanes<kModelIndex>(s.gain, dc.step(c));
    }
    const StereoToneStackModel::SectionStates before = mToneStack.sectionStates();
    mToneStack.stepSettled(run, n);
    for (int k = 0; k < n; ++k) sane &= AbsWithin(run[k], kToneStackBound);
    if ((sane[0] & sane[1]) == 0) {
      mToneStack.restoreSectionStates(before);
      break;
    }
    mPreTone = pre;
    mDcBlocker = dc;
    if (s.inCircuit) {
      const Lanes2 levels{level, level};
      for (int k = 0; k < n; ++k) {
        const Lanes2 y = levels * run[k];
        outL[done + k] = y[0];
        outR[done + k] = y[1];
      }
    } else {
      for (int k = 0; k < n; ++k) {
        outL[done + k] = inL[done + k];
        outR[done + k] = inR[done + k];
      }
    }
    done += n;
  }
  return done;
}

inline void Grindl::WriteFrame(const BlockSettings& s, Lanes2 in, Lanes2 y, double levelL,
                               double levelR, sample* outL, sample* outR, int i) noexcept {
  if (s.inCircuit) {
    outL[i] = levelL * y[0];
    outR[i] = levelR * y[1];
  } else {
    outL[i] = in[0];
    outR[i] = in[1];
  }
}

// Rare path: a lane whose conditioned sample or tone-stack output left the range that any
// audio can reach. Its conditioning filters and clip-stage oversampler (and, if its tone stack
// went astray, the tone stack, whose output for this frame becomes 0) start again from
// silence, so the channel plays on from the next frame. Returns true when a tone stack was cleared.
bool Grindl::Recover(Lanes2 conditioned, Lanes2& y) noexcept {
  bool toneStackCleared = false;
  for (int c = 0; c < 2; ++c) {
    if (!(std::fabs(conditioned[c]) <= kConditionedBound)) {
      mPreTone.clear(c);
      mDcBlocker.clear(c);
      mOversampler.clear(c);
      mOversampledClips[static_cast<size_t>(c)].clear();
    }
    if (!(std::fabs(y[c]) <= kToneStackBound)) {
      mToneStack.clear(c);
      y[c] = 0.0;
      toneStackCleared = true;
    }
  }
  return toneStackCleared;
}

void Grindl::SetOversampling(int factor) {
  Store(mOversampleRequest, Oversampler::supportedFactor(factor));
}

bool Grindl::SerializeState(IByteChunk& chunk) const {
  SerializeEditorState(chunk);
  SerializeParams(chunk);
  return true;
}

int Grindl::UnserializeState(const IByteChunk& chunk, int startPos) {
  const int pos = UnserializeEditorState(chunk, startPos);
  return UnserializeParams(chunk, pos);
}

Grindl::Targets Grindl::GetTargets() const {
  return {Target(kGain),   Load(mModelIndex), Target(kTone), Target(kBass),
          Target(kTreble), Target(kOut),      Load(mBypassFlag)};
}
