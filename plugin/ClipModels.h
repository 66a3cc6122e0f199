// The five clipping models: the drive multiply and the clip curve (with its fixed factor) that
// the Model index selects. The asymmetric models pick their curve by the sign bit of the
// conditioned sample x itself, before the drive, so -0.0 counts as negative.
#pragma once

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cmath>
#include <utility>

#include "dsp/ClipCurveIntegrals.h"
#include "dsp/ClipCurves.h"
#include "dsp/Lanes2.h"
#include "plugin/GrindlParams.h"

// The model table: the curve each model sends the driven sample through, with its antiderivative
// and the fixed factor after it, for x with the sign bit set (negative) and clear (positive). The
// symmetric models name one curve for both sides. In EModels order (kModelNames names them).
struct ClipModelCurves {
  double (*negative)(double) noexcept;
  double (*negativeIntegral)(double) noexcept;
  double negativeFactor;
  double (*positive)(double) noexcept;
  double (*positiveIntegral)(double) noexcept;
  double positiveFactor;
  // Second antiderivatives, for the models whose jumps the oversampled clip stage smooths with
  // the second-order antiderivative form (secondOrder set); null elsewhere.
  double (*negativeSecondIntegral)(double) noexcept;
  double (*positiveSecondIntegral)(double) noexcept;
  bool secondOrder;
  // Set by the row's maker rather than found by comparing the curves: addresses of functions are
  // not compile-time values in every build (the sanitizer builds refuse to compare them).
  bool symmetric;
};

// A row whose one curve serves both signs.
constexpr ClipModelCurves BothSides(double (*curve)(double) noexcept,
                                    double (*integral)(double) noexcept, double factor) {
  return {curve, integral, factor, curve, integral, factor, nullptr, nullptr, false, true};
}
// A row with a curve for each sign and their second antiderivatives.
constexpr ClipModelCurves BySign(double (*negative)(double) noexcept,
                                 double (*negativeIntegral)(double) noexcept,
                                 double (*negativeSecondIntegral)(double) noexcept,
                                 double negativeFactor, double (*positive)(double) noexcept,
                                 double (*positiveIntegral)(double) noexcept,
                                 double (*positiveSecondIntegral)(double) noexcept,
                                 double positiveFactor) {
  return {
      negative,       negativeIntegral,       negativeFactor,         positive, positiveIntegral,
      positiveFactor, negativeSecondIntegral, positiveSecondIntegral, true,     false};
}

inline constexpr std::array<ClipModelCurves, kNumModels> kClipModelCurves = {{
    BothSides(TavikCurve, TavikCurveIntegral, 1.0),
    BothSides(BorgulCurve, BorgulCurveIntegral, 0.5),
    BothSides(HalverdunCurve, HalverdunCurveIntegral, 1.0),
    BySign(MosselNegativeCurve, MosselNegativeCurveIntegral, MosselNegativeCurveSecondIntegral, 1.0,
           MosselPositiveCurve, MosselPositiveCurveIntegral, MosselPositiveCurveSecondIntegral,
           0.5),
    BySign(KrevoNegativeCurve, KrevoNegativeCurveIntegral, KrevoNegativeCurveSecondIntegral, 1.0,
           KrevoPositiveCurve, KrevoPositiveCurveIntegral, KrevoPositiveCurveSecondIntegral, 2.0),
}};

