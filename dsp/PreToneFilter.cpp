/*
 * Turns a sample rate and a tone setting into the digital coefficients of the filter, along two
 * paths that must agree to the last bit. One is a plain function that computes the whole set from
 * scratch. The other is split in two so that setup() can skip work: the rate-dependent half fills
 * the lane's fsPower table, the denominator and the tone part, and the numerator half then reads
 * that table. The rate half must therefore run first, and a new rate needs both.
 */
#include "dsp/PreToneFilter.h"

namespace {

// Analog prototype: denominator C_k, numerator F_k + t * T_k, as polynomials in u = s / 2.
constexpr std::array<double, 6> kC = {1.38328998631746e-14, 4.1511076368568e-11,
                                      1.72084904496743e-13, 1.59223506857941e-16,
                                      4.33449282807242e-20, 2.9508950463977e-24};
// The zero constant term here and in kT makes the numerator vanish at u = 0 for any finite t,
// while kC[0] is not zero, so the gain at DC is 0.
constexpr std::array<double, 6> kF = {
    0.0, -9.93543877196529e-16, -2.98063672678786e-12, -6.42779499791538e-16, 2.24205157408878e-22,
    0.0};
constexpr std::array<double, 6> kT = {0.0,
                                      7.82318013540574e-16,
                                      2.34695788360817e-12,
                                      -8.17403721900593e-19,
                                      -2.73749167544057e-19,
                                      9.53313267722789e-26};

// kM[j][k]: coefficient of z^-j in (1 - z^-1)^k (1 + z^-1)^(5-k).
constexpr double kM[6][6] = {
    {1, 1, 1, 1, 1, 1},      {5, 3, 1, -1, -3, -5}, {10, 2, -2, -2, 2, 10},
    {10, -2, -2, 2, 2, -10}, {5, -3, 1, 1, -3, 5},  {1, -1, 1, -1, 1, -1},
};

}  // namespace

PreToneCoefficients evaluatePreToneCoefficients(double fs, double t) noexcept {
  PreToneCoefficients out;
  for (int j = 0; j < 6; ++j) {
    double a = 0.0;
    double b = 0.0;
    double bTone = 0.0;
    double power = 1.0;  // fs^k, built by repeated multiplication
    for (int k = 0; k < 6; ++k) {
      if (k > 0) {
        power = power * fs;
      }
      // With u = s / 2 the bilinear transform gives u = fs (1 - z^-1) / (1 + z^-1), hence fs^k
      // without a factor of 2. The grouping matters: regrouping the products could change the last
      // bit.
      const double aTerm = (kC[k] * power) * kM[j][k];
      const double bTerm = ((kF[k] + t * kT[k]) * power) * kM[j][k];
      const double bToneTerm = (kT[k] * power) * kM[j][k];
      // The sums start from their k = 0 term, so a signed zero there survives.
      a = (k == 0) ? aTerm : a + aTerm;
      b = (k == 0) ? bTerm : b + bTerm;
      bTone = (k == 0) ? bToneTerm : bTone + bToneTerm;
    }
    out.a[static_cast<std::size_t>(j)] = a;
    out.b[static_cast<std::size_t>(j)] = b;
    out.bTone[static_cast<std::size_t>(j)] = bTone;
  }
  return out;
}

template <class T>
void PreToneFilterT<T>::updateForSampleRate(int lane, double fs) noexcept {
  std::array<double, 6>& fsPower = cache_[lane].fsPower;
  fsPower[0] = 1.0;
  for (std::size_t k = 1; k < 6; ++k) {
    fsPower[k] = fsPower[k - 1] * fs;
  }
  double c[6];
  double tone[6];
  for (std::size_t k = 0; k < 6; ++k) {
    c[k] = kC[k] * fsPower[k];
    tone[k] = kT[k] * fsPower[k];
  }
  // Pointers let the loop over j reach the separately named members; Lanes::set then writes this
  // lane alone.
  T* const a[6] = {&a0, &a1, &a2, &a3, &a4, &a5};
  T* const bt[6] = {&bt0, &bt1, &bt2, &bt3, &bt4, &bt5};
  for (std::size_t j = 0; j < 6; ++j) {
    double sum = c[0] * kM[j][0];
    double toneSum = tone[0] * kM[j][0];
    for (std::size_t k = 1; k < 6; ++k) {
      sum = sum + c[k] * kM[j][k];
      toneSum = toneSum + tone[k] * kM[j][k];
    }
    Lanes::set(*a[j], lane, sum);
    Lanes::set(*bt[j], lane, toneSum);
  }
}

template <class T>
void PreToneFilterT<T>::updateNumerator(int lane, double t) noexcept {
  // n_k = (F_k + t T_k) fs^k, then b_j = sum_k n_k M(j,k); written out so that the
  // multiplications by the small integer entries of M fold into the code.
  const std::array<double, 6>& fsPower = cache_[lane].fsPower;
  const double n0 = (kF[0] + t * kT[0]) * fsPower[0];
  const double n1 = (kF[1] + t * kT[1]) * fsPower[1];
  const double n2 = (kF[2] + t * kT[2]) * fsPower[2];
  const double n3 = (kF[3] + t * kT[3]) * fsPower[3];
  const double n4 = (kF[4] + t * kT[4]) * fsPower[4];
  const double n5 = (kF[5] + t * kT[5]) * fsPower[5];
  Lanes::set(b0, lane,
             n0 * kM[0][0] + n1 * kM[0][1] + n2 * kM[0][2] + n3 * kM[0][3] + n4 * kM[0][4] +
                 n5 * kM[0][5]);
  // Row 1 of kM gives b1 = 5 n0 + 3 n1 + n2 - n3 - 3 n4 - 5 n5, added left to right as in the loop
  // of evaluatePreToneCoefficients.
  Lanes::set(b1, lane,
             n0 * kM[1][0] + n1 * kM[1][1] + n2 * kM[1][2] + n3 * kM[1][3] + n4 * kM[1][4] +
                 n5 * kM[1][5]);
  Lanes::set(b2, lane,
             n0 * kM[2][0] + n1 * kM[2][1] + n2 * kM[2][2] + n3 * kM[2][3] + n4 * kM[2][4] +
                 n5 * kM[2][5]);
  Lanes::set(b3, lane,
             n0 * kM[3][0] + n1 * kM[3][1] + n2 * kM[3][2] + n3 * kM[3][3] + n4 * kM[3][4] +
                 n5 * kM[3][5]);
  Lanes::set(b4, lane,
             n0 * kM[4][0] + n1 * kM[4][1] + n2 * kM[4][2] + n3 * kM[4][3] + n4 * kM[4][4] +
                 n5 * kM[4][5]);
  Lanes::set(b5, lane,
             n0 * kM[5][0] + n1 * kM[5][1] + n2 * kM[5][2] + n3 * kM[5][3] + n4 * kM[5][4] +
                 n5 * kM[5][5]);
}

// The header declares these two instantiations extern, and the two update functions are defined
// only here, so another value type needs its own line in both places.
template struct PreToneFilterT<double>;
template struct PreToneFilterT<Lanes2>;
