#pragma once
// PreToneFilter: the fifth-order conditioning filter in front of the clip curves. It removes
// DC, lifts the audio band and lets the tone control t (0 to 1, not clamped) move its balance
// from a bass peak to a treble plateau. setup() takes the sample rate in Hz and t and writes
// a0..a5 / b0..b5 (and, with the rate, the tone part) only; step() takes and returns one
// sample and shifts the histories.
// PreToneFilterT<Lanes2> (StereoPreToneFilter) runs two channels in its two lanes: setup,
// clear and finite then take the lane. Audio thread only; nothing allocates.
//
// Coefficients: bilinear transform (s = 2 fs (1 - z^-1) / (1 + z^-1), no pre-warping) of the
// analog prototype D(u) = sum C_k u^k, N(u) = sum (F_k + t T_k) u^k with u = s / 2, kept
// unnormalised. Reference evaluation order, which every path here reproduces bit for bit:
//   fs^0 = 1, fs^k = fs^(k-1) * fs
//   a_j  = sum over k = 0..5, accumulated from k = 0 upward, of (C_k * fs^k) * M(j,k)
//   b_j  = sum over k = 0..5, accumulated from k = 0 upward, of ((F_k + t * T_k) * fs^k) * M(j,k)
// where M(j,k) is the coefficient of z^-j in (1 - z^-1)^k (1 + z^-1)^(5-k).
//
// A change of t: the pole near DC (about 0.0001 Hz) would keep, for half an hour, the offset that
// new numerator coefficients leave against the old output history. The numerator is linear in
// t, so the filter also runs its tone part (numerator T alone: bT_j = sum_k (T_k * fs^k) M(j,k),
// same denominator, same input history) and, when t moves by dt, adds dt times the tone part's
// output history to the output history: the state becomes that of a filter that always had the
// new t. While t holds still nothing is added and the output is the plain recursion's.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "dsp/Lanes2.h"

// Coefficients as produced by one evaluation of the formulas above, a[j] = a_j, b[j] = b_j.
struct PreToneCoefficients {
  std::array<double, 6> a{};
  std::array<double, 6> b{};
  std::array<double, 6> bTone{};  // the numerator's part per unit of t
};

// The straightforward full evaluation in the reference order, with no caching at all.
// PreToneFilterT::setup must agree with it bit for bit.
PreToneCoefficients evaluatePreToneCoefficients(double fs, double t) noexcept;

// T is double (one channel) or Lanes2 (two channels, one per lane, run side by side). The
// coefficient set-up and its caching are per lane in scalar code; step() runs the recursion of
// all lanes at once with exactly the per-lane arithmetic of the scalar form.
template <class T>
struct PreToneFilterT {
  using Lanes = LaneTraits<T>;
  static constexpr int kLanes = Lanes::kCount;

  // Input history (x1 most recent), output history (y1 most recent) and the tone part's
  // output history (u1 most recent).
  T x1{}, x2{}, x3{}, x4{}, x5{};
  T y1{}, y2{}, y3{}, y4{}, y5{};
  T u1{}, u2{}, u3{}, u4{}, u5{};
  // Denominator, numerator and the numerator's tone part, unnormalised: step() divides by a0.
  T a0{}, a1{}, a2{}, a3{}, a4{}, a5{};
  T b0{}, b1{}, b2{}, b3{}, b4{}, b5{};
  T bt0{}, bt1{}, bt2{}, bt3{}, bt4{}, bt5{};

  // Called before every step, for each lane. The denominator and the powers of fs depend on fs
  // alone, so they are recomputed only when the bits of fs change; a call with the bits of the
  // lane's previous (fs, t) leaves everything as it is. Either shortcut yields exactly the
  // full evaluation. A new t after the first call moves the lane's output history by
  // (t - previous t) times the tone part's (nothing when the difference is zero).
  void setup(int lane, double fs, double t) noexcept {
    const std::uint64_t fsBits = bitsOf(fs);
    const std::uint64_t tBits = bitsOf(t);
    LaneCache& cache = cache_[lane];
    if (cache.cached && fsBits == cache.fsBits && tBits == cache.tBits) {
      return;
    }
    if (cache.cached && tBits != cache.tBits) {
      moveTone(lane, t - cache.t);
    }
    if (!cache.cached || fsBits != cache.fsBits) {
      updateForSampleRate(lane, fs);
      cache.fsBits = fsBits;
      cache.cached = true;
    }
    updateNumerator(lane, t);
    cache.tBits = tBits;
    cache.t = t;
  }
  void setup(double fs, double t) noexcept requires(kLanes == 1) { setup(0, fs, t); }

  // Direct form I, summed left to right in the order written; the tone part alike.
  T step(T x) noexcept {
    const T y = recursion(b0, b1, b2, b3, b4, b5, x, x1, x2, x3, x4, x5, y1, y2, y3, y4, y5);
    const T u = recursion(bt0, bt1, bt2, bt3, bt4, bt5, x, x1, x2, x3, x4, x5, u1, u2, u3, u4, u5);
    x5 = x4;
    x4 = x3;
    x3 = x2;
    x2 = x1;
    x1 = x;
    y5 = y4;
    y4 = y3;
    y3 = y2;
    y2 = y1;
    y1 = y;
    u5 = u4;
    u4 = u3;
    u3 = u2;
    u2 = u1;
    u1 = u;
    return y;
  }

