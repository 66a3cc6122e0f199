#pragma once
// Circuit model of the pedal's output section, one channel per instance (or lane): coupling
// high-pass, first gain stage, coupling high-pass, passive tone network (bass, mid, treble and
// volume potentiometers), coupling high-pass, second gain stage. Each section is the bilinear
// transform (no pre-warping) of its analog transfer function at the current rate.
//
// Units: the rate in Hz; samples nominally within +-1; positions 0..1 (gain pg, volume pv,
// bass pb, mid pm, treble pt; bass 1 means bass fully up).
//
// setup(fs)  rate fields and the rate-dependent coefficient record; never touches the state.
//            Repeating it with an unchanged rate gives the same record, so it then returns early.
// clear()    zeroes the five position smoothers and the sixteen filter states, nothing else.
// step(...)  smooths the positions (weight 0.993 on the old value), evaluates the tone
//            network's coefficients at the smoothed positions and runs the sections in order.
//            Needs a setup() first. Plain arithmetic, no allocation: audio thread.
// A non-finite input or position enters the state and stays until clear(); finite() tells.
//
// ToneStackModelT<Lanes2> (StereoToneStackModel) runs two channels in its two lanes: one shared
// record (both run at the same rate), per-lane smoothers, states and tone-coefficient caches,
// and the recursions of both lanes in one instruction stream with the per-lane arithmetic of the
// scalar form. Its clear(lane) and finite(lane) touch and test one lane only.

#include <cstdint>
#include <utility>

#include "dsp/Lanes2.h"

// Seven tone-network coefficients (or their factors) side by side, lane 7 unused, so that the
// nested evaluation works on all of them with short vectorisable loops.
struct ToneStackLanes {
  alignas(16) double v[8];
};

template <class T>
class ToneStackModelT {
 public:
  using Lanes = LaneTraits<T>;
  static constexpr int kLanes = Lanes::kCount;

  static constexpr int kToneOrder = 6;
  static constexpr int kToneCoefficients = kToneOrder + 1;

  // Digital tone-network coefficients: denominator a[0..6], numerator b[0..6] without the
  // volume factor that the step applies (as sv * B / A0).
  struct ToneCoefficients {
    double a[kToneCoefficients];
    double b[kToneCoefficients];
  };

  // Everything that depends on the rate alone, for a rate in Hz (taken in whole hertz, clamped to
  // 1 to 192000).
  void setup(double sampleRateHz) noexcept;
  // clear() clears every lane, clear(lane) that lane alone.
  void clear() noexcept;
  void clear(int lane) noexcept;
  T step(T x, T pg, T pv, T pb, T pm, T pt) noexcept;
  // True when a step with these positions would leave all five smoothed positions exactly as
  // they are and the tone coefficients are current for them; stepSettled(x) then gives exactly
  // what step(x, pg, pv, pb, pm, pt) gives, without the smoothing and the coefficient check.
  bool settled(T pg, T pv, T pb, T pm, T pt) const noexcept;
  T stepSettled(T x) noexcept { return runSections(x); }
  // stepSettled over samples[0..n), in place, with the states and factors held in locals for
  // the whole run (the same arithmetic, the same bits).
  void stepSettled(T* samples, int n) noexcept;

  // The sixteen filter states, to go back to when a run's output is not taken.
  struct SectionStates {
    T xPrev, aPrev, p1, p2, y1Prev, bPrev, w1, w2, w3, w4, w5, w6, yTPrev, ePrev, f1, f2;
  };
  SectionStates sectionStates() const noexcept {
    return {xPrev_, aPrev_, p1_, p2_, y1Prev_, bPrev_, w1_, w2_,
            w3_,    w4_,    w5_, w6_, yTPrev_, ePrev_, f1_, f2_};
  }
  void restoreSectionStates(const SectionStates& v) noexcept {
    xPrev_ = v.xPrev;
    aPrev_ = v.aPrev;
    p1_ = v.p1;
    p2_ = v.p2;
    y1Prev_ = v.y1Prev;
    bPrev_ = v.bPrev;
    w1_ = v.w1;
    w2_ = v.w2;
    w3_ = v.w3;
    w4_ = v.w4;
    w5_ = v.w5;
    w6_ = v.w6;
    yTPrev_ = v.yTPrev;
    ePrev_ = v.ePrev;
    f1_ = v.f1;
    f2_ = v.f2;
  }

  // True while all 21 state values (of one lane, or of every lane) are finite.
  bool finite() const noexcept;
  bool finite(int lane) const noexcept;

  // The clamped whole-hertz rate in use (valid after setup()).
  double rate() const noexcept { return fs_; }

