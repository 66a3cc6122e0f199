#pragma once
// Antiderivatives of the seven clip curves, for anti-aliasing by the antiderivative
// (AntiderivativeCurve.h): CurveIntegral(x) is the exact integral from 0 to x of Curve(s) ds,
// where Curve is the function of dsp/ClipCurves.h with its tables, mapping, saturation and
// sign rule. BorgulCurveIntegral is offset by a constant (it is zero at |x| = offset instead of
// at 0); only differences of one curve's integral are meaningful.
//
// Every curve is odd, so its integral is even: it depends on |x| only, and it is the integral of
// the table's magnitude over the mapped input, negated for the inverting curves. Between two
// entries the magnitude is a straight line, so the integral is a quadratic in the position;
// past the last entry the magnitude is constant, so it grows linearly. The integral at each
// entry (the prefix sums of the segments' areas) is computed at compile time from the committed
// tables. HALVERDUN's table is indexed by u = |x| / (|x| + 3), and a straight line in u
// integrates over |x| into a line plus a logarithm (see HalverdunIntegral below).
//
// Plain functions, no state, any thread. A non-finite input gives a non-finite result.

#include <array>
#include <cmath>

#include "dsp/ClipTables.h"

namespace clip_integral {

// r - ln(1 + r) for |r| <= 0.4, with no cancellation for small r: with z = r / (2 + r),
// ln(1 + r) = 2 (z + z^3/3 + z^5/5 + ...) and r - 2z = r z. Twelve terms leave less than
// 1e-20 of relative error at |r| = 0.4. The same expression serves the compile-time prefix sums
// and the run-time segments (no library logarithm is constexpr).
constexpr double LogGap(double r) noexcept {
  const double z = r / (2.0 + r);
  const double s = z * z;
  double sum = 1.0 / 25.0;
  for (int k = 11; k >= 1; --k) sum = sum * s + 1.0 / static_cast<double>(2 * k + 1);
  return r * z - 2.0 * z * s * sum;
}

// Integral of a table over |x| (mapping m = |x|): prefix[k] is the integral of the magnitude
// from the table's offset up to entry k. Below the offset (BORGUL only) the curve extends its
// first segment's line v = e0 + d0 p (p < 0) and keeps its magnitude |v|, which has a corner
// where the line crosses zero, at p = zeroAt.
template <int N>
struct LinearPrefix {
  std::array<double, N> prefix;
  // The second antiderivative at entry k: the integral of the first from the offset to entry k
  // (used for tables that start at 0, where it is the curve's second antiderivative from 0).
  std::array<double, N> prefix2;
  double zeroAt;    // position where the first segment's line crosses zero (used if in (-1, 0))
  double zeroArea;  // Q(zeroAt), Q(p) = e0 p + d0 p^2 / 2 the line's integral from position 0
};

// The area of segment i from its start to fraction t, in mapped-input units.
template <int N>
constexpr double SegmentArea(const ClipTable<N>& table, int i, double t) noexcept {
  const auto k = static_cast<std::size_t>(i);
  const double e = static_cast<double>(table.entries[k]);
  const double d = static_cast<double>(table.entries[k + 1]) - e;
  return (e * t + 0.5 * d * t * t) / static_cast<double>(table.scale);
}

// The integral of the first antiderivative over segment i from its start to fraction t, given
// the first antiderivative `base` at the segment's start: base t / scale plus the integral of
// SegmentArea, (e t^2 / 2 + d t^3 / 6) / scale^2.
template <int N>
constexpr double SegmentSecondArea(const ClipTable<N>& table, double base, int i,
                                   double t) noexcept {
  const auto k = static_cast<std::size_t>(i);
  const double e = static_cast<double>(table.entries[k]);
  const double d = static_cast<double>(table.entries[k + 1]) - e;
  const double scale = static_cast<double>(table.scale);
  return (base * t + (0.5 * e * t * t + d * t * t * t / 6.0) / scale) / scale;
}

template <int N>
consteval LinearPrefix<N> MakeLinearPrefix(const ClipTable<N>& table) {
  // The curve extends its first segment below entry 0 only for positions above -1; every
  // input maps to a position of at least -offset * scale.
  if (!(static_cast<double>(table.offset) * static_cast<double>(table.scale) < 1.0)) {
    throw "inputs below the offset must stay within the first segment's extension";
  }
  LinearPrefix<N> r{};
  r.prefix[0] = 0.0;
  r.prefix2[0] = 0.0;
  for (int i = 0; i + 1 < N; ++i) {
    const auto k = static_cast<std::size_t>(i);
    r.prefix[k + 1] = r.prefix[k] + SegmentArea(table, i, 1.0);
    r.prefix2[k + 1] = r.prefix2[k] + SegmentSecondArea(table, r.prefix[k], i, 1.0);
  }
  const double e0 = static_cast<double>(table.entries[0]);
  const double d0 = static_cast<double>(table.entries[1]) - e0;
  r.zeroAt = d0 != 0.0 ? -e0 / d0 : -2.0;
  r.zeroArea = e0 * r.zeroAt + 0.5 * d0 * r.zeroAt * r.zeroAt;
  return r;
}

// Integral of the magnitude of `table` from its offset to mapped input m (m >= 0).
template <int N>
inline double LinearIntegral(const ClipTable<N>& table, const LinearPrefix<N>& prefix,
                             double m) noexcept {
  const double scale = static_cast<double>(table.scale);
  const double p = (m - static_cast<double>(table.offset)) * scale;
  constexpr double last = static_cast<double>(N - 1);
  if (!(p < last)) {  // saturated (and NaN, inf)
    const double e = static_cast<double>(table.entries[N - 1]);
    return prefix.prefix[N - 1] + e * (p - last) / scale;
  }
  if (p < 0.0) {
    // Below the offset: minus the integral of |e0 + d0 s| over s from p to 0, which is |Q(p)|
    // without a zero crossing and |Q(zeroAt) - Q(p)| + |Q(zeroAt)| with one.
    const double e0 = static_cast<double>(table.entries[0]);
    const double d0 = static_cast<double>(table.entries[1]) - e0;
    const double q = e0 * p + 0.5 * d0 * p * p;
    const bool crosses = p < prefix.zeroAt && prefix.zeroAt < 0.0;
    const double area =
        crosses ? std::fabs(prefix.zeroArea - q) + std::fabs(prefix.zeroArea) : std::fabs(q);
    return -area / scale;
  }
  const int i = static_cast<int>(p);
  return prefix.prefix[static_cast<std::size_t>(i)] +
         SegmentArea(table, i, p - static_cast<double>(i));
}

// The second antiderivative of the magnitude of a table that starts at 0 (offset 0), from 0 to
// mapped input m >= 0: piecewise cubic between entries, quadratic past the last.
template <int N>
inline double LinearSecondIntegral(const ClipTable<N>& table, const LinearPrefix<N>& prefix,
                                   double m) noexcept {
  const double scale = static_cast<double>(table.scale);
  const double p = m * scale;
  constexpr double last = static_cast<double>(N - 1);
  if (!(p < last)) {  // saturated (and NaN, inf)
    const double e = static_cast<double>(table.entries[N - 1]);
    const double t = p - last;
    return prefix.prefix2[N - 1] + (prefix.prefix[N - 1] * t + 0.5 * e * t * t / scale) / scale;
  }
  const int i = static_cast<int>(p);
  const auto k = static_cast<std::size_t>(i);
  return prefix.prefix2[k] +
         SegmentSecondArea(table, prefix.prefix[k], i, p - static_cast<double>(i));
}

// HALVERDUN's table over a = |x|: entry i stands at u_i = i / scale, that is at
// a_i = 3 u_i / (1 - u_i) = 3 i / (scale - i). Within segment i the magnitude is
// e_i + d_i t with t = scale u - i. Writing a + 3 = (a_i + 3)(1 + r), r = (a - a_i) / (a_i + 3),
// gives t = scale (1 - u_i) r / (1 + r), and since (1 - u_i)(a_i + 3) = 3 the segment's area from
// a_i to a is e_i (a - a_i) + 3 d_i scale (r - ln(1 + r)).
template <int N>
struct HalverdunPrefix {
  std::array<double, N> at;      // a_i
  std::array<double, N> prefix;  // integral from 0 to a_i
};

template <int N>
constexpr double HalverdunSegmentArea(const ClipTable<N>& table, const double* at, int i,
                                      double a) noexcept {
  const auto k = static_cast<std::size_t>(i);
  const double e = static_cast<double>(table.entries[k]);
  const double d = static_cast<double>(table.entries[k + 1]) - e;
  const double r = (a - at[k]) / (at[k] + 3.0);
  return e * (a - at[k]) + 3.0 * d * static_cast<double>(table.scale) * LogGap(r);
}

template <int N>
consteval HalverdunPrefix<N> MakeHalverdunPrefix(const ClipTable<N>& table) {
  if (table.offset != 0.0f || !(static_cast<double>(N - 1) < static_cast<double>(table.scale))) {
    throw "the mapped table must start at u = 0 and end below u = 1";
  }
  HalverdunPrefix<N> r{};
  const double scale = static_cast<double>(table.scale);
  for (int i = 0; i < N; ++i)
    r.at[static_cast<std::size_t>(i)] = 3.0 * static_cast<double>(i) / (scale - i);
  r.prefix[0] = 0.0;
  for (int i = 0; i + 1 < N; ++i) {
    const auto k = static_cast<std::size_t>(i);
    r.prefix[k + 1] = r.prefix[k] + HalverdunSegmentArea(table, r.at.data(), i, r.at[k + 1]);
  }
  return r;
}

// Integral of HALVERDUN's magnitude from 0 to a = |x|. The segment is found as the curve finds
// it (from u = a / (a + 3)); at a segment's ends the neighbouring formulas agree, so an input
// that rounds into the neighbour costs nothing.
template <int N>
inline double HalverdunIntegral(const ClipTable<N>& table, const HalverdunPrefix<N>& prefix,
                                double a) noexcept {
  const double p = a / (a + 3.0) * static_cast<double>(table.scale);
  constexpr double last = static_cast<double>(N - 1);
  if (!(p < last)) {  // saturated (and NaN, inf)
    const double e = static_cast<double>(table.entries[N - 1]);
    return prefix.prefix[N - 1] + e * (a - prefix.at[N - 1]);
  }
  const int i = static_cast<int>(p);
  return prefix.prefix[static_cast<std::size_t>(i)] +
         HalverdunSegmentArea(table, prefix.at.data(), i, a);
}

inline constexpr LinearPrefix<100> kTavikPrefix = MakeLinearPrefix(kTavikTable);
inline constexpr LinearPrefix<100> kBorgulPrefix = MakeLinearPrefix(kBorgulTable);
inline constexpr HalverdunPrefix<100> kHalverdunPrefix = MakeHalverdunPrefix(kHalverdunTable);
inline constexpr LinearPrefix<200> kMosselNegativePrefix = MakeLinearPrefix(kMosselNegativeTable);
inline constexpr LinearPrefix<200> kMosselPositivePrefix = MakeLinearPrefix(kMosselPositiveTable);
inline constexpr LinearPrefix<200> kKrevoNegativePrefix = MakeLinearPrefix(kKrevoNegativeTable);
inline constexpr LinearPrefix<200> kKrevoPositivePrefix = MakeLinearPrefix(kKrevoPositiveTable);

}  // namespace clip_integral