namespace clip_models {

// v times model kModel's factor for the given sign, fixed at compile time; a factor of 1 leaves v
// as it is (not even multiplied).
template <int kModel, bool kNegative>
inline double Scaled(double v) noexcept {
  constexpr ClipModelCurves m = kClipModelCurves[kModel];
  constexpr double factor = kNegative ? m.negativeFactor : m.positiveFactor;
  if constexpr (factor == 1.0) {
    return v;
  } else {
    return v * factor;
  }
}

// What Composite evaluates: the curve, its antiderivative or its second antiderivative.
enum Form { kCurve, kIntegral, kSecondIntegral };

// Model kModel's curve (or its first or second antiderivative, by kForm) of u, chosen by the sign
// bit of `side`, times its factor. A model without a second antiderivative gives 0 for it.
template <int kModel, int kForm>
inline double Composite(double side, double u) noexcept {
  constexpr ClipModelCurves m = kClipModelCurves[kModel];
  constexpr auto negative = kForm == kSecondIntegral ? m.negativeSecondIntegral
                            : kForm == kIntegral     ? m.negativeIntegral
                                                     : m.negative;
  constexpr auto positive = kForm == kSecondIntegral ? m.positiveSecondIntegral
                            : kForm == kIntegral     ? m.positiveIntegral
                                                     : m.positive;
  if constexpr (kForm == kSecondIntegral && !m.secondOrder) {
    return 0.0;
  } else if constexpr (m.symmetric) {
    return Scaled<kModel, false>(positive(u));
  } else {
    return std::signbit(side) ? Scaled<kModel, true>(negative(u))
                              : Scaled<kModel, false>(positive(u));
  }
}

template <int kForm, size_t... kModels>
constexpr auto CompositeTable(std::index_sequence<kModels...>) {
  return std::array<double (*)(double, double) noexcept, sizeof...(kModels)>{
      Composite<static_cast<int>(kModels), kForm>...};
}
template <int kForm>
inline constexpr auto kComposites = CompositeTable<kForm>(std::make_index_sequence<kNumModels>{});

// The index never leaves 0..4; anything else is taken as TAVIK.
constexpr size_t Checked(int model) {
  return model >= 0 && model < kNumModels ? static_cast<size_t>(model) : size_t{kTavik};
}

}  // namespace clip_models

// The drive multiply and the model's clip curve with its factor. The asymmetric models pick
// their curve by the sign bit of the conditioned sample x itself, before the drive, so -0.0
// counts as negative.
template <int kModel>
inline double ClipSampleOf(double drive, double x) noexcept {
  return clip_models::Composite<kModel, clip_models::kCurve>(x, drive * x);
}
inline double ClipSample(int model, double drive, double x) {
  return clip_models::kComposites<clip_models::kCurve>[clip_models::Checked(model)](x, drive * x);
}

// ClipSample for both lanes of a Lanes2 at once (left in lane 0, right in lane 1), with the
// model fixed at compile time: the mapping, clamping and interpolation run as SSE2 vector
// operations, the table reads one per lane. Every lane gets exactly the operations of the
// scalar form, so the results are bit for bit those of ClipSample.
namespace clip_lanes {

struct Segment {
  __m128i index;  // entry index per lane, in the low two 32-bit slots
  Lanes2 fraction;
};

// clipTableMagnitude's mapping and clamping for both lanes.
template <int N>
inline Segment Locate(const ClipTable<N>& table, Lanes2 m) noexcept {
  const double offset = static_cast<double>(table.offset);
  const double scale = static_cast<double>(table.scale);
  constexpr double last = static_cast<double>(N - 1);
  const Lanes2 p = (m - Lanes2{offset, offset}) * Lanes2{scale, scale};
  const __m128d pv = std::bit_cast<__m128d>(p);
  // q = p > -1 ? p : 0 (NaN gives 0), then q = q < last ? q : last.
  __m128d q = _mm_and_pd(_mm_cmpgt_pd(pv, _mm_set1_pd(-1.0)), pv);
  q = _mm_min_pd(q, _mm_set1_pd(last));
  // i = min(trunc(q), N - 2); q is within [0, N - 1] here, so the conversions are exact.
  const __m128i truncated = _mm_cvttpd_epi32(q);
  const __m128d i = _mm_min_pd(_mm_cvtepi32_pd(truncated), _mm_set1_pd(static_cast<double>(N - 2)));
  return {_mm_cvttpd_epi32(i), std::bit_cast<Lanes2>(_mm_sub_pd(q, i))};
}

template <int N>
inline Lanes2 Interpolate(const float* left, const float* right, const Segment& s) noexcept {
  const int kl = _mm_cvtsi128_si32(s.index);
  const int kr = _mm_cvtsi128_si32(_mm_shuffle_epi32(s.index, 0x55));
  // Each lane's two neighbouring entries in one load, widened exactly.
  const __m128d l =
      _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(left + kl))));
  const __m128d r =
      _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(right + kr))));
  const Lanes2 e0 = std::bit_cast<Lanes2>(_mm_unpacklo_pd(l, r));
  const Lanes2 e1 = std::bit_cast<Lanes2>(_mm_unpackhi_pd(l, r));
  const Lanes2 one{1.0, 1.0};
  return e0 * (one - s.fraction) + e1 * s.fraction;
}

