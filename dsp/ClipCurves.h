#pragma once
// The seven clip curves: static waveshapers, double in, double out, no state, any thread.
// Each maps the input's magnitude onto its table, interpolates linearly between the two
// neighbouring entries in 64-bit arithmetic and puts the input's sign back on (inverted for
// BORGUL and HALVERDUN), so every curve is odd. Inputs past the table's end give the last
// entry; a NaN input gives entry 0. Two table reads per call, no loop, no branch on the data
// path beyond simple selects.

#include <cmath>

#include "dsp/ClipTables.h"

// Interpolated magnitude of `table` at mapped input m (m >= 0 or NaN).
//   p = (m - offset) * scale, i = p truncated toward zero;
//   i < 0 or p NaN -> entry 0; i >= count - 1 -> last entry; else linear between i and i + 1.
// For -1 < p < 0 (BORGUL below its offset) i is 0 and the first segment extends below entry 0.
template <int N>
inline double clipTableMagnitude(const ClipTable<N>& table, double m) noexcept {
  const double p = (m - static_cast<double>(table.offset)) * static_cast<double>(table.scale);
  constexpr double last = static_cast<double>(N - 1);
  // Clamp before converting to int: a huge p must never reach the conversion. p <= -1 and NaN
  // become 0, which reads entry 0 exactly; p >= last becomes segment N - 2 with fraction 1,
  // which reads the last entry exactly.
  double q = p > -1.0 ? p : 0.0;
  q = q < last ? q : last;
  int i = static_cast<int>(q);
  i = i < N - 2 ? i : N - 2;
  const double t = q - static_cast<double>(i);
  const auto k = static_cast<std::size_t>(i);
  return static_cast<double>(table.entries[k]) * (1.0 - t) +
         static_cast<double>(table.entries[k + 1]) * t;
}

inline double TavikCurve(double x) noexcept {
  return std::copysign(clipTableMagnitude(kTavikTable, std::fabs(x)), x);
}

// Inverting.
inline double BorgulCurve(double x) noexcept {
  return std::copysign(clipTableMagnitude(kBorgulTable, std::fabs(x)), -x);
}

// Inverting. The table is indexed by u = |x| / (|x| + 3), which reaches the last entry at
// |x| = 100. An infinite input is taken as u = 1 (its limit) rather than inf / inf = NaN, so it
// saturates like every other curve instead of dropping to entry 0.
inline double HalverdunCurve(double x) noexcept {
  const double a = std::fabs(x);
  const double u = std::isinf(a) ? 1.0 : a / (a + 3.0);
  return std::copysign(clipTableMagnitude(kHalverdunTable, u), -x);
}

inline double MosselNegativeCurve(double x) noexcept {
  return std::copysign(clipTableMagnitude(kMosselNegativeTable, std::fabs(x)), x);
}

inline double MosselPositiveCurve(double x) noexcept {
  return std::copysign(clipTableMagnitude(kMosselPositiveTable, std::fabs(x)), x);
}

inline double KrevoNegativeCurve(double x) noexcept {
  return std::copysign(clipTableMagnitude(kKrevoNegativeTable, std::fabs(x)), x);
}

inline double KrevoPositiveCurve(double x) noexcept {
  return std::copysign(clipTableMagnitude(kKrevoPositiveTable, std::fabs(x)), x);
}