inline double TavikCurveIntegral(double x) noexcept {
  using namespace clip_integral;
  return LinearIntegral(kTavikTable, kTavikPrefix, std::fabs(x));
}

// Inverting. Zero at |x| = 0.005 (the table's offset), not at 0.
inline double BorgulCurveIntegral(double x) noexcept {
  using namespace clip_integral;
  return -LinearIntegral(kBorgulTable, kBorgulPrefix, std::fabs(x));
}

// Inverting.
inline double HalverdunCurveIntegral(double x) noexcept {
  using namespace clip_integral;
  return -HalverdunIntegral(kHalverdunTable, kHalverdunPrefix, std::fabs(x));
}

inline double MosselNegativeCurveIntegral(double x) noexcept {
  using namespace clip_integral;
  return LinearIntegral(kMosselNegativeTable, kMosselNegativePrefix, std::fabs(x));
}

inline double MosselPositiveCurveIntegral(double x) noexcept {
  using namespace clip_integral;
  return LinearIntegral(kMosselPositiveTable, kMosselPositivePrefix, std::fabs(x));
}

inline double KrevoNegativeCurveIntegral(double x) noexcept {
  using namespace clip_integral;
  return LinearIntegral(kKrevoNegativeTable, kKrevoNegativePrefix, std::fabs(x));
}

