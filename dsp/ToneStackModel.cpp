#include "dsp/ToneStackModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "dsp/ToneStackModelTable.h"

namespace {

constexpr double kSmoothNew = 0.007000000000000006;  // 1 - 0.993 as stored
constexpr double kSmoothOld = 0.993;

constexpr double kHighPassCorner = 470.33999466970965;  // omega_c / 2, rad/s
constexpr double kMinRate = 1.0;
constexpr double kMaxRate = 192000.0;

constexpr int kLanes = 8;

static_assert(tone_stack_table::kCoefficients == ToneStackModel::kToneCoefficients);
static_assert(tone_stack_table::kDenominatorMonomials == 81 &&
              tone_stack_table::kNumeratorMonomials == 18);

// (c2 * x + c1) * x + c0, lane by lane.
inline ToneStackLanes quadratic(const ToneStackLanes& c0, const ToneStackLanes& c1,
                                const ToneStackLanes& c2, double x) noexcept {
  ToneStackLanes out;
  for (int l = 0; l < kLanes; ++l) out.v[l] = (c2.v[l] * x + c1.v[l]) * x + c0.v[l];
  return out;
}

// c1 * x + c0, lane by lane.
inline ToneStackLanes linear(const ToneStackLanes& c0, const ToneStackLanes& c1,
                             double x) noexcept {
  ToneStackLanes out;
  for (int l = 0; l < kLanes; ++l) out.v[l] = c1.v[l] * x + c0.v[l];
  return out;
}

}  // namespace

template <class T>
void ToneStackModelT<T>::setup(double sampleRate) noexcept {
  const double whole = std::isnan(sampleRate) ? kMinRate : std::trunc(sampleRate);
  const double fs = std::min(kMaxRate, std::max(kMinRate, whole));
  if (fs == fs_) return;  // the record depends on fs alone
  fs_ = fs;
  fs2_ = fs * fs;

  g_ = kHighPassCorner / fs;
  const double invOnePlusG = 1.0 / (1.0 + g_);
  invOnePlusG_ = Lanes::splat(invOnePlusG);
  poleHighPass_ = Lanes::splat((1.0 - g_) * invOnePlusG);

  a0_ = (4.33054407650898e-10 * fs + 4.66962506103765e-08) * fs + 1.22474303201741e-06;
  const double a1 = 2.44948606403482e-06 - 8.66108815301797e-10 * fs2_;
  const double a2 = (4.33054407650898e-10 * fs - 4.66962506103765e-08) * fs + 1.22474303201741e-06;
  const double invA0 = 1.0 / a0_;
  a1OverA0_ = Lanes::splat(a1 * invA0);
  a2OverA0_ = Lanes::splat(a2 * invA0);
  fs2OverA0_ = Lanes::splat(fs2_ / a0_);

  auto atRate = [fs](const double(&poly)[tone_stack_table::kFsPowers]) {
    double v = poly[tone_stack_table::kFsPowers - 1];
    for (int i = tone_stack_table::kFsPowers - 2; i >= 0; --i) v = v * fs + poly[i];
    return v;
  };
  for (int m = 0; m < tone_stack_table::kDenominatorMonomials; ++m) {
    for (int k = 0; k < kToneCoefficients; ++k)
      denominator_[m].v[k] = atRate(tone_stack_table::kDenominator[k][m]);
  }
  for (int m = 0; m < tone_stack_table::kNumeratorMonomials; ++m) {
    for (int k = 0; k < kToneCoefficients; ++k)
      numerator_[m].v[k] = atRate(tone_stack_table::kNumerator[k][m]);
  }
  forgetToneCoefficients();
}

template <class T>
void ToneStackModelT<T>::clear() noexcept {
  sg_ = sv_ = sm_ = st_ = q_ = T{};
  xPrev_ = aPrev_ = p1_ = p2_ = y1Prev_ = bPrev_ = T{};
  w1_ = w2_ = w3_ = w4_ = w5_ = w6_ = T{};
  yTPrev_ = ePrev_ = f1_ = f2_ = T{};
}

