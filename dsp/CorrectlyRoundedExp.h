// e^x from our own arithmetic, the same bits on every CPU: libm's exp may pick a different
// routine (and last bit) on CPUs with fused multiply-add. For |x| <= 1 the result is e^x
// correctly rounded to nearest: a Taylor series in double-double arithmetic (about 104 bits,
// products split the Dekker way, no fused operations), rounded once at the end. Larger |x| are
// halved until |x| <= 1 and the result squared back, which keeps the bits fixed but not
// necessarily correctly rounded; the processing only needs the small arguments (the smoothers'
// coefficients, -0.63 to -0.0008 over the supported rates). Any thread; constexpr.
#pragma once

#include <limits>

namespace exact_exp_detail {

// hi + lo with |lo| at most half an ulp of hi.
struct Wide {
  double hi;
  double lo;
};

constexpr Wide QuickTwoSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

constexpr Wide TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

constexpr Wide Split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

constexpr Wide TwoProduct(double a, double b) {
  const double p = a * b;
  const Wide x = Split(a);
  const Wide y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr Wide Times(Wide a, double b) {
  const Wide p = TwoProduct(a.hi, b);
  return QuickTwoSum(p.hi, p.lo + a.lo * b);
}

constexpr Wide Times(Wide a, Wide b) {
  const Wide p = TwoProduct(a.hi, b.hi);
  return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr Wide Over(Wide a, double b) {
  const double q1 = a.hi / b;
  const Wide p = TwoProduct(q1, b);
  const Wide s = TwoSum(a.hi, -p.hi);
  const double q2 = (s.hi + ((s.lo - p.lo) + a.lo)) / b;
  return QuickTwoSum(q1, q2);
}

constexpr Wide OnePlus(Wide a) {
  const Wide s = TwoSum(1.0, a.hi);
  return QuickTwoSum(s.hi, s.lo + a.lo);
}

}  // namespace exact_exp_detail

constexpr double CorrectlyRoundedExp(double x) {
  using namespace exact_exp_detail;
  if (x != x) return x;  // NaN
  if (x > 709.8) return std::numeric_limits<double>::infinity();
  if (x < -745.2) return 0.0;
  int halvings = 0;
  while (x > 1.0 || x < -1.0) {
    x = x * 0.5;
    ++halvings;
  }
  // 1 + x (1 + x/2 (1 + x/3 (... (1 + x/30)))): the remainder after x^30/30! is below 2^-107.
  Wide s{1.0, 0.0};
  for (int n = 30; n >= 1; --n) s = OnePlus(Over(Times(s, x), static_cast<double>(n)));
  for (int k = 0; k < halvings; ++k) s = Times(s, s);
  return s.hi + s.lo;
}
