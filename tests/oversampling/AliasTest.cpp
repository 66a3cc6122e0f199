// What oversampling buys, measured on the 997 Hz sine at -12 dBFS, Drive 5, 48 kHz.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "tests/oversampling/SineThroughClipStage.h"

namespace {

using sine_test::Analyse;
using sine_test::Analysis;

constexpr int kFactors[] = {1, 2, 4, 8};

struct ModelCase {
  int model;
  // How far factor 8 must bring the alias energy below factor 1, and the most it may be.
  double improvementDb;
  double limitDb;
};

// At 8x the clip stage runs the antiderivative form of each curve. Measured: TAVIK -117 dB,
// BORGUL -125, HALVERDUN -122, MOSSEL -97, KREVO -60 (factor 1: -52, -39, -32, -30, -10).
// MOSSEL's and KREVO's limits hold those figures with a few dB to spare.
constexpr ModelCase kModelCases[] = {
    {kTavik, 40.0, -60.0},  {kBorgul, 40.0, -60.0}, {kHalverdun, 40.0, -60.0},
    {kMossel, 40.0, -90.0}, {kKrevo, 40.0, -55.0},
};

class AliasTest : public ::testing::TestWithParam<ModelCase> {
 protected:
  static void SetUpTestSuite() {
    conditioned_ = new std::vector<double>(sine_test::ConditionedSine());
  }
  static void TearDownTestSuite() {
    delete conditioned_;
    conditioned_ = nullptr;
  }
  static Analysis At(int model, int factor) {
    return Analyse(sine_test::ClipStageOutput(*conditioned_, model, factor));
  }
  static std::vector<double>* conditioned_;
};
std::vector<double>* AliasTest::conditioned_ = nullptr;

std::string ModelName(const ::testing::TestParamInfo<ModelCase>& info) {
  return kModelNames[info.param.model];
}

void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << kModelNames[c.model];
}

TEST_P(AliasTest, EightTimesOversamplingCutsTheAliases) {
  const ModelCase c = GetParam();
  const double one = At(c.model, 1).AliasDb();
  const double eight = At(c.model, 8).AliasDb();
  EXPECT_LE(eight, one - c.improvementDb) << "factor 1: " << one << " dB, factor 8: " << eight;
  EXPECT_LE(eight, c.limitDb);
}

TEST_P(AliasTest, EveryFactorLowersTheAliases) {
  const int model = GetParam().model;
  double previous = 0.0;
  std::string figures;
  for (const int factor : kFactors) {
    const double alias = At(model, factor).AliasDb();
    EXPECT_LT(alias, previous - 5.0) << "factor " << factor;
    previous = alias;
    char text[48];
    std::snprintf(text, sizeof text, "%s%dx %.1f dB", figures.empty() ? "" : ", ", factor, alias);
    figures += text;
  }
  RecordProperty("alias_energy", figures);
  std::printf("alias energy below 20 kHz, %s: %s\n", kModelNames[model], figures.c_str());
}

// Oversampling removes aliases, not harmonics: every harmonic below 20 kHz keeps its level (as
// long as it stands clear of rounding noise). The antiderivative form's mean over a step takes
// 0.15 dB at 4x and 0.04 dB at 8x off the harmonics near 20 kHz.
TEST_P(AliasTest, HarmonicsBelow20kHzKeepTheirLevel) {
  const int model = GetParam().model;
  const Analysis one = At(model, 1);
  for (const int factor : {2, 4, 8}) {
    const Analysis over = At(model, factor);
    for (int h = 1; h * sine_test::kFrequency < sine_test::kAudibleLimit; ++h) {
      if (one.HarmonicDb(h) < -120.0) continue;
      EXPECT_NEAR(over.HarmonicDb(h), one.HarmonicDb(h), 0.5)
          << "factor " << factor << ", harmonic " << h;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, AliasTest, ::testing::ValuesIn(kModelCases), ModelName);

// Where the limit lies. With the plain curve at 8x the half-band filters leave what an ideal
// brick-wall resampler leaves, within half a decibel: TAVIK's and MOSSEL's table corners and
// KREVO's near-jump at zero make harmonics that fall too slowly, and no filter removes their
// aliases. The antiderivative form of the curve, through the same half-bands, ends 30 dB and
// more below that ideal resampler.
TEST(AliasLimit, TheCurveNotTheHalfbandsSetsTheLimit) {
  using sine_test::Path;
  const std::vector<double> conditioned = sine_test::ConditionedSine();
  const std::vector<double> upsampled = sine_test::IdealUpsample(conditioned, 8);
  for (const int model : {kTavik, kMossel, kKrevo}) {
    const double ideal = Analyse(sine_test::IdealClipStageOutput(upsampled, model, 8)).AliasDb();
    const double plain =
        Analyse(sine_test::ClipStageOutput(conditioned, model, 8, Path::kPlainCurve)).AliasDb();
    const double antiderivative =
        Analyse(sine_test::ClipStageOutput(conditioned, model, 8, Path::kChain)).AliasDb();
    EXPECT_NEAR(plain, ideal, 0.5) << kModelNames[model];
    EXPECT_LE(antiderivative, ideal - 30.0) << kModelNames[model];
  }
}

}  // namespace
