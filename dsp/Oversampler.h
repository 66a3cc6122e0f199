#pragma once
// Oversampler: runs a memoryless curve on one channel at 1, 2, 4 or 8 times (kFactors) the host's
// rate, so that the harmonics the curve makes above half the host's rate are filtered away instead
// of folding back as inharmonic noise. step(x, curve) takes one host-rate sample, upsamples it
// through the half-band stages, calls curve(v) once per oversampled value, filters and
// decimates back, and returns one host-rate sample. At factor 1 it returns curve(x) itself,
// bit for bit, and keeps no state.
//
// Each 2x stage is a polyphase IIR half-band, H(z) = 1/2 (A0(z^2) + z^-1 A1(z^2)), A0 and A1
// chains of first-order allpass sections (coefficients in dsp/generated/HalfbandCoefficients.h,
// from tools/halfband/). Upsampling by 2 turns x into A0(x), A1(x); decimating by 2 turns the
// pair (v0, v1) into 1/2 (A0(v0) + A1(previous v1)). The last step down, to the host's rate,
// runs a steeper low-pass instead (FinalDecimator): a half-band would let what lies just above
// 24 kHz fold into 20..24 kHz. Being recursive, the filters delay low frequencies least and
// frequencies near the band edge most. latency() is the group delay of the whole up-and-down
// path at low frequencies (the centroid of its impulse response), rounded to whole host frames:
// factor 2: 3.39 -> 3, factor 4: 4.75 -> 5, factor 8: 5.30 -> 5.
//
// OversamplerT<Lanes2> (StereoOversampler) runs two channels in its two lanes with exactly the
// per-lane arithmetic of the one-channel form; its curve takes and returns both lanes, and
// clear(lane) and finite(lane) touch and test one lane.
//
// Plain value type, no allocation, no lock. step(), clear() and finite(): audio thread.
// setFactor() is allocation-free too but clears the history, so the output restarts from
// silent filters: call it outside processing, or on the audio thread at a block boundary with
// a factor handed over through an atomic.
//
// In a chain, one call per channel and frame takes the place of the plain curve:
//   clipped = oversampler.step(x, [&](double v) { return ClipSample(model, gain, v); });

#include <array>
#include <cmath>

#include "dsp/Lanes2.h"
#include "dsp/generated/HalfbandCoefficients.h"

// Zeroes one lane of every value in a state array; true while one lane of all of them is finite.
template <class T>
inline void ClearLane(T* values, int count, int lane) noexcept {
  for (int k = 0; k < count; ++k) LaneTraits<T>::set(values[k], lane, 0.0);
}
template <class T>
inline bool FiniteLane(const T* values, int count, int lane) noexcept {
  for (int k = 0; k < count; ++k) {
    if (!std::isfinite(LaneTraits<T>::get(values[k], lane))) return false;
  }
  return true;
}
template <class T>
inline bool FiniteLanes(const T* values, int count) noexcept {
  for (int lane = 0; lane < LaneTraits<T>::kCount; ++lane) {
    if (!FiniteLane(values, count, lane)) return false;
  }
  return true;
}

// One chain of first-order allpass sections (a + z^-1) / (1 + a z^-1) run at its own rate.
// m[k] is the previous input of section k, m[N] the previous output of the last one.
template <class T, int N>
struct AllpassChainT {
  T m[N + 1]{};

  T step(const double* a, T x) noexcept {
    for (int k = 0; k < N; ++k) {
      const T y = a[k] * (x - m[k + 1]) + m[k];
      m[k] = x;
      x = y;
    }
    m[N] = x;
    return x;
  }
  void clear() noexcept {
    for (T& v : m) v = T{};
  }
  void clear(int lane) noexcept { ClearLane(m, N + 1, lane); }
  bool finite() const noexcept { return FiniteLanes(m, N + 1); }
  bool finite(int lane) const noexcept { return FiniteLane(m, N + 1, lane); }
};
template <int N>
using AllpassChain = AllpassChainT<double, N>;

// One chain of second-order allpass sections (c2 + c1 z^-1 + z^-2) / (1 + c1 z^-1 + c2 z^-2).
// m1[k], m2[k] are the previous two inputs of section k; m1[N], m2[N] the last two outputs.
template <class T, int N>
struct SecondOrderAllpassChainT {
  T m1[N + 1]{};
  T m2[N + 1]{};

  T step(const halfband::SecondOrder* c, T x) noexcept {
    for (int k = 0; k < N; ++k) {
      const T y = c[k].c2 * (x - m2[k + 1]) + c[k].c1 * (m1[k] - m1[k + 1]) + m2[k];
      m2[k] = m1[k];
      m1[k] = x;
      x = y;
    }
    m2[N] = m1[N];
    m1[N] = x;
    return x;
  }
  void clear() noexcept {
    for (int k = 0; k <= N; ++k) m1[k] = m2[k] = T{};
  }
  void clear(int lane) noexcept {
    ClearLane(m1, N + 1, lane);
    ClearLane(m2, N + 1, lane);
  }
  bool finite() const noexcept { return FiniteLanes(m1, N + 1) && FiniteLanes(m2, N + 1); }
  bool finite(int lane) const noexcept {
    return FiniteLane(m1, N + 1, lane) && FiniteLane(m2, N + 1, lane);
  }
};

