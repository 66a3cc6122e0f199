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

  void setup(double sampleRate) noexcept;
  // clear() clears every lane, clear(lane) that lane alone.
  void clear() noexcept;
  void clear(int lane) noexcept;
  T step(T x, T pg, T pv, T pb, T pm, T pt) noexcept;
  // True when a step with these positions would leave all five smoothed positions exactly as
  // they are and the tone coefficients are current for them; stepSettled(x) then gives exactly
  // what step(x, pg, pv, pb, pm, pt) gives, without the smoothing and the coefficient check.
  bool settled(T pg, T pv, T pb, T pm, T pt) const noexcept;
  T stepSettled(T x) noexcept { return runSections(x); }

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
  void forgetToneCoefficients() noexcept { toneValid_ = false; }

 private:
  // The tone coefficients at given mid and volume positions, still polynomial in q and pt:
  // one row per power of q (fastest) and pt.
  struct MidVolumeReduced {
    ToneStackLanes denominator[9];
    ToneStackLanes numerator[6];
  };

  // Brings the normalised tone coefficients up to date with the smoothed positions: the first
  // stage for the lanes whose mid or volume moved, the second stage for all lanes at once.
  void updateToneCoefficients() noexcept;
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
  // evaluation stage at each lane's mid and volume keys, rows side by side with one lane per
  // channel; the tone coefficients at all four keys divided by A0 (the numerator also times
  // the volume), as the recursion uses them; the keys are the smoothed positions (as bit
  // patterns) they were evaluated at.
  T denominatorRows_[9][kToneCoefficients] = {};
  T numeratorRows_[6][kToneCoefficients] = {};
  T toneA_[kToneCoefficients] = {};  // A_k / A0; [0] unused
  T toneB_[kToneCoefficients] = {};  // sv * B_k / A0
  T midKey_{};
  T volumeKey_{};
  T bassKey_{};
  T trebleKey_{};
  bool toneValid_ = false;  // false: every lane evaluates both stages at the next step
};

using ToneStackModel = ToneStackModelT<double>;
using StereoToneStackModel = ToneStackModelT<Lanes2>;

extern template class ToneStackModelT<double>;
extern template class ToneStackModelT<Lanes2>;