template <class T>
void ToneStackModelT<T>::clear(int lane) noexcept {
  T* const states[] = {&sg_, &sv_, &sm_,     &st_,     &q_,     &xPrev_, &aPrev_,
                       &p1_, &p2_, &y1Prev_, &bPrev_,  &w1_,    &w2_,    &w3_,
                       &w4_, &w5_, &w6_,     &yTPrev_, &ePrev_, &f1_,    &f2_};
  for (T* state : states) Lanes::set(*state, lane, 0.0);
}

template <class T>
bool ToneStackModelT<T>::finite(int lane) const noexcept {
  const T* const states[] = {&sg_, &sv_, &sm_,     &st_,     &q_,     &xPrev_, &aPrev_,
                             &p1_, &p2_, &y1Prev_, &bPrev_,  &w1_,    &w2_,    &w3_,
                             &w4_, &w5_, &w6_,     &yTPrev_, &ePrev_, &f1_,    &f2_};
  return std::all_of(std::begin(states), std::end(states),
                     [lane](const T* v) { return std::isfinite(Lanes::get(*v, lane)); });
}

template <class T>
bool ToneStackModelT<T>::finite() const noexcept {
  for (int lane = 0; lane < kLanes; ++lane) {
    if (!finite(lane)) return false;
  }
  return true;
}

// The tone coefficients are evaluated in two nested stages: first over the mid and volume
// positions, leaving one row per power of q and pt; then over q and pt. The plug-in holds mid
// and volume still, so once their smoothers settle only the second stage runs while bass and
// treble move, and neither runs while all positions stand still.
template <class T>
void ToneStackModelT<T>::reduceMidVolume(double pm, double pv,
                                         MidVolumeReduced& out) const noexcept {
  // Denominator monomial index ((v*3 + t)*3 + m)*3 + q.
  for (int t = 0; t < 3; ++t) {
    for (int q = 0; q < 3; ++q) {
      auto at = [&](int v, int m) -> const ToneStackLanes& {
        return denominator_[((v * 3 + t) * 3 + m) * 3 + q];
      };
      const ToneStackLanes v0 = quadratic(at(0, 0), at(0, 1), at(0, 2), pm);
      const ToneStackLanes v1 = quadratic(at(1, 0), at(1, 1), at(1, 2), pm);
      const ToneStackLanes v2 = quadratic(at(2, 0), at(2, 1), at(2, 2), pm);
      out.denominator[t * 3 + q] = quadratic(v0, v1, v2, pv);
    }
  }
  // Numerator monomial index (t*3 + m)*3 + q.
  for (int t = 0; t < 2; ++t) {
    for (int q = 0; q < 3; ++q) {
      auto at = [&](int m) -> const ToneStackLanes& { return numerator_[(t * 3 + m) * 3 + q]; };
      out.numerator[t * 3 + q] = quadratic(at(0), at(1), at(2), pm);
    }
  }
}

template <class T>
void ToneStackModelT<T>::finishTone(const MidVolumeReduced& reduced, double q, double pt,
                                    ToneStackLanes& a, ToneStackLanes& b) noexcept {
  const ToneStackLanes* d = reduced.denominator;
  a = quadratic(quadratic(d[0], d[1], d[2], q), quadratic(d[3], d[4], d[5], q),
                quadratic(d[6], d[7], d[8], q), pt);
  const ToneStackLanes* n = reduced.numerator;
  b = linear(quadratic(n[0], n[1], n[2], q), quadratic(n[3], n[4], n[5], q), pt);
}

template <class T>
typename ToneStackModelT<T>::ToneCoefficients ToneStackModelT<T>::toneCoefficients(
    double q, double pm, double pt, double pv) const noexcept {
  MidVolumeReduced reduced;
  reduceMidVolume(pm, pv, reduced);
  ToneStackLanes a;
  ToneStackLanes b;
  finishTone(reduced, q, pt, a, b);
  ToneCoefficients out{};
  for (int k = 0; k < kToneCoefficients; ++k) {
    out.a[k] = a.v[k];
    out.b[k] = b.v[k];
  }
  return out;
}