  // The tone network's coefficients at bass term q (the complement of the bass position),
  // mid pm, treble pt and volume pv, from the current record; exactly what step() uses.
  ToneCoefficients toneCoefficients(double q, double pm, double pt, double pv) const noexcept;

  // Makes the next step() re-evaluate the tone coefficients even if the smoothed positions
  // have not moved (the normal path reuses them then; both give the same result).
  void forgetToneCoefficients() noexcept {
    toneValid_ = false;
    rowsValid_ = false;
  }

 private:
  // The tone coefficients at given mid and volume positions, still polynomial in q and pt:
  // one row per power of q (fastest) and pt.
  struct MidVolumeReduced {
    ToneStackLanes denominator[9];
    ToneStackLanes numerator[6];
  };

  // Brings the normalised tone coefficients up to date with the smoothed positions: the first
  // stage for the lanes whose mid or volume moved (out of line: the plug-in holds both still),
  // the second stage for all lanes at once.
  void updateToneCoefficients() noexcept;
  // Brings the first-stage rows up to date for the lanes whose mid or volume differs from the
  // rows' keys (every lane when the rows are invalid).
  void reduceMovedLanes(T sm, T sv) noexcept;
  // The second stage at bass term q, treble t and volume sv from the current rows: A_k / A0
  // into a[1..6], sv * B_k / A0 into b[0..6].
  void finishToneLanes(T q, T t, T sv, T* a, T* b) const noexcept;
  // Steps 2 to 7 of a step: the sections in circuit order at the current positions.
  T runSections(T x) noexcept;
  void reduceMidVolume(double pm, double pv, MidVolumeReduced& out) const noexcept;
  static void finishTone(const MidVolumeReduced& reduced, double q, double pt, ToneStackLanes& a,
                         ToneStackLanes& b) noexcept;

  // Rate.
  double fs_ = 0.0;
  double fs2_ = 0.0;

  // Coefficient record.
  double g_ = 0.0;
  double a0_ = 0.0;
  // The factors the recursions use, in every lane.
  T invOnePlusG_{};   // 1 / (1 + g)
  T poleHighPass_{};  // (1 - g) / (1 + g)
  T a1OverA0_{};
  T a2OverA0_{};
  T fs2OverA0_{};
  // Tone-network factors at fs, one row per monomial (indexed as in ToneStackModelTable.h),
  // lane k for coefficient k.
  ToneStackLanes denominator_[81] = {};
  ToneStackLanes numerator_[18] = {};

  // Position smoothers.
  T sg_{};
  T sv_{};
  T sm_{};
  T st_{};
  T q_{};

  // Filter states.
  T xPrev_{};
  T aPrev_{};
  T p1_{};
  T p2_{};
  T y1Prev_{};
  T bPrev_{};
  T w1_{};
  T w2_{};
  T w3_{};
  T w4_{};
  T w5_{};
  T w6_{};
  T yTPrev_{};
  T ePrev_{};
  T f1_{};
  T f2_{};

  // Derived caches, not state (the record and the positions determine them): the first
  // evaluation stage at each lane's mid and volume keys, the rows of one coefficient side by
  // side (one lane per channel), so evaluating a coefficient reads one short run of memory; the
  // tone coefficients at all four keys divided by A0 (the numerator also times
  // the volume), as the recursion uses them; the keys are the smoothed positions (as bit
  // patterns) they were evaluated at.
  T denominatorRows_[kToneCoefficients][9] = {};
  T numeratorRows_[kToneCoefficients][6] = {};
  T toneA_[kToneCoefficients] = {};  // A_k / A0; [0] unused
  T toneB_[kToneCoefficients] = {};  // sv * B_k / A0
  T midKey_{};
  T volumeKey_{};
  T bassKey_{};
  T trebleKey_{};
  bool toneValid_ = false;  // toneA_ / toneB_ hold for the four keys and the current record
  bool rowsValid_ = false;  // the rows hold for midKey_ / volumeKey_ and the current record
};

