/*
 * Checks seven clipping curves, each a plain function from input to output that interpolates in a
 * table. Properties they share (odd symmetry, saturation, NaN and signed zero) run once per curve
 * from a CurveCase record, which holds unsigned magnitudes and leaves the sign to outputNegative.
 * The remaining tests pin single curves: values at chosen entries, Borgul below its offset, and
 * the stretches where the Krevo and MosselPositive curves fall.
 */
#include "dsp/ClipCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using Curve = double (*)(double);

// The magnitudes carry no sign, so one record serves both signs of input. firstMagnitude and
// zeroMagnitude differ only for Borgul, whose entry 0 lies at |x| = 0.005 and not at zero.
struct CurveCase {
  const char* name;
  Curve curve;
  bool inverting;
  double firstMagnitude;  // entry 0
  double lastMagnitude;   // last entry
  double zeroMagnitude;   // output magnitude at x = 0
};

// GoogleTest finds this by argument-dependent lookup and prints the curve's name in failures
// instead of the record's raw bytes.
void PrintTo(const CurveCase& c, std::ostream* os) {
  *os << c.name;
}

// Becomes the last part of the test's name, as in ClipCurves/EveryCurve.IsOdd/Tavik, so names must
// be unique and hold no spaces or punctuation.
std::string caseName(const testing::TestParamInfo<CurveCase>& info) {
  return info.param.name;
}

class EveryCurve : public testing::TestWithParam<CurveCase> {};

INSTANTIATE_TEST_SUITE_P(
    ClipCurves, EveryCurve,
    testing::Values(CurveCase{"Tavik", TavikCurve, false, 0.0, 0.593737, 0.0},
                    CurveCase{"Borgul", BorgulCurve, true, 0.005482, 0.795235, 0.000108},
                    CurveCase{"Halverdun", HalverdunCurve, true, 0.0, 0.461636, 0.0},
                    CurveCase{"MosselNegative", MosselNegativeCurve, false, 0.0, 0.641992, 0.0},
                    CurveCase{"MosselPositive", MosselPositiveCurve, false, 0.0, 0.833333, 0.0},
                    CurveCase{"KrevoNegative", KrevoNegativeCurve, false, 0.0, 0.076994, 0.0},
                    CurveCase{"KrevoPositive", KrevoPositiveCurve, false, 0.0, 0.009082, 0.0}),
    caseName);

// Expected sign of the output for an input whose sign bit is `negative`.
bool outputNegative(const CurveCase& c, bool negative) {
  // Callers pass std::signbit, so -0.0 counts as negative: an inverting curve has to answer it
  // with a clear sign bit.
  return c.inverting ? !negative : negative;
}

TEST_P(EveryCurve, IsOdd) {
  const CurveCase& c = GetParam();
  // Steps grow by 7 percent, so about 150 points cover small and large inputs alike. The
  // comparison is exact: both signs must give the very same magnitude.
  for (double x = 1e-4; x < 3.0; x *= 1.07) {
    ASSERT_EQ(c.curve(-x), -c.curve(x)) << "x " << x;
  }
}

TEST_P(EveryCurve, HugeAndInfiniteInputsSaturateAtTheLastEntry) {
  const CurveCase& c = GetParam();
  const double inf = std::numeric_limits<double>::infinity();
  // Scaled to a table position, 1e12 overflows a 32-bit index and 1e300 a 64-bit one, so a curve
  // must limit the position before converting it. Infinity is harder for Halverdun: |x| / (3 +
  // |x|) would be infinity over infinity, a NaN, yet the last entry is expected and not entry 0.
  for (const double x :
       {1e300, -1e300, std::numeric_limits<double>::max(), inf, -inf, 1e12, -1e12}) {
    const double y = c.curve(x);
    EXPECT_NEAR(std::fabs(y), c.lastMagnitude, 1e-6) << "x " << x;
    EXPECT_EQ(std::signbit(y), outputNegative(c, std::signbit(x))) << "x " << x;
  }
}

TEST_P(EveryCurve, NanGivesEntryZeroWithTheInputsSign) {
  const CurveCase& c = GetParam();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double x : {nan, -nan}) {
    const double y = c.curve(x);
    EXPECT_FALSE(std::isnan(y));
    EXPECT_NEAR(std::fabs(y), c.firstMagnitude, 1e-6);
    // Ordinary comparisons with NaN are false, so only the sign bit can tell the two inputs apart.
    EXPECT_EQ(std::signbit(y), outputNegative(c, std::signbit(x)));
  }
}

TEST_P(EveryCurve, SignedZeroInput) {
  // Zero for every curve but BORGUL, whose first segment reaches below its offset.
  const CurveCase& c = GetParam();
  // At zero Borgul's position is -0.005 * 101.97 = -0.50985, and (-0.50985 + 0.5) * 0.0109639 has
  // the magnitude 0.000108 listed for it.
  for (const double x : {0.0, -0.0}) {
    const double y = c.curve(x);
    EXPECT_NEAR(std::fabs(y), c.zeroMagnitude, 5e-7);
    EXPECT_EQ(std::signbit(y), outputNegative(c, std::signbit(x)));
  }
}

