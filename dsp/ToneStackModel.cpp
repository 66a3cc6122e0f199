/*
 * Turns tabulated polynomials into the tone network's coefficients and manages the filter state,
 * while the per-sample recursions stay inline in the header. setup() evaluates the table's
 * polynomials in the rate, reduceMidVolume() folds mid and volume into that record, and
 * reduceMovedLanes() caches the resulting rows per channel for the step to finish with bass and
 * treble. toneCoefficients() takes the same route from explicit positions without touching
 * smoothers or caches. Everything after setup() reads its record, so a rate must be set first.
 */
#include "dsp/ToneStackModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "dsp/ToneStackModelTable.h"

namespace {

using tone_stack_sections::kSmoothNew;
using tone_stack_sections::kSmoothOld;

constexpr double kHighPassCorner = 470.33999466970965;  // omega_c / 2, rad/s
constexpr double kMinRate = 1.0;
constexpr double kMaxRate = 192000.0;

// Width of ToneStackLanes::v, for quadratic() only: inside the member functions kLanes means the
// class's own constant, the number of channels in T.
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

}  // namespace

template <class T>
void ToneStackModelT<T>::setup(double sampleRateHz) noexcept {
  // Examples: 44100.7 gives 44100, 0.4 and negative rates give 1, and infinity gives 192000.
  const double whole = std::isnan(sampleRateHz) ? kMinRate : std::trunc(sampleRateHz);
  const double fs = std::min(kMaxRate, std::max(kMinRate, whole));
  // fs_ starts at 0, below the lowest clamped rate, so the first call never returns here.
  if (fs == fs_) return;  // the record depends on fs alone
  fs_ = fs;
  fs2_ = fs * fs;

  // At 48000 Hz g is about 0.0098 and the pole (1 - g) / (1 + g) about 0.9806.
  g_ = kHighPassCorner / fs;
  const double invOnePlusG = 1.0 / (1.0 + g_);
  invOnePlusG_ = Lanes::splat(invOnePlusG);
  poleHighPass_ = Lanes::splat((1.0 - g_) * invOnePlusG);

  // Gain-stage denominator as polynomials in fs; at 48000 Hz a0 comes to about 1, so fs2OverA0_ is
  // about 2.304e9 there.
  a0_ = (4.33054407650898e-10 * fs + 4.66962506103765e-08) * fs + 1.22474303201741e-06;
  const double a1 = 2.44948606403482e-06 - 8.66108815301797e-10 * fs2_;
  const double a2 = (4.33054407650898e-10 * fs - 4.66962506103765e-08) * fs + 1.22474303201741e-06;
  const double invA0 = 1.0 / a0_;
  a1OverA0_ = Lanes::splat(a1 * invA0);
  a2OverA0_ = Lanes::splat(a2 * invA0);
  fs2OverA0_ = Lanes::splat(fs2_ / a0_);

  // Nested evaluation from the highest power down; poly[i] belongs to fs to the power i.
  auto atRate = [fs](const double(&poly)[tone_stack_table::kFsPowers]) {
    double v = poly[tone_stack_table::kFsPowers - 1];
    for (int i = tone_stack_table::kFsPowers - 2; i >= 0; --i) v = v * fs + poly[i];
    return v;
  };
  // The table is ordered coefficient first, the record monomial first, so that one quadratic()
  // call handles the same monomial of all coefficients.
  for (int m = 0; m < tone_stack_table::kDenominatorMonomials; ++m) {
    for (int k = 0; k < kToneCoefficients; ++k)
      denominator_[m].v[k] = atRate(tone_stack_table::kDenominator[k][m]);
  }
  for (int m = 0; m < tone_stack_table::kNumeratorMonomials; ++m) {
    for (int k = 0; k < kToneCoefficients; ++k)
      numerator_[m].v[k] = atRate(tone_stack_table::kNumerator[k][m]);
  }
  // Unmoved positions would still match their keys, and the next step would reuse coefficients of
  // the old rate.
  forgetToneCoefficients();
}

template <class T>
void ToneStackModelT<T>::clear() noexcept {
  // Smoothers restart from 0 and need about 99 steps to cover half the way to a held position; q_
  // = 0 stands for bass fully up. The caches can stay, since their keys tell whether they fit.
  sg_ = sv_ = sm_ = st_ = q_ = T{};
  xPrev_ = aPrev_ = p1_ = p2_ = y1Prev_ = bPrev_ = T{};
  w1_ = w2_ = w3_ = w4_ = w5_ = w6_ = T{};
  yTPrev_ = ePrev_ = f1_ = f2_ = T{};
}