namespace tone_stack_sections {

// Tone coefficients once mid and volume are fixed: polynomials in the bass term q and the
// treble position t with factor rows indexed 3 * (power of t) + (power of q), evaluated in
// nested form, q inside t (each step a product and a sum with the next factor).
template <class V>
inline V QuadraticIn(V x, V c0, V c1, V c2) noexcept {
  return (c2 * x + c1) * x + c0;
}

// A denominator coefficient from its nine factors (powers 0..2 of q and of t).
template <class V>
inline V DenominatorAt(const V* d, V q, V t) noexcept {
  const V t2 = QuadraticIn(q, d[6], d[7], d[8]);
  const V t1 = QuadraticIn(q, d[3], d[4], d[5]);
  const V t0 = QuadraticIn(q, d[0], d[1], d[2]);
  return (t2 * t + t1) * t + t0;
}

// A numerator coefficient from its six factors (powers 0..2 of q, 0..1 of t).
template <class V>
inline V NumeratorAt(const V* n, V q, V t) noexcept {
  const V t1 = QuadraticIn(q, n[3], n[4], n[5]);
  const V t0 = QuadraticIn(q, n[0], n[1], n[2]);
  return t1 * t + t0;
}

// Gain-stage numerator gain k = kGainBase + slope * sg, already scaled for K = 2 fs.
inline constexpr double kGainBase = 8.68034563926398e-11;
inline constexpr double kGain1Slope = 8.68034563926398e-09;
inline constexpr double kGain2Slope = 2.8645140609571137e-09;

// Position smoothing: new = kSmoothNew * position + kSmoothOld * old.
inline constexpr double kSmoothNew = 0.007000000000000006;  // 1 - 0.993 as stored
inline constexpr double kSmoothOld = 0.993;

// Coupling high-pass (bilinear s / (s + wc)): out = (in - prevIn + (1 - g) * prevOut) / (1 + g),
// computed as (in - prevIn) / (1 + g) + ((1 - g) / (1 + g)) * prevOut so that the previous
// output enters last.
template <class T>
inline T CouplingHighPass(T in, T& prevIn, T& prevOut, T invOnePlusG, T pole) noexcept {
  const T out = (in - prevIn) * invOnePlusG + pole * prevOut;
  prevIn = in;
  prevOut = out;
  return out;
}

// Gain stage in direct form II with the shared denominator (divided by a0) and the numerator
// -k * fs^2 (1 - z^-1)^2, the previous state entering last.
template <class T>
inline T GainStage(T in, T k, T& s1, T& s2, T a1OverA0, T a2OverA0, T fs2OverA0) noexcept {
  const T s = (in - a2OverA0 * s2) - a1OverA0 * s1;
  const T out = (k * fs2OverA0) * ((s1 + s1 - s2) - s);
  s2 = s1;
  s1 = s;
  return out;
}

// Tone network in direct form II with A_k / A0 and sv * B_k / A0 (A[0] unused), the newest state
// entering last; w1 is the newest state.
template <class T>
inline T ToneNetwork(T in, const T* A, const T* B, T& w1, T& w2, T& w3, T& w4, T& w5,
                     T& w6) noexcept {
  const T older = ((A[6] * w6 + A[5] * w5) + (A[4] * w4 + A[3] * w3)) + A[2] * w2;
  const T w = (in - older) - A[1] * w1;
  const T past = ((B[1] * w1 + B[2] * w2) + (B[3] * w3 + B[4] * w4)) + (B[5] * w5 + B[6] * w6);
  const T out = B[0] * w + past;
  w6 = w5;
  w5 = w4;
  w4 = w3;
  w3 = w2;
  w2 = w1;
  w1 = w;
  return out;
}

}  // namespace tone_stack_sections

// Inline so that the per-sample loop that calls it can keep its values in registers.
template <class T>
inline T ToneStackModelT<T>::runSections(T x) noexcept {
  using namespace tone_stack_sections;
  const T gainBase = Lanes::splat(kGainBase);

  // 2. First coupling high-pass.
  const T a = CouplingHighPass(x, xPrev_, aPrev_, invOnePlusG_, poleHighPass_);

  // 3. First gain stage, direct form II.
  const T k1 = gainBase + Lanes::splat(kGain1Slope) * sg_;
  const T y1 = GainStage(a, k1, p1_, p2_, a1OverA0_, a2OverA0_, fs2OverA0_);

  // 4. Second coupling high-pass.
  const T b = CouplingHighPass(y1, y1Prev_, bPrev_, invOnePlusG_, poleHighPass_);

  // 5. Tone network.
  const T yT = ToneNetwork(b, toneA_, toneB_, w1_, w2_, w3_, w4_, w5_, w6_);

  // 6. Third coupling high-pass.
  const T e = CouplingHighPass(yT, yTPrev_, ePrev_, invOnePlusG_, poleHighPass_);

  // 7. Second gain stage.
  const T k2 = gainBase + Lanes::splat(kGain2Slope) * sg_;
  return GainStage(e, k2, f1_, f2_, a1OverA0_, a2OverA0_, fs2OverA0_);
}

