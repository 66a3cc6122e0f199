// Rate handling of ToneStackModel::setup and what setup and clear leave alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dsp/ToneStackModel.h"

namespace {

struct RateCase {
  const char* name;
  double given;
  double expected;
};

class ToneStackRate : public testing::TestWithParam<RateCase> {};

TEST_P(ToneStackRate, IsTruncatedAndLimited) {
  ToneStackModel model;
  model.clear();
  model.setup(GetParam().given);
  EXPECT_EQ(model.rate(), GetParam().expected);
}

// Fractions are cut, not rounded (44100.9 gives 44100), and the result is held within 1 to 192000.
// NaN is expected at the lower limit; it compares false with everything, so the order of the limit
// checks in setup matters.
INSTANTIATE_TEST_SUITE_P(
    Rates, ToneStackRate,
    testing::Values(RateCase{"Fractional", 44100.9, 44100.0}, RateCase{"Whole", 48000.0, 48000.0},
                    RateCase{"Zero", 0.0, 1.0}, RateCase{"BelowOne", 0.7, 1.0},
                    RateCase{"Negative", -44100.0, 1.0},
                    RateCase{"NaN", std::numeric_limits<double>::quiet_NaN(), 1.0},
                    RateCase{"MinusInfinity", -std::numeric_limits<double>::infinity(), 1.0},
                    RateCase{"AboveLimit", 250000.0, 192000.0}, RateCase{"Huge", 1e10, 192000.0},
                    RateCase{"Infinity", std::numeric_limits<double>::infinity(), 192000.0}),
    [](const testing::TestParamInfo<RateCase>& rate) { return std::string(rate.param.name); });

// A few hundred samples of a test signal with moving bass and treble.
std::vector<double> run(ToneStackModel& model, int count, int offset = 0) {
  std::vector<double> out;
  // The signal depends only on n, so run(model, 300, 300) continues exactly where run(model, 300)
  // stopped. Bass and treble stay within 0.1 to 0.9.
  for (int n = offset; n < offset + count; ++n) {
    const double x = std::sin(0.05 * n) + 0.3 * std::sin(0.71 * n);
    const double bass = 0.5 + 0.4 * std::sin(0.003 * n);
    const double treble = 0.5 + 0.4 * std::cos(0.002 * n);
    out.push_back(model.step(x, 0.25, 0.25, bass, 0.5, treble));
  }
  return out;
}

TEST(ToneStackSetup, RepeatedWithTheSameRateChangesNothing) {
  ToneStackModel repeated;
  ToneStackModel once;
  repeated.clear();
  once.clear();
  repeated.setup(48000.0);
  once.setup(48000.0);
  for (int block = 0; block < 4; ++block) {
    repeated.setup(48000.4);  // truncates to the same rate
    // The outputs must be equal exactly, not nearly, so a repeated setup that altered the state
    // audibly or not would show up here.
    EXPECT_EQ(run(repeated, 300, block * 300), run(once, 300, block * 300));
  }
}

TEST(ToneStackSetup, RateChangeKeepsTheStateAndBackAgainRestoresTheRecord) {
  ToneStackModel changed;
  ToneStackModel reference;
  changed.clear();
  reference.clear();
  changed.setup(44100.0);
  reference.setup(44100.0);
  run(changed, 500);
  run(reference, 500);
  // No step runs at 96000, so only setup itself can make the two models differ; if it cleared the
  // state, the history of 500 samples would be lost and the comparison would fail.
  changed.setup(96000.0);
  changed.setup(44100.0);
  EXPECT_EQ(run(changed, 500, 500), run(reference, 500, 500));
}

TEST(ToneStackClear, ZeroesTheStateAndKeepsTheRecord) {
  ToneStackModel used;
  used.clear();
  used.setup(48000.0);
  run(used, 1000);
  used.clear();

  ToneStackModel fresh;
  fresh.clear();
  fresh.setup(48000.0);
  // Both runs start at n = 0, so a trace of the 1000 earlier samples in the output would show.
  EXPECT_EQ(run(used, 500), run(fresh, 500));
}

TEST(ToneStackClear, RecoversFromNonFiniteInput) {
  ToneStackModel model;
  model.clear();
  model.setup(48000.0);
  run(model, 100);
  EXPECT_TRUE(model.finite());
  model.step(std::numeric_limits<double>::quiet_NaN(), 0.25, 0.25, 0.5, 0.5, 0.5);
  EXPECT_FALSE(model.finite());
  // The input is 0.0 here, so the NaN comes from the state: one bad sample outlasts its own step.
  EXPECT_TRUE(std::isnan(model.step(0.0, 0.25, 0.25, 0.5, 0.5, 0.5)));
  model.clear();
  EXPECT_TRUE(model.finite());

  ToneStackModel fresh;
  fresh.clear();
  fresh.setup(48000.0);
  EXPECT_EQ(run(model, 300), run(fresh, 300));
}

// The audio input is finite here; the infinity enters through the bass position, and finite() has
// to notice that as well.
TEST(ToneStackClear, InfinitePositionIsNotFinite) {
  ToneStackModel model;
  model.clear();
  model.setup(48000.0);
  model.step(0.1, 0.25, 0.25, std::numeric_limits<double>::infinity(), 0.5, 0.5);
  EXPECT_FALSE(model.finite());
}

}  // namespace
