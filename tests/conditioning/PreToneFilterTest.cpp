/*
 * Tests a fifth-order recursive tone filter through its coefficients, its frequency response and
 * its stored history. A filter is set up with a sample rate and a tone value, then stepped one
 * sample at a time; set-up may be repeated before every sample. The tests pin down what a repeated
 * call may do: a new tone replaces the coefficients at once and corrects the output history, while
 * reused results must equal a full evaluation bit for bit.
 */
#include "dsp/PreToneFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Index j is the coefficient of z^-j, here and in numeratorOf; the response calculation relies on
// that order.
std::array<double, 6> denominatorOf(const PreToneFilter& f) {
  return {f.a0, f.a1, f.a2, f.a3, f.a4, f.a5};
}
std::array<double, 6> numeratorOf(const PreToneFilter& f) {
  return {f.b0, f.b1, f.b2, f.b3, f.b4, f.b5};
}

// Starts from a new filter on each call, so its coefficients cannot depend on an earlier set-up
// and can serve as a reference.
PreToneFilter setUp(double fs, double t) {
  PreToneFilter f;
  f.setup(fs, t);
  return f;
}

// Relative closeness for values quoted to ten significant digits.
void expectClose(double actual, double expected) {
  // Rounding to ten significant digits can be off by up to 5e-10 of the value, which 1e-9 covers.
  // An expected value of zero would leave no tolerance at all.
  EXPECT_NEAR(actual, expected, 1e-9 * std::fabs(expected)) << "expected " << expected;
}

TEST(PreToneFilterCoefficients, At48kHzTone05) {
  const PreToneFilter f = setUp(48000.0, 0.5);
  EXPECT_NEAR(f.a0, 1.0, 1e-15);
  const std::array<double, 5> a = {-4.466983952, 7.943176817, -7.024391108, 3.087219455,
                                   -0.5390212112};
  const std::array<double, 6> b = {-0.7885468172, 2.182431946, -1.178749789,
                                   -1.70618367,   2.161623009, -0.6705746783};
  const auto den = denominatorOf(f);
  const auto num = numeratorOf(f);
  // The list starts at a1, since a0 was checked above, hence the shift by one. The trace names the
  // coefficient, which a failure inside expectClose would not show.
  for (std::size_t j = 0; j < 5; ++j) {
    SCOPED_TRACE(j + 1);
    expectClose(den[j + 1], a[j]);
  }
  for (std::size_t j = 0; j < 6; ++j) {
    SCOPED_TRACE(j);
    expectClose(num[j], b[j]);
  }
}

TEST(PreToneFilterCoefficients, At44k1HzTone07TheLeadingCoefficientIsNotOne) {
  const PreToneFilter f = setUp(44100.0, 0.7);
  expectClose(f.a0, 0.6701411798);
  expectClose(f.b0, -0.7705790035);
}

TEST(PreToneFilterCoefficients, FirstImpulseOutputIsDividedByA0) {
  struct Case {
    double fs, t, firstOutput;
  };
  // With an empty history the first output is b0 / a0. At 48 kHz a0 is 1, so a missing division
  // would go unnoticed; at 44.1 kHz -0.7705790035 / 0.6701411798 gives -1.149875618.
  for (const Case c : {Case{48000.0, 0.5, -0.7885468172}, Case{44100.0, 0.7, -1.149875618}}) {
    PreToneFilter f;
    f.setup(c.fs, c.t);
    expectClose(f.step(1.0), c.firstOutput);
  }
}

TEST(PreToneFilterCoefficients, DenominatorDoesNotDependOnTone) {
  for (const double fs : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
    const auto reference = denominatorOf(setUp(fs, 0.0));
    for (const double t : {0.25, 0.7, 1.0, -0.5, 2.0}) {
      // Exact equality, also for tones outside 0 to 1. Correcting the output history on a tone
      // change can only work while the recursive part stays the same for every tone.
      EXPECT_EQ(denominatorOf(setUp(fs, t)), reference) << "fs " << fs << " t " << t;
    }
    EXPECT_GT(reference[0], 0.0);
  }
}