template <class T>
inline void ToneStackModelT<T>::stepSettled(T* samples, int n) noexcept {
  using namespace tone_stack_sections;
  SectionStates v = sectionStates();
  const T invOnePlusG = invOnePlusG_;
  const T pole = poleHighPass_;
  const T a1OverA0 = a1OverA0_;
  const T a2OverA0 = a2OverA0_;
  const T fs2OverA0 = fs2OverA0_;
  const T gainBase = Lanes::splat(kGainBase);
  const T k1 = gainBase + Lanes::splat(kGain1Slope) * sg_;
  const T k2 = gainBase + Lanes::splat(kGain2Slope) * sg_;
  T A[kToneCoefficients];
  T B[kToneCoefficients];
  for (int k = 0; k < kToneCoefficients; ++k) {
    A[k] = toneA_[k];
    B[k] = toneB_[k];
  }
  for (int i = 0; i < n; ++i) {
    const T a = CouplingHighPass(samples[i], v.xPrev, v.aPrev, invOnePlusG, pole);
    const T y1 = GainStage(a, k1, v.p1, v.p2, a1OverA0, a2OverA0, fs2OverA0);
    const T b = CouplingHighPass(y1, v.y1Prev, v.bPrev, invOnePlusG, pole);
    const T yT = ToneNetwork(b, A, B, v.w1, v.w2, v.w3, v.w4, v.w5, v.w6);
    const T e = CouplingHighPass(yT, v.yTPrev, v.ePrev, invOnePlusG, pole);
    samples[i] = GainStage(e, k2, v.f1, v.f2, a1OverA0, a2OverA0, fs2OverA0);
  }
  restoreSectionStates(v);
}

template <class T>
[[gnu::always_inline]] inline void ToneStackModelT<T>::finishToneLanes(T q, T t, T sv, T* a,
                                                                      T* b) const noexcept {
  using namespace tone_stack_sections;
  // A0 first, so that its division runs while the other coefficients are evaluated; each of
  // those is scaled as soon as it is known (unrolled: no loop counters, no array of
  // intermediate values). The same products and sums on the same values as one loop per side.
  const T invA0 = Lanes::splat(1.0) / DenominatorAt(denominatorRows_[0], q, t);
  const T volumeOverA0 = sv * invA0;
  [&]<int... k>(std::integer_sequence<int, k...>) __attribute__((always_inline)) {
    ((a[k + 1] = DenominatorAt(denominatorRows_[k + 1], q, t) * invA0), ...);
    ((b[k] = NumeratorAt(numeratorRows_[k], q, t) * volumeOverA0), ...);
  }(std::make_integer_sequence<int, kToneCoefficients - 1>{});
  b[kToneCoefficients - 1] =
      NumeratorAt(numeratorRows_[kToneCoefficients - 1], q, t) * volumeOverA0;
}

// Out of line: inlined into the plug-in's processing function it also lengthened the
// knobs-at-rest loop there, which never calls it.
template <class T>
[[gnu::noinline]] void ToneStackModelT<T>::updateToneCoefficients() noexcept {
  const auto midVolumeMoved = (Lanes::bitsOf(sm_) ^ Lanes::bitsOf(midKey_)) |
                              (Lanes::bitsOf(sv_) ^ Lanes::bitsOf(volumeKey_));
  if (!rowsValid_ || !Lanes::noBitSet(midVolumeMoved)) reduceMovedLanes(sm_, sv_);
  finishToneLanes(q_, st_, sv_, toneA_, toneB_);
  bassKey_ = q_;
  trebleKey_ = st_;
  toneValid_ = true;
}

template <class T>
inline T ToneStackModelT<T>::step(T x, T pg, T pv, T pb, T pm, T pt) noexcept {
  // 1. Position smoothing; the bass term is smoothed as its complement.
  const T smoothNew = Lanes::splat(tone_stack_sections::kSmoothNew);
  const T smoothOld = Lanes::splat(tone_stack_sections::kSmoothOld);
  sg_ = smoothNew * pg + smoothOld * sg_;
  sm_ = smoothNew * pm + smoothOld * sm_;
  sv_ = smoothNew * pv + smoothOld * sv_;
  st_ = smoothNew * pt + smoothOld * st_;
  q_ = smoothNew * (Lanes::splat(1.0) - pb) + smoothOld * q_;

  // The smoothers settle to fixed points, so with the knobs at rest the positions repeat bit
  // for bit and the tone coefficients evaluated for them still hold.
  const auto moved = (Lanes::bitsOf(sm_) ^ Lanes::bitsOf(midKey_)) |
                     (Lanes::bitsOf(sv_) ^ Lanes::bitsOf(volumeKey_)) |
                     (Lanes::bitsOf(q_) ^ Lanes::bitsOf(bassKey_)) |
                     (Lanes::bitsOf(st_) ^ Lanes::bitsOf(trebleKey_));
  if (!toneValid_ || !Lanes::noBitSet(moved)) updateToneCoefficients();
  return runSections(x);
}

using ToneStackModel = ToneStackModelT<double>;
using StereoToneStackModel = ToneStackModelT<Lanes2>;

extern template class ToneStackModelT<double>;
extern template class ToneStackModelT<Lanes2>;