inline double KrevoPositiveCurveIntegral(double x) noexcept {
  using namespace clip_integral;
  return LinearIntegral(kKrevoPositiveTable, kKrevoPositivePrefix, std::fabs(x));
}

// Second antiderivatives (the integral of the integrals above from 0) of the curves whose
// tables start at 0 and that need them: odd, as the first antiderivatives are even.
inline double MosselNegativeCurveSecondIntegral(double x) noexcept {
  using namespace clip_integral;
  return std::copysign(
      LinearSecondIntegral(kMosselNegativeTable, kMosselNegativePrefix, std::fabs(x)), x);
}

inline double MosselPositiveCurveSecondIntegral(double x) noexcept {
  using namespace clip_integral;
  return std::copysign(
      LinearSecondIntegral(kMosselPositiveTable, kMosselPositivePrefix, std::fabs(x)), x);
}

inline double KrevoNegativeCurveSecondIntegral(double x) noexcept {
  using namespace clip_integral;
  return std::copysign(
      LinearSecondIntegral(kKrevoNegativeTable, kKrevoNegativePrefix, std::fabs(x)), x);
}

inline double KrevoPositiveCurveSecondIntegral(double x) noexcept {
  using namespace clip_integral;
  return std::copysign(
      LinearSecondIntegral(kKrevoPositiveTable, kKrevoPositivePrefix, std::fabs(x)), x);
}