// Magnitude of the digital filter at 48 kHz from its coefficients, in dB.
TEST(PreToneFilterResponse, MagnitudeTableAt48kHz) {
  const std::array<double, 9> freqs = {20, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
  struct Row {
    double t;
    std::array<double, 9> dB;
  };
  const std::array<Row, 4> rows = {{
      {0.0, {12.93, 24.08, 25.56, 23.03, 17.66, 10.08, -2.90, -16.14, -43.35}},
      {0.5, {8.58, 19.70, 21.10, 18.10, 12.86, 10.79, 7.49, 1.66, -11.73}},
      {0.7, {5.97, 17.07, 18.45, 15.55, 12.97, 13.54, 10.43, 4.58, -8.81}},
      {1.0, {-0.52, 10.69, 12.43, 13.18, 15.77, 16.91, 13.59, 7.69, -5.71}},
  }};
  constexpr double fs = 48000.0;
  const double pi = std::acos(-1.0);
  for (const Row& row : rows) {
    const PreToneFilter f = setUp(fs, row.t);
    const auto a = denominatorOf(f);
    const auto b = numeratorOf(f);
    for (std::size_t n = 0; n < freqs.size(); ++n) {
      // One sample of delay at this frequency: 5000 Hz at 48 kHz turns the phase by -37.5 degrees.
      // Multiplying zPow by it steps through the powers z^0 to z^-5.
      const std::complex<double> zInv = std::polar(1.0, -2.0 * pi * freqs[n] / fs);
      std::complex<double> num = 0.0, den = 0.0, zPow = 1.0;
      for (std::size_t j = 0; j < 6; ++j) {
        num += b[j] * zPow;
        den += a[j] * zPow;
        zPow *= zInv;
      }
      // The division by den includes a0, so the coefficients need no normalising first. The table
      // has two decimals, which sets the tolerance.
      EXPECT_NEAR(20.0 * std::log10(std::abs(num / den)), row.dB[n], 0.01)
          << "t " << row.t << " at " << freqs[n] << " Hz";
    }
  }
}

TEST(PreToneFilterResponse, ConstantInputSettlesToZero) {
  for (const double t : {0.0, 0.5, 0.7, 1.0}) {
    PreToneFilter f;
    double peak = 0.0, y = 0.0;
    for (int n = 0; n < 48000; ++n) {
      // Repeated with unchanged arguments before each sample, so a set-up that disturbed the
      // history would keep the output from settling.
      f.setup(48000.0, t);
      y = f.step(1.0);
      peak = std::max(peak, std::fabs(y));
    }
    // Without this, a filter that put out only silence would pass the settling check below.
    EXPECT_GT(peak, 1.0) << "t " << t;
    EXPECT_LT(std::fabs(y), 1e-5) << "t " << t;
    const auto b = numeratorOf(f);
    double sum = 0.0, sumAbs = 0.0;
    for (const double v : b) {
      sum += v;
      sumAbs += std::fabs(v);
    }
    // The sum of the coefficients is the numerator at z = 1, which is the gain for constant input
    // apart from the denominator. Rounding leaves a small residue, so the limit scales with the
    // size of the terms.
    EXPECT_LT(std::fabs(sum), 1e-14 * sumAbs) << "numerator must vanish at z = 1, t " << t;
  }
}

TEST(PreToneFilterState, ToneChangeAppliesAtOnceAndMovesTheOutputHistory) {
  PreToneFilter f;
  f.setup(48000.0, 0.2);
  f.step(0.5);
  f.step(-0.25);
  // Saved before the second set-up, which is expected to change y1 and y2 in place.
  const double x1 = f.x1, x2 = f.x2, y1 = f.y1, y2 = f.y2, u1 = f.u1, u2 = f.u2;
  f.setup(48000.0, 0.9);
  EXPECT_EQ(numeratorOf(f), numeratorOf(setUp(48000.0, 0.9)));
  EXPECT_EQ(f.x1, x1);
  EXPECT_EQ(f.x2, x2);
  // Written as 0.9 - 0.2 because the comparison is exact and the literal 0.7 may round differently
  // from the difference.
  EXPECT_EQ(f.y1, y1 + (0.9 - 0.2) * u1);
  EXPECT_EQ(f.y2, y2 + (0.9 - 0.2) * u2);
  // Only two samples have gone in, so older history is still zero and the sum can stop at the
  // second terms. It uses y1 and y2 as they stand after the correction.
  const double expected = (f.b0 * 0.1 + f.b1 * x1 + f.b2 * x2 - f.a1 * f.y1 - f.a2 * f.y2) / f.a0;
  EXPECT_DOUBLE_EQ(f.step(0.1), expected);
}

// The pole near DC would hold for half an hour whatever offset a tone change left in the output
// history: after moves the state must be that of a filter that always had the last t.
TEST(PreToneFilterState, ToneMovesLeaveTheStateOfAnUnmovedFilter) {
  const std::vector<double> in = [] {
    std::vector<double> v(20000);
    std::uint32_t r = 12345u;
    // A fixed seed and unsigned wrap-around make the noise the same on every run. The shift keeps
    // 24 bits, and dividing by 2^24 and subtracting 0.5 gives values from -0.5 up to but not
    // including 0.5.
    for (double& s : v) s = ((r = r * 1664525u + 1013904223u) >> 8) / 16777216.0 - 0.5;
    return v;
  }();
  PreToneFilter moved, still;
  // In the middle stretch the integer arithmetic picks one of seven tones from 0.05 to 0.95 in
  // steps of 0.15: at n = 2000, 40 % 7 is 5 and t is 0.80.
  for (std::size_t n = 0; n < in.size(); ++n) {
    // 0.7, then a new value every 50 samples for a while, then 0.7 again.
    const double t = (n < 2000 || n >= 12000) ? 0.7 : 0.05 + 0.9 * ((n / 50) % 7) / 6.0;
    moved.setup(48000.0, t);
    still.setup(48000.0, 0.7);
    moved.step(in[n]);
    still.step(in[n]);
  }
  const double y[5] = {moved.y1, moved.y2, moved.y3, moved.y4, moved.y5};
  const double yStill[5] = {still.y1, still.y2, still.y3, still.y4, still.y5};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(y[k], yStill[k], 1e-6) << "y" << k + 1;
}

TEST(PreToneFilterState, ClearRecoversFromNonFiniteHistory) {
  PreToneFilter f;
  EXPECT_TRUE(f.finite());
  f.setup(48000.0, 0.7);
  f.step(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(f.finite());
  f.clear();
  EXPECT_TRUE(f.finite());
  // Exactly zero output for zero input shows that nothing of the NaN is left in the history.
  EXPECT_EQ(f.step(0.0), 0.0);
  const double a0 = f.a0;
  EXPECT_EQ(a0, setUp(48000.0, 0.7).a0) << "clear keeps the coefficients";
  // Reaches into an older history slot, since finite must look further back than the latest
  // output.
  f.y4 = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(f.finite());
}

// The set-up skips work when fs or (fs, t) repeat; the coefficients must still be exactly those
// of a full evaluation for every call of a sequence that mixes all the cases.
TEST(PreToneFilterSetup, MatchesFullEvaluationBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Call {
    double fs, t;
  };
  std::vector<Call> calls;
  for (int n = 0; n < 200; ++n) {
    calls.push_back({48000.0, 0.7 + 1e-3 * std::sin(0.1 * n)});  // t moving every sample
  }
  for (int n = 0; n < 5; ++n) {
    calls.push_back({48000.0, 0.7});  // t held still
  }
  // The order matters, as each call is judged against what the one before left behind. Besides
  // repeats and changes of one argument, it covers values that defeat a plain == test: NaN differs
  // from itself, and -0.0 equals 0.0 although the bits differ. Ordinary values follow the NaN
  // calls to show that set-up recovers.
  const std::array<Call, 22> edges = {{
      {44100.0, 0.7}, {44100.0, 0.7},   {96000.0, 0.7}, {96000.0, 0.0}, {96000.0, -0.0},
      {96000.0, 1.0}, {192000.0, 1.0},  {1.0, 0.5},     {1.0, 0.5},     {48000.0, -1.0},
      {48000.0, 2.0}, {48000.0, 1e300}, {48000.0, nan}, {48000.0, nan}, {48000.0, inf},
      {48000.0, 0.3}, {nan, 0.3},       {nan, 0.3},     {44100.0, 0.3}, {-0.0, 0.3},
      {0.0, 0.3},     {44100.0, 0.3},
  }};
  calls.insert(calls.end(), edges.begin(), edges.end());

  PreToneFilter f;
  for (std::size_t n = 0; n < calls.size(); ++n) {
    f.setup(calls[n].fs, calls[n].t);
    const PreToneCoefficients full = evaluatePreToneCoefficients(calls[n].fs, calls[n].t);
    const auto a = denominatorOf(f);
    const auto b = numeratorOf(f);
    const std::array<double, 6> bTone = {f.bt0, f.bt1, f.bt2, f.bt3, f.bt4, f.bt5};
    for (std::size_t j = 0; j < 6; ++j) {
      // Compares bits because == would reject matching NaNs and accept zeros of opposite sign.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(a[j]), std::bit_cast<std::uint64_t>(full.a[j]))
          << "a" << j << " at call " << n;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(b[j]), std::bit_cast<std::uint64_t>(full.b[j]))
          << "b" << j << " at call " << n;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(bTone[j]), std::bit_cast<std::uint64_t>(full.bTone[j]))
          << "bTone" << j << " at call " << n;
    }
  }
}

