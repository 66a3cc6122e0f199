#pragma once
// DcBlocker: one-pole high-pass after the pre-tone filter, y = (x - x1) + 0.999 y1. The pole is
// fixed and does not follow the sample rate (corner about 7.6 Hz at 48 kHz). step() takes and
// returns one sample and updates x1 and y1. Audio thread only; nothing allocates.
// DcBlockerT<Lanes2> (StereoDcBlocker) runs two channels in its two lanes with the same
// per-lane arithmetic; clear and finite then take the lane.

#include <cmath>

#include "dsp/Lanes2.h"

template <class T>
struct DcBlockerT {
  using Lanes = LaneTraits<T>;
  static constexpr int kLanes = Lanes::kCount;

  T x1{};  // previous input
  T y1{};  // previous output

  T step(T x) noexcept {
    const T y = (x - x1) + 0.999 * y1;
    x1 = x;
    y1 = y;
    return y;
  }

  // Zeroes the history of one lane (recovery from a non-finite state); the other lane stays.
  void clear(int lane) noexcept {
    Lanes::set(x1, lane, 0.0);
    Lanes::set(y1, lane, 0.0);
  }
  void clear() noexcept {
    x1 = T{};
    y1 = T{};
  }

  bool finite(int lane) const noexcept {
    return std::isfinite(Lanes::get(x1, lane)) && std::isfinite(Lanes::get(y1, lane));
  }
  bool finite() const noexcept {
    for (int lane = 0; lane < kLanes; ++lane) {
      if (!finite(lane)) return false;
    }
    return true;
  }
};

using DcBlocker = DcBlockerT<double>;
using StereoDcBlocker = DcBlockerT<Lanes2>;
