// The clip curves' antiderivatives and the antiderivative form of the clip stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

#include "dsp/ClipCurveIntegrals.h"
#include "plugin/ClipModelsAntiderivative.h"

namespace {

// Trapezoid rule with a million steps: the curves are straight between table entries (HALVERDUN
// smooth between them), so the only error comes from corners, below 1e-10 here.
template <class F>
double NumericalIntegral(F f, double a, double b) {
  constexpr int kSteps = 1000000;
  const double h = (b - a) / kSteps;
  double sum = 0.5 * (f(a) + f(b));
  for (int i = 1; i < kSteps; ++i) sum += f(a + h * i);
  return sum * h;
}

constexpr double kNumerical = std::numeric_limits<double>::quiet_NaN();

struct CurveCase {
  const char* name;
  double (*curve)(double);
  double (*integral)(double);
  double from, to;
  double expected;  // the integral of the curve from `from` to `to`; kNumerical: integrate here
};

// Integrals worked out by hand from the breakpoints, where the curve is simple enough:
// TAVIK to entry 30: 0.003518 / 2 for the first entry, then the straight line to 0.207537,
// 29 (0.003518 + 0.207537) / 2, all over 54.379 entries per unit.
// BORGUL below its offset: the line (p + 0.5) 0.0109639 in |p| from p = -0.50985 to 0, folded
// at p = -0.5: (0.00985^2 / 2 + 0.5^2 / 2) 0.0109639 / 101.97, negative (inverting).
// KREVO's negative side over its first entry: a triangle of height 0.364705 and base 1/142.143,
// negative for negative inputs.
const CurveCase kCurveCases[] = {
    {"TAVIK to entry 30", TavikCurve, TavikCurveIntegral, 0.0, 30.0 / 54.379,
     (0.003518 / 2 + 29.0 * (0.003518 + 0.207537) / 2) / 54.379},
    {"TAVIK across zero", TavikCurve, TavikCurveIntegral, -0.2, 0.2, 0.0},
    {"TAVIK knee", TavikCurve, TavikCurveIntegral, 0.3, 1.0, kNumerical},
    {"TAVIK past its end", TavikCurve, TavikCurveIntegral, -5.0, -0.5, kNumerical},
    {"BORGUL below its offset", BorgulCurve, BorgulCurveIntegral, 0.0, 0.005,
     -(0.00985 * 0.00985 / 2 + 0.5 * 0.5 / 2) * 0.0109639 / 101.97},
    {"BORGUL around its kink", BorgulCurve, BorgulCurveIntegral, 0.00005, 0.0002, kNumerical},
    {"BORGUL across zero", BorgulCurve, BorgulCurveIntegral, -0.3, 0.3, 0.0},
    {"BORGUL knee and end", BorgulCurve, BorgulCurveIntegral, 0.4, 1.5, kNumerical},
    {"HALVERDUN to u = 0.5", HalverdunCurve, HalverdunCurveIntegral, 0.0, 3.0, kNumerical},
    {"HALVERDUN first entries", HalverdunCurve, HalverdunCurveIntegral, -0.1, -0.0005, kNumerical},
    {"HALVERDUN past its end", HalverdunCurve, HalverdunCurveIntegral, 60.0, 140.0, kNumerical},
    {"MOSSEL negative, knee", MosselNegativeCurve, MosselNegativeCurveIntegral, -1.4, -0.42,
     kNumerical},
    {"MOSSEL positive, dip", MosselPositiveCurve, MosselPositiveCurveIntegral, 0.23, 0.28,
     kNumerical},
    {"MOSSEL positive past its end", MosselPositiveCurve, MosselPositiveCurveIntegral, 1.0, 2.0,
     kNumerical},
    {"KREVO negative, first entry", KrevoNegativeCurve, KrevoNegativeCurveIntegral, -1.0 / 142.143,
     0.0, -0.364705 / 2 / 142.143},
    {"KREVO negative to -3", KrevoNegativeCurve, KrevoNegativeCurveIntegral, -3.0, -0.001,
     kNumerical},
    {"KREVO positive", KrevoPositiveCurve, KrevoPositiveCurveIntegral, 0.0, 2.0, kNumerical},
};

TEST(ClipCurveIntegral, IsTheAreaUnderTheCurve) {
  for (const CurveCase& c : kCurveCases) {
    const double expected =
        std::isnan(c.expected) ? NumericalIntegral(c.curve, c.from, c.to) : c.expected;
    EXPECT_NEAR(c.integral(c.to) - c.integral(c.from), expected, 1e-8) << c.name;
  }
}

// The composite of each model: curve choice by sign and fixed factor included.
TEST(ClipIntegral, IsTheAreaUnderTheModelsCurve) {
  const double intervals[][2] = {{-0.3, 0.4}, {-2.5, 1.5}, {0.0001, 0.02}};
  for (int model = 0; model < kNumModels; ++model) {
    for (const auto& [from, to] : intervals) {
      const double expected =
          NumericalIntegral([&](double u) { return ClipSample(model, 1.0, u); }, from, to);
      EXPECT_NEAR(ClipIntegral(model, to) - ClipIntegral(model, from), expected, 1e-8)
          << kModelNames[model] << " from " << from << " to " << to;
    }
  }
}

// The series behind HALVERDUN's logarithm, against the library's log1p where the difference
// does not cancel.
TEST(ClipCurveIntegral, LogGapMatchesTheLibrary) {
  for (const double r : {-0.05, 0.01, 0.1, 0.2, 0.34, 0.4})
    EXPECT_NEAR(clip_integral::LogGap(r), r - std::log1p(r), 1e-16) << r;
}

// The output for the last of the inputs, from a fresh clip stage.
double Last(int model, double drive, std::initializer_list<double> inputs) {
  AntialiasedClip clip;
  clip.set(model, drive);
  double y = 0.0;
  for (const double x : inputs) y = clip(x);
  return y;
}
// After a first input, the output for the second: the mean of the model's curve between them.
double Second(int model, double drive, double first, double second) {
  return Last(model, drive, {first, second});
}

// First-order form: between two inputs the output is the mean of the curve over the driven step,
// and a repeated input gives exactly the plain curve.
TEST(AntialiasedClip, GivesTheMeanOfTheCurveOverEachStep) {
  const double steps[][2] = {{-0.01, 0.01}, {0.3, -0.2}, {0.05, 0.25}, {1.0, 4.0}};
  for (int model = 0; model < kNumModels; ++model) {
    if (UsesSecondOrderForm(model)) continue;
    for (const auto& [a, b] : steps) {
      const double mean =
          NumericalIntegral([&](double u) { return ClipSample(model, 1.0, u); }, 2 * a, 2 * b) /
          (2 * b - 2 * a);
      EXPECT_NEAR(Second(model, 2.0, a, b), mean, 1e-8)
          << kModelNames[model] << " from " << a << " to " << b;
    }
    for (const double x : {0.0, -0.0, 1.0 / 142.143, 0.2, -3.0, 5.0})
      EXPECT_EQ(Second(model, 5.0, x, x), ClipSample(model, 5.0, x)) << kModelNames[model] << x;
  }
}

// Steps below the limit take the curve at the middle of the step; steps right above it still
// give the mean to well within 1e-7 (the quotient's rounding error is what sets the limit).
TEST(AntialiasedClip, SmallStepsTakeTheCurveAtTheMiddle) {
  using Adaptor = AntiderivativeCurve<ClipModelShape>;
  for (int model = 0; model < kNumModels; ++model) {
    if (UsesSecondOrderForm(model)) continue;
    for (const double u : {-0.0042, 1.0 / 142.143, 0.37, -2.0, 50.0}) {
      const double limit = Adaptor::kRelativeStepLimit * 2.0 * std::fabs(u);
      const double below = u + 0.5 * limit, above = u + 2.0 * limit;
      const double middle = 0.5 * (u + below);
      EXPECT_EQ(Second(model, 1.0, u, below), ClipSample(model, 1.0, middle))
          << kModelNames[model] << " at " << u;
      EXPECT_NEAR(Second(model, 1.0, u, above), ClipSample(model, 1.0, u + limit), 1e-7)
          << kModelNames[model] << " at " << u;
    }
  }
}

// The second-order form (MOSSEL, KREVO): over the last three driven inputs a, b, c the output is
// the curve weighted by the triangle over the input's values with corners at a, b and c and unit
// area (the second divided difference of the second antiderivative), the jump at zero included; a
// repeated input gives exactly the plain curve.
TEST(AntialiasedClip, SecondOrderFormWeightsTheCurveByATriangle) {
  const double triples[][3] = {{-0.02, 0.001, 0.03},
                               {0.3, -0.2, 0.1},
                               {-0.4, -0.1, 0.2},
                               {1.0, 4.0, 2.0},
                               {0.1, 0.2, 0.1001}};
  for (const int model : {kMossel, kKrevo}) {
    ASSERT_TRUE(UsesSecondOrderForm(model));
    for (const auto& t : triples) {
      double k[3] = {2 * t[0], 2 * t[1], 2 * t[2]};
      std::sort(std::begin(k), std::end(k));
      const auto g = [&](double u) { return ClipSample(model, 1.0, u); };
      const double rising = NumericalIntegral(
          [&](double u) { return g(u) * 2 * (u - k[0]) / ((k[2] - k[0]) * (k[1] - k[0])); }, k[0],
          k[1]);
      const double falling = NumericalIntegral(
          [&](double u) { return g(u) * 2 * (k[2] - u) / ((k[2] - k[0]) * (k[2] - k[1])); }, k[1],
          k[2]);
      EXPECT_NEAR(Last(model, 2.0, {t[0], t[1], t[2]}), rising + falling, 1e-7)
          << kModelNames[model] << " " << t[0] << ", " << t[1] << ", " << t[2];
    }
    for (const double x : {0.0, -0.0, 1.0 / 142.143, 0.2, -3.0, 5.0})
      EXPECT_EQ(Last(model, 5.0, {x, x, x}), ClipSample(model, 5.0, x)) << kModelNames[model] << x;
  }
}

TEST(AntialiasedClip, ClearForgetsThePreviousInput) {
  AntialiasedClip used, fresh;
  used.set(kMossel, 5.0);
  fresh.set(kMossel, 5.0);
  for (const double x : {0.3, -0.7, 0.01}) used(x);
  used.clear();
  for (const double x : {0.2, -0.1, 0.05}) EXPECT_EQ(used(x), fresh(x));
}

// A new model takes over from the previous driven sample: the step in between is averaged over
// the new model's curve.
TEST(AntialiasedClip, AnotherModelContinuesFromThePreviousInput) {
  AntialiasedClip clip;
  clip.set(kTavik, 3.0);
  clip(0.1);
  clip.set(kHalverdun, 3.0);
  EXPECT_EQ(clip(-0.2), Second(kHalverdun, 3.0, 0.1, -0.2));
  clip.set(kKrevo, 3.0);  // the second-order form takes the last two
  EXPECT_EQ(clip(0.3), Last(kKrevo, 3.0, {0.1, -0.2, 0.3}));
  clip.set(kTavik, 3.0);
  EXPECT_EQ(clip(0.25), Second(kTavik, 3.0, 0.3, 0.25));
}

// Non-finite inputs give finite outputs (an infinite one the curve's saturation), and two finite
// inputs later (three for the second-order form) the output is as if nothing had happened.
TEST(AntialiasedClip, RecoversFromNonFiniteInputs) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int model = 0; model < kNumModels; ++model) {
    AntialiasedClip clip;
    clip.set(model, 5.0);
    EXPECT_EQ(clip(inf), ClipSample(model, 5.0, inf)) << kModelNames[model];
    for (const double x : {nan, -inf, nan, inf, 0.1}) {
      EXPECT_TRUE(std::isfinite(clip(x))) << kModelNames[model] << " input " << x;
    }
    clip(nan);
    EXPECT_FALSE(clip.finite());
    clip(0.1);
    if (UsesSecondOrderForm(model)) {
      clip(-0.05);
      EXPECT_TRUE(clip.finite());
      EXPECT_EQ(clip(0.02), Last(model, 5.0, {0.1, -0.05, 0.02})) << kModelNames[model];
      continue;
    }
    EXPECT_TRUE(clip.finite());
    EXPECT_EQ(clip(-0.05), Second(model, 5.0, 0.1, -0.05)) << kModelNames[model];
  }
}

}  // namespace
