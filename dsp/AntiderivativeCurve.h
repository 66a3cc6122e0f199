#pragma once
// AntiderivativeCurve: a static curve g with first-order antiderivative anti-aliasing. Instead
// of g at each input, it returns the mean of g over the straight path from the previous input
// to this one,
//   y[n] = (G(u[n]) - G(u[n-1])) / (u[n] - u[n-1]),   G an antiderivative of g,
// that is the continuous output g(u(t)) of the linearly interpolated input, averaged over one
// sample period (a box filter) and then sampled. The box filter damps the high harmonics that
// corners and jumps in g produce, by 6 dB per octave more, before they can fold back. Where g is
// a straight line the mean is the value at the step's middle, so the output lags by half a
// sample (kDelaySamples), and high frequencies droop, by up to cos(pi f / rate) (a two-sample
// average's): run it oversampled.
//
// Shape provides `double value(double u) const` (g) and `double integral(double u) const` (G,
// exact; any constant offset). Plain value type, no allocation; operator(), clear() and
// finite(): audio thread, one instance per channel. Usable as the curve of Oversampler::step.

#include <cmath>

template <class Shape>
class AntiderivativeCurve {
 public:
  // Delay at low frequencies, in samples of the rate it runs at.
  static constexpr double kDelaySamples = 0.5;

  // Steps up to this fraction of |u[n]| + |u[n-1]| (and NaN or infinite steps) take g at the
  // middle of the step instead of the quotient. The integral's rounding error is a few units in
  // the last place of |G(u[n])| + |G(u[n-1])|, for curves bounded by 1 at most a few
  // eps (|u[n]| + |u[n-1]|), eps = 2^-52; divided by a larger step it stays below a few times
  // eps / 2^-26 = 2^-26 (1.5e-8 of full scale, -156 dB). The middle value is exact where g is
  // straight across the step and off by at most (change of slope) * step / 8 where the step
  // holds a corner: with slope changes up to about 50 in the tables, at most about
  // 1e-7 (|u[n]| + |u[n-1]|). The square root of eps keeps both errors that small.
  static constexpr double kRelativeStepLimit = 1.0 / 67108864.0;  // 2^-26

  AntiderivativeCurve() = default;
  explicit AntiderivativeCurve(const Shape& shape) noexcept : shape_(shape) { clear(); }

  // Audio thread. Takes another shape; the previous input stays, its integral is re-taken.
  void setShape(const Shape& shape) noexcept {
    shape_ = shape;
    previousIntegral_ = shape_.integral(previous_);
  }
  // Audio thread. Takes another shape and the previous input, as if it had run on it.
  void restart(const Shape& shape, double previous) noexcept {
    shape_ = shape;
    previous_ = previous;
    previousIntegral_ = shape_.integral(previous_);
  }
  const Shape& shape() const noexcept { return shape_; }

  // Audio thread. One input in, the mean of g since the previous input out. The output is finite
  // for every input: a non-finite input or previous input (or a step too large to represent)
  // gives g at the middle, which the curves saturate or map to entry 0; the next finite input
  // starts clean again, as only one previous input is kept.
  double operator()(double u) noexcept {
    const double integral = shape_.integral(u);
    const double step = u - previous_;
    double y;
    if (std::fabs(step) > kRelativeStepLimit * (std::fabs(u) + std::fabs(previous_))) {
      y = (integral - previousIntegral_) / step;
    } else {
      // Halves first: no overflow, and a repeated input (-0.0 included) is met exactly.
      y = shape_.value(0.5 * u + 0.5 * previous_);
    }
    previous_ = u;
    previousIntegral_ = integral;
    return y;
  }

  // Audio thread. Forgets the previous input (as if it had been 0).
  void clear() noexcept {
    previous_ = 0.0;
    previousIntegral_ = shape_.integral(0.0);
  }
  // True while the kept previous input and its integral are finite.
  bool finite() const noexcept {
    return std::isfinite(previous_) && std::isfinite(previousIntegral_);
  }

 private:
  Shape shape_{};
  double previous_ = 0.0;
  double previousIntegral_ = Shape{}.integral(0.0);
};
