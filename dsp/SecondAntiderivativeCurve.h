#pragma once
// SecondAntiderivativeCurve: a static curve g with second-order antiderivative anti-aliasing.
// It returns the continuous output g(u(t)) of the linearly interpolated input weighted by a
// triangle two samples wide (the box of the first-order form applied twice) and sampled:
//   y[n] = 2 / (u[n] - u[n-2]) * (D(u[n], u[n-1]) - D(u[n-1], u[n-2])),
//   D(a, b) = (G2(a) - G2(b)) / (a - b),   G2 a second antiderivative of g.
// Harmonics that jumps and corners in g produce fall 6 dB per octave faster than with the
// first-order form, and near multiples of the rate, where they would fold back into the audio
// band, the triangle's response has double zeros instead of single ones. Where g is a straight
// line the output is the mean of the last three inputs' images, so it lags by one sample
// (kDelaySamples) and high frequencies droop by (1 + 2 cos(2 pi f / rate)) / 3: run it
// oversampled.
//
// Shape provides `double value(double u) const` (g), `double integral(double u) const` (G1) and
// `double secondIntegral(double u) const` (G2, the integral of G1; exact, any constant offsets
// of G1 and G2 alike). Plain value type, no allocation; operator(), clear() and finite(): audio
// thread, one instance per channel.

#include <cmath>

template <class Shape>
class SecondAntiderivativeCurve {
 public:
  // Delay at low frequencies, in samples of the rate it runs at.
  static constexpr double kDelaySamples = 1.0;

  // Steps up to this fraction of the inputs' magnitudes fall back to the first antiderivative
  // (or g) at the middle. The quotients' rounding error grows as eps / step^2 (eps = 2^-52) and
  // the fallback's error as (change of slope) * step: 2^-17 keeps both near 1e-6 of full scale
  // in the worst case, and such small steps are rare (only where the input turns).
  static constexpr double kRelativeStepLimit = 1.0 / 131072.0;  // 2^-17

  SecondAntiderivativeCurve() = default;
  explicit SecondAntiderivativeCurve(const Shape& shape) noexcept : shape_(shape) { clear(); }

  // Audio thread. Takes another shape and the two previous inputs (most recent first), as if it
  // had run on them.
  void restart(const Shape& shape, double previous, double beforePrevious) noexcept {
    shape_ = shape;
    previous_ = previous;
    beforePrevious_ = beforePrevious;
    previousSecondIntegral_ = shape_.secondIntegral(previous_);
    previousQuotient_ = Quotient(previous_, previousSecondIntegral_, beforePrevious_,
                                 shape_.secondIntegral(beforePrevious_));
  }
  const Shape& shape() const noexcept { return shape_; }
  double previous() const noexcept { return previous_; }
  double beforePrevious() const noexcept { return beforePrevious_; }

  // Audio thread. One input in, the triangle-weighted mean of g over the last two steps out.
  // The output is finite for every input: non-finite values take g at the middle, which the
  // curves saturate or map to entry 0; two finite inputs later it runs clean again.
  double operator()(double u) noexcept {
    const double second = shape_.secondIntegral(u);
    const double quotient = Quotient(u, second, previous_, previousSecondIntegral_);
    const double span = u - beforePrevious_;
    double y;
    if (Large(span, u, beforePrevious_)) {
      y = 2.0 * (quotient - previousQuotient_) / span;
    } else {
      // u[n] and u[n-2] (nearly) meet: the path goes out to u[n-1] and back. With m their
      // middle and h = m - u[n-1], the triangle's mean is 2 / h (G1(m) + (G2(u[n-1]) - G2(m)) / h).
      const double middle = 0.5 * u + 0.5 * beforePrevious_;
      const double h = middle - previous_;
      if (Large(h, middle, previous_)) {
        y = 2.0 / h *
            (shape_.integral(middle) +
             (previousSecondIntegral_ - shape_.secondIntegral(middle)) / h);
      } else {
        y = shape_.value(0.5 * middle + 0.5 * previous_);
      }
    }
    beforePrevious_ = previous_;
    previous_ = u;
    previousSecondIntegral_ = second;
    previousQuotient_ = quotient;
    return y;
  }

  // Audio thread. Forgets the previous inputs (as if they had been 0).
  void clear() noexcept { restart(shape_, 0.0, 0.0); }
  // True while the kept inputs and their integrals are finite.
  bool finite() const noexcept {
    return std::isfinite(previous_) && std::isfinite(beforePrevious_) &&
           std::isfinite(previousSecondIntegral_) && std::isfinite(previousQuotient_);
  }

 private:
  static bool Large(double step, double a, double b) noexcept {
    return std::fabs(step) > kRelativeStepLimit * (std::fabs(a) + std::fabs(b));
  }
  // The mean of G1 over the step from b to a: (G2(a) - G2(b)) / (a - b), or G1 at the middle.
  double Quotient(double a, double secondA, double b, double secondB) const noexcept {
    const double step = a - b;
    if (Large(step, a, b)) return (secondA - secondB) / step;
    return shape_.integral(0.5 * a + 0.5 * b);
  }

  Shape shape_{};
  double previous_ = 0.0;
  double beforePrevious_ = 0.0;
  double previousSecondIntegral_ = 0.0;
  double previousQuotient_ = 0.0;
};