// The last step down, from twice the host's rate to the host's: the generated elliptic low-pass
// 1/2 (A0(z) + A1(z)), flat to 20 kHz and stopping from 24 kHz, run on both samples of each pair
// and read after the second. Nothing above 24 kHz folds back unattenuated, unlike with a
// half-band, whose transition is symmetric about 24 kHz.
template <class T>
class FinalDecimatorT {
  static_assert(halfband::kDecimatorFirstOrder0 == 1 && halfband::kDecimatorFirstOrder1 == 0,
                "an odd-order design: one first-order section, in branch 0");

 public:
  // Two samples in (in time order), one sample out.
  T down(T first, T second) noexcept {
    branch0(first);
    branch1_.step(halfband::kDecimatorSecond1, first);
    return 0.5 * (branch0(second) + branch1_.step(halfband::kDecimatorSecond1, second));
  }
  void clear() noexcept {
    first0_.clear();
    branch0_.clear();
    branch1_.clear();
  }
  void clear(int lane) noexcept {
    first0_.clear(lane);
    branch0_.clear(lane);
    branch1_.clear(lane);
  }
  bool finite() const noexcept {
    return first0_.finite() && branch0_.finite() && branch1_.finite();
  }
  bool finite(int lane) const noexcept {
    return first0_.finite(lane) && branch0_.finite(lane) && branch1_.finite(lane);
  }

 private:
  T branch0(T x) noexcept {
    return branch0_.step(halfband::kDecimatorSecond0, first0_.step(halfband::kDecimatorFirst0, x));
  }

  AllpassChainT<T, halfband::kDecimatorFirstOrder0> first0_;
  SecondOrderAllpassChainT<T, halfband::kDecimatorSecondOrder0> branch0_;
  SecondOrderAllpassChainT<T, halfband::kDecimatorSecondOrder1> branch1_;
};
using FinalDecimator = FinalDecimatorT<double>;

// One 2x half-band stage of the generated cascade: an interpolator and a decimator, each with
// its own two branches. Stage 0 sits next to the host's rate.
template <class T, int Stage>
class HalfbandStage {
  static constexpr const halfband::Stage& kDesign = halfband::kStages[Stage];
  static constexpr int kSections = kDesign.sections;
  static constexpr int kBranch0 = (kSections + 1) / 2;  // even positions
  static constexpr int kBranch1 = kSections / 2;        // odd positions

 public:
  // One sample in, two samples out (in time order).
  void up(T x, T& first, T& second) noexcept {
    first = upper0_.step(kCoefficients0.v, x);
    second = upper1_.step(kCoefficients1.v, x);
  }
  // Two samples in (in time order), one sample out.
  T down(T first, T second) noexcept {
    const T y =
        0.5 * (lower0_.step(kCoefficients0.v, first) + lower1_.step(kCoefficients1.v, heldSecond_));
    heldSecond_ = second;
    return y;
  }
  void clear() noexcept {
    upper0_.clear();
    upper1_.clear();
    lower0_.clear();
    lower1_.clear();
    heldSecond_ = T{};
  }
  void clear(int lane) noexcept {
    upper0_.clear(lane);
    upper1_.clear(lane);
    lower0_.clear(lane);
    lower1_.clear(lane);
    ClearLane(&heldSecond_, 1, lane);
  }
  bool finite() const noexcept {
    return upper0_.finite() && upper1_.finite() && lower0_.finite() && lower1_.finite() &&
           FiniteLanes(&heldSecond_, 1);
  }
  bool finite(int lane) const noexcept {
    return upper0_.finite(lane) && upper1_.finite(lane) && lower0_.finite(lane) &&
           lower1_.finite(lane) && FiniteLane(&heldSecond_, 1, lane);
  }

 private:
  template <int Count>
  struct Coefficients {
    double v[Count];
  };
  template <int Count>
  static constexpr Coefficients<Count> split(int first) {
    Coefficients<Count> result{};
    for (int i = 0; i < Count; ++i) result.v[i] = kDesign.coefficients[first + 2 * i];
    return result;
  }
  static constexpr Coefficients<kBranch0> kCoefficients0 = split<kBranch0>(0);
  static constexpr Coefficients<kBranch1> kCoefficients1 = split<kBranch1>(1);

  AllpassChainT<T, kBranch0> upper0_, lower0_;
  AllpassChainT<T, kBranch1> upper1_, lower1_;
  T heldSecond_{};  // the decimator's odd input, used one step later
};

template <class T>
class OversamplerT {
  static_assert(halfband::kStageCount == 3, "one member per generated stage below");