  // step() over a run of n frames with the histories in the arrays instead of shifted from
  // frame to frame: the inputs in x[kRunHistory..kRunHistory + n), the outputs to y[...] at
  // the same places; u[] takes the tone part's. The first kRunHistory entries of each array are
  // the filter's (oldest first), written here; the newest are taken back at the end. The same
  // arithmetic, the same bits.
  static constexpr int kRunHistory = 5;
  void stepRun(T* x, T* y, T* u, int n) noexcept {
    x[0] = x5, x[1] = x4, x[2] = x3, x[3] = x2, x[4] = x1;
    y[0] = y5, y[1] = y4, y[2] = y3, y[3] = y2, y[4] = y1;
    u[0] = u5, u[1] = u4, u[2] = u3, u[3] = u2, u[4] = u1;
    for (int i = kRunHistory; i < n + kRunHistory; ++i) {
      y[i] = recursion(b0, b1, b2, b3, b4, b5, x[i], x[i - 1], x[i - 2], x[i - 3], x[i - 4],
                       x[i - 5], y[i - 1], y[i - 2], y[i - 3], y[i - 4], y[i - 5]);
      u[i] = recursion(bt0, bt1, bt2, bt3, bt4, bt5, x[i], x[i - 1], x[i - 2], x[i - 3], x[i - 4],
                       x[i - 5], u[i - 1], u[i - 2], u[i - 3], u[i - 4], u[i - 5]);
    }
    const int last = n + kRunHistory - 1;
    x1 = x[last], x2 = x[last - 1], x3 = x[last - 2], x4 = x[last - 3], x5 = x[last - 4];
    y1 = y[last], y2 = y[last - 1], y3 = y[last - 2], y4 = y[last - 3], y5 = y[last - 4];
    u1 = u[last], u2 = u[last - 1], u3 = u[last - 2], u4 = u[last - 3], u5 = u[last - 4];
  }

  // Zeroes the histories of one lane (recovery from a non-finite state); coefficients and
  // the other lane stay.
  void clear(int lane) noexcept {
    for (T* v : {&x1, &x2, &x3, &x4, &x5, &y1, &y2, &y3, &y4, &y5, &u1, &u2, &u3, &u4, &u5})
      Lanes::set(*v, lane, 0.0);
  }
  void clear() noexcept {
    for (int lane = 0; lane < kLanes; ++lane) clear(lane);
  }

  // True while the histories of one lane (or of every lane) are finite.
  bool finite(int lane) const noexcept {
    for (const T* v : {&x1, &x2, &x3, &x4, &x5, &y1, &y2, &y3, &y4, &y5, &u1, &u2, &u3, &u4, &u5}) {
      if (!std::isfinite(Lanes::get(*v, lane))) return false;
    }
    return true;
  }
  bool finite() const noexcept {
    for (int lane = 0; lane < kLanes; ++lane) {
      if (!finite(lane)) return false;
    }
    return true;
  }

 private:
  struct LaneCache {
    // fs^0..fs^5 for the sample rate whose bits are fsBits.
    std::array<double, 6> fsPower{};
    std::uint64_t fsBits = 0;
    std::uint64_t tBits = 0;
    double t = 0.0;  // the t whose bits are tBits
    bool cached = false;
  };

  // One output: numerator n0..n5 over the input and its history, minus a1..a5 over the output
  // history, divided by a0, summed left to right.
  T recursion(T n0, T n1, T n2, T n3, T n4, T n5, T x, T xa, T xb, T xc, T xd, T xe, T ya, T yb,
              T yc, T yd, T ye) const noexcept {
    return (n0 * x + n1 * xa + n2 * xb + n3 * xc + n4 * xd + n5 * xe - a1 * ya - a2 * yb - a3 * yc -
            a4 * yd - a5 * ye) /
           a0;
  }

  static std::uint64_t bitsOf(double v) noexcept { return std::bit_cast<std::uint64_t>(v); }
  void updateForSampleRate(int lane, double fs) noexcept;
  void updateNumerator(int lane, double t) noexcept;
  // y_k += dt * u_k for k = 1..5 in one lane; nothing when dt is zero (or not finite, which
  // only a t that is no number itself gives).
  void moveTone(int lane, double dt) noexcept {
    if (dt == 0.0 || !std::isfinite(dt)) {
      return;
    }
    T* const y[5] = {&y1, &y2, &y3, &y4, &y5};
    const T* const u[5] = {&u1, &u2, &u3, &u4, &u5};
    for (int k = 0; k < 5; ++k) {
      Lanes::set(*y[k], lane, Lanes::get(*y[k], lane) + dt * Lanes::get(*u[k], lane));
    }
  }

  LaneCache cache_[kLanes];
};

using PreToneFilter = PreToneFilterT<double>;
using StereoPreToneFilter = PreToneFilterT<Lanes2>;

extern template struct PreToneFilterT<double>;
extern template struct PreToneFilterT<Lanes2>;