TEST(ClipCurves, BorgulContinuesItsFirstSegmentBelowTheOffset) {
  // v = (p + 0.5) * 0.0109639 with p = (|x| - 0.005) * 101.97, sign of -x.
  EXPECT_NEAR(BorgulCurve(0.0000966), 0.0, 5e-7);
  // All three inputs lie below the offset, where p is negative. For 0.001, p is -0.40788 and the
  // result about -0.00101; holding p at 0 would give -0.005482 for each of them.
  for (const double x : {0.001, 0.003, 0.0049}) {
    const double p = (x - 0.005) * 101.97;
    EXPECT_NEAR(BorgulCurve(x), -(p + 0.5) * 0.0109639, 1e-6) << "x " << x;
  }
}

// Inputs placed exactly on an entry return that entry's magnitude.
TEST(ClipCurves, ValuesAtEntries) {
  struct Case {
    const char* what;
    Curve curve;
    double x;
    double expected;
  };
  // Inverts position = (|x| - offset) * scale. Entry 34 with offset 0.005 and scale 101.97 gives
  // |x| = 0.33843.
  const auto atEntry = [](int k, float offset, float scale) {
    return static_cast<double>(offset) + k / static_cast<double>(scale);
  };
  // For entry 1, u is 0.009807 and |x| comes to 0.029712.
  const auto halverdunAt = [&](int k) {  // |x| = 3u / (1 - u) puts u on entry k
    const double u = atEntry(k, 0.0f, 101.97f);
    return 3.0 * u / (1.0 - u);
  };
  const Case cases[] = {
      {"Tavik 56", TavikCurve, atEntry(56, 0.0f, 54.379f), 0.390339},
      {"Tavik -84", TavikCurve, -atEntry(84, 0.0f, 54.379f), -0.557644},
      {"Borgul 34", BorgulCurve, atEntry(34, 0.005f, 101.97f), -0.378255},
      {"Borgul -72", BorgulCurve, -atEntry(72, 0.005f, 101.97f), 0.743017},
      {"Halverdun 1", HalverdunCurve, halverdunAt(1), -0.029660},
      {"Halverdun -46", HalverdunCurve, -halverdunAt(46), 0.346154},
      {"MosselNegative -79", MosselNegativeCurve, -atEntry(79, 0.0f, 142.143f), -0.651980},
      {"MosselPositive 34", MosselPositiveCurve, atEntry(34, 0.0f, 142.143f), 0.748632},
      {"MosselPositive 39", MosselPositiveCurve, atEntry(39, 0.0f, 142.143f), 0.726377},
      {"KrevoNegative -1", KrevoNegativeCurve, -1.0 / 142.143, -0.364705},
      {"KrevoNegative -1.4", KrevoNegativeCurve, -1.4, -0.076994},
      {"KrevoPositive 1", KrevoPositiveCurve, atEntry(1, 0.0f, 142.143f), 0.037833},
  };
  for (const Case& c : cases) {
    // The tolerance also absorbs rounding, since k / scale times scale may land a hair beside
    // entry k.
    EXPECT_NEAR(c.curve(c.x), c.expected, 1e-6) << c.what;
  }
}

TEST(ClipCurves, SaturationAndHalverdunMidTable) {
  EXPECT_NEAR(TavikCurve(5.0), 0.593737, 1e-6);
  EXPECT_NEAR(MosselPositiveCurve(2.0), 0.833333, 1e-6);
  EXPECT_NEAR(KrevoNegativeCurve(-3.0), -0.076994, 1e-6);
  // |x| = 3 gives u = 0.5 and position 50.985, between two entries; the result is positive because
  // the curve inverts.
  EXPECT_NEAR(HalverdunCurve(-3.0), 0.3528, 5e-5);
  // HALVERDUN reaches its last entry only from |x| = 100 upward.
  EXPECT_NEAR(HalverdunCurve(100.0), -0.461636, 1e-6);
  // |x| = 99 gives position 98.97, just short of entry 99, which |x| = 100 reaches.
  EXPECT_LT(std::fabs(HalverdunCurve(99.0)), 0.461636 - 1e-4);
}

TEST(ClipCurves, KrevoCurvesFallAsTheInputGrows) {
  for (const Curve curve : {KrevoNegativeCurve, KrevoPositiveCurve}) {
    // The scan starts at entry 1 because entry 0 is zero and the first segment climbs. It stops at
    // 1.399, before the last entry near 1.4, since the flat part beyond would fail the strict
    // comparison.
    double previous = std::fabs(curve(1.0 / 142.143));
    for (double x = 1.01 / 142.143; x < 1.399; x += 0.001) {
      const double magnitude = std::fabs(curve(x));
      ASSERT_LT(magnitude, previous) << "x " << x;
      previous = magnitude;
    }
  }
}

TEST(ClipCurves, MosselPositiveDipsBetweenEntries34And39) {
  double previous = MosselPositiveCurve(34.0 / 142.143);
  // Steps of a tenth of an entry also check the interpolation between entries, on the way down
  // from 0.748632 to 0.726377. The curve is therefore not monotonic: it ends higher, at 0.833333.
  for (double x = 34.1 / 142.143; x <= 39.0 / 142.143; x += 0.1 / 142.143) {
    const double y = MosselPositiveCurve(x);
    ASSERT_LT(y, previous) << "x " << x;
    previous = y;
  }
}

}  // namespace
