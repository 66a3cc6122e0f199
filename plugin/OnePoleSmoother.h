// One-pole smoother: state = b * target + a * state per step, with a = exp(-2*pi / (0.01 * fs)),
// b = 1 - a (a corner of 100 Hz for one step per sample); exp correctly rounded, from our own
// arithmetic, so a is the same on every CPU. Results whose exponent field is zero
// (+0, -0, subnormals) are stored as +0.0 so the state never goes subnormal.
// Audio thread (refresh, step) and the reset path (snap); no allocation.
#pragma once

#include <bit>
#include <cstdint>

#include "dsp/CorrectlyRoundedExp.h"

struct OnePoleSmoother {
  double a = 0.0;
  double b = 0.0;
  double state = 0.0;

  // Coefficients from the sample rate in Hz: the product first, then the quotient, then exp.
  void refresh(double sampleRateHz) {
    a = CorrectlyRoundedExp(-6.283185307179586 / (sampleRateHz * 0.01));
    b = 1.0 - a;
  }

  double step(double target) {
    double s = b * target + a * state;
    if ((std::bit_cast<uint64_t>(s) & 0x7FF0000000000000ull) == 0) s = 0.0;
    state = s;
    return s;
  }

  void snap(double target) { state = target; }

  // True when step(target) would return the state unchanged (the smoother has settled on it).
  bool settledAt(double target) const {
    double s = b * target + a * state;
    if ((std::bit_cast<uint64_t>(s) & 0x7FF0000000000000ull) == 0) s = 0.0;
    return std::bit_cast<uint64_t>(s) == std::bit_cast<uint64_t>(state);
  }
};