inline Lanes2 Abs(Lanes2 v) noexcept {
  return std::bit_cast<Lanes2>(_mm_andnot_pd(_mm_set1_pd(-0.0), std::bit_cast<__m128d>(v)));
}

// copysign(magnitude, signOf) per lane.
inline Lanes2 CopySign(Lanes2 magnitude, Lanes2 signOf) noexcept {
  const __m128d signBit = _mm_set1_pd(-0.0);
  return std::bit_cast<Lanes2>(_mm_or_pd(_mm_andnot_pd(signBit, std::bit_cast<__m128d>(magnitude)),
                                         _mm_and_pd(signBit, std::bit_cast<__m128d>(signOf))));
}

// One table for both lanes.
template <int N>
inline Lanes2 Magnitude(const ClipTable<N>& table, Lanes2 m) noexcept {
  const Segment s = Locate(table, m);
  return Interpolate<N>(table.entries.data(), table.entries.data(), s);
}

}  // namespace clip_lanes

template <int kModelIndex>
inline Lanes2 ClipLanes(double drive, Lanes2 x) noexcept {
  using namespace clip_lanes;
  const Lanes2 driven = Lanes2{drive, drive} * x;
  const Lanes2 a = Abs(driven);
  if constexpr (kModelIndex == kBorgul) {
    constexpr double factor = kClipModelCurves[kBorgul].positiveFactor;
    return CopySign(Magnitude(kBorgulTable, a), -driven) * Lanes2{factor, factor};
  } else if constexpr (kModelIndex == kHalverdun) {
    // u = |x| / (|x| + 3), and 1 for an infinite |x|.
    const Lanes2 inf{HUGE_VAL, HUGE_VAL};
    const Lanes2 ratio = a / (a + Lanes2{3.0, 3.0});
    const Lanes2 u = (a == inf) ? Lanes2{1.0, 1.0} : ratio;
    return CopySign(Magnitude(kHalverdunTable, u), -driven);
  } else if constexpr (kModelIndex == kMossel || kModelIndex == kKrevo) {
    // Both sides share the mapping; the lane's sign bit of x picks table and factor.
    constexpr bool mossel = kModelIndex == kMossel;
    const auto& negative = mossel ? kMosselNegativeTable : kKrevoNegativeTable;
    const auto& positive = mossel ? kMosselPositiveTable : kKrevoPositiveTable;
    static_assert(negative.offset == positive.offset && negative.scale == positive.scale);
    constexpr ClipModelCurves curves = kClipModelCurves[kModelIndex];
    // Indexed by the sign bit rather than branched on: audio's sign is not predictable.
    static constexpr const float* kEntries[2] = {positive.entries.data(), negative.entries.data()};
    static constexpr double kFactors[2] = {curves.positiveFactor, curves.negativeFactor};
    const int negL = std::signbit(x[0]) ? 1 : 0;
    const int negR = std::signbit(x[1]) ? 1 : 0;
    const Segment s = Locate(negative, a);
    const Lanes2 m = Interpolate<200>(kEntries[negL], kEntries[negR], s);
    return CopySign(m, driven) * Lanes2{kFactors[negL], kFactors[negR]};
  } else {
    return CopySign(Magnitude(kTavikTable, a), driven);
  }
}