template <class T>
void ToneStackModelT<T>::clear(int lane) noexcept {
  // A new state member has to be added here, in finite(lane) and in clear().
  T* const states[] = {&sg_, &sv_, &sm_,     &st_,     &q_,     &xPrev_, &aPrev_,
                       &p1_, &p2_, &y1Prev_, &bPrev_,  &w1_,    &w2_,    &w3_,
                       &w4_, &w5_, &w6_,     &yTPrev_, &ePrev_, &f1_,    &f2_};
  for (T* state : states) Lanes::set(*state, lane, 0.0);
}

template <class T>
bool ToneStackModelT<T>::finite(int lane) const noexcept {
  // Smoothers are tested too: a NaN position would otherwise persist in them through the old-value
  // term.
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
        // For example v = 1, t = 2, m = 0, q = 1 reads row 46 and contributes to output row 7, the
        // factor of q * pt^2.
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
    // No volume power here: the numerator's volume factor is multiplied in later, in
    // finishToneLanes().
    for (int q = 0; q < 3; ++q) {
      auto at = [&](int m) -> const ToneStackLanes& { return numerator_[(t * 3 + m) * 3 + q]; };
      out.numerator[t * 3 + q] = quadratic(at(0), at(1), at(2), pm);
    }
  }
}

template <class T>
void ToneStackModelT<T>::finishTone(const MidVolumeReduced& reduced, double q, double pt,
                                    ToneStackLanes& a, ToneStackLanes& b) noexcept {
  // Lane k of each row is coefficient k: gather the rows of one coefficient and evaluate it
  // with the nested arithmetic that finishToneLanes uses.
  for (int k = 0; k < kToneCoefficients; ++k) {
    double d[9];
    double n[6];
    for (int r = 0; r < 9; ++r) d[r] = reduced.denominator[r].v[k];
    for (int r = 0; r < 6; ++r) n[r] = reduced.numerator[r].v[k];
    a.v[k] = tone_stack_sections::DenominatorAt<double>(d, q, pt);
    b.v[k] = tone_stack_sections::NumeratorAt<double>(n, q, pt);
  }
  // The unused last lane gets a defined value.
  a.v[kToneCoefficients] = b.v[kToneCoefficients] = 0.0;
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
void ToneStackModelT<T>::reduceMovedLanes(T sm, T sv) noexcept {
  // Comparing bits rather than values lets a NaN position match its own key, and treats 0.0 and
  // -0.0 as different.
  auto same = [](T a, T b, int lane) {
    return std::bit_cast<std::uint64_t>(Lanes::get(a, lane)) ==
           std::bit_cast<std::uint64_t>(Lanes::get(b, lane));
  };
  for (int lane = 0; lane < kLanes; ++lane) {
    if (rowsValid_ && same(sm, midKey_, lane) && same(sv, volumeKey_, lane)) continue;
    MidVolumeReduced reduced;
    reduceMidVolume(Lanes::get(sm, lane), Lanes::get(sv, lane), reduced);
    for (int k = 0; k < kToneCoefficients; ++k) {
      // Transposes the rows so that the factors of coefficient k lie side by side, as
      // DenominatorAt() and NumeratorAt() read them.
      for (int r = 0; r < 9; ++r)
        Lanes::set(denominatorRows_[k][r], lane, reduced.denominator[r].v[k]);
      for (int r = 0; r < 6; ++r) Lanes::set(numeratorRows_[k][r], lane, reduced.numerator[r].v[k]);
    }
  }
  // Copying whole keys is right for skipped lanes too, as their bits are already equal.
  midKey_ = sm;
  volumeKey_ = sv;
  rowsValid_ = true;
  // The tone coefficients were evaluated with the rows of the old keys.
  toneValid_ = false;
}

template <class T>
bool ToneStackModelT<T>::settled(T pg, T pv, T pb, T pm, T pt) const noexcept {
  const T smoothNew = Lanes::splat(kSmoothNew);
  const T smoothOld = Lanes::splat(kSmoothOld);
  // True only if the values agree bit for bit in every lane, so one moving channel makes the whole
  // model unsettled.
  auto same = [](T a, T b) { return Lanes::noBitSet(Lanes::bitsOf(a) ^ Lanes::bitsOf(b)); };
  // These expressions must keep the exact form and order of the smoothing in step(), or rounding
  // could make the two disagree. The gain sg_ needs no key, because the cached tone coefficients
  // do not depend on it.
  return toneValid_ && same(smoothNew * pg + smoothOld * sg_, sg_) &&
         same(smoothNew * pm + smoothOld * sm_, sm_) &&
         same(smoothNew * pv + smoothOld * sv_, sv_) &&
         same(smoothNew * pt + smoothOld * st_, st_) &&
         same(smoothNew * (Lanes::splat(1.0) - pb) + smoothOld * q_, q_) && same(sm_, midKey_) &&
         same(sv_, volumeKey_) && same(q_, bassKey_) && same(st_, trebleKey_);
}

// The header declares these two instantiations extern, so the members defined here are emitted for
// them alone; another T needs its own line.
template class ToneStackModelT<double>;
template class ToneStackModelT<Lanes2>;