// The full evaluation itself, against a direct transcription of the formulas with fs^k spelled out.
TEST(PreToneFilterSetup, FullEvaluationFollowsTheReferenceOrder) {
  const double fs = 44100.0, t = 0.7;
  const double p[6] = {1.0, fs, fs * fs, fs * fs * fs, fs * fs * fs * fs, fs * fs * fs * fs * fs};
  const double c[6] = {1.38328998631746e-14, 4.1511076368568e-11,  1.72084904496743e-13,
                       1.59223506857941e-16, 4.33449282807242e-20, 2.9508950463977e-24};
  // These equal 5 - 2k, the z^-1 coefficient of (1 + z^-1)^(5-k) * (1 - z^-1)^k. The alternating
  // signs in b5 below are the z^-5 coefficients of the same products.
  const double m1[6] = {5, 3, 1, -1, -3, -5};
  double a1 = (c[0] * p[0]) * m1[0];
  for (int k = 1; k < 6; ++k) {
    // Floating-point addition and multiplication are not associative, so the grouping and the
    // rising order of k must stay as written for the bits to agree.
    a1 = a1 + (c[k] * p[k]) * m1[k];
  }
  const double f2 = -2.98063672678786e-12, t2 = 2.34695788360817e-12;
  const double f1 = -9.93543877196529e-16, t1 = 7.82318013540574e-16;
  const double f3 = -6.42779499791538e-16, t3 = -8.17403721900593e-19;
  const double f4 = 2.24205157408878e-22, t4 = -2.73749167544057e-19;
  const double t5 = 9.53313267722789e-26;
  const double b5 = ((0.0 + t * 0.0) * p[0]) * 1.0 + ((f1 + t * t1) * p[1]) * -1.0 +
                    ((f2 + t * t2) * p[2]) * 1.0 + ((f3 + t * t3) * p[3]) * -1.0 +
                    ((f4 + t * t4) * p[4]) * 1.0 + ((0.0 + t * t5) * p[5]) * -1.0;
  const PreToneCoefficients full = evaluatePreToneCoefficients(fs, t);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(full.a[1]), std::bit_cast<std::uint64_t>(a1));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(full.b[5]), std::bit_cast<std::uint64_t>(b5));
}

}  // namespace