 public:
  static constexpr int kMaxFactor = 1 << halfband::kStageCount;
  // The factors there are, from 1 (no oversampling) up: each generated stage doubles the rate.
  static constexpr std::array<int, halfband::kStageCount + 1> kFactors = {1, 2, 4, kMaxFactor};
  static constexpr bool isFactor(int factor) noexcept {
    for (const int f : kFactors)
      if (f == factor) return true;
    return false;
  }

  // One of kFactors; any other value is taken as the nearest of those below it (1 for less
  // than 2). Clears the history.
  void setFactor(int factor) noexcept {
    factor_ = supportedFactor(factor);
    clear();
  }
  // The factor setFactor(factor) takes.
  static constexpr int supportedFactor(int factor) noexcept {
    for (size_t i = kFactors.size() - 1; i > 0; --i)
      if (factor >= kFactors[i]) return kFactors[i];
    return kFactors[0];
  }
  int factor() const noexcept { return factor_; }

  // Whole host frames by which the output lags the input at low frequencies (0 at factor 1),
  // counting the filters only: a curve that lags by itself (AntiderivativeCurve, half an
  // oversampled sample) adds its own delay divided by the factor.
  int latency() const noexcept { return latencyFrames(factor_); }
  static int latencyFrames(int factor) noexcept {
    return halfband::kLatencyFrames[indexOf(factor)];
  }
  // The largest latencyFrames() of any factor (a higher factor need not lag more).
  static constexpr int kMaxLatencyFrames = [] {
    int largest = 0;
    for (const int latency : halfband::kLatencyFrames)
      largest = latency > largest ? latency : largest;
    return largest;
  }();
  // The same delay before rounding.
  static double groupDelayFrames(int factor) noexcept {
    return halfband::kGroupDelayFrames[indexOf(factor)];
  }

  // Audio thread. One host-rate sample through curve (called factor() times) and back.
  template <class Curve>
  T step(T x, Curve&& curve) noexcept {
    switch (factor_) {
      case 2:
        return run<1>(x, curve);
      case 4:
        return run<2>(x, curve);
      case 8:
        return run<3>(x, curve);
      default:
        return curve(x);
    }
  }

  // Audio thread. Zeroes every filter history (recovery from a non-finite state).
  void clear() noexcept {
    stage0_.clear();
    stage1_.clear();
    stage2_.clear();
    final_.clear();
  }
  // True while every filter history is finite.
  bool finite() const noexcept {
    return stage0_.finite() && stage1_.finite() && stage2_.finite() && final_.finite();
  }
  // The same for one lane.
  void clear(int lane) noexcept {
    stage0_.clear(lane);
    stage1_.clear(lane);
    stage2_.clear(lane);
    final_.clear(lane);
  }
  bool finite(int lane) const noexcept {
    return stage0_.finite(lane) && stage1_.finite(lane) && stage2_.finite(lane) &&
           final_.finite(lane);
  }

 private:
  static int indexOf(int factor) noexcept {
    return factor >= 8 ? 3 : factor >= 4 ? 2 : factor >= 2 ? 1 : 0;
  }

  template <int S>
  auto& stage() noexcept {
    if constexpr (S == 0) {
      return stage0_;
    } else if constexpr (S == 1) {
      return stage1_;
    } else {
      return stage2_;
    }
  }

  // Up through stages 0..Stages-1, the curve on 2^Stages values, down through them in reverse.
  template <int Stages, class Curve>
  T run(T x, Curve& curve) noexcept {
    constexpr int kCount = 1 << Stages;
    T v[kCount];
    v[0] = x;
    upFrom<0, Stages>(v);
    for (T& s : v) s = curve(s);
    downFrom<Stages - 1>(v);
    return v[0];
  }

  // Stage S doubles the first 2^S values of v in place, keeping time order.
  template <int S, int Stages>
  void upFrom(T* v) noexcept {
    if constexpr (S < Stages) {
      constexpr int kIn = 1 << S;
      T in[kIn];
      for (int i = 0; i < kIn; ++i) in[i] = v[i];
      for (int i = 0; i < kIn; ++i) stage<S>().up(in[i], v[2 * i], v[2 * i + 1]);
      upFrom<S + 1, Stages>(v);
    }
  }

  // Stage S halves the first 2^(S+1) values of v in place, then the stages below it follow;
  // the last step, to the host's rate, is the final decimator's.
  template <int S>
  void downFrom(T* v) noexcept {
    if constexpr (S == 0) {
      v[0] = final_.down(v[0], v[1]);
    } else if constexpr (S > 0) {
      constexpr int kOut = 1 << S;
      for (int i = 0; i < kOut; ++i) v[i] = stage<S>().down(v[2 * i], v[2 * i + 1]);
      downFrom<S - 1>(v);
    }
  }

  int factor_ = 1;
  HalfbandStage<T, 0> stage0_;  // its interpolator only: final_ decimates
  HalfbandStage<T, 1> stage1_;
  HalfbandStage<T, 2> stage2_;
  FinalDecimatorT<T> final_;
};

using Oversampler = OversamplerT<double>;
using StereoOversampler = OversamplerT<Lanes2>;