template <class T>
void ToneStackModelT<T>::updateToneCoefficients() noexcept {
  auto same = [](T a, T b, int lane) {
    return std::bit_cast<std::uint64_t>(Lanes::get(a, lane)) ==
           std::bit_cast<std::uint64_t>(Lanes::get(b, lane));
  };
  for (int lane = 0; lane < kLanes; ++lane) {
    if (toneValid_ && same(sm_, midKey_, lane) && same(sv_, volumeKey_, lane)) continue;
    MidVolumeReduced reduced;
    reduceMidVolume(Lanes::get(sm_, lane), Lanes::get(sv_, lane), reduced);
    for (int k = 0; k < kToneCoefficients; ++k) {
      for (int r = 0; r < 9; ++r)
        Lanes::set(denominatorRows_[r][k], lane, reduced.denominator[r].v[k]);
      for (int r = 0; r < 6; ++r) Lanes::set(numeratorRows_[r][k], lane, reduced.numerator[r].v[k]);
    }
  }
  // The second stage in every lane at once, with the arithmetic of finishTone.
  const T q = q_;
  const T pt = st_;
  auto nested = [](T c0, T c1, T c2, T x) { return (c2 * x + c1) * x + c0; };
  T a[kToneCoefficients];
  T b[kToneCoefficients];
  for (int k = 0; k < kToneCoefficients; ++k) {
    const T(&d)[9][kToneCoefficients] = denominatorRows_;
    a[k] = nested(nested(d[0][k], d[1][k], d[2][k], q), nested(d[3][k], d[4][k], d[5][k], q),
                  nested(d[6][k], d[7][k], d[8][k], q), pt);
    const T(&n)[6][kToneCoefficients] = numeratorRows_;
    b[k] = nested(n[3][k], n[4][k], n[5][k], q) * pt + nested(n[0][k], n[1][k], n[2][k], q);
  }
  const T invA0 = Lanes::splat(1.0) / a[0];
  const T volumeOverA0 = sv_ * invA0;
  for (int k = 1; k < kToneCoefficients; ++k) toneA_[k] = a[k] * invA0;
  for (int k = 0; k < kToneCoefficients; ++k) toneB_[k] = b[k] * volumeOverA0;
  midKey_ = sm_;
  volumeKey_ = sv_;
  bassKey_ = q_;
  trebleKey_ = st_;
  toneValid_ = true;
}

template <class T>
T ToneStackModelT<T>::step(T x, T pg, T pv, T pb, T pm, T pt) noexcept {
  // 1. Position smoothing; the bass term is smoothed as its complement.
  const T smoothNew = Lanes::splat(kSmoothNew);
  const T smoothOld = Lanes::splat(kSmoothOld);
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

template <class T>
bool ToneStackModelT<T>::settled(T pg, T pv, T pb, T pm, T pt) const noexcept {
  const T smoothNew = Lanes::splat(kSmoothNew);
  const T smoothOld = Lanes::splat(kSmoothOld);
  auto same = [](T a, T b) { return Lanes::noBitSet(Lanes::bitsOf(a) ^ Lanes::bitsOf(b)); };
  return toneValid_ && same(smoothNew * pg + smoothOld * sg_, sg_) &&
         same(smoothNew * pm + smoothOld * sm_, sm_) &&
         same(smoothNew * pv + smoothOld * sv_, sv_) &&
         same(smoothNew * pt + smoothOld * st_, st_) &&
         same(smoothNew * (Lanes::splat(1.0) - pb) + smoothOld * q_, q_) && same(sm_, midKey_) &&
         same(sv_, volumeKey_) && same(q_, bassKey_) && same(st_, trebleKey_);
}

template class ToneStackModelT<double>;
template class ToneStackModelT<Lanes2>;
